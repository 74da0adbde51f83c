// Running programs from the tests: one child process with its standard
// output and error captured in files, extra environment variables and a
// time limit. Shared by the execution tests and the end-to-end cases.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quarn_run {

struct Outcome {
    int status = -1;          // exit status, or 128 + signal
    bool timed_out = false;
    std::string out, err;
};

std::string read_file(const std::filesystem::path& p);

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs argv (argv[0] a path, or a name looked up in PATH) in cwd with `env`
// added to the environment; output goes through files under `capture`. A
// run longer than `limit_seconds` is killed.
Outcome execute(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                const std::filesystem::path& capture, int limit_seconds, const Environment& env);

// "quarnc -q x.c exited with status 1" and the captured output.
std::string describe_outcome(const std::vector<std::string>& argv, const Outcome& r, int limit_seconds);

// A fresh directory under /tmp, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quarn_run
