// Execution tests: every C program under tests/run/ is compiled by quarnc
// under each configuration of the matrix below, linked and run by qxrun,
// and the values it stored are compared with the values written in the
// program itself. Each (program, configuration) pair is one test, named
// Programs/Run.Program/<program>_<configuration>.
//
// Expectation format
// ------------------
// A program stores its results into globals (normally arrays, e.g.
// `unsigned char r8[48];`) and writes the expected value in a comment at
// the end of the storing line:
//
//     r8[3] = a - b;              /* expect 0x9c */
//     s8[0] = p + q;              /* expect -106 */
//
// The line must start with the stored element (NAME[INDEX] = or NAME =, a
// plain assignment); the failure message quotes the line's code. Where the
// store is not a C assignment (inline assembly), the comment names the
// element itself:
//
//     movwf r8+3                  /* expect r8[3] = 0x5a */
//
// Values are decimal (a minus sign only for signed types) or hexadecimal
// (0x.., the element's bit pattern); they must fit the element's type.
// Each element is expected at most once. The element's type comes from
// its declaration, which must be at file level, start in the first column
// and declare that one name: `unsigned char r8[48] = { ... };`, `int r16[4];`,
// `signed char done;`. char is one byte, long four, the other integer types
// two; multi-byte values are read low byte first. An expect comment that
// does not follow these rules fails the program's tests instead of being
// skipped.
//
// Configurations
// --------------
// kMatrix lists the configurations every program runs under. A program may
// change its own set with directive comments on lines of their own:
//
//     /* run-only: default large */        only these matrix configurations
//     /* run-also: qx100 /P=qx100 */        one more: its name, then options
//
// Each run compiles in a fresh temporary directory with SOURCE_DATE_EPOCH=0
// and `quarnc -q OPTIONS program.c`; any exit status other than 0 or any
// output (a warning included) fails the test with quarnc's output. qxrun
// then runs the object with `-p NAME:BYTES` for each result global.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

namespace fs = std::filesystem;

namespace {

// --- The configuration matrix ------------------------------------------------

struct Config {
    std::string name;     // part of the test name: letters, digits, '_'
    std::string options;  // quarnc options, separated by blanks
};

const std::vector<Config> kMatrix = {
    {"default", ""},
    {"autolocals", "/Ol-"},
    {"compact", "/Mc"},
    {"large", "/Ml"},
    {"large_autolocals", "/Ml /Ol-"},
    {"opt", "/O"},
    {"opt_branches", "/O /Ob"},
    {"unreachable", "/Ou"},
    {"no_regopt", "/Or-"},
};

// --- Reading a program ---------------------------------------------------------

struct ResultGlobal {
    std::string name;
    int width = 1;        // bytes per element
    bool is_signed = false;
    bool is_array = false;
    int count = 1;        // elements
};

struct Expectation {
    int line = 0;
    std::string global;
    int index = 0;
    uint64_t bits = 0;    // the expected bit pattern, `width` bytes
    std::string text;     // the statement, as the failure message shows it
};

struct Program {
    std::string file;  // file name, for messages and the test name
    std::vector<Expectation> expectations;
    std::map<std::string, ResultGlobal> globals;  // those the expectations name
    std::vector<std::string> only;                // run-only names
    std::vector<Config> also;                     // run-also configurations
};

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split_blanks(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool is_config_name(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Finds the file-level declaration of `name` and fills in its type.
bool find_declaration(const std::vector<std::string>& lines, const std::string& name, ResultGlobal& g,
                      std::string& error) {
    const std::regex decl("((?:(?:unsigned|signed|char|short|int|long|static|volatile|near|far)[ \t]+)+)" + name +
                          "[ \t]*(\\[[ \t]*([0-9]+)[ \t]*\\])?[ \t]*[;=].*");
    int found = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, decl)) continue;
        if (++found > 1) break;
        std::vector<std::string> words = split_blanks(m[1].str());
        auto has = [&](const char* w) { return std::find(words.begin(), words.end(), w) != words.end(); };
        g.name = name;
        g.width = has("char") ? 1 : has("long") ? 4 : 2;
        g.is_signed = !has("unsigned");
        g.is_array = m[2].matched;
        g.count = g.is_array ? std::stoi(m[3].str()) : 1;
    }
    if (found == 0) {
        error = "no file-level declaration of '" + name +
                "' (declare it on a line of its own, starting in the first column)";
        return false;
    }
    if (found > 1) {
        error = "'" + name + "' is declared on more than one line";
        return false;
    }
    if (g.count < 1) {
        error = "'" + name + "' has no elements";
        return false;
    }
    return true;
}

// Reads a written value into the bit pattern of an element of g.
bool parse_value(const std::string& written, const ResultGlobal& g, uint64_t& bits, std::string& error) {
    static const std::regex number("(-?)(0[xX][0-9a-fA-F]+|[0-9]+)");
    std::smatch m;
    if (!std::regex_match(written, m, number) || m[2].length() > 20) {
        error = "'" + written + "' is not a decimal or hexadecimal number";
        return false;
    }
    bool negative = m[1].length() > 0;
    bool hex = m[2].str().size() > 1 && (m[2].str()[1] == 'x' || m[2].str()[1] == 'X');
    uint64_t magnitude = std::stoull(m[2].str(), nullptr, 0);
    const int bit_count = 8 * g.width;
    const uint64_t mask = (uint64_t{1} << bit_count) - 1;
    const uint64_t signed_limit = uint64_t{1} << (bit_count - 1);  // |most negative|
    bool fits;
    if (hex) fits = !negative && magnitude <= mask;
    else if (negative) fits = g.is_signed && magnitude <= signed_limit;
    else fits = magnitude <= (g.is_signed ? signed_limit - 1 : mask);
    if (!fits) {
        error = "'" + written + "' does not fit " + (g.is_signed ? "a signed " : "an unsigned ") +
                std::to_string(g.width) + "-byte element" +
                (hex && negative ? " (hexadecimal values are bit patterns, without a sign)" : "");
        return false;
    }
    bits = (negative ? (~magnitude + 1) : magnitude) & mask;
    return true;
}

// Parses a program's directives and expectations; false with a message
// ("FILE:LINE: ...") when the program does not follow the format.
bool parse_program(const std::string& file, const std::string& text, Program& out, std::string& error) {
    out = Program{};
    out.file = file;
    const std::vector<std::string> lines = split_lines(text);
    static const std::regex directive_start("[ \t]*/\\*[ \t]*run-.*");
    static const std::regex directive("[ \t]*/\\*[ \t]*run-(only|also)[ \t]*:(.*)\\*/[ \t\r]*");
    static const std::regex expect_start(".*/\\*[ \t]*expect\\b.*");
    static const std::regex expect_comment("(.*?)/\\*[ \t]*expect[ \t]+([^* \t][^*]*?)[ \t]*\\*/[ \t\r]*");
    static const std::regex element("[ \t]*([A-Za-z_][A-Za-z_0-9]*)[ \t]*(?:\\[[ \t]*([0-9]+)[ \t]*\\])?[ \t]*");
    static const std::regex assignment("[ \t]*([A-Za-z_][A-Za-z_0-9]*)[ \t]*(?:\\[[ \t]*([0-9]+)[ \t]*\\])?[ \t]*=[^=].*");
    std::set<std::pair<std::string, int>> seen;
    bool had_only = false;

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = file + ":" + std::to_string(i + 1) + ": ";
        std::smatch m;
        if (std::regex_match(line, directive_start)) {
            if (!std::regex_match(line, m, directive)) {
                error = where + "unknown directive (expected /* run-only: ... */ or /* run-also: ... */)";
                return false;
            }
            std::vector<std::string> words = split_blanks(m[2].str());
            if (m[1] == "only") {
                if (had_only || words.empty()) {
                    error = where + "run-only must appear once and name at least one configuration";
                    return false;
                }
                had_only = true;
                for (const std::string& w : words) {
                    bool known = std::any_of(kMatrix.begin(), kMatrix.end(), [&](const Config& c) { return c.name == w; });
                    if (!known) {
                        error = where + "run-only: '" + w + "' is not a configuration of the matrix";
                        return false;
                    }
                    out.only.push_back(w);
                }
            } else {
                if (words.size() < 2 || !is_config_name(words[0])) {
                    error = where + "run-also takes a name (letters, digits, '_') and the options";
                    return false;
                }
                Config c{words[0], ""};
                for (size_t w = 1; w < words.size(); ++w) c.options += (w > 1 ? " " : "") + words[w];
                auto clash = [&](const Config& other) { return other.name == c.name; };
                if (std::any_of(kMatrix.begin(), kMatrix.end(), clash) ||
                    std::any_of(out.also.begin(), out.also.end(), clash)) {
                    error = where + "run-also: the name '" + c.name + "' is already taken";
                    return false;
                }
                out.also.push_back(c);
            }
            continue;
        }
        if (!std::regex_match(line, expect_start)) continue;
        if (!std::regex_match(line, m, expect_comment) || std::regex_match(m[1].str(), expect_start)) {
            error = where + "an expect comment must be the only one on its line, at its end: /* expect VALUE */";
            return false;
        }
        const std::string code = trim(m[1].str());
        const std::string body = m[2].str();
        Expectation e;
        e.line = static_cast<int>(i + 1);
        std::string written;
        std::smatch t;
        std::string target;  // t refers into it or into line
        bool explicit_index;
        size_t eq = body.find('=');
        if (eq != std::string::npos) {  // "NAME[INDEX] = VALUE"
            target = body.substr(0, eq);
            if (!std::regex_match(target, t, element)) {
                error = where + "'" + trim(target) + "' is not an element (NAME or NAME[INDEX])";
                return false;
            }
            written = trim(body.substr(eq + 1));
        } else {  // "VALUE", the element assigned at the start of the line
            if (!std::regex_match(m[1].first, m[1].second, t, assignment)) {
                error = where + "the line must start with an assignment to the result (NAME[INDEX] = ...), "
                                "or the comment must name it (/* expect NAME[INDEX] = VALUE */)";
                return false;
            }
            written = trim(body);
        }
        e.global = t[1].str();
        explicit_index = t[2].matched;
        e.index = explicit_index ? std::stoi(t[2].str()) : 0;
        e.text = code.empty() ? e.global + (explicit_index ? "[" + t[2].str() + "]" : "") : code;

        auto known = out.globals.find(e.global);
        if (known == out.globals.end()) {
            ResultGlobal g;
            std::string why;
            if (!find_declaration(lines, e.global, g, why)) {
                error = where + why;
                return false;
            }
            known = out.globals.emplace(e.global, g).first;
        }
        const ResultGlobal& g = known->second;
        if (g.is_array != explicit_index) {
            error = where + "'" + e.global + "' is " + (g.is_array ? "an array: name the element" : "not an array");
            return false;
        }
        if (e.index >= g.count) {
            error = where + "index " + std::to_string(e.index) + " is beyond '" + e.global + "' (" +
                    std::to_string(g.count) + " elements)";
            return false;
        }
        std::string why;
        if (!parse_value(written, g, e.bits, why)) {
            error = where + why;
            return false;
        }
        if (!seen.insert({e.global, e.index}).second) {
            error = where + e.global + (g.is_array ? "[" + std::to_string(e.index) + "]" : "") +
                    " is expected more than once";
            return false;
        }
        out.expectations.push_back(e);
    }
    if (out.expectations.empty()) {
        error = file + ": no /* expect ... */ comments";
        return false;
    }
    return true;
}

std::vector<Config> configurations_of(const Program& p) {
    std::vector<Config> out;
    for (const Config& c : kMatrix)
        if (p.only.empty() || std::find(p.only.begin(), p.only.end(), c.name) != p.only.end()) out.push_back(c);
    out.insert(out.end(), p.also.begin(), p.also.end());
    return out;
}

// --- Running the built programs ------------------------------------------------

constexpr int time_limit_seconds = 30;

using quarn_run::Outcome;
using quarn_run::read_file;

Outcome execute(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& capture) {
    return quarn_run::execute(argv, cwd, capture, time_limit_seconds, {{"SOURCE_DATE_EPOCH", "0"}});
}

std::string describe_outcome(const std::vector<std::string>& argv, const Outcome& r) {
    return quarn_run::describe_outcome(argv, r, time_limit_seconds);
}

std::string show_value(uint64_t bits, const ResultGlobal& g) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%0*llx", 2 * g.width, static_cast<unsigned long long>(bits));
    const int bit_count = 8 * g.width;
    if (!g.is_signed) return std::string(hex) + " (" + std::to_string(bits) + ")";
    int64_t v = static_cast<int64_t>(bits);
    if (bits >> (bit_count - 1)) v -= static_cast<int64_t>(uint64_t{1} << bit_count);
    return std::to_string(v) + " (" + hex + ")";
}

// Compiles and runs `source` (the text of p.file) under one configuration;
// returns one message per problem, none when every value matched.
std::vector<std::string> run_program(const Program& p, const std::string& source, const Config& config) {
    std::vector<std::string> problems;
    const std::string label = p.file + " [" + config.name + (config.options.empty() ? "" : ": " + config.options) + "]";

    char tmpl[] = "/tmp/quarn-run-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return {label + ": cannot make a temporary directory"};
    const fs::path root = tmpl, dir = root / "work", capture = root / "capture";
    fs::create_directories(dir);
    fs::create_directories(capture);
    {
        std::ofstream o(dir / p.file, std::ios::binary);
        o << source;
    }

    std::vector<std::string> compile{(fs::path(QUARN_BUILD_DIR) / "quarnc").string(), "-q"};
    for (const std::string& o : split_blanks(config.options)) compile.push_back(o);
    compile.push_back(p.file);
    Outcome c = execute(compile, dir, capture);
    const fs::path object = dir / (fs::path(p.file).stem().string() + ".o");
    if (c.timed_out || c.status != 0 || !c.out.empty() || !c.err.empty() || !fs::exists(object)) {
        fs::remove_all(root);
        return {label + ": the compile failed or printed a diagnostic: " + describe_outcome(compile, c)};
    }

    std::vector<std::string> run{(fs::path(QUARN_BUILD_DIR) / "qxrun").string()};
    for (const auto& [name, g] : p.globals) {
        run.push_back("-p");
        run.push_back(name + ":" + std::to_string(g.width * g.count));
    }
    run.push_back(object.filename().string());
    Outcome r = execute(run, dir, capture);
    fs::remove_all(root);
    if (r.timed_out || r.status != 0) return {label + ": the run failed: " + describe_outcome(run, r)};

    // "NAME: xx xx ..." per global.
    std::map<std::string, std::vector<uint8_t>> memory;
    for (const std::string& line : split_lines(r.out)) {
        size_t colon = line.find(": ");
        if (colon == std::string::npos || !p.globals.count(line.substr(0, colon))) continue;
        std::vector<uint8_t>& bytes = memory[line.substr(0, colon)];
        for (const std::string& b : split_blanks(line.substr(colon + 2)))
            bytes.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
    }
    for (const auto& [name, g] : p.globals) {
        auto it = memory.find(name);
        if (it == memory.end() || it->second.size() != static_cast<size_t>(g.width * g.count))
            problems.push_back(label + ": qxrun did not print the " + std::to_string(g.width * g.count) +
                               " bytes of '" + name + "': " + describe_outcome(run, r));
    }
    if (!problems.empty()) return problems;

    for (const Expectation& e : p.expectations) {
        const ResultGlobal& g = p.globals.at(e.global);
        const std::vector<uint8_t>& bytes = memory.at(e.global);
        uint64_t actual = 0;
        for (int b = g.width - 1; b >= 0; --b) actual = (actual << 8) | bytes[e.index * g.width + b];
        if (actual != e.bits)
            problems.push_back(p.file + ":" + std::to_string(e.line) + " [" + config.name +
                               (config.options.empty() ? "" : ": " + config.options) + "]: " + e.text +
                               "  expected " + show_value(e.bits, g) + ", got " + show_value(actual, g));
    }
    return problems;
}

// --- The tests -------------------------------------------------------------------

struct RunCase {
    std::string file;
    Config config;
};

std::vector<RunCase> all_cases() {
    std::vector<RunCase> out;
    std::vector<std::string> files;
    if (fs::exists(QUARN_RUN_DIR))
        for (const auto& e : fs::directory_iterator(QUARN_RUN_DIR))
            if (e.is_regular_file() && e.path().extension() == ".c") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        Program p;
        std::string error;
        // A program that does not parse still gets the matrix; its tests fail
        // with the parse error.
        std::vector<Config> configs = parse_program(f, read_file(fs::path(QUARN_RUN_DIR) / f), p, error)
                                          ? configurations_of(p)
                                          : kMatrix;
        for (const Config& c : configs) out.push_back({f, c});
    }
    return out;
}

void PrintTo(const RunCase& rc, std::ostream* os) { *os << rc.file << " [" << rc.config.name << "]"; }

class Run : public ::testing::TestWithParam<RunCase> {};

TEST_P(Run, Program) {
    const RunCase& rc = GetParam();
    const std::string source = read_file(fs::path(QUARN_RUN_DIR) / rc.file);
    Program p;
    std::string error;
    ASSERT_TRUE(parse_program(rc.file, source, p, error)) << error;
    for (const std::string& problem : run_program(p, source, rc.config)) ADD_FAILURE() << problem;
}

std::string case_name(const ::testing::TestParamInfo<RunCase>& info) {
    std::string n = fs::path(info.param.file).stem().string() + "_" + info.param.config.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Programs, Run, ::testing::ValuesIn(all_cases()), case_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Run);

// --- The harness's own checks ------------------------------------------------------

const char* const kSample =
    "/* run-also: qx100 /P=qx100 /Ml */\n"
    "unsigned char r8[4];\n"
    "signed char s8[2];\n"
    "int r16[2];\n"
    "long r32[1];\n"
    "unsigned done;\n"
    "unsigned char a = 200, b = 100;\n"
    "void main(void)\n"
    "{\n"
    "    r8[3] = a - b;   /* expect 0x64 */\n"
    "    r8[0]=a;/*expect 200*/\n"
    "    s8[1] = -1;      /* expect -1 */\n"
    "    s8[0] = 127;     /* expect 0x7f */\n"
    "    movwf r16+2      /* expect r16[1] = -2 */\n"
    "    /* expect r32[0] = 0x12345678 */\n"
    "    done = 65535;    /* expect 65535 */\n"
    "}\n";

TEST(RunHarness, ReadsExpectations) {
    Program p;
    std::string error;
    ASSERT_TRUE(parse_program("sample.c", kSample, p, error)) << error;
    ASSERT_EQ(p.expectations.size(), 7u);
    const Expectation& first = p.expectations[0];
    EXPECT_EQ(first.line, 10);
    EXPECT_EQ(first.global, "r8");
    EXPECT_EQ(first.index, 3);
    EXPECT_EQ(first.bits, 0x64u);
    EXPECT_EQ(first.text, "r8[3] = a - b;");
    EXPECT_EQ(p.expectations[1].index, 0);
    EXPECT_EQ(p.expectations[1].bits, 200u);
    EXPECT_EQ(p.expectations[1].text, "r8[0]=a;");
    EXPECT_EQ(p.expectations[2].bits, 0xffu);
    EXPECT_EQ(p.expectations[3].bits, 0x7fu);
    EXPECT_EQ(p.expectations[4].global, "r16");
    EXPECT_EQ(p.expectations[4].index, 1);
    EXPECT_EQ(p.expectations[4].bits, 0xfffeu);
    EXPECT_EQ(p.expectations[4].text, "movwf r16+2");
    EXPECT_EQ(p.expectations[5].bits, 0x12345678u);
    EXPECT_EQ(p.expectations[5].text, "r32[0]");
    EXPECT_EQ(p.expectations[6].global, "done");
    EXPECT_EQ(p.expectations[6].bits, 0xffffu);

    ASSERT_EQ(p.globals.size(), 5u);
    EXPECT_EQ(p.globals["r8"].width, 1);
    EXPECT_FALSE(p.globals["r8"].is_signed);
    EXPECT_EQ(p.globals["r8"].count, 4);
    EXPECT_TRUE(p.globals["s8"].is_signed);
    EXPECT_EQ(p.globals["r16"].width, 2);
    EXPECT_TRUE(p.globals["r16"].is_signed);
    EXPECT_EQ(p.globals["r32"].width, 4);
    EXPECT_EQ(p.globals["done"].width, 2);
    EXPECT_FALSE(p.globals["done"].is_array);

    std::vector<Config> configs = configurations_of(p);
    ASSERT_EQ(configs.size(), kMatrix.size() + 1);
    EXPECT_EQ(configs.back().name, "qx100");
    EXPECT_EQ(configs.back().options, "/P=qx100 /Ml");
}

TEST(RunHarness, RunOnlyRestrictsTheMatrix) {
    Program p;
    std::string error;
    ASSERT_TRUE(parse_program("x.c", "/* run-only: large default */\nunsigned char r;\nvoid main(void)\n{\n    r = 1; /* expect 1 */\n}\n",
                              p, error))
        << error;
    std::vector<Config> configs = configurations_of(p);
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].name, "default");
    EXPECT_EQ(configs[1].name, "large");
}

TEST(RunHarness, RejectsMalformedPrograms) {
    const std::string decl = "unsigned char r8[4];\nsigned char s8[2];\nunsigned char a, b;\n";
    const std::pair<std::string, std::string> bad[] = {
        {"r8[0] += a;  /* expect 1 */", "must start with an assignment"},
        {"r8[0] == a;  /* expect 1 */", "must start with an assignment"},
        {"a = 1;  /* expect 1 */", "no file-level declaration of 'a'"},
        {"q[0] = 1;  /* expect 1 */", "no file-level declaration of 'q'"},
        {"r8[4] = 1;  /* expect 1 */", "index 4 is beyond 'r8'"},
        {"r8 = 1;  /* expect 1 */", "an array: name the element"},
        {"r8[0] = 1;  /* expect 256 */", "does not fit"},
        {"r8[0] = 1;  /* expect -1 */", "does not fit"},
        {"s8[0] = 1;  /* expect 128 */", "does not fit"},
        {"s8[0] = 1;  /* expect -129 */", "does not fit"},
        {"s8[0] = 1;  /* expect 0x100 */", "does not fit"},
        {"r8[0] = 1;  /* expect one */", "not a decimal or hexadecimal number"},
        {"r8[0] = 1;  /* expect */", "at its end"},
        {"r8[0] = 1;  /* expect 1 */ b = 2;", "at its end"},
        {"r8[0] = 1;  /* expect 1 */\n    r8[0] = 2;  /* expect 2 */", "expected more than once"},
        {"/* expect r8[1 = 3 */", "is not an element"},
        {"/* run-only: fast */\n r8[0] = 1; /* expect 1 */", "not a configuration of the matrix"},
        {"/* run-also: /P=qx100 */\n r8[0] = 1; /* expect 1 */", "takes a name"},
        {"/* run-also: default /Ml */\n r8[0] = 1; /* expect 1 */", "already taken"},
        {"/* run-sometimes: x */\n r8[0] = 1; /* expect 1 */", "unknown directive"},
        {"r8[0] = 1;", "no /* expect"},
    };
    for (const auto& [body, message] : bad) {
        Program p;
        std::string error;
        EXPECT_FALSE(parse_program("bad.c", decl + "void main(void)\n{\n    " + body + "\n}\n", p, error)) << body;
        EXPECT_NE(error.find(message), std::string::npos) << body << "\n  gave: " << error;
    }
    Program p;
    std::string error;
    EXPECT_FALSE(parse_program("bad.c", "unsigned char r8[4];\nunsigned char r8[4];\nvoid main(void)\n{\n    r8[0] = 1; /* expect 1 */\n}\n",
                               p, error));
    EXPECT_NE(error.find("more than one line"), std::string::npos) << error;
}

// The comparison itself: asm_smoke.c passes as written, and with the
// expected value of its loop count changed it reports exactly that
// element, with both values.
TEST(RunHarness, ReportsAWrongValue) {
    const std::string source = read_file(fs::path(QUARN_RUN_DIR) / "asm_smoke.c");
    Program p;
    std::string error;
    ASSERT_TRUE(parse_program("asm_smoke.c", source, p, error)) << error;
    ASSERT_TRUE(run_program(p, source, kMatrix[0]).empty());

    auto loop = std::find_if(p.expectations.begin(), p.expectations.end(),
                             [](const Expectation& x) { return x.global == "r8" && x.index == 2; });
    ASSERT_NE(loop, p.expectations.end());
    Expectation& e = *loop;
    const ResultGlobal& g = p.globals.at(e.global);
    const uint64_t right = e.bits;
    e.bits ^= 0x01;
    std::vector<std::string> problems = run_program(p, source, kMatrix[0]);
    ASSERT_EQ(problems.size(), 1u);
    const std::string& m = problems[0];
    EXPECT_NE(m.find("asm_smoke.c:" + std::to_string(e.line) + " [default]"), std::string::npos) << m;
    EXPECT_NE(m.find(e.text), std::string::npos) << m;
    EXPECT_NE(m.find("expected " + show_value(e.bits, g)), std::string::npos) << m;
    EXPECT_NE(m.find("got " + show_value(right, g)), std::string::npos) << m;
}

// A program that compiles but draws a warning fails with quarnc's message,
// as does one that does not compile.
TEST(RunHarness, ReportsDiagnostics) {
    const std::string warned = "unsigned char r = 1 << 9;\nvoid main(void)\n{\n#asm\n    nop /* expect r = 0 */\n#endasm\n}\n";
    const std::string broken = "unsigned char r;\nvoid main(void)\n{\n    r = ;  /* expect 1 */\n}\n";
    for (const std::string& source : {warned, broken}) {
        Program p;
        std::string error;
        ASSERT_TRUE(parse_program("diag.c", source, p, error)) << error;
        std::vector<std::string> problems = run_program(p, source, kMatrix[1]);
        ASSERT_EQ(problems.size(), 1u) << source;
        EXPECT_NE(problems[0].find("diag.c [autolocals: /Ol-]: the compile failed or printed a diagnostic"),
                  std::string::npos)
            << problems[0];
        EXPECT_NE(problems[0].find("diag.c("), std::string::npos) << problems[0];
    }
}

}  // namespace
