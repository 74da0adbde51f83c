// The rule grammar derived from the rule table (rules.cpp): parsing of the
// rule texts and cost phrases, the lookup structures the labeller uses, and
// matching, costing and kid collection on one node for one rule.
//
// Everything is built on first use into static storage: the rows' nonterminals
// and roots and the chain rules at once, the rules of a root opcode when a
// node of that opcode is first labelled (most files use a fraction of the
// opcodes). Matching and
// costing allocate nothing: each rule has a precomputed shape (for every
// pattern position, its parent position and kid slot, and the positions of
// the nodes the cost conditions look at), and the nodes under a pattern are
// gathered into a small fixed array in one pre-order pass.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "codegen/rules.h"
#include "codegen/selector.h"
#include "semantic/ilayer.h"
#include "semantic/pcode.h"
#include "semantic/size.h"
#include "semantic/types.h"

namespace {

constexpr int kMaxPattern = 16;  // positions of the longest pattern, with room
constexpr int kMaxKids = 4;      // nonterminal leaves of one pattern

constexpr const char* kNonterminalNames[NT_COUNT] = {
    nullptr,    "stmt",      "loc8",      "loc16",     "wreg",      "wreg16",   "loc32",
    "loc24",    "prod",      "ref8nram",  "ref8fram",  "ref16nram", "ref16fram", "ref24nram",
    "ref24fram", "ref32ram", "ref16rom",  "ref8romL",  "ref8romH",  "rloc8",    "rloc16",
    "rloc24",   "rloc32",    "alloc8",    "alloc16",   "alloc32",   "ref24rom", "bool",
    "nbool",
};

// The same names with their lengths, for the look-up by name.
constexpr auto kNonterminalViews = [] {
    std::array<std::string_view, NT_COUNT> views{};
    for (int nt = 1; nt < NT_COUNT; ++nt) views[nt] = kNonterminalNames[nt];
    return views;
}();

// ---------------------------------------------------------------------------
// Cost predicates
//
// Each predicate is one condition phrase of the cost column, spelled exactly
// as it is written there. Notation: n is the pattern's root node, k0 and k1
// its kids; v the node of a leaf I_VARIABLE rule; K the pattern's constant
// (K8, K16 its low bits; K and ~K are taken within the constant's own width:
// 8, 16 or 32 bits); "static" means any storage class but AUTO_CLASS.
//
// The third column says what the pattern must contain for the predicate to
// make sense; the grammar is checked against it when it is built.

enum Need : uint8_t {
    NEED_ROOT,            // the root node only
    NEED_K0,              // the root has a kid 0 position
    NEED_K0_VARIABLE,     // kid 0 is an I_VARIABLE position
    NEED_LEAF_VARIABLE,   // the pattern is I_VARIABLE alone
    NEED_CONSTANT,        // exactly one I_CONSTANT8/16/32 position
    NEED_ONE_VARIABLE,    // exactly one I_VARIABLE position
    NEED_TWO_VARIABLES,   // exactly two I_VARIABLE positions
    NEED_K0_AND_INNER,    // kid 0 is an I_VARIABLE and one more is inside kid 1
    NEED_ONE_BITFIELD,    // exactly one I_GETBITF/I_SETBITF position
    NEED_TWO_BITFIELDS,   // exactly two such positions
};

// clang-format off
#define QRN_COST_PREDICATES(X) \
    X(STATIC_K0,            "static(k0)",                             NEED_K0_VARIABLE) \
    X(AUTO_K0,              "auto(k0)",                               NEED_K0_VARIABLE) \
    X(RAM_K0,               "ram(k0)",                                NEED_K0_VARIABLE) \
    X(FAR_K0,               "far(k0)",                                NEED_K0_VARIABLE) \
    X(K0_NOT_IN_ROM,        "k0 is not in program memory",            NEED_K0) \
    X(STATIC_VARIABLE,      "static(variable)",                       NEED_ONE_VARIABLE) \
    X(STATIC_V,             "static(v)",                              NEED_LEAF_VARIABLE) \
    X(AUTO_V,               "auto(v)",                                NEED_LEAF_VARIABLE) \
    X(ROM_V,                "rom(v)",                                 NEED_LEAF_VARIABLE) \
    X(NOT_ROM_V,            "not rom(v)",                             NEED_LEAF_VARIABLE) \
    X(RAM_V,                "ram(v)",                                 NEED_LEAF_VARIABLE) \
    X(OFFSET_EVEN,          "offset even",                            NEED_LEAF_VARIABLE) \
    X(OFFSET_ODD,           "offset odd",                             NEED_LEAF_VARIABLE) \
    X(SIZE_1,               "size 1",                                 NEED_LEAF_VARIABLE) \
    X(SIZE_2,               "size 2",                                 NEED_LEAF_VARIABLE) \
    X(SIZE_3,               "size 3",                                 NEED_LEAF_VARIABLE) \
    X(SIZE_4,               "size 4",                                 NEED_LEAF_VARIABLE) \
    X(STACK_NEAR,           "stack near",                             NEED_ROOT) \
    X(STACK_FAR,            "stack far",                              NEED_ROOT) \
    X(SIZE_N_1,             "size(n) = 1",                            NEED_ROOT) \
    X(SIZE_N_2,             "size(n) = 2",                            NEED_ROOT) \
    X(SIZE_N_3,             "size(n) = 3",                            NEED_ROOT) \
    X(SIZE_N_4,             "size(n) = 4",                            NEED_ROOT) \
    X(NEAR_CALLED,          "near-called function",                   NEED_ONE_VARIABLE) \
    X(FAR_CALLED,           "far-called function",                    NEED_ONE_VARIABLE) \
    X(STATIC_PARAM,         "static(param)",                          NEED_ROOT) \
    X(JUMP_TABLE,           "jump_table",                             NEED_ROOT) \
    X(SAME_LOC,             "loc(n) = loc(k0)",                       NEED_K0) \
    X(SAME_LOC_SYMBOL,      "loc(n) = loc(k0) by symbol",             NEED_K0) \
    X(SAME_K0_INNER,        "same(k0, inner variable)",               NEED_K0_AND_INNER) \
    X(WIDTH_1,              "width 1",                                NEED_ONE_BITFIELD) \
    X(BOTH_WIDTH_1,         "both fields have width 1",               NEED_TWO_BITFIELDS) \
    X(BOTH_STATIC,          "both variables static",                  NEED_TWO_VARIABLES) \
    X(SAME_VARIABLE,        "same variable",                          NEED_TWO_VARIABLES) \
    X(SAME_BIT_OFFSET,      "same bit_offset",                        NEED_TWO_BITFIELDS) \
    X(K8_IS_0,              "K8 = 0",                                 NEED_CONSTANT) \
    X(K8_IS_1,              "K8 = 1",                                 NEED_CONSTANT) \
    X(K16_IS_0,             "K16 = 0",                                NEED_CONSTANT) \
    X(K16_IS_1,             "K16 = 1",                                NEED_CONSTANT) \
    X(K_IS_0,               "K = 0",                                  NEED_CONSTANT) \
    X(K_ALL_ONES,           "K = -1",                                 NEED_CONSTANT) \
    X(K8_0_OR_FF,           "K8 is 0 or 0xFF",                        NEED_CONSTANT) \
    X(K8_1_OR_FF,           "K8 is 1 or 0xFF",                        NEED_CONSTANT) \
    X(K8_POW2,              "K8 a power of two",                      NEED_CONSTANT) \
    X(K8_IS_POW2,           "K8 is a power of two",                   NEED_CONSTANT) \
    X(NOT_K8_POW2,          "~K8 a power of two",                     NEED_CONSTANT) \
    X(K16_IS_POW2,          "K16 is a power of two",                  NEED_CONSTANT) \
    X(K16_POW2_LOW,         "K16 a power of two below 0x100",         NEED_CONSTANT) \
    X(K16_IS_POW2_LOW,      "K16 is a power of two below 0x100",      NEED_CONSTANT) \
    X(K16_POW2_HIGH,        "K16 a power of two of 0x100 or more",    NEED_CONSTANT) \
    X(K16_IS_POW2_HIGH,     "K16 is a power of two of 0x100 or more", NEED_CONSTANT) \
    X(NOT_K16_POW2_LOW,     "~K16 a power of two below 0x100",        NEED_CONSTANT) \
    X(NOT_K16_POW2_HIGH,    "~K16 a power of two of 0x100 or more",   NEED_CONSTANT) \
    X(K_POW2_BYTE0,         "K a power of two in 0..0xFF",            NEED_CONSTANT) \
    X(K_POW2_BYTE1,         "K a power of two in 0x100..0xFFFF",      NEED_CONSTANT) \
    X(K_POW2_BYTE2,         "K a power of two in 0x10000..0xFFFFFF",  NEED_CONSTANT) \
    X(K_POW2_BYTE3,         "K a power of two in 0x1000000 or more",  NEED_CONSTANT) \
    X(NOT_K_POW2_BYTE0,     "~K a power of two in 0..0xFF",           NEED_CONSTANT) \
    X(NOT_K_POW2_BYTE1,     "~K a power of two in 0x100..0xFFFF",     NEED_CONSTANT) \
    X(NOT_K_POW2_BYTE2,     "~K a power of two in 0x10000..0xFFFFFF", NEED_CONSTANT) \
    X(NOT_K_POW2_BYTE3,     "~K a power of two in 0x1000000 or more", NEED_CONSTANT)
// clang-format on

enum Predicate : uint8_t {
    P_NONE = 0,  // predicate ids start at 1 so that 0 is never a condition
#define QRN_PREDICATE_ENUM(id, phrase, need) P_##id,
    QRN_COST_PREDICATES(QRN_PREDICATE_ENUM)
#undef QRN_PREDICATE_ENUM
        P_COUNT
};

struct PredicateInfo {
    const char* phrase;
    Need need;
};
constexpr PredicateInfo kPredicates[P_COUNT] = {
    {"", NEED_ROOT},
#define QRN_PREDICATE_INFO(id, phrase, need) {phrase, need},
    QRN_COST_PREDICATES(QRN_PREDICATE_INFO)
#undef QRN_PREDICATE_INFO
};

// ---------------------------------------------------------------------------
// Text helpers

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Splits `s` at every occurrence of one of the separators that is not inside
// parentheses. Returns the number of pieces, or -1 when there are more than
// the array holds.
template <std::size_t N>
int split_top(std::string_view s, std::initializer_list<std::string_view> separators,
              std::array<std::string_view, N>& pieces) {
    int count = 0;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        std::size_t matched = 0;
        if (depth == 0) {
            for (std::string_view sep : separators) {
                if (c == sep[0] && s.substr(i, sep.size()) == sep) {
                    matched = sep.size();
                    break;
                }
            }
        }
        if (matched) {
            if (count == static_cast<int>(N)) return -1;
            pieces[count++] = s.substr(start, i - start);
            i += matched;
            start = i;
        } else {
            ++i;
        }
    }
    if (count == static_cast<int>(N)) return -1;
    pieces[count++] = s.substr(start);
    return count;
}

// A cost value: decimal digits only, at most 32767.
bool parse_value(std::string_view s, int16_t& value) {
    s = trim(s);
    if (s.empty() || s.size() > 5) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > 32767) return false;
    value = static_cast<int16_t>(v);
    return true;
}

bool parse_condition(std::string_view text, CostTerm& term, std::string& error) {
    std::array<std::string_view, 5> atoms;
    int count = split_top(text, {", ", " and "}, atoms);
    if (count < 0 || count > 4) {
        error = "more than 4 conditions in \"" + std::string(text) + "\"";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::string_view atom = trim(atoms[i]);
        int found = 0;
        for (int p = 1; p < P_COUNT; ++p) {
            // The first letter first: most phrases differ there.
            if (!atom.empty() && atom[0] == kPredicates[p].phrase[0] && atom == kPredicates[p].phrase) {
                found = p;
                break;
            }
        }
        if (!found) {
            error = "unknown condition \"" + std::string(atom) + "\"";
            return false;
        }
        term.conditions[term.condition_count++] = static_cast<uint8_t>(found);
    }
    return true;
}

// "N if C" into a term.
bool parse_term(std::string_view text, CostTerm& term, std::string& error) {
    std::size_t at = text.find(" if ");
    if (at == std::string_view::npos) {
        error = "expected \"N if condition\" in \"" + std::string(text) + "\"";
        return false;
    }
    if (!parse_value(text.substr(0, at), term.value)) {
        error = "bad cost value in \"" + std::string(text) + "\"";
        return false;
    }
    return parse_condition(text.substr(at + 4), term, error);
}

// ---------------------------------------------------------------------------
// Opcode names

struct OpcodeName {
    std::string_view name;
    int16_t opcode;
};

// The opcodes by name: an open-addressed table of twice the opcodes'
// count rounded up to a power of two, built on first use.
struct OpcodeNames {
    static constexpr std::size_t kSlots = [] {
        std::size_t n = 1;
        while (n < 2 * static_cast<std::size_t>(I_OPCODE_ENDVAL)) n <<= 1;
        return n;
    }();
    std::array<OpcodeName, kSlots> slots{};

    static std::size_t hash(std::string_view name) {
        std::size_t h = 2166136261u;
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    }
    OpcodeNames() {
        for (int op = I_OPCODE_STARTVAL + 1; op < I_OPCODE_ENDVAL; ++op) {
            std::string_view name = pcode_opcode_name(op);
            std::size_t i = hash(name) & (kSlots - 1);
            while (!slots[i].name.empty()) i = (i + 1) & (kSlots - 1);
            slots[i] = {name, static_cast<int16_t>(op)};
        }
    }
    int find(std::string_view name) const {
        for (std::size_t i = hash(name) & (kSlots - 1); !slots[i].name.empty(); i = (i + 1) & (kSlots - 1))
            if (slots[i].name == name) return slots[i].opcode;
        return 0;
    }
};

int opcode_by_name(std::string_view name) {
    static const OpcodeNames names;
    return names.find(name);
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// One pattern at `pos`: a name, and for an opcode its kids in parentheses.
bool parse_pattern(std::string_view text, std::size_t& pos, std::vector<PatternItem>& pattern, std::string& error) {
    std::size_t start = pos;
    while (pos < text.size() && is_name_char(text[pos])) ++pos;
    std::string_view name = text.substr(start, pos - start);
    if (name.empty()) {
        error = "expected a name at column " + std::to_string(start + 1);
        return false;
    }
    if (pattern.size() >= static_cast<std::size_t>(kMaxPattern)) {
        error = "pattern longer than " + std::to_string(kMaxPattern) + " positions";
        return false;
    }
    // Opcode names start with "I_", nonterminal names never do.
    const bool opcode_name = name.size() > 2 && name[0] == 'I' && name[1] == '_';
    if (int nt = opcode_name ? 0 : nonterminal_by_name(name.data(), name.size())) {
        if (pos < text.size() && text[pos] == '(') {
            error = "nonterminal " + std::string(name) + " with kids";
            return false;
        }
        pattern.push_back({0, static_cast<uint8_t>(nt)});
        return true;
    }
    int op = opcode_by_name(name);
    if (!op) {
        error = "unknown opcode or nonterminal " + std::string(name);
        return false;
    }
    pattern.push_back({static_cast<int16_t>(op), 0});
    int kids = 0;
    if (pos < text.size() && text[pos] == '(') {
        ++pos;
        for (;;) {
            if (!parse_pattern(text, pos, pattern, error)) return false;
            ++kids;
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            if (pos < text.size() && text[pos] == ')') {
                ++pos;
                break;
            }
            error = "expected ',' or ')' at column " + std::to_string(pos + 1);
            return false;
        }
    }
    if (kids != pcode_arity(op)) {
        error = std::string(name) + " with " + std::to_string(kids) + " kids, the opcode has " +
                std::to_string(pcode_arity(op));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The grammar

// Where the cost conditions find their nodes, and how every pattern position
// is reached from its parent.
struct Shape {
    uint8_t length = 0;
    int8_t parent[kMaxPattern] = {};  // -1 for the root
    uint8_t slot[kMaxPattern] = {};   // kid index under the parent
    int8_t k0 = -1, k1 = -1;
    int8_t constant = -1;
    int8_t variables[2] = {-1, -1};
    uint8_t variable_count = 0;
    int8_t bitfields[2] = {-1, -1};
    uint8_t bitfield_count = 0;
};

struct Grammar {
    std::array<Rule, RULE_COUNT + 1> rules;  // by number; [0] unused
    std::array<Shape, RULE_COUNT + 1> shapes;
    std::array<std::vector<const Rule*>, I_OPCODE_ENDVAL + 1> by_root;
    std::array<std::vector<const Rule*>, NT_COUNT> chains_from;
    std::array<std::vector<int>, NT_COUNT> by_lhs;  // rule numbers, increasing
    std::array<bool, I_OPCODE_ENDVAL + 1> in_patterns{};
    std::vector<ClosureStep> closure;  // see ClosureStep
    std::array<uint16_t, NT_COUNT + 1> closure_begin{};
    std::vector<uint16_t> by_index;  // by_lhs, flattened
    std::array<uint16_t, NT_COUNT + 1> index_begin{};
    // Rows are parsed when first needed: every row's nonterminal and root
    // are read at start-up, chain rules parsed whole (the closure needs
    // them all), and the rules of a root opcode the first time a node of
    // that opcode is labelled.
    std::array<bool, RULE_COUNT + 1> parsed{};
    std::array<std::vector<uint16_t>, I_OPCODE_ENDVAL + 1> root_rows;  // rule numbers, increasing
    std::array<bool, I_OPCODE_ENDVAL + 1> root_ready{};                // by_root[op] is complete
    bool all_parsed = false;
};

// Appends the closure tree below `nt` (already on `path`) at `depth`.
void add_closure(Grammar& g, int nt, int depth, uint32_t path) {
    for (const Rule* r : g.chains_from[nt]) {
        if (path & (1u << r->lhs)) continue;
        const std::size_t at = g.closure.size();
        g.closure.push_back(ClosureStep{r, static_cast<int16_t>(fixed_cost(r->cost)), r->lhs,
                                        static_cast<uint8_t>(depth), r->cost.term_count != 0,
                                        static_cast<uint16_t>(r->index_in_lhs), 0});
        add_closure(g, r->lhs, depth + 1, path | (1u << r->lhs));
        g.closure[at].skip = static_cast<uint16_t>(g.closure.size() - at - 1);
    }
}

[[noreturn]] void table_fault(const RuleRow& row, const std::string& message) {
    std::fprintf(stderr, "rule %d \"%s\" (%s): %s\n", row.number, row.text, row.cost, message.c_str());
    std::abort();
}

bool is_constant_op(int op) { return op == I_CONSTANT8 || op == I_CONSTANT16 || op == I_CONSTANT32; }
bool is_bitfield_op(int op) { return op == I_GETBITF || op == I_SETBITF; }

Shape make_shape(const Rule& rule, const RuleRow& row) {
    Shape s;
    s.length = static_cast<uint8_t>(rule.pattern.size());
    // Rebuild the tree structure from the pre-order array: a stack of the
    // positions still waiting for kids, with the number each still needs.
    int stack_pos[kMaxPattern] = {};
    int stack_left[kMaxPattern] = {};
    int depth = 0;
    int constants = 0;
    for (int i = 0; i < s.length; ++i) {
        const PatternItem& item = rule.pattern[i];
        if (depth == 0) {
            if (i != 0) table_fault(row, "pattern has more than one root");
            s.parent[i] = -1;
        } else {
            int p = stack_pos[depth - 1];
            s.parent[i] = static_cast<int8_t>(p);
            s.slot[i] = static_cast<uint8_t>(pcode_arity(rule.pattern[p].opcode) - stack_left[depth - 1]);
            if (--stack_left[depth - 1] == 0) --depth;
        }
        if (s.parent[i] == 0 && s.slot[i] == 0) s.k0 = static_cast<int8_t>(i);
        if (s.parent[i] == 0 && s.slot[i] == 1) s.k1 = static_cast<int8_t>(i);
        if (is_constant_op(item.opcode)) {
            s.constant = static_cast<int8_t>(i);
            ++constants;
        }
        if (item.opcode == I_VARIABLE) {
            if (s.variable_count < 2) s.variables[s.variable_count] = static_cast<int8_t>(i);
            ++s.variable_count;
        }
        if (is_bitfield_op(item.opcode)) {
            if (s.bitfield_count < 2) s.bitfields[s.bitfield_count] = static_cast<int8_t>(i);
            ++s.bitfield_count;
        }
        int kids = item.opcode ? pcode_arity(item.opcode) : 0;
        if (kids > 0) {
            stack_pos[depth] = i;
            stack_left[depth] = kids;
            ++depth;
        }
    }
    if (depth != 0) table_fault(row, "pattern ends with kids missing");
    if (constants > 1) s.constant = -1;  // no single K; a K condition then faults below
    return s;
}

// Checks that the pattern has the nodes each condition of the cost looks at.
void check_needs(const Rule& rule, const Shape& s, const RuleRow& row) {
    int count = rule.cost.term_count;
    for (int t = 0; t < count; ++t) {
        const CostTerm& term = rule.cost.terms[t];
        for (int c = 0; c < term.condition_count; ++c) {
            const PredicateInfo& p = kPredicates[term.conditions[c]];
            bool ok = true;
            switch (p.need) {
                case NEED_ROOT: ok = !rule.chain; break;
                case NEED_K0: ok = s.k0 >= 0; break;
                case NEED_K0_VARIABLE: ok = s.k0 >= 0 && rule.pattern[s.k0].opcode == I_VARIABLE; break;
                case NEED_LEAF_VARIABLE: ok = s.length == 1 && rule.pattern[0].opcode == I_VARIABLE; break;
                case NEED_CONSTANT: ok = s.constant >= 0; break;
                case NEED_ONE_VARIABLE: ok = s.variable_count == 1; break;
                case NEED_TWO_VARIABLES: ok = s.variable_count == 2; break;
                case NEED_K0_AND_INNER:
                    ok = s.variable_count == 2 && s.variables[0] == s.k0 && s.k1 >= 0 && s.variables[1] > s.k1;
                    break;
                case NEED_ONE_BITFIELD: ok = s.bitfield_count == 1; break;
                case NEED_TWO_BITFIELDS: ok = s.bitfield_count == 2; break;
            }
            if (!ok) table_fault(row, std::string("the pattern has no node for \"") + p.phrase + "\"");
        }
    }
}

// Parses row `number` whole: pattern, kids, cost, shape.
void parse_row(Grammar& g, int number) {
    const RuleRow& row = kRuleRows[number - 1];
    Rule& r = g.rules[number];
    std::string error;
    uint8_t lhs = 0;
    if (!parse_rule_text(row.text, lhs, r.pattern, error)) table_fault(row, error);
    if (lhs != r.lhs) table_fault(row, "nonterminal read twice differently");
    if (!parse_cost_phrase(row.cost, r.cost, error)) table_fault(row, error);
    r.chain = r.pattern.size() == 1 && r.pattern[0].opcode == 0;
    r.kid_nonterminals.reserve(kMaxKids);
    for (const PatternItem& item : r.pattern) {
        if (item.opcode == 0) r.kid_nonterminals.push_back(item.nonterminal);
        else g.in_patterns[item.opcode] = true;
    }
    if (r.kid_nonterminals.size() > static_cast<std::size_t>(kMaxKids)) table_fault(row, "more than 4 kids");
    g.shapes[number] = make_shape(r, row);
    check_needs(r, g.shapes[number], row);
    g.parsed[number] = true;
}

// Completes by_root[op]: its rows parsed, in increasing number.
void prepare_root(Grammar& g, int op) {
    for (uint16_t number : g.root_rows[op]) {
        if (!g.parsed[number]) parse_row(g, number);
        g.by_root[op].push_back(&g.rules[number]);
    }
    g.root_ready[op] = true;
}

// Parses every row not parsed yet (the pattern opcode set needs them all).
void parse_all(Grammar& g) {
    for (int op = 0; op <= I_OPCODE_ENDVAL; ++op)
        if (!g.root_ready[op]) prepare_root(g, op);
    g.all_parsed = true;
}

Grammar* build_grammar() {
    auto* g = new Grammar();  // lives for the whole run
    int previous = 0;
    for (const RuleRow& row : kRuleRows) {
        if (row.number != previous + 1) table_fault(row, "rule numbers out of order");
        previous = row.number;
        Rule& r = g->rules[row.number];
        r.number = row.number;
        r.text = row.text;
        r.storage = row.storage;
        // The nonterminal and the root's name; the rest waits (parse_row).
        std::string_view t(row.text);
        std::size_t colon = t.find(": ");
        int nt = colon == std::string_view::npos ? NT_NONE : nonterminal_by_name(t.data(), colon);
        std::size_t end = colon == std::string_view::npos ? 0 : colon + 2;
        while (end < t.size() && is_name_char(t[end])) ++end;
        std::string_view root = nt ? t.substr(colon + 2, end - colon - 2) : std::string_view();
        const bool opcode_root = root.size() > 2 && root[0] == 'I' && root[1] == '_';
        const int op = opcode_root ? opcode_by_name(root) : 0;
        if (!nt || !op) {
            // A chain rule, or a text parse_row reports as faulty.
            r.lhs = static_cast<uint8_t>(nt);
            parse_row(*g, r.number);
        } else {
            r.lhs = static_cast<uint8_t>(nt);
            g->root_rows[op].push_back(r.number);
        }
        g->by_lhs[r.lhs].push_back(r.number);
        r.index_in_lhs = static_cast<int>(g->by_lhs[r.lhs].size());
        if (r.chain) g->chains_from[r.pattern[0].nonterminal].push_back(&r);
    }
    static_assert(NT_COUNT <= 32, "a path of nonterminals is a 32-bit set");
    for (int nt = 0; nt < NT_COUNT; ++nt) {
        g->closure_begin[nt] = static_cast<uint16_t>(g->closure.size());
        add_closure(*g, nt, 0, 1u << nt);
    }
    g->closure_begin[NT_COUNT] = static_cast<uint16_t>(g->closure.size());
    for (int nt = 0; nt < NT_COUNT; ++nt) {
        g->index_begin[nt] = static_cast<uint16_t>(g->by_index.size());
        for (int number : g->by_lhs[nt]) g->by_index.push_back(static_cast<uint16_t>(number));
    }
    g->index_begin[NT_COUNT] = static_cast<uint16_t>(g->by_index.size());
    return g;
}

// Built on first use; read at every rule the selector tries, so the check
// is a plain load that inlines.
Grammar* built_grammar = nullptr;

inline Grammar& grammar() {
    if (__builtin_expect(built_grammar == nullptr, 0)) built_grammar = build_grammar();
    return *built_grammar;
}

// ---------------------------------------------------------------------------
// Matching and costing

// The nodes at the pattern's positions, in pre-order. False when a node the
// pattern needs is missing.
bool gather(const Shape& s, const PcodeNode* node, const PcodeNode* (&at)[kMaxPattern]) {
    at[0] = node;
    if (!node) return false;
    for (int i = 1; i < s.length; ++i) {
        const PcodeNode* parent = at[s.parent[i]];
        at[i] = parent->kids[s.slot[i]];
        if (!at[i]) return false;
    }
    return true;
}

bool is_static(const Symbol* s) { return s && s->storage_class != AUTO_CLASS; }
bool is_auto(const Symbol* s) { return s && s->storage_class == AUTO_CLASS; }
bool in_rom(const Symbol* s) { return s && get_symbol_location(s) == ROM_LOCATION; }
bool in_ram(const Symbol* s) { return s && get_symbol_location(s) == RAM_LOCATION; }
bool is_far(const Symbol* s) { return s && get_symbol_range(s) == FAR_RANGE; }
bool one_bit(uint32_t x) { return x != 0 && (x & (x - 1)) == 0; }

uint32_t width_mask(int op) {
    if (op == I_CONSTANT8) return 0xFFu;
    if (op == I_CONSTANT16) return 0xFFFFu;
    return 0xFFFFFFFFu;
}

bool stack_has_range(uint8_t range) {
    const Symbol* stack = lookup_file("_stack");
    return stack && get_symbol_range(stack) == range;
}

// The size of a node's value, kept in its labelling record once known
// (working it out copies the node's type).
int32_t node_size(const PcodeNode* n) {
    SelectorState* s = n->state;
    if (!s) return SizeofExpression(n);
    if (s->size == SelectorState::UNKNOWN_SIZE) s->size = SizeofExpression(n);
    return s->size;
}

bool called_with_range(const Symbol* f, uint8_t range) {
    return f && is_function(f) && function_range(f) == range;
}

bool same_variable(const PcodeNode* a, const PcodeNode* b) {
    return a->value.symbol && a->value.symbol == b->value.symbol && a->value.offset == b->value.offset;
}

bool holds(int predicate, const Shape& s, const PcodeNode* const (&at)[kMaxPattern]) {
    // Each condition reads only what it needs of the covered nodes: these
    // are worked out in the case that asks for them, not for every call.
    const PcodeNode* n = at[0];
    auto K0 = [&] { return s.k0 >= 0 ? at[s.k0] : nullptr; };
    auto k0_symbol = [&]() -> const Symbol* { return s.k0 >= 0 ? at[s.k0]->value.symbol : nullptr; };
    auto v = [&] { return n->value.symbol; };
    auto var0 = [&] { return s.variables[0] >= 0 ? at[s.variables[0]] : nullptr; };
    auto var1 = [&] { return s.variables[1] >= 0 ? at[s.variables[1]] : nullptr; };
    auto field0 = [&] { return s.bitfields[0] >= 0 ? at[s.bitfields[0]] : nullptr; };
    auto field1 = [&] { return s.bitfields[1] >= 0 ? at[s.bitfields[1]] : nullptr; };
    auto raw = [&] { return s.constant >= 0 ? static_cast<uint32_t>(at[s.constant]->value.const_value) : 0u; };
    auto mask = [&] { return s.constant >= 0 ? width_mask(at[s.constant]->op) : 0xFFFFFFFFu; };
    auto k8 = [&] { return raw() & 0xFFu; };
    auto k16 = [&] { return raw() & 0xFFFFu; };
    auto k = [&] { return raw() & mask(); };
    auto not_k = [&] { return ~raw() & mask(); };
    auto not_k8 = [&] { return ~raw() & 0xFFu; };
    auto not_k16 = [&] { return ~raw() & 0xFFFFu; };
    switch (predicate) {
        case P_STATIC_K0: return is_static(k0_symbol());
        case P_AUTO_K0: return is_auto(k0_symbol());
        case P_RAM_K0: return in_ram(k0_symbol());
        case P_FAR_K0: return is_far(k0_symbol());
        case P_K0_NOT_IN_ROM: return get_node_location(K0()) != ROM_LOCATION;
        case P_STATIC_VARIABLE: return is_static(var0()->value.symbol);
        case P_STATIC_V: return is_static(v());
        case P_AUTO_V: return is_auto(v());
        case P_ROM_V: return in_rom(v());
        case P_NOT_ROM_V: return v() && !in_rom(v());
        case P_RAM_V: return in_ram(v());
        case P_OFFSET_EVEN: return (n->value.offset & 1) == 0;
        case P_OFFSET_ODD: return (n->value.offset & 1) != 0;
        case P_SIZE_1:
        case P_SIZE_N_1: return node_size(n) == 1;
        case P_SIZE_2:
        case P_SIZE_N_2: return node_size(n) == 2;
        case P_SIZE_3:
        case P_SIZE_N_3: return node_size(n) == 3;
        case P_SIZE_4:
        case P_SIZE_N_4: return node_size(n) == 4;
        case P_STACK_NEAR: return stack_has_range(NEAR_RANGE);
        case P_STACK_FAR: return stack_has_range(FAR_RANGE);
        case P_NEAR_CALLED: return called_with_range(var0()->value.symbol, NEAR_RANGE);
        case P_FAR_CALLED: return called_with_range(var0()->value.symbol, FAR_RANGE);
        case P_STATIC_PARAM: return is_static(n->param) && n->param->has_param_copy;
        case P_JUMP_TABLE: return n->jump_table != 0;
        case P_SAME_LOC: return n->loc_symbol == K0()->loc_symbol && n->loc_offset == K0()->loc_offset;
        case P_SAME_LOC_SYMBOL: return n->loc_symbol == K0()->loc_symbol;
        case P_SAME_K0_INNER:
        case P_SAME_VARIABLE: return same_variable(var0(), var1());
        case P_WIDTH_1: return field0()->bit_width == 1;
        case P_BOTH_WIDTH_1: return field0()->bit_width == 1 && field1()->bit_width == 1;
        case P_BOTH_STATIC: return is_static(var0()->value.symbol) && is_static(var1()->value.symbol);
        case P_SAME_BIT_OFFSET: return field0()->bit_offset == field1()->bit_offset;
        case P_K8_IS_0: return k8() == 0;
        case P_K8_IS_1: return k8() == 1;
        case P_K16_IS_0: return k16() == 0;
        case P_K16_IS_1: return k16() == 1;
        case P_K_IS_0: return k() == 0;
        case P_K_ALL_ONES: return k() == mask();
        case P_K8_0_OR_FF: return k8() == 0 || k8() == 0xFF;
        case P_K8_1_OR_FF: return k8() == 1 || k8() == 0xFF;
        case P_K8_POW2:
        case P_K8_IS_POW2: return one_bit(k8());
        case P_NOT_K8_POW2: return one_bit(not_k8());
        case P_K16_IS_POW2: return one_bit(k16());
        case P_K16_POW2_LOW:
        case P_K16_IS_POW2_LOW: return one_bit(k16()) && k16() < 0x100;
        case P_K16_POW2_HIGH:
        case P_K16_IS_POW2_HIGH: return one_bit(k16()) && k16() >= 0x100;
        case P_NOT_K16_POW2_LOW: return one_bit(not_k16()) && not_k16() < 0x100;
        case P_NOT_K16_POW2_HIGH: return one_bit(not_k16()) && not_k16() >= 0x100;
        case P_K_POW2_BYTE0: return one_bit(k()) && k() <= 0xFFu;
        case P_K_POW2_BYTE1: return one_bit(k()) && k() >= 0x100u && k() <= 0xFFFFu;
        case P_K_POW2_BYTE2: return one_bit(k()) && k() >= 0x10000u && k() <= 0xFFFFFFu;
        case P_K_POW2_BYTE3: return one_bit(k()) && k() >= 0x1000000u;
        case P_NOT_K_POW2_BYTE0: return one_bit(not_k()) && not_k() <= 0xFFu;
        case P_NOT_K_POW2_BYTE1: return one_bit(not_k()) && not_k() >= 0x100u && not_k() <= 0xFFFFu;
        case P_NOT_K_POW2_BYTE2: return one_bit(not_k()) && not_k() >= 0x10000u && not_k() <= 0xFFFFFFu;
        case P_NOT_K_POW2_BYTE3: return one_bit(not_k()) && not_k() >= 0x1000000u;
        default: return false;
    }
}

// Conditions are tried in the order written and stop at the first that
// fails, so the size conditions, which copy the node's type, come last in
// every phrase that has them.
bool term_holds(const CostTerm& term, const Shape& s, const PcodeNode* const (&at)[kMaxPattern]) {
    for (int c = 0; c < term.condition_count; ++c)
        if (!holds(term.conditions[c], s, at)) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Interface

const char* nonterminal_name(int nt) { return nt >= 1 && nt < NT_COUNT ? kNonterminalNames[nt] : nullptr; }

int nonterminal_by_name(const char* name, std::size_t length) {
    std::string_view wanted(name, length);
    for (int nt = 1; nt < NT_COUNT; ++nt)
        if (!wanted.empty() && wanted[0] == kNonterminalNames[nt][0] && wanted == kNonterminalViews[nt]) return nt;
    return NT_NONE;
}

bool parse_rule_text(const char* text, uint8_t& lhs, std::vector<PatternItem>& pattern, std::string& error) {
    std::string_view t(text);
    pattern.clear();
    pattern.reserve(kMaxPattern);
    std::size_t colon = t.find(": ");
    if (colon == std::string_view::npos) {
        error = "expected \"lhs: pattern\"";
        return false;
    }
    int nt = nonterminal_by_name(t.data(), colon);
    if (!nt) {
        error = "unknown nonterminal " + std::string(t.substr(0, colon));
        return false;
    }
    lhs = static_cast<uint8_t>(nt);
    std::size_t pos = colon + 2;
    if (!parse_pattern(t, pos, pattern, error)) return false;
    if (pos != t.size()) {
        error = "unexpected text after the pattern at column " + std::to_string(pos + 1);
        return false;
    }
    return true;
}

bool parse_cost_phrase(const char* phrase, CostProgram& out, std::string& error) {
    out = CostProgram{};
    std::string_view p = trim(phrase);
    if (p.empty()) {
        error = "empty cost";
        return false;
    }
    if (parse_value(p, out.otherwise)) return true;  // a constant, as most are
    // Additive: "N, +M if C, +P if D".
    std::array<std::string_view, 4> parts;
    int count = split_top(p, {", +"}, parts);
    if (count < 0) {
        error = "more than 3 increments";
        return false;
    }
    if (count > 1) {
        out.kind = CostProgram::ADDITIVE;
        if (!parse_value(parts[0], out.base)) {
            error = "bad base cost \"" + std::string(parts[0]) + "\"";
            return false;
        }
        for (int i = 1; i < count; ++i)
            if (!parse_term(parts[i], out.terms[out.term_count++], error)) return false;
        return true;
    }
    // Alternatives: "N if C; M if D; else K", "N if C, else K", "N if C", "N".
    std::array<std::string_view, 4> clauses;
    count = split_top(p, {"; "}, clauses);
    if (count < 0) {
        error = "too many alternatives";
        return false;
    }
    if (count == 1 && parse_value(p, out.otherwise)) return true;  // a constant
    for (int i = 0; i < count; ++i) {
        std::string_view clause = trim(clauses[i]);
        bool last = i == count - 1;
        if (clause.substr(0, 5) == "else ") {
            if (!last || i == 0 || !parse_value(clause.substr(5), out.otherwise)) {
                error = "misplaced or bad \"else\" in \"" + std::string(clause) + "\"";
                return false;
            }
            break;
        }
        std::array<std::string_view, 2> halves;
        int n = split_top(clause, {", else "}, halves);
        if (n < 0 || (n == 2 && !last)) {
            error = "misplaced \"else\" in \"" + std::string(clause) + "\"";
            return false;
        }
        if (n == 2 && !parse_value(halves[1], out.otherwise)) {
            error = "bad else cost in \"" + std::string(clause) + "\"";
            return false;
        }
        if (out.term_count == 3) {
            error = "too many alternatives";
            return false;
        }
        if (!parse_term(halves[0], out.terms[out.term_count++], error)) return false;
    }
    return true;
}

const Rule& grammar_rule(int number) {
    if (number < 1 || number > RULE_COUNT) {
        std::fprintf(stderr, "grammar_rule: bad rule number %d\n", number);
        std::abort();
    }
    Grammar& g = grammar();
    if (!g.parsed[number]) parse_row(g, number);
    return g.rules[number];
}

const std::vector<const Rule*>& rules_for_root(int opcode) {
    static const std::vector<const Rule*> none;
    if (opcode < I_OPCODE_STARTVAL || opcode > I_OPCODE_ENDVAL) return none;
    Grammar& g = grammar();
    if (!g.root_ready[opcode]) prepare_root(g, opcode);
    return g.by_root[opcode];
}

RuleTables rule_tables() {
    const Grammar& g = grammar();
    return RuleTables{g.by_root.data(),   g.closure.data(),     g.closure_begin.data(),
                      g.rules.data(),     g.by_index.data(),    g.index_begin.data(), g.root_ready.data()};
}

const std::vector<const Rule*>& chain_rules_from(int nt) {
    static const std::vector<const Rule*> none;
    if (nt < 1 || nt >= NT_COUNT) return none;
    return grammar().chains_from[nt];
}

int rule_number_by_index(int nt, int index) {
    if (nt < 1 || nt >= NT_COUNT) return 0;
    return rule_at_index(rule_tables(), nt, index);
}

bool opcode_in_patterns(int opcode) {
    if (opcode < I_OPCODE_STARTVAL || opcode > I_OPCODE_ENDVAL) return false;
    Grammar& g = grammar();
    if (!g.all_parsed) parse_all(g);
    return g.in_patterns[opcode];
}

bool opcode_known_unmatched(int opcode) {
    switch (opcode) {
        // Multiplication and division of 32-bit values, indirect calls.
        case I_MUL32U:
        case I_DIV32U:
        case I_MUL32S:
        case I_DIV32S:
        case I_ICALL:
        // Loads of 24-bit values through data-memory pointers.
        case I_LD24_RAM8:
        case I_LD24_RAM16:
        // 32-bit integers to data-memory pointers.
        case I_I32UTORAM8:
        case I_I32STORAM8:
        case I_I32UTORAM16:
        case I_I32STORAM16:
        // Integers to 24-bit program-memory pointers, 32-bit integers to
        // 16-bit ones.
        case I_I8UTOROM24:
        case I_I8STOROM24:
        case I_I16UTOROM24:
        case I_I16STOROM24:
        case I_I32UTOROM24:
        case I_I32STOROM24:
        case I_I32UTOROM16:
        case I_I32STOROM16:
        // Pointers to 32-bit integers.
        case I_RAM8TOI32U:
        case I_RAM8TOI32S:
        case I_RAM16TOI32U:
        case I_RAM16TOI32S:
        case I_ROM16TOI32U:
        case I_ROM16TOI32S:
        // 24-bit program-memory pointers to integers.
        case I_ROM24TOI8U:
        case I_ROM24TOI8S:
        case I_ROM24TOI16U:
        case I_ROM24TOI16S:
        case I_ROM24TOI32U:
        case I_ROM24TOI32S:
        // Pointer narrowing without a rule, 24-bit temporaries.
        case I_RAM16TORAM8:
        case I_ALLOCREG24:
        case I_FREEREG24: return true;
        default: return false;
    }
}

bool rule_matches(const Rule& rule, const PcodeNode* node) {
    const Shape& s = grammar().shapes[rule.number];
    const PcodeNode* at[kMaxPattern];
    if (!gather(s, node, at)) return false;
    for (int i = 1; i < s.length; ++i) {
        int op = rule.pattern[i].opcode;
        if (op && at[i]->op != op) return false;
    }
    return true;
}

namespace {

// The cost program on the nodes a pattern covers.
int cost_on(const CostProgram& p, const Shape& s, const PcodeNode* const (&at)[kMaxPattern]) {
    if (p.kind == CostProgram::ADDITIVE) {
        int cost = p.base;
        for (int t = 0; t < p.term_count; ++t)
            if (term_holds(p.terms[t], s, at)) cost += p.terms[t].value;
        return cost;
    }
    for (int t = 0; t < p.term_count; ++t)
        if (term_holds(p.terms[t], s, at)) return p.terms[t].value;
    return p.otherwise;
}

}  // namespace

int rule_cost(const Rule& rule, const PcodeNode* node) {
    const CostProgram& p = rule.cost;
    if (p.term_count == 0) return fixed_cost(p);
    const Shape& s = grammar().shapes[rule.number];
    const PcodeNode* at[kMaxPattern];
    if (!gather(s, node, at)) return fixed_cost(p);
    return cost_on(p, s, at);
}

static_assert(RuleMatch::kPositions == kMaxPattern);

bool match_rule(const Rule& rule, PcodeNode* node, RuleMatch& m) {
    m.at[0] = node;
    if (rule.chain) {
        m.kids[0] = node;
        m.kid_count = 1;
        return true;
    }
    const Shape& s = built_grammar->shapes[rule.number];  // built: a rule exists
    int count = 0;
    for (int i = 1; i < s.length; ++i) {
        const PcodeNode* at = m.at[s.parent[i]]->kids[s.slot[i]];
        if (!at) return false;
        const int op = rule.pattern[i].opcode;
        if (op) {
            if (at->op != op) return false;
        } else {
            m.kids[count++] = const_cast<PcodeNode*>(at);
        }
        m.at[i] = at;
    }
    m.kid_count = count;
    return true;
}

int matched_cost(const Rule& rule, const RuleMatch& m) {
    const CostProgram& p = rule.cost;
    if (p.term_count == 0) return fixed_cost(p);
    if (rule.chain) return rule_cost(rule, m.at[0]);
    return cost_on(p, built_grammar->shapes[rule.number], m.at);
}

int rule_kids(const Rule& rule, PcodeNode* node, PcodeNode* kids[4]) {
    if (rule.chain) {
        kids[0] = node;
        return 1;
    }
    const Shape& s = grammar().shapes[rule.number];
    PcodeNode* at[kMaxPattern];
    at[0] = node;
    int count = 0;
    for (int i = 1; i < s.length; ++i) {
        PcodeNode* parent = at[s.parent[i]];
        at[i] = parent ? parent->kids[s.slot[i]] : nullptr;
        if (rule.pattern[i].opcode == 0) kids[count++] = at[i];
    }
    return count;
}
