// Differential test of the integer arithmetic.
//
// The dialect's arithmetic (no integer promotions, constants typed by their
// value, the library's division) has two implementations in the compiler:
// the constant folder and the generated code. This program writes random
// expressions over globals of the four integer types (signed char,
// unsigned char, int, unsigned) with every operator, and compiles each
// batch twice:
//
//   folded     every variable replaced by a constant of its type and value,
//              `((int)0x8000)`, so the whole expression folds at compile time;
//   generated  the variables themselves, computed by the code under qxrun.
//
// Both programs store each result into a global array of the expression's
// type; qxrun prints the arrays and the two must agree element by element.
// A third opinion comes from a model of the arithmetic written here from
// the language's rules (operands balanced to the wider type, wrap-around at
// 8 or 16 bits, division truncating toward zero, logical right shifts, the
// remainder taking the dividend's sign); a disagreement with it is reported
// too, so that a fault shared by the folder and the code generator shows.
//
// Where the folder and the generated code legitimately differ, the
// generator leaves the combination out:
//   - a shift count the folder reads as a whole value but the code reads as
//     its low byte (an int count of 256 or more, or a negative one) unless
//     both readings shift everything out;
//   - comparisons and the logical operators, whose folded result is an int
//     (relational) or the left operand's type (equality, !, &&, ||) while the
//     generated value is a char: each is wrapped in `(unsigned char)(...)`,
//     so their 0/1 values are compared, not their types.
// A zero divisor is never generated (the folder refuses it).
//
// Each batch runs in the configurations of kConfigs: the memory models, the
// software stack (/Ol-), the optimizer, and far data placed in GPR banks 1
// and 2 by section pragmas so that every operand needs its bank selected.
//
// Usage: arith_diff [--seed S] [--programs N] [--expressions E]
//                   [--config NAME]... [--keep DIR] [--verbose]
// --keep DIR writes the two programs of each batch that disagreed (with
// --verbose, of every batch) into DIR. The exit status is 0 when every result agreed, 1 when one did not, 2 on
// a usage error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTimeLimit = 30;
// Objects that do not depend on the clock.
const quarn_run::Environment kEnvironment = {{"SOURCE_DATE_EPOCH", "0"}};

// --- Random numbers: a fixed generator, so a seed means the same programs on
// every host and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t state_;
};

// --- The model -------------------------------------------------------------------

// Type codes in the order of the usual conversions.
enum Type : int { SC = 1, UC = 2, SI = 3, UI = 5 };
constexpr Type kTypes[] = {SC, UC, SI, UI};

int width(Type t) { return t <= UC ? 8 : 16; }
bool is_signed(Type t) { return t == SC || t == SI; }
uint32_t mask(Type t) { return width(t) == 8 ? 0xffu : 0xffffu; }

const char* type_name(Type t) {
    switch (t) {
    case SC: return "signed char";
    case UC: return "unsigned char";
    case SI: return "int";
    case UI: return "unsigned";
    }
    return "?";
}

struct Val {
    Type type = UC;
    uint32_t bits = 0;  // within the type's width
};

int32_t sval(Val v) {
    if (!is_signed(v.type)) return static_cast<int32_t>(v.bits);
    const uint32_t sign = width(v.type) == 8 ? 0x80u : 0x8000u;
    return static_cast<int32_t>(v.bits & (sign - 1)) - static_cast<int32_t>(v.bits & sign);
}

Val make(Type t, int64_t value) { return Val{t, static_cast<uint32_t>(value) & mask(t)}; }

// Widening sign-extends a signed source, narrowing keeps the low bits.
Val convert(Val v, Type t) { return make(t, sval(v)); }

void balance(Val& a, Val& b) {
    if (a.type < b.type) a = convert(a, b.type);
    else if (b.type < a.type) b = convert(b, a.type);
}

// --- Expressions ---------------------------------------------------------------------

struct Variable {
    std::string name;
    Val value;
};

struct Expr {
    std::string generated;  // the text over variables
    std::string folded;     // the text over constants
    Val value;
};

std::string hex_constant(Val v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "((%s)0x%x)", type_name(v.type), v.bits);
    return buf;
}

class Generator {
public:
    Generator(Rng& rng, const std::vector<Variable>& vars) : rng_(rng), vars_(vars) {}

    // An expression of depth at most `depth`; nullopt when the choices made
    // a combination the test leaves out (the caller draws again).
    std::optional<Expr> expr(int depth) {
        if (depth == 0 || rng_.chance(20)) return leaf();
        const int pick = rng_.below(100);
        if (pick < 62) return binary(depth);
        if (pick < 70) return unary(depth);
        if (pick < 82) return comparison(depth);
        if (pick < 88) return logical(depth);
        if (pick < 95) return cast(depth);
        return conditional(depth);
    }

private:
    Expr leaf() {
        if (rng_.chance(70)) {
            const Variable& v = vars_[static_cast<size_t>(rng_.below(static_cast<int>(vars_.size())))];
            return Expr{v.name, hex_constant(v.value), v.value};
        }
        // A literal, typed as the lexer types it: below 128 signed char (or
        // unsigned char with a U), to 255 unsigned char, to 32767 int (or
        // unsigned with a U), above that unsigned.
        static constexpr uint32_t kLiterals[] = {0,   1,   2,    3,     5,     7,     8,     9,     15,    16,
                                                 100, 126, 127,  128,   200,   254,   255,   256,   257,   1000,
                                                 4660, 32767, 32768, 40000, 65280, 65534, 65535};
        const uint32_t v = kLiterals[rng_.below(static_cast<int>(std::size(kLiterals)))];
        const bool u = rng_.chance(15);
        Type t;
        if (v < 128) t = u ? UC : SC;
        else if (v < 256) t = UC;
        else if (v < 32768) t = u ? UI : SI;
        else t = UI;
        const std::string text = std::to_string(v) + (u ? "u" : "");
        return Expr{text, text, make(t, v)};
    }

    static Expr join(const std::string& op, const Expr& a, const Expr& b, Val value) {
        return Expr{"(" + a.generated + " " + op + " " + b.generated + ")",
                    "(" + a.folded + " " + op + " " + b.folded + ")", value};
    }

    std::optional<Expr> binary(int depth) {
        static constexpr const char* kOps[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>"};
        const std::string op = kOps[rng_.below(static_cast<int>(std::size(kOps)))];
        auto a = expr(depth - 1);
        if (!a) return std::nullopt;
        auto b = (op == "<<" || op == ">>") ? shift_count(depth - 1) : expr(depth - 1);
        if (!b) return std::nullopt;

        if (op == "<<" || op == ">>") {
            // The folder reads the count as a whole (sign-extended) value, the
            // code as its low byte; both give 0 once the count reaches the width.
            const Val x = a->value;
            const int64_t whole = sval(b->value);
            const uint32_t folded_count = static_cast<uint32_t>(whole);
            const uint32_t code_count = b->value.bits & 0xff;
            const uint32_t w = static_cast<uint32_t>(width(x.type));
            if (!(folded_count == code_count || (folded_count >= w && code_count >= w))) return std::nullopt;
            Val r = x;
            if (code_count >= w) r.bits = 0;
            else if (op == "<<") r.bits = (x.bits << code_count) & mask(x.type);
            else r.bits = x.bits >> code_count;
            return join(op, *a, *b, r);
        }

        Val x = a->value, y = b->value;
        balance(x, y);
        const Type t = x.type;
        int64_t r = 0;
        if (op == "+") r = int64_t{sval(x)} + sval(y);
        else if (op == "-") r = int64_t{sval(x)} - sval(y);
        else if (op == "*") r = int64_t{sval(x)} * sval(y);
        else if (op == "&") r = x.bits & y.bits;
        else if (op == "|") r = x.bits | y.bits;
        else if (op == "^") r = x.bits ^ y.bits;
        else {
            if (y.bits == 0) return std::nullopt;
            const int64_t n = sval(x), d = sval(y);
            r = op == "/" ? n / d : n % d;  // truncation toward zero; the remainder has n's sign
        }
        return join(op, *a, *b, make(t, r));
    }

    // Shift counts are mostly small, so that the value is not always shifted out.
    std::optional<Expr> shift_count(int depth) {
        if (rng_.chance(60)) {
            const uint32_t n = static_cast<uint32_t>(rng_.below(18));
            const std::string text = std::to_string(n);
            return Expr{text, text, make(n < 128 ? SC : UC, n)};
        }
        return expr(depth);
    }

    std::optional<Expr> unary(int depth) {
        auto a = expr(depth - 1);
        if (!a) return std::nullopt;
        const bool neg = rng_.chance(50);
        const Val x = a->value;
        const Val r = neg ? make(x.type, -int64_t{sval(x)}) : make(x.type, ~x.bits);
        const char* op = neg ? "-" : "~";
        // "(- -x)", never "--x"
        return Expr{std::string("(") + op + " " + a->generated + ")", std::string("(") + op + " " + a->folded + ")", r};
    }

    static Expr as_flag(const std::string& generated, const std::string& folded, bool value) {
        return Expr{"((unsigned char)" + generated + ")", "((unsigned char)" + folded + ")", make(UC, value)};
    }

    std::optional<Expr> comparison(int depth) {
        static constexpr const char* kOps[] = {"<", ">", "<=", ">=", "==", "!="};
        const std::string op = kOps[rng_.below(static_cast<int>(std::size(kOps)))];
        auto a = expr(depth - 1);
        if (!a) return std::nullopt;
        auto b = expr(depth - 1);
        if (!b) return std::nullopt;
        Val x = a->value, y = b->value;
        balance(x, y);
        const int64_t p = sval(x), q = sval(y);
        bool r = false;
        if (op == "<") r = p < q;
        else if (op == ">") r = p > q;
        else if (op == "<=") r = p <= q;
        else if (op == ">=") r = p >= q;
        else if (op == "==") r = p == q;
        else r = p != q;
        const Expr j = join(op, *a, *b, Val{});
        return as_flag(j.generated, j.folded, r);
    }

    std::optional<Expr> logical(int depth) {
        const int kind = rng_.below(3);
        auto a = expr(depth - 1);
        if (!a) return std::nullopt;
        if (kind == 0) return as_flag("(!" + a->generated + ")", "(!" + a->folded + ")", a->value.bits == 0);
        auto b = expr(depth - 1);
        if (!b) return std::nullopt;
        const bool p = a->value.bits != 0, q = b->value.bits != 0;
        const Expr j = join(kind == 1 ? "&&" : "||", *a, *b, Val{});
        return as_flag(j.generated, j.folded, kind == 1 ? (p && q) : (p || q));
    }

    std::optional<Expr> cast(int depth) {
        auto a = expr(depth - 1);
        if (!a) return std::nullopt;
        const Type t = kTypes[rng_.below(4)];
        const std::string c = std::string("(") + type_name(t) + ")";
        return Expr{"(" + c + a->generated + ")", "(" + c + a->folded + ")", convert(a->value, t)};
    }

    std::optional<Expr> conditional(int depth) {
        auto c = expr(depth - 1);
        if (!c) return std::nullopt;
        auto a = expr(depth - 1);
        if (!a) return std::nullopt;
        auto b = expr(depth - 1);
        if (!b) return std::nullopt;
        Val x = a->value, y = b->value;
        balance(x, y);
        const Val r = c->value.bits != 0 ? x : y;
        return Expr{"(" + c->generated + " ? " + a->generated + " : " + b->generated + ")",
                    "(" + c->folded + " ? " + a->folded + " : " + b->folded + ")", r};
    }

    Rng& rng_;
    const std::vector<Variable>& vars_;
};

// --- One batch ------------------------------------------------------------------------

struct Result {
    std::string array;  // rc, ru, ri, rw
    int index = 0;
    Expr expr;
};

const char* array_of(Type t) {
    switch (t) {
    case SC: return "rc";
    case UC: return "ru";
    case SI: return "ri";
    case UI: return "rw";
    }
    return "?";
}

struct Batch {
    std::vector<Variable> vars;
    std::vector<Result> results;
    std::map<std::string, int> counts;  // elements per result array
};

Val interesting(Rng& rng, Type t) {
    static constexpr int64_t kEdges[] = {0, 1, 2, 3, -1, -2, 127, 128, 255, 256, 32767, 32768, 65535, -128, -32768, 7, 100};
    if (rng.chance(60)) return make(t, kEdges[rng.below(static_cast<int>(std::size(kEdges)))]);
    return make(t, static_cast<int64_t>(rng.next() & 0xffff));
}

Batch make_batch(uint64_t seed, int expressions) {
    Rng rng(seed);
    Batch b;
    static constexpr char kPrefix[] = {'c', 'u', 'i', 'w'};
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 4; ++n)
            b.vars.push_back(Variable{std::string(1, kPrefix[k]) + std::to_string(n), interesting(rng, kTypes[k])});
    Generator g(rng, b.vars);
    while (static_cast<int>(b.results.size()) < expressions) {
        auto e = g.expr(1 + rng.below(4));
        if (!e || e->generated.size() > 400) continue;
        Result r;
        r.array = array_of(e->value.type);
        r.index = b.counts[r.array]++;
        r.expr = *e;
        b.results.push_back(r);
    }
    return b;
}


// `banked` places the operands in GPR bank 1 and the results in bank 2 by
// section pragmas, so that far data needs bank selections between them.
std::string program_text(const Batch& b, bool folded, bool banked) {
    std::ostringstream s;
    s << "/* " << (folded ? "folded" : "generated") << " */\n";
    if (banked) s << "#pragma idata operands = 0x120\n";
    for (const Variable& v : b.vars) s << type_name(v.value.type) << " " << v.name << " = " << hex_constant(v.value) << ";\n";
    if (banked) s << "#pragma udata results = 0x220\n";
    for (Type t : kTypes) {
        auto it = b.counts.find(array_of(t));
        const int n = it == b.counts.end() ? 1 : it->second;
        s << type_name(t) << " " << array_of(t) << "[" << n << "];\n";
    }
    s << "void main(void)\n{\n";
    for (const Result& r : b.results)
        s << "    " << r.array << "[" << r.index << "] = " << (folded ? r.expr.folded : r.expr.generated) << ";\n";
    s << "}\n";
    return s.str();
}

struct Config {
    std::string name;
    std::vector<std::string> options;
    bool banked = false;  // operands in bank 1, results in bank 2
};

const std::vector<Config> kConfigs = {
    {"default", {}, false},         {"autolocals", {"/Ol-"}, false},  {"large", {"/Ml"}, false},
    {"opt", {"/O"}, false},         {"compact_banked", {"/Mc"}, true}, {"large_banked", {"/Ml", "/Ol-"}, true},
};

// Compiles `text` and runs it; fills `memory` with the bytes of each array.
bool compile_and_run(const std::string& text, const Config& config, const Batch& b,
                     std::map<std::string, std::vector<uint8_t>>& memory, std::string& problem, bool verbose) {
    quarn_run::TempDir tmp;
    if (!tmp.ok()) {
        problem = "cannot make a temporary directory";
        return false;
    }
    const fs::path dir = tmp.path();
    {
        std::ofstream o(dir / "t.c", std::ios::binary);
        o << text;
    }
    std::vector<std::string> compile{(fs::path(QUARN_BUILD_DIR) / "quarnc").string(), "-q"};
    compile.insert(compile.end(), config.options.begin(), config.options.end());
    compile.push_back("t.c");
    const quarn_run::Outcome c = quarn_run::execute(compile, dir, dir, kTimeLimit, kEnvironment);
    if (c.timed_out || c.status != 0 || !fs::exists(dir / "t.o")) {
        problem = "the compile failed: " + quarn_run::describe_outcome(compile, c, kTimeLimit);
        return false;
    }
    if (verbose && !c.out.empty()) std::printf("%s", c.out.c_str());

    std::vector<std::string> run{(fs::path(QUARN_BUILD_DIR) / "qxrun").string()};
    for (Type t : kTypes) {
        auto it = b.counts.find(array_of(t));
        if (it == b.counts.end()) continue;
        run.push_back("-p");
        run.push_back(std::string(array_of(t)) + ":" + std::to_string(it->second * width(t) / 8));
    }
    run.push_back("t.o");
    const quarn_run::Outcome r = quarn_run::execute(run, dir, dir, kTimeLimit, kEnvironment);
    if (r.timed_out || r.status != 0) {
        problem = "the run failed: " + quarn_run::describe_outcome(run, r, kTimeLimit);
        return false;
    }
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::vector<uint8_t>& bytes = memory[line.substr(0, colon)];
        std::istringstream words(line.substr(colon + 2));
        for (std::string w; words >> w;) bytes.push_back(static_cast<uint8_t>(std::stoul(w, nullptr, 16)));
    }
    return true;
}

uint32_t element(const std::map<std::string, std::vector<uint8_t>>& memory, const Result& r) {
    const int bytes = width(r.expr.value.type) / 8;
    auto it = memory.find(r.array);
    if (it == memory.end() || it->second.size() < static_cast<size_t>((r.index + 1) * bytes)) return 0xffffffffu;
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | it->second[static_cast<size_t>(r.index * bytes + k)];
    return v;
}

std::string show(uint32_t bits, Type t) {
    if (bits == 0xffffffffu) return "(missing)";
    char buf[48];
    if (width(t) == 8) std::snprintf(buf, sizeof buf, "%d (0x%02x)", sval(Val{t, bits}), bits & 0xffu);
    else std::snprintf(buf, sizeof buf, "%d (0x%04x)", sval(Val{t, bits}), bits & 0xffffu);
    return buf;
}

// Model self-check: the rules the rest relies on, on values worked out by hand.
bool model_checks() {
    struct Case {
        Val a, b;
        char op;
        Val expected;
    };
    auto arith = [](Val a, Val b, char op) {
        balance(a, b);
        const int64_t p = sval(a), q = sval(b);
        switch (op) {
        case '+': return make(a.type, p + q);
        case '/': return make(a.type, p / q);
        case '%': return make(a.type, p % q);
        default: return make(a.type, p * q);
        }
    };
    const Case cases[] = {
        {make(UC, 200), make(SC, 100), '+', make(UC, 44)},        // 8-bit stays 8-bit
        {make(SI, 200), make(SC, 100), '+', make(SI, 300)},       // widened by the int
        {make(SC, -7), make(SC, 2), '/', make(SC, -3)},            // toward zero
        {make(SC, 7), make(SC, -3), '%', make(SC, 1)},             // dividend's sign
        {make(SC, -1), make(UC, 200), '*', make(UC, 56)},          // -1 as 255
        {make(SI, -1), make(UI, 2), '/', make(UI, 32767)},         // unsigned division
        {make(SC, -1), make(SI, 300), '+', make(SI, 299)},         // sign-extended
    };
    bool ok = true;
    for (const Case& c : cases) {
        const Val r = arith(c.a, c.b, c.op);
        if (r.type != c.expected.type || r.bits != c.expected.bits) {
            std::printf("model self-check failed: %d %c %d\n", sval(c.a), c.op, sval(c.b));
            ok = false;
        }
    }
    return ok;
}

int usage() {
    std::fprintf(stderr,
                 "usage: arith_diff [--seed S] [--programs N] [--expressions E] [--config NAME]... "
                 "[--keep DIR] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    int programs = 16, expressions = 40;
    bool verbose = false;
    std::string keep;
    std::vector<Config> configs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--seed" && has_value) seed = std::strtoull(argv[++i], nullptr, 0);
        else if (a == "--programs" && has_value) programs = std::atoi(argv[++i]);
        else if (a == "--expressions" && has_value) expressions = std::atoi(argv[++i]);
        else if (a == "--keep" && has_value) keep = argv[++i];
        else if (a == "--verbose") verbose = true;
        else if (a == "--config" && has_value) {
            const std::string name = argv[++i];
            bool found = false;
            for (const Config& c : kConfigs)
                if (c.name == name) configs.push_back(c), found = true;
            if (!found) return usage();
        } else return usage();
    }
    if (programs < 1 || expressions < 1 || expressions > 200) return usage();
    if (configs.empty()) configs = kConfigs;
    if (!model_checks()) return 1;

    int failures = 0, compared = 0;
    for (int p = 0; p < programs; ++p) {
        const uint64_t program_seed = seed * 1000003u + static_cast<uint64_t>(p);
        const Batch b = make_batch(program_seed, expressions);
        bool kept = false;
        for (const Config& config : configs) {
            const std::string folded = program_text(b, true, config.banked);
            const std::string generated = program_text(b, false, config.banked);
            std::map<std::string, std::vector<uint8_t>> fm, gm;
            std::string problem;
            const std::string where = "seed " + std::to_string(seed) + " program " + std::to_string(p) + " [" +
                                      config.name + "]";
            bool ok = compile_and_run(folded, config, b, fm, problem, verbose);
            if (ok) ok = compile_and_run(generated, config, b, gm, problem, verbose);
            int bad = 0;
            if (!ok) {
                std::printf("%s: %s\n", where.c_str(), problem.c_str());
                bad = 1;
            } else {
                for (const Result& r : b.results) {
                    const Type t = r.expr.value.type;
                    const uint32_t f = element(fm, r), g = element(gm, r), m = r.expr.value.bits;
                    ++compared;
                    if (f == m && g == m) continue;
                    ++bad;
                    std::printf("%s: %s[%d] = %s  (%s)\n    folded    %s\n    generated %s\n    expected  %s\n",
                                where.c_str(), r.array.c_str(), r.index, r.expr.generated.c_str(), type_name(t),
                                show(f, t).c_str(), show(g, t).c_str(), show(m, t).c_str());
                    if (verbose) std::printf("    folded text: %s\n", r.expr.folded.c_str());
                }
            }
            failures += bad;
            if ((bad || verbose) && !keep.empty() && !kept) {
                fs::create_directories(keep);
                const std::string stem = "p" + std::to_string(seed) + "_" + std::to_string(p);
                std::ofstream(fs::path(keep) / (stem + "_folded.c")) << folded;
                std::ofstream(fs::path(keep) / (stem + "_generated.c")) << generated;
                kept = true;
            }
        }
    }
    std::printf("arith_diff: seed %llu, %d programs of %d expressions, %zu configurations: %d results compared, %d "
                "disagreements\n",
                static_cast<unsigned long long>(seed), programs, expressions, configs.size(), compared, failures);
    return failures == 0 ? 0 : 1;
}
