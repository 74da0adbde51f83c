// Program entry of the compiler. The few conditions that end the program at
// once (ProgramExit) are turned into the exit status here.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/compile.h"
#include "support/cerror.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int status;
    try {
        status = run_compiler(args);
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    std::fflush(stdout);
    return status;
}
