// One source text per compilation, in a folder of its own.
//
// The driver entry is called exactly as main calls it; the only state carried
// from one compilation to the next that the driver does not set up itself is
// the diagnostics' counts and suppression set, which are cleared here before
// each run. A ProgramExit (the conditions that end the program at once) is
// turned into its status as main does; since the process lives on, what the
// end of the process would have released is released here through the same
// release_compilation that ends every compilation (layers.h), so the next
// compilation starts as a new process would.
#include "driver/text_input.h"

#include <cstdio>
#include <vector>

#include "driver/compile.h"
#include "driver/layers.h"
#include "host/host.h"
#include "support/cerror.h"

namespace {

constexpr const char* input_name = "input.c";

}  // namespace

bool prepare_text_input_directory(const std::string& directory) {
    return host::is_directory(directory) && host::change_directory(directory);
}

int compile_text(const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(input_name, "wb");
    if (!file) return -1;
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return -1;

    reset_diagnostics_for_test();
    int status;
    try {
        status = run_compiler({"-q", input_name});
    } catch (const ProgramExit& exit) {
        status = exit.status;
        release_compilation(true);
    }
    std::fflush(stdout);
    return status;
}
