// Program entry of the compiler. The few conditions that end the program at
// once (ProgramExit) are turned into the exit status here, and so is memory
// running out inside a container (the object layer's collections above
// all): "Out of Memory." and status 255, never an abort.
#include <cstdio>
#include <new>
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
    } catch (const std::bad_alloc&) {
        std::fputs("Out of Memory.\n", stdout);
        status = 255;
    }
    std::fflush(stdout);
    return status;
}
