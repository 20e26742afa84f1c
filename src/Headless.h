#pragma once

#include "CommandLine.h"

#include <string>

// The commands that need no window: --identify and --generations. They load
// the file as Load does, on a universe of their own with no display, no
// application object and no session bus, print their answer or a message
// naming the problem, and give the program's exit status: 0 done, 1 a file
// that cannot be read or written.
int runWithoutWindow(const commandline::Request &request, const std::string &program);
