# Where the program and its data are installed, for the install rules
# (packaging/) and for the program, which finds its classic patterns there:
# the one place these folders are defined.

include(GNUInstallDirs)

# A prefix install keeps the usual layout; a Debian package puts the program
# and its data where Debian's games go (scripts/package sets games and
# share/games/ondrel).
set(ONDREL_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
    "Folder of the program, under the install prefix")
set(ONDREL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/ondrel CACHE STRING
    "Folder of the program's data (the classic patterns), under the install prefix")

# Where the classic patterns are, for the program: ONDREL_PATTERN_DIR as
# configured, ONDREL_PATTERN_DIR_FROM_PROGRAM from the program's own folder,
# which stays right when `cmake --install --prefix` moves the whole tree.
cmake_path(ABSOLUTE_PATH ONDREL_INSTALL_DATADIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
           NORMALIZE OUTPUT_VARIABLE ondrel_data_dir)
cmake_path(ABSOLUTE_PATH ONDREL_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
           NORMALIZE OUTPUT_VARIABLE ondrel_program_dir)
set(ONDREL_PATTERN_DIR ${ondrel_data_dir}/patterns)
cmake_path(RELATIVE_PATH ONDREL_PATTERN_DIR BASE_DIRECTORY ${ondrel_program_dir}
           OUTPUT_VARIABLE ondrel_pattern_dir_from_program)
add_library(ondrel_install_dirs INTERFACE)
target_compile_definitions(ondrel_install_dirs INTERFACE
    ONDREL_PATTERN_DIR="${ONDREL_PATTERN_DIR}"
    ONDREL_PATTERN_DIR_FROM_PROGRAM="${ondrel_pattern_dir_from_program}")
