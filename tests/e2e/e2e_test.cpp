// Runs every end-to-end case under tests/cases/ (see case_file.h): each case
// gets a fresh scratch folder, its files are written, its runs are executed
// with a time limit, and their exit status, output and files are compared.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "case_file.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// Applies to each run separately; a run still going after this many seconds stops the case before
// its status or output is compared.
constexpr int time_limit_seconds = 30;

using quarn_run::read_file;

// Returns case paths relative to QUARN_CASES_DIR, sorted so test order and names stay stable
// between runs. Only regular files ending in ".case" count, at any depth. A missing folder gives
// no cases, which the GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST line at the end permits.
std::vector<std::string> all_cases() {
    std::vector<std::string> out;
    fs::path root = QUARN_CASES_DIR;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".case") out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

using RunResult = quarn_run::Outcome;

// Binds the fixed time limit. The capture folder is handed on to quarn_run::execute unchanged.
RunResult execute(const std::vector<std::string>& argv, const fs::path& cwd,
                  const std::vector<std::pair<std::string, std::string>>& env, const fs::path& capture) {
    return quarn_run::execute(argv, cwd, capture, time_limit_seconds, env);
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

// Steps run in this order: parse, make the scratch tree, write the declared files, then the runs
// in file order. All runs share one work folder, so a run sees whatever earlier runs left there.
TEST_P(EndToEnd, Case) {
    fs::path case_path = fs::path(QUARN_CASES_DIR) / GetParam();
    std::string error;
    std::optional<TestCase> tc = parse_case(case_path.string(), error);
    ASSERT_TRUE(tc) << error;

    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array. "work"
    // becomes the case's {DIR}, and "capture" sits beside it so it never shows among the case's
    // files.
    char tmpl[] = "/tmp/quarn-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path root = tmpl;
    fs::path dir = root / "work";
    fs::path capture = root / "capture";
    fs::create_directories(dir);
    fs::create_directories(capture);
    const std::string d = dir.string();

    for (const CaseFile& f : tc->files) {
        // {DIR} is replaced before joining. A name such as "{DIR}/x" therefore becomes absolute,
        // and std::filesystem's operator/ then yields it unchanged rather than nesting it under
        // dir.
        fs::path p = dir / replace_all(f.name, "{DIR}", d);
        if (f.kind == CaseFile::Kind::Directory) {
            fs::create_directories(p);
            continue;
        }
        fs::create_directories(p.parent_path());
        std::ofstream o(p, std::ios::binary);
        // Hex content gets no {DIR} substitution. Binary mode writes the bytes as they are,
        // including CR LF line ends.
        o << (f.kind == CaseFile::Kind::Hex ? f.content : replace_all(f.content, "{DIR}", d));
    }

    std::vector<std::pair<std::string, std::string>> env;
    // Only values get {DIR} replaced; names are used as written.
    for (const auto& [k, v] : tc->env) env.emplace_back(k, replace_all(v, "{DIR}", d));

    // The project's own folder: the cases live in its tests/cases.
    auto source_root = [] { return fs::path(QUARN_CASES_DIR).parent_path().parent_path(); };
    for (const CaseRun& run : tc->runs) {
        // Tags every failure inside this run with the case path and the line of its run directive.
        SCOPED_TRACE(case_path.string() + ":" + std::to_string(run.line));
        std::vector<std::string> argv;
        // Substitution order is {DIR}, then {BUILD}, then {SOURCE}.
        for (const std::string& a : run.argv)
            argv.push_back(replace_all(replace_all(replace_all(a, "{DIR}", d), "{BUILD}", QUARN_BUILD_DIR),
                                       "{SOURCE}", source_root().string()));
        // A program found in the build folder is used from there. Any other name is left alone to
        // be looked up on PATH.
        fs::path program = fs::path(QUARN_BUILD_DIR) / argv[0];
        if (fs::exists(program)) argv[0] = program.string();
        // The working folder is created if missing, so a cwd directive needs no matching mkdir.
        fs::path cwd = run.cwd.empty() ? dir : dir / run.cwd;
        fs::create_directories(cwd);

        RunResult r = execute(argv, cwd, env, capture);
        // ASSERT ends the whole case here, so later runs of the same case are not tried.
        ASSERT_FALSE(r.timed_out) << "did not finish within " << time_limit_seconds << " s";
        EXPECT_EQ(r.status, run.status) << "stdout:\n" << r.out << "stderr:\n" << r.err;
        if (run.stdout_text) {
            EXPECT_EQ(r.out, replace_all(*run.stdout_text, "{DIR}", d));
        }
        // Unlike stdout, stderr is always compared; without an expectation it must be empty.
        EXPECT_EQ(r.err, replace_all(run.stderr_text.value_or(""), "{DIR}", d));
        for (const auto& [name, content] : run.expected_files) {
            fs::path p = dir / replace_all(name, "{DIR}", d);
            EXPECT_TRUE(fs::exists(p)) << name << " missing";
            EXPECT_EQ(read_file(p), replace_all(content, "{DIR}", d)) << "in " << name;
        }
        // These names are joined to dir as written, without {DIR} substitution.
        for (const std::string& name : run.exists) EXPECT_TRUE(fs::exists(dir / name)) << name << " should exist";
        for (const std::string& name : run.absent) EXPECT_FALSE(fs::exists(dir / name)) << name << " should not exist";
    }
    // Reached only when no ASSERT above has ended the test body.
    fs::remove_all(root);
}

// Turns a relative path such as "sub/a-b.case" into "sub_a_b" by dropping the extension and
// mapping every non-alphanumeric character to '_'. The result is a test name made only of letters,
// digits and underscores.
std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = info.param;
    if (n.size() > 5) n.resize(n.size() - 5);  // drop ".case"
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

}  // namespace

// Each case path becomes one test instance, named by case_name.
INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(all_cases()), case_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndToEnd);
