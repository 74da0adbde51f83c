// qxreplay: compiles every file of the named folders (and every named file)
// as a C source, one after another in this one process, through the same
// entry as the fuzzer. It replays the fuzz corpus and the regression inputs
// deterministically, so that the sanitizer build checks them without the
// fuzzer's compiler. A compilation that crashes, runs past the time limit
// (SIGALRM ends the program) or ends with a status of 128 or more fails the
// replay; the compilations' console output is discarded.
//
//   qxreplay [-t SECONDS] [-s] PATH...
//
// -t sets the time limit of one compilation (default 60 seconds); -s prints
// each input's exit status, to compare with separate runs of the compiler.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/text_input.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> collect_inputs(const std::vector<std::string>& paths) {
    std::vector<fs::path> inputs;
    for (const std::string& path : paths) {
        if (fs::is_directory(path)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file()) found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else {
            inputs.emplace_back(path);
        }
    }
    return inputs;
}

bool read_bytes(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    unsigned seconds = 60;
    bool show_status = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-t" && i + 1 < argc) seconds = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "-s") show_status = true;
        else paths.push_back(arg);
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: qxreplay [-t SECONDS] [-s] PATH...\n");
        return 2;
    }
    std::vector<fs::path> inputs;
    try {
        inputs = collect_inputs(paths);
        for (fs::path& input : inputs) input = fs::absolute(input);
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "qxreplay: %s\n", e.what());
        return 2;
    }

    char folder[] = "/tmp/qxreplay-XXXXXX";
    if (!mkdtemp(folder) || !prepare_text_input_directory(folder)) {
        std::perror("qxreplay: work folder");
        return 2;
    }
    std::fflush(stdout);
    int console = dup(STDOUT_FILENO);
    int null_output = open("/dev/null", O_WRONLY);
    if (null_output >= 0) {
        dup2(null_output, STDOUT_FILENO);
        close(null_output);
    }

    int failures = 0;
    std::vector<uint8_t> bytes;
    for (const fs::path& input : inputs) {
        if (!read_bytes(input, bytes)) {
            std::fprintf(stderr, "qxreplay: cannot read %s\n", input.c_str());
            ++failures;
            continue;
        }
        // Names the input before it runs, so a crash or a time-out is traced.
        std::fprintf(stderr, "%s\n", input.c_str());
        alarm(seconds);
        int status = compile_text(bytes.data(), bytes.size());
        alarm(0);
        if (show_status && console >= 0) dprintf(console, "%d %s\n", status, input.c_str());
        if (status < 0 || status >= 128) {
            std::fprintf(stderr, "qxreplay: %s: exit status %d\n", input.c_str(), status);
            ++failures;
        }
    }

    for (const char* name : {"input.c", "input.err", "input.o"}) std::remove(name);
    if (chdir("/") == 0) rmdir(folder);
    if (console >= 0) dup2(console, STDOUT_FILENO);
    std::printf("%zu inputs replayed, %d failed\n", inputs.size(), failures);
    return failures == 0 ? 0 : 1;
}
