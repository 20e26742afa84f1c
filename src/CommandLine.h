#pragma once

#include <string>
#include <vector>

// The program's command line: `ondrel [FILE]`, `ondrel --restore`, `ondrel --help`, `ondrel --version`.
namespace commandline {

struct Request {
    enum Action { Run, Help, Version, Usage } action = Run;
    std::string file;     // the pattern to load right after start-up, if any
    std::string problem;  // what is wrong with the command line, for Usage
    bool restore = false;  // start with the last kept session instead
};

// The words after the program's name. The toolkit's own options (-platform
// NAME, -style NAME, -reverse, ...) are passed over: the application object
// takes them. The whole line is judged before any window system is reached,
// so help, the version and a wrong command line need no display.
Request parse(const std::vector<std::string> &words);

std::string usage(const std::string &program);
std::string version();

}  // namespace commandline
