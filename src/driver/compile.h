// The driver: one run of the compiler, from the command line to the exit
// status.
#pragma once

#include <string>
#include <vector>

// Runs the compiler on the arguments (without the program name) and returns
// the exit status.
int run_compiler(const std::vector<std::string>& args);
