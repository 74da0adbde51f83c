// libFuzzer target over the whole compiler: each input is one source file,
// compiled through the driver entry in a private work folder. The console
// output of the compilations goes to /dev/null so that only the fuzzer's own
// reports reach the terminal (they are written to standard error).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/text_input.h"

namespace {

std::string work_folder;

// Leaves no work folder behind when the fuzzer ends.
void remove_work_folder() {
    for (const char* name : {"input.c", "input.err", "input.o"}) std::remove((work_folder + "/" + name).c_str());
    rmdir(work_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/quarn-fuzz-XXXXXX";
    if (!mkdtemp(folder) || !prepare_text_input_directory(folder)) {
        std::perror("quarn fuzzer: work folder");
        std::abort();
    }
    work_folder = folder;
    std::atexit(remove_work_folder);
    std::fflush(stdout);
    int null_output = open("/dev/null", O_WRONLY);
    if (null_output >= 0) {
        dup2(null_output, STDOUT_FILENO);
        close(null_output);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int status = compile_text(data, size);
    // A status of 128 or more would read as a death by signal to the shell
    // that ran the compiler: a defect in its own right.
    if (status < 0 || status >= 128) std::abort();
    return 0;
}
