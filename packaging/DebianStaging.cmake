# Run by cpack on the staged files of the Debian package, before it packs them.

# After plain strip: the compiler's ".comment" and the ".note" section go too,
# as Debian's own strip step takes them out.
execute_process(
    COMMAND "${CPACK_OBJCOPY}" --remove-section=.comment --remove-section=.note
            "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_ONDREL_PROGRAM}"
    COMMAND_ERROR_IS_FATAL ANY)

# What lintian is told about this package, meaningless outside one: the
# folder lintian/ is copied into share/ as it stands.
file(COPY "${CPACK_ONDREL_LINTIAN_FOLDER}"
     DESTINATION "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
