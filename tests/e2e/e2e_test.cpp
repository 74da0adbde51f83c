// Runs every end-to-end case under tests/cases/ (see case_file.h): each case
// gets a fresh scratch folder, its files are written, its runs are executed
// with a time limit, and their exit status, output and files are compared.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "case_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int time_limit_seconds = 30;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> all_cases() {
    std::vector<std::string> out;
    fs::path root = QUARN_CASES_DIR;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".case") out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

struct RunResult {
    int status = -1;
    bool timed_out = false;
    std::string out, err;
};

RunResult execute(const std::vector<std::string>& argv, const fs::path& cwd,
                  const std::vector<std::pair<std::string, std::string>>& env, const fs::path& capture) {
    fs::path out_path = capture / "stdout", err_path = capture / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int n = open("/dev/null", O_RDONLY);
        dup2(n, 0);
        dup2(o, 1);
        dup2(e, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    RunResult r;
    int wstatus = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
    for (;;) {
        pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            r.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus)) r.status = 128 + WTERMSIG(wstatus);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, Case) {
    fs::path case_path = fs::path(QUARN_CASES_DIR) / GetParam();
    std::string error;
    std::optional<TestCase> tc = parse_case(case_path.string(), error);
    ASSERT_TRUE(tc) << error;

    char tmpl[] = "/tmp/quarn-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path root = tmpl;
    fs::path dir = root / "work";
    fs::path capture = root / "capture";
    fs::create_directories(dir);
    fs::create_directories(capture);
    const std::string d = dir.string();

    for (const CaseFile& f : tc->files) {
        fs::path p = dir / replace_all(f.name, "{DIR}", d);
        if (f.kind == CaseFile::Kind::Directory) {
            fs::create_directories(p);
            continue;
        }
        fs::create_directories(p.parent_path());
        std::ofstream o(p, std::ios::binary);
        o << (f.kind == CaseFile::Kind::Hex ? f.content : replace_all(f.content, "{DIR}", d));
    }

    std::vector<std::pair<std::string, std::string>> env;
    for (const auto& [k, v] : tc->env) env.emplace_back(k, replace_all(v, "{DIR}", d));

    // The project's own folder: the cases live in its tests/cases.
    auto source_root = [] { return fs::path(QUARN_CASES_DIR).parent_path().parent_path(); };
    for (const CaseRun& run : tc->runs) {
        SCOPED_TRACE(case_path.string() + ":" + std::to_string(run.line));
        std::vector<std::string> argv;
        for (const std::string& a : run.argv)
            argv.push_back(replace_all(replace_all(replace_all(a, "{DIR}", d), "{BUILD}", QUARN_BUILD_DIR),
                                       "{SOURCE}", source_root().string()));
        fs::path program = fs::path(QUARN_BUILD_DIR) / argv[0];
        if (fs::exists(program)) argv[0] = program.string();
        fs::path cwd = run.cwd.empty() ? dir : dir / run.cwd;
        fs::create_directories(cwd);

        RunResult r = execute(argv, cwd, env, capture);
        ASSERT_FALSE(r.timed_out) << "did not finish within " << time_limit_seconds << " s";
        EXPECT_EQ(r.status, run.status) << "stdout:\n" << r.out << "stderr:\n" << r.err;
        if (run.stdout_text) {
            EXPECT_EQ(r.out, replace_all(*run.stdout_text, "{DIR}", d));
        }
        EXPECT_EQ(r.err, replace_all(run.stderr_text.value_or(""), "{DIR}", d));
        for (const auto& [name, content] : run.expected_files) {
            fs::path p = dir / replace_all(name, "{DIR}", d);
            EXPECT_TRUE(fs::exists(p)) << name << " missing";
            EXPECT_EQ(read_file(p), replace_all(content, "{DIR}", d)) << "in " << name;
        }
        for (const std::string& name : run.exists) EXPECT_TRUE(fs::exists(dir / name)) << name << " should exist";
        for (const std::string& name : run.absent) EXPECT_FALSE(fs::exists(dir / name)) << name << " should not exist";
    }
    fs::remove_all(root);
}

std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = info.param;
    if (n.size() > 5) n.resize(n.size() - 5);  // drop ".case"
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(all_cases()), case_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndToEnd);
