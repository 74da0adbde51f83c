// Program entry of the compiler. The few conditions that end the program at
// once (ProgramExit) are turned into the exit status here, and so is memory
// running out inside a container (the object layer's collections above
// all): "Out of Memory." and status 255, never an abort. The process ends
// with std::_Exit once every output stream is flushed: its memory goes back
// to the system whole (see leave_memory_to_exit), except under
// AddressSanitizer, whose leak check wants the usual end.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "driver/compile.h"
#include "driver/layers.h"
#include "support/cerror.h"

namespace {

// Under AddressSanitizer the memory is freed and the process ends the usual
// way, so that its leak check sees every compilation end clean.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif

}  // namespace

int main(int argc, char** argv) {
    // The process ends with its compilation: what it allocated goes back to
    // the system at once, not one symbol at a time (here, and in the
    // destructors of the tables' owners at exit).
    if (!kLeakChecked) leave_memory_to_exit();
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
    if (kLeakChecked) {
        std::fflush(stdout);
        return status;
    }
    std::fflush(nullptr);  // every output stream, the error file included
    std::_Exit(status);
}
