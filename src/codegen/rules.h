// The instruction selector's rule grammar.
//
// The grammar is one constant table of 794 rows (rules.cpp): the rule's
// number, its text exactly as the /L trace prints it ("wreg: I_ADD8U(loc8,wreg)"),
// its cost as written ("2 if static(k0)", "3 if loc(n) = loc(k0) and K16 = 1;
// 5 if loc(n) = loc(k0); else 7") and its storage code. Everything else is
// derived from those texts once: the left-hand nonterminal and the root of
// every row when the grammar is first asked for, and the pattern (a
// pre-order array of opcodes and nonterminal leaves), the kid nonterminals
// and a small cost program whose conditions are named predicates the first
// time the rule is needed (chain rules at once). A text or cost phrase that
// does not parse is a fault in the table and stops the program loudly when
// it is read; the table's self-check test parses every row.
//
// Matching and costing work on one node and one rule: `rule_matches` checks
// the opcodes below the root, `rule_cost` evaluates the cost program on the
// nodes the pattern covers, and `rule_kids` collects the nodes under the
// nonterminal leaves, left to right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PcodeNode;

// Nonterminals, numbered as the labelling records index them (0 unused).
enum Nonterminal : uint8_t {
    NT_NONE = 0,
    NT_stmt = 1,
    NT_loc8,
    NT_loc16,
    NT_wreg,
    NT_wreg16,
    NT_loc32,
    NT_loc24,
    NT_prod,
    NT_ref8nram,
    NT_ref8fram,
    NT_ref16nram,
    NT_ref16fram,
    NT_ref24nram,
    NT_ref24fram,
    NT_ref32ram,
    NT_ref16rom,
    NT_ref8romL,
    NT_ref8romH,
    NT_rloc8,
    NT_rloc16,
    NT_rloc24,
    NT_rloc32,
    NT_alloc8,
    NT_alloc16,
    NT_alloc32,
    NT_ref24rom,
    NT_bool,
    NT_nbool,
};
constexpr int NT_COUNT = 29;  // valid nonterminals are 1..28

constexpr int RULE_COUNT = 794;
// The cost of a rule whose condition does not hold: still a candidate.
constexpr int COST_UNLESS = 10000;

// "stmt", "loc8", ... ; null outside 1..28.
const char* nonterminal_name(int nt);
// The nonterminal of a name, NT_NONE when it is not one.
int nonterminal_by_name(const char* name, std::size_t length);

// One committed row of the grammar.
struct RuleRow {
    uint16_t number;
    const char* text;  // "lhs: pattern"
    const char* cost;  // the cost phrase
    int16_t storage;   // storage code: n > 0 bytes, or one of -1 ... -33
};
extern const RuleRow kRuleRows[RULE_COUNT];  // in increasing rule number

// One position of a pattern in pre-order: an opcode with its kids following,
// or a nonterminal leaf.
struct PatternItem {
    int16_t opcode = 0;       // a pcode opcode, 0 for a nonterminal leaf
    uint8_t nonterminal = 0;  // the leaf's nonterminal
};

// A condition of a cost phrase, parsed into a named predicate. The
// predicates (enumeration and evaluation) are private to rules.cpp.
struct CostTerm {
    int16_t value = 0;              // the cost (or the increment)
    uint8_t conditions[4] = {};     // predicate ids; all must hold
    uint8_t condition_count = 0;
};
struct CostProgram {
    // ALTERNATIVES: the first term whose conditions hold gives the cost;
    // when none holds, `otherwise` (COST_UNLESS unless the phrase has an
    // "else"). ADDITIVE: `base` plus the value of every term that holds.
    enum Kind : uint8_t { ALTERNATIVES, ADDITIVE } kind = ALTERNATIVES;
    int16_t base = 0;
    int16_t otherwise = COST_UNLESS;
    CostTerm terms[3];
    uint8_t term_count = 0;
};

// The cost of a phrase without conditions (the same at every node).
inline int fixed_cost(const CostProgram& p) { return p.kind == CostProgram::ADDITIVE ? p.base : p.otherwise; }

struct Rule {
    int number = 0;
    const char* text = nullptr;
    uint8_t lhs = NT_NONE;
    bool chain = false;  // the pattern is a single nonterminal
    std::vector<PatternItem> pattern;
    std::vector<uint8_t> kid_nonterminals;  // left to right
    int16_t storage = 0;
    CostProgram cost;
    int index_in_lhs = 0;  // 1-based among the rules of the same lhs, by number
};

// The rule of a number (1..794); the grammar is built on first use, a
// rule's pattern and cost when first needed.
const Rule& grammar_rule(int number);
// The non-chain rules whose pattern has this opcode at the root, in
// increasing number (empty for an opcode no pattern starts with).
const std::vector<const Rule*>& rules_for_root(int opcode);
// The chain rules whose pattern is this nonterminal, in increasing number.
const std::vector<const Rule*>& chain_rules_from(int nt);
// The chain rules reachable from a nonterminal, laid out for the labeller's
// closure: the depth-first tree of chain rules from that nonterminal, in
// increasing rule number at each level, as one pre-order array. A path never
// returns to a nonterminal already on it (chain costs are never negative,
// so such a step could not lower a cost and is left out). `skip` is the size
// of the step's subtree: when the step does not lower its target's cost,
// the walk goes on at the step after the subtree.
struct ClosureStep {
    const Rule* rule;
    int16_t fixed;         // the rule's cost, when it has no condition
    uint8_t lhs;           // the nonterminal the rule derives
    uint8_t depth;         // 0 for a rule from the start nonterminal itself
    bool conditional;      // the cost depends on the node (rule_cost)
    uint16_t index_in_lhs;
    uint16_t skip;
};
// The same tables whole, for the selector's inner loops: by_root is indexed
// by opcode (0..I_OPCODE_ENDVAL); the closure of nonterminal nt is closure[closure_begin[nt] .. closure_begin[nt + 1]).
// The rule of nonterminal nt with index i (1-based, as labelling records
// hold them) is rules[by_index[index_begin[nt] + i - 1]].
struct RuleTables {
    const std::vector<const Rule*>* by_root;
    const ClosureStep* closure;
    const uint16_t* closure_begin;
    const Rule* rules;  // by number; [0] unused
    const uint16_t* by_index;
    const uint16_t* index_begin;
    // by_root[op] is filled the first time rules_for_root(op) is asked;
    // root_ready[op] says it has been.
    const bool* root_ready;
};
RuleTables rule_tables();
// The rule number of the index-th rule (1-based) of nonterminal nt
// (1..NT_COUNT-1); 0 when the index is 0 or out of range.
inline int rule_at_index(const RuleTables& t, int nt, int index) {
    if (index < 1 || index > t.index_begin[nt + 1] - t.index_begin[nt]) return 0;
    return t.by_index[t.index_begin[nt] + index - 1];
}
// The same with the grammar's tables, any nonterminal number.
int rule_number_by_index(int nt, int index);
// True when some pattern mentions the opcode (at any position).
bool opcode_in_patterns(int opcode);
// True for the opcodes that are labelled although no rule matches them
// (the known set beyond the patterns' opcodes).
bool opcode_known_unmatched(int opcode);

// True when every opcode of the pattern below the root equals the opcode of
// the corresponding node (the root's opcode is the caller's business).
bool rule_matches(const Rule& rule, const PcodeNode* node);
// The rule's own cost at a node it matches.
int rule_cost(const Rule& rule, const PcodeNode* node);
// The nodes under the rule's nonterminal leaves, left to right (for a chain
// rule, the node itself). Returns the count; at most 4.
int rule_kids(const Rule& rule, PcodeNode* node, PcodeNode* kids[4]);

// The three above in one walk of the pattern, for the labeller: the nodes
// the pattern covers are gathered once. `match_rule` is rule_matches plus
// rule_kids (false, nothing else filled, when the opcodes differ), and
// `matched_cost` is rule_cost on the nodes it gathered.
struct RuleMatch {
    static constexpr int kPositions = 16;
    const PcodeNode* at[kPositions];
    PcodeNode* kids[4];
    int kid_count;
};
bool match_rule(const Rule& rule, PcodeNode* node, RuleMatch& m);
int matched_cost(const Rule& rule, const RuleMatch& m);

// Parses one cost phrase; false with a message when a phrase or condition
// is not understood. Exposed for the table's self-check.
bool parse_cost_phrase(const char* phrase, CostProgram& out, std::string& error);
// Parses one rule text into lhs and pattern; false with a message.
bool parse_rule_text(const char* text, uint8_t& lhs, std::vector<PatternItem>& pattern, std::string& error);
