// Child processes for the tests: fork, redirect, exec, and poll for the end
// with a deadline (a program that loops forever must fail its test, not hang
// the suite).
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace quarn_run {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Outcome execute(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& capture,
                int limit_seconds, const Environment& env) {
    const fs::path out_path = capture / "stdout", err_path = capture / "stderr";
    pid_t pid = fork();
    // In the child, stdin comes from /dev/null, and stdout and stderr go to truncated files that
    // the parent reads after the child ends; status 126 marks a failed chdir and 127 a failed
    // exec.
    if (pid == 0) {
        int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int n = open("/dev/null", O_RDONLY);
        dup2(n, 0);
        dup2(o, 1);
        dup2(e, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    Outcome r;
    // A failed fork returns the default Outcome, with status -1.
    if (pid < 0) return r;
    int wstatus = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    // Polls once a millisecond with WNOHANG. Past the deadline the child is killed and then reaped
    // with a blocking wait, so its status reads 128 + 9 = 137.
    for (;;) {
        if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            r.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus)) r.status = 128 + WTERMSIG(wstatus);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

std::string describe_outcome(const std::vector<std::string>& argv, const Outcome& r, int limit_seconds) {
    // Only the file name of argv[0] is kept, so "/usr/bin/quarnc -q x.c" begins "quarnc -q x.c";
    // argv must not be empty.
    std::string s = fs::path(argv[0]).filename().string();
    for (size_t i = 1; i < argv.size(); ++i) s += " " + argv[i];
    if (r.timed_out) s += " did not finish within " + std::to_string(limit_seconds) + " s";
    else s += " exited with status " + std::to_string(r.status);
    if (!r.out.empty()) s += "\nstdout:\n" + r.out;
    if (!r.err.empty()) s += "\nstderr:\n" + r.err;
    return s;
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/quarn-run-XXXXXX";
    // mkdtemp fills in the X's in place; on failure path_ stays empty and ok() is false.
    if (mkdtemp(tmpl) != nullptr) path_ = tmpl;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

}  // namespace quarn_run
