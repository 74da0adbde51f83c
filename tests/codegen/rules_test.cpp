// The selector's rule grammar: the committed table checked against itself
// (numbering, texts and costs that parse and print back, arities, lookups,
// nonterminals, chain cycles, opcode coverage), the parsers' rejections, and
// matching, kids and cost conditions on hand-built trees.
#include "codegen/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../semantic/semantic_fixture.h"
#include "semantic/ilayer.h"
#include "semantic/pcode.h"

using namespace semantic_test;

namespace {

// Prints a pre-order pattern back as text, taking each opcode's kid count
// from the opcode table.
std::string pattern_text(const std::vector<PatternItem>& p, std::size_t& i) {
    // Consumes the item at i and, through recursion, its whole subtree, leaving i just past it.
    // The caller can then check that i lands exactly at pattern.size(). An opcode of 0 marks a
    // nonterminal leaf. at() throws if the pattern runs out before the arities are satisfied, so a
    // short pattern fails the test instead of reading past the end.
    const PatternItem& item = p.at(i++);
    if (item.opcode == 0) return nonterminal_name(item.nonterminal);
    std::string s = pcode_opcode_name(item.opcode);
    int kids = pcode_arity(item.opcode);
    // The first kid opens with "(" and later kids join with "," and no space. For example, I_ADD8U
    // with arity 2 and leaves loc8 and wreg prints as "I_ADD8U(loc8,wreg)". Each recursive call
    // consumes one kid's full subtree before the next kid starts.
    for (int k = 0; k < kids; ++k) s += (k == 0 ? "(" : ",") + pattern_text(p, i);
    // An opcode with arity 0 prints bare, with no parentheses.
    if (kids) s += ")";
    return s;
}

// Row i, counted from zero, must carry number i+1. So kRuleRows[n - 1] is the row of rule n, which
// the Costs test relies on when it prints a rule's cost phrase.
TEST(RulesTable, NumbersRunFromOneToTheCountInOrder) {
    for (int i = 0; i < RULE_COUNT; ++i) EXPECT_EQ(kRuleRows[i].number, i + 1);
}

// Printing the parsed pattern with the opcode table's arities gives back the
// row's text exactly: so every opcode in a pattern has its table arity (and
// thus one kid count across all patterns), and nothing of a text is lost.
TEST(RulesTable, EveryRowParsesAndPrintsBack) {
    // For each row: parse the text, print it back, parse the cost phrase, then compare the
    // independent parse with the Rule that grammar_rule built for the same number.
    for (const RuleRow& row : kRuleRows) {
        SCOPED_TRACE(row.number);
        uint8_t lhs = 0;
        std::vector<PatternItem> pattern;
        std::string error;
        ASSERT_TRUE(parse_rule_text(row.text, lhs, pattern, error)) << error;
        std::size_t i = 0;
        // The printed form is "lhs: pattern", so this also pins the separator to a colon and one
        // space.
        std::string printed = std::string(nonterminal_name(lhs)) + ": " + pattern_text(pattern, i);
        // Items left over after printing would mean the parse produced more items than the arities
        // account for.
        EXPECT_EQ(i, pattern.size());
        EXPECT_EQ(printed, row.text);
        CostProgram cost;
        EXPECT_TRUE(parse_cost_phrase(row.cost, cost, error)) << row.cost << ": " << error;

        const Rule& r = grammar_rule(row.number);
        EXPECT_EQ(r.number, row.number);
        EXPECT_STREQ(r.text, row.text);
        EXPECT_EQ(r.lhs, lhs);
        EXPECT_EQ(r.storage, row.storage);
        ASSERT_EQ(r.pattern.size(), pattern.size());
        // Nonterminal leaves collected in pre-order are the leaves from left to right.
        // kid_nonterminals must list them in that order, because rule_kids hands back kids in the
        // same order.
        std::vector<uint8_t> leaves;
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            EXPECT_EQ(r.pattern[k].opcode, pattern[k].opcode);
            EXPECT_EQ(r.pattern[k].nonterminal, pattern[k].nonterminal);
            if (pattern[k].opcode == 0) leaves.push_back(pattern[k].nonterminal);
        }
        EXPECT_EQ(r.kid_nonterminals, leaves);
        // A rule counts as a chain rule exactly when its whole pattern is one nonterminal leaf, as
        // in "x: y".
        EXPECT_EQ(r.chain, pattern.size() == 1 && pattern[0].opcode == 0);
    }
}

// A rule that allocates temporary bytes for its value allocates exactly the
// width of the nonterminal it derives (a 4-byte call result gets 4 bytes).
TEST(RulesTable, AllocationsMatchTheWidthOfTheValue) {
    // Bytes held by each value nonterminal. Anything else gives 0, so an allocating rule that
    // derives some other nonterminal fails the comparison, since its storage is positive.
    auto width = [](int nt) {
        switch (nt) {
        case NT_loc8: case NT_alloc8: return 1;
        case NT_loc16: case NT_alloc16: return 2;
        case NT_loc24: return 3;
        case NT_loc32: case NT_alloc32: return 4;
        default: return 0;
        }
    };
    int allocating = 0;
    for (int n = 1; n <= RULE_COUNT; ++n) {
        const Rule& r = grammar_rule(n);
        // Only rules with positive storage allocate; zero or a negative value means no temporary.
        if (r.storage <= 0) continue;
        ++allocating;
        EXPECT_EQ(r.storage, width(r.lhs)) << r.number << " " << r.text;
    }
    // The count is pinned, so adding or removing an allocating rule must update this number.
    EXPECT_EQ(allocating, 45);
}

TEST(RulesTable, SharedTextsAreSeparateRules) {
    // Each pair has identical texts, and so the same lhs. They must still be distinct rules whose
    // indexes follow each other within that lhs.
    for (auto [a, b] : {std::pair{340, 341}, {619, 620}, {745, 746}}) {
        EXPECT_STREQ(grammar_rule(a).text, grammar_rule(b).text);
        EXPECT_EQ(grammar_rule(b).index_in_lhs, grammar_rule(a).index_in_lhs + 1);
    }
}

TEST(RulesText, MalformedTextsAreRejected) {
    // Each text is malformed in one way: no colon, a kid missing or extra, an unclosed
    // parenthesis, an unknown name, kids on a nonterminal, a stray space, kids given to I_NOP, or
    // an empty pattern.
    for (const char* text : {"wreg I_ADD8U(loc8,wreg)", "wreg: I_ADD8U(loc8)", "wreg: I_ADD8U(loc8,wreg,wreg)",
                             "wreg: I_ADD8U(loc8,wreg", "wreg: I_BOGUS", "where: I_NOP", "wreg: loc8(wreg)",
                             "wreg: I_ADD8U(loc8,wreg) ", "wreg: I_ADD8U(loc8, wreg)", "stmt: I_NOP(loc8)",
                             "wreg: "}) {
        uint8_t lhs = 0;
        std::vector<PatternItem> pattern;
        std::string error;
        EXPECT_FALSE(parse_rule_text(text, lhs, pattern, error)) << text;
        // A rejection must also come with a reason in error.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(RulesCost, PhraseForms) {
    // Expected shape of a parse: kind, base, otherwise, and for each term its value and its number
    // of conditions.
    struct Case {
        const char* phrase;
        CostProgram::Kind kind;
        int base, otherwise;
        std::vector<std::pair<int, int>> terms;  // value, number of conditions
    };
    // A bare number is an ALTERNATIVES program with no terms and that number as otherwise. Without
    // an else, otherwise is COST_UNLESS. "and" and "," separate conditions, while "or" stays
    // inside one: "K8 is 0 or 0xFF and k0 is not in program memory" gives 2 conditions. A leading
    // number followed by "+n if" terms makes an ADDITIVE program, so "1, +1 if auto(k0), +1 if
    // far(k0)" gives base 1 and two terms of value 1.
    const Case cases[] = {
        {"12", CostProgram::ALTERNATIVES, 0, 12, {}},
        {"2 if static(k0)", CostProgram::ALTERNATIVES, 0, COST_UNLESS, {{2, 1}}},
        {"1 if static(variable), else 3", CostProgram::ALTERNATIVES, 0, 3, {{1, 1}}},
        {"3 if loc(n) = loc(k0) and K16 = 1; 5 if loc(n) = loc(k0); else 7", CostProgram::ALTERNATIVES, 0, 7,
         {{3, 2}, {5, 1}}},
        {"0 if static(v), not rom(v), size 1", CostProgram::ALTERNATIVES, 0, COST_UNLESS, {{0, 3}}},
        {"1 if K8 is 0 or 0xFF and k0 is not in program memory", CostProgram::ALTERNATIVES, 0, COST_UNLESS,
         {{1, 2}}},
        {"2 if both fields have width 1, both variables static, same variable and same bit_offset",
         CostProgram::ALTERNATIVES, 0, COST_UNLESS, {{2, 4}}},
        {"2 if same(k0, inner variable), K a power of two in 0x100..0xFFFF, static(k0)", CostProgram::ALTERNATIVES,
         0, COST_UNLESS, {{2, 3}}},
        {"1, +1 if auto(k0), +1 if far(k0)", CostProgram::ADDITIVE, 1, COST_UNLESS, {{1, 1}, {1, 1}}},
        {"0, +9 if jump_table", CostProgram::ADDITIVE, 0, COST_UNLESS, {{9, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        CostProgram p;
        std::string error;
        ASSERT_TRUE(parse_cost_phrase(c.phrase, p, error)) << error;
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.base, c.base);
        EXPECT_EQ(p.otherwise, c.otherwise);
        ASSERT_EQ(p.term_count, c.terms.size());
        for (std::size_t t = 0; t < c.terms.size(); ++t) {
            EXPECT_EQ(p.terms[t].value, c.terms[t].first);
            EXPECT_EQ(p.terms[t].condition_count, c.terms[t].second);
            // Every parsed condition slot up to condition_count holds a nonzero code.
            for (int k = 0; k < p.terms[t].condition_count; ++k) EXPECT_NE(p.terms[t].conditions[k], 0);
        }
    }
}

TEST(RulesCost, UnknownPhrasesAreRejected) {
    // Rejected here: empty or unknown words, an unknown condition alone or after "and", a missing
    // or non-numeric value, an additive term with no condition, a dangling or leading else, an
    // alternative after else, two elses, a space before a parenthesis, a negative or too large
    // value, a comparison the parser does not take, five conditions in one term (four are accepted
    // above) and four alternatives.
    for (const char* phrase :
         {"", "cheap", "2 if sunny", "2 if static(k0) and sunny", "if static(k0)", "x if static(k0)",
          "1, +x if far(k0)", "1, +1", "3 if static(k0); else", "else 3", "3 if static(k0); else 4; 5 if far(k0)",
          "3 if static(k0), else 4, else 5", "2 if static (k0)", "-1", "70000", "1 if K8 = 2",
          "1 if static(k0), far(k0), ram(k0), auto(k0), static(v)", "1 if static(k0); 2 if far(k0); 3 if ram(k0); "
          "4 if auto(k0)"}) {
        CostProgram p;
        std::string error;
        EXPECT_FALSE(parse_cost_phrase(phrase, p, error)) << '"' << phrase << '"';
        EXPECT_FALSE(error.empty()) << phrase;
    }
}

TEST(RulesGrammar, LookupsAgreeWithTheRules) {
    // Rebuilds each lookup from the rules alone: per-lhs counts, non-chain rules grouped by root
    // opcode, chain rules grouped by source nonterminal, and the opcodes named anywhere in a
    // pattern.
    std::vector<int> per_lhs(NT_COUNT, 0);
    std::vector<std::vector<const Rule*>> roots(I_OPCODE_ENDVAL + 1), chains(NT_COUNT);
    std::vector<bool> mentioned(I_OPCODE_ENDVAL + 1, false);
    for (int n = 1; n <= RULE_COUNT; ++n) {
        const Rule& r = grammar_rule(n);
        // index_in_lhs counts from 1 within each lhs in rule-number order: the first rule with a
        // given lhs gets 1, the next gets 2.
        EXPECT_EQ(r.index_in_lhs, ++per_lhs[r.lhs]) << n;
        // rule_number_by_index must invert that numbering exactly.
        EXPECT_EQ(rule_number_by_index(r.lhs, r.index_in_lhs), n);
        // A chain rule is filed under its single leaf, the nonterminal it converts from. Because
        // rules are pushed in rule-number order, the lookups must return rules in that order too.
        if (r.chain) chains[r.pattern[0].nonterminal].push_back(&r);
        else roots[r.pattern[0].opcode].push_back(&r);
        for (const PatternItem& item : r.pattern)
            if (item.opcode) mentioned[item.opcode] = true;
    }
    for (int nt = 1; nt < NT_COUNT; ++nt) {
        // Index 0 and one past the count both answer 0, meaning no rule; 0 is never a rule number,
        // since numbering starts at 1.
        EXPECT_EQ(rule_number_by_index(nt, 0), 0);
        EXPECT_EQ(rule_number_by_index(nt, per_lhs[nt] + 1), 0);
        EXPECT_EQ(chain_rules_from(nt), chains[nt]) << nonterminal_name(nt);
    }
    for (int op = I_OPCODE_STARTVAL; op <= I_OPCODE_ENDVAL; ++op) {
        EXPECT_EQ(rules_for_root(op), roots[op]) << pcode_opcode_name(op);
        EXPECT_EQ(opcode_in_patterns(op), mentioned[op]) << pcode_opcode_name(op);
    }
    // Out-of-range inputs (opcode 0, nonterminal NT_COUNT) give empty results or 0.
    EXPECT_TRUE(rules_for_root(0).empty());
    EXPECT_TRUE(chain_rules_from(NT_COUNT).empty());
    EXPECT_EQ(rule_number_by_index(NT_COUNT, 1), 0);
}

TEST(RulesGrammar, NonterminalsAreDerivedAndReachable) {
    for (int nt = 1; nt < NT_COUNT; ++nt) {
        const char* name = nonterminal_name(nt);
        ASSERT_NE(name, nullptr);
        // Names must round-trip through the lookup, which takes an explicit length.
        EXPECT_EQ(nonterminal_by_name(name, std::strlen(name)), nt);
    }
    EXPECT_EQ(nonterminal_name(0), nullptr);
    // "loc" is only a prefix of names such as loc8, so the lookup must match the whole name.
    EXPECT_EQ(nonterminal_by_name("loc", 3), NT_NONE);
    // Derivable: some rule for it has only derivable kids (to a fixpoint).
    std::vector<bool> derivable(NT_COUNT, false), reachable(NT_COUNT, false);
    // Repeats full passes until one changes nothing. Rules with no nonterminal leaves seed the
    // set. A chain rule makes its lhs derivable only once its source is.
    for (bool changed = true; changed;) {
        changed = false;
        for (int n = 1; n <= RULE_COUNT; ++n) {
            const Rule& r = grammar_rule(n);
            bool all = std::all_of(r.kid_nonterminals.begin(), r.kid_nonterminals.end(),
                                   [&](uint8_t k) { return derivable[k]; });
            // The chained assignment sets both the flag for r.lhs and changed.
            if (all && !derivable[r.lhs]) derivable[r.lhs] = changed = true;
        }
    }
    // Reachable: a kid of some rule of a reachable nonterminal, from stmt.
    reachable[NT_stmt] = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (int n = 1; n <= RULE_COUNT; ++n) {
            const Rule& r = grammar_rule(n);
            // Only rules whose lhs is already reachable spread reachability to their leaves; the
            // loop again runs to a fixpoint.
            if (!reachable[r.lhs]) continue;
            for (uint8_t k : r.kid_nonterminals)
                if (!reachable[k]) reachable[k] = changed = true;
        }
    }
    for (int nt = 1; nt < NT_COUNT; ++nt) {
        // ref32ram is named by the chain rule to stmt, but no rule makes one.
        EXPECT_EQ(derivable[nt], nt != NT_ref32ram) << nonterminal_name(nt);
        EXPECT_EQ(rule_number_by_index(nt, 1) != 0, nt != NT_ref32ram) << nonterminal_name(nt);
        EXPECT_TRUE(reachable[nt]) << nonterminal_name(nt);
    }
}

// Closure follows chain rules while the cost strictly drops, so a chain
// cycle with a total cost of 0 or less could be followed for ever. Cycles
// with a positive cost are harmless (bool <-> nbool is one).
TEST(RulesGrammar, NoChainCycleIsFree) {
    // Large enough to stand above any real path cost, and small enough that adding two of them
    // stays well inside int.
    constexpr int unreachable = 1 << 20;
    int dist[NT_COUNT][NT_COUNT];
    for (auto& row : dist) std::fill(std::begin(row), std::end(row), unreachable);
    for (int nt = 1; nt < NT_COUNT; ++nt) {
        for (const Rule* r : chain_rules_from(nt)) {
            // A chain rule must have a fixed cost so that it can be a single edge weight.
            ASSERT_EQ(r->cost.term_count, 0) << "chain rule " << r->number << " has a conditional cost";
            // ADDITIVE takes its base. ALTERNATIVES with no terms takes otherwise; the phrase
            // "12", for example, gives otherwise 12.
            int cost = r->cost.kind == CostProgram::ADDITIVE ? r->cost.base : r->cost.otherwise;
            // Between the same two nonterminals, the cheapest chain rule is the edge that counts.
            dist[nt][r->lhs] = std::min(dist[nt][r->lhs], cost);
        }
    }
    // Shortest paths over all intermediate nonterminals (Floyd–Warshall). Afterwards dist[nt][nt]
    // is the cheapest chain cycle through nt, and it must be positive. Index 0 is left out
    // throughout.
    for (int k = 1; k < NT_COUNT; ++k)
        for (int i = 1; i < NT_COUNT; ++i)
            for (int j = 1; j < NT_COUNT; ++j) dist[i][j] = std::min(dist[i][j], dist[i][k] + dist[k][j]);
    for (int nt = 1; nt < NT_COUNT; ++nt) EXPECT_GT(dist[nt][nt], 0) << nonterminal_name(nt);
}

// The labeller's closure trees: for each nonterminal, its chain rules at
// depth 0 in rule order, each step followed by the tree of its own target
// (no nonterminal twice on a path), and every skip spanning exactly the
// steps below it.
TEST(RulesGrammar, ClosureTreesFollowTheChainRules) {
    // The closure steps sit in one flat array. The slice for nt runs from closure_begin[nt] to
    // closure_begin[nt + 1], so closure_begin needs an entry at NT_COUNT.
    RuleTables t = rule_tables();
    for (int nt = 1; nt < NT_COUNT; ++nt) {
        const ClosureStep* begin = t.closure + t.closure_begin[nt];
        const ClosureStep* end = t.closure + t.closure_begin[nt + 1];
        // Rebuild the expected pre-order from the chain rules.
        std::vector<std::pair<int, int>> expected;  // (rule number, depth)
        // Holds the nonterminals on the current branch, starting with nt. A chain rule leading
        // back to any of them is skipped, which keeps the walk finite even across the bool/nbool
        // cycle.
        std::vector<int> path{nt};
        // The generic lambda recurses by taking itself as its first argument.
        auto walk = [&](auto&& self, int from, int depth) -> void {
            for (const Rule* r : chain_rules_from(from)) {
                if (std::find(path.begin(), path.end(), r->lhs) != path.end()) continue;
                expected.emplace_back(r->number, depth);
                path.push_back(r->lhs);
                self(self, r->lhs, depth + 1);
                path.pop_back();
            }
        };
        walk(walk, nt, 0);
        ASSERT_EQ(static_cast<std::size_t>(end - begin), expected.size()) << nonterminal_name(nt);
        for (const ClosureStep* c = begin; c != end; ++c) {
            const std::size_t i = static_cast<std::size_t>(c - begin);
            EXPECT_EQ(c->rule->number, expected[i].first) << nonterminal_name(nt) << " step " << i;
            EXPECT_EQ(c->depth, expected[i].second) << nonterminal_name(nt) << " step " << i;
            EXPECT_EQ(c->lhs, c->rule->lhs);
            EXPECT_EQ(c->index_in_lhs, c->rule->index_in_lhs);
            // skip counts the steps of this step's subtree, so after is its next sibling or the
            // end. For example, a depth-0 step followed by steps at depths 1 and 2 has skip 2.
            const ClosureStep* after = c + 1 + c->skip;
            ASSERT_LE(after, end);
            // Every skipped step is deeper, and the first step after them is not, so the skip
            // covers exactly the subtree.
            for (const ClosureStep* d = c + 1; d != after; ++d) EXPECT_GT(d->depth, c->depth);
            if (after != end) {
                EXPECT_LE(after->depth, c->depth);
            }
        }
    }
    // Terminal-only nonterminals have no tree.
    EXPECT_EQ(t.closure_begin[NT_stmt], t.closure_begin[NT_stmt + 1]);
}

// Every opcode is covered by a pattern, labelled without a rule (the known
// set), or neither — and then a tree holding it is a bad terminal. The last
// group is listed here, each opcode with the reason no rule is needed.
TEST(RulesGrammar, EveryOpcodeIsCoveredKnownOrABadTerminal) {
    const std::set<int> bad_terminals = {
        // Floating point: the language has none.
        I_PREINCF, I_PSTINCF, I_PREDECF, I_PSTDECF, I_FMUL, I_FDIV, I_FADD, I_FSUB, I_FLT, I_FGT, I_FEQ, I_FNE,
        I_FLTE, I_FGTE, I_LNOTF, I_I8UTOF, I_I16UTOF, I_I32UTOF, I_I8STOF, I_I16STOF, I_I32STOF, I_FTOI8U,
        I_FTOI8S, I_FTOI16U, I_FTOI16S, I_FTOI32U, I_FTOI32S, I_CONSTANTF,
        // 32-bit integer operations: 32-bit integer types are rejected before
        // any code is generated.
        I_MOD32U, I_MOD32S, I_LT32U, I_GT32U, I_EQ32U, I_NE32U, I_LTE32U, I_GTE32U, I_LT32S, I_GT32S, I_EQ32S,
        I_NE32S, I_LTE32S, I_GTE32S, I_LNOT32, I_NOT32, I_SHL32, I_SHR32, I_I32UTOI16U, I_I32UTOI16S,
        I_I32STOI16U, I_I32STOI16S, I_I32UTOI32S, I_I32STOI32U,
        // 32-bit objects through pointers: nothing derives ref32ram.
        I_RD32_RAM8, I_RD32_RAM16, I_RD32_ROM16, I_LD32_RAM8, I_LD32_RAM16, I_LD32_ROM16,
        // Never made by the translator.
        I_SWITCH16, I_SWITCH32, I_CASE16, I_CASE32, I_CVT8_TO_RAM8, I_CVT16_TO_RAM8, I_CVT24_TO_RAM8,
        I_CVT32_TO_RAM8, I_CVT8_TO_RAM16, I_CVT16_TO_RAM16, I_CVT24_TO_RAM16, I_CVT32_TO_RAM16, I_CVT8_TO_ROM16,
        I_CVT16_TO_ROM16, I_CVT24_TO_ROM16, I_CVT32_TO_ROM16, I_CVT8_TO_ROM24, I_CVT16_TO_ROM24, I_CVT24_TO_ROM24,
        I_CVT32_TO_ROM24,
    };
    // The loop excludes STARTVAL and ENDVAL themselves. The two bools add as 0 or 1, so the sum is
    // 1 only when exactly one class claims the opcode.
    for (int op = I_OPCODE_STARTVAL + 1; op < I_OPCODE_ENDVAL; ++op) {
        int classes = opcode_in_patterns(op) + opcode_known_unmatched(op) + (bad_terminals.count(op) ? 1 : 0);
        EXPECT_EQ(classes, 1) << pcode_opcode_name(op);
    }
    // Spot checks: I_FADD falls in the listed group, while I_MUL32U is known-unmatched and has no
    // rule rooted at it.
    EXPECT_FALSE(opcode_in_patterns(I_FADD) || opcode_known_unmatched(I_FADD));
    EXPECT_TRUE(opcode_known_unmatched(I_MUL32U));
    EXPECT_TRUE(rules_for_root(I_MUL32U).empty());
}

// --- Trees -------------------------------------------------------------------

class RulesOnTrees : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        // Each test gets a file scope, so declare_symbol (used for _stack below) has a scope to
        // declare into.
        create_file_scope();
    }
    // The fixture owns each Symbol in symbols_, so the pointers put into trees stay valid for the
    // whole test. Defaults are RAM and near.
    Symbol* symbol(const char* name, uint8_t basetype, uint8_t storage, uint8_t location = RAM_LOCATION,
                   uint8_t range = NEAR_RANGE) {
        auto s = std::make_unique<Symbol>();
        set_name(s->name, name);
        s->basetype = basetype;
        s->storage_class = storage;
        s->location = location;
        s->range = range;
        symbols_.push_back(std::move(s));
        return symbols_.back().get();
    }
    // An extern ROM symbol whose function declarator carries the same range as the symbol. The
    // call cost cases select on that range.
    Symbol* function_symbol(const char* name, uint8_t range) {
        Symbol* f = symbol(name, UNSIGNED_CHAR_TYPE, EXTERN_CLASS, ROM_LOCATION, range);
        Declarator d = function(true);
        d.range = range;
        f->declarator_list = list_of({d});
        return f;
    }
    static PcodeNode* op(int opcode, PcodeNode* a = nullptr, PcodeNode* b = nullptr) {
        return pcode_new(opcode, a, b, 1);
    }
    // The offset into the symbol; the cases for rules 770 and 771 choose between them by offset 0
    // or 1.
    static PcodeNode* var(Symbol* s, int32_t offset = 0) {
        PcodeNode* n = pcode_new_variable(s, 1);
        n->value.offset = offset;
        return n;
    }
    static PcodeNode* k8(int32_t v) { return pcode_new_constant(UNSIGNED_CHAR_TYPE, v, 1); }
    static PcodeNode* k16(int32_t v) { return pcode_new_constant(UNSIGNED_TYPE, v, 1); }
    static PcodeNode* k32(int32_t v) { return pcode_new_constant(UNSIGNED_LONG_TYPE, v, 1); }
    // Records the node's result location. Cost conditions such as loc(n) = loc(k0) compare these
    // fields.
    static PcodeNode* located(PcodeNode* n, Symbol* s, int32_t offset) {
        n->loc_symbol = s;
        n->loc_offset = offset;
        return n;
    }
    static PcodeNode* field(PcodeNode* n, int32_t width, int32_t offset) {
        n->bit_width = width;
        n->bit_offset = offset;
        return n;
    }
    // Overrides the node's type; for calls this sets the size of the result.
    static PcodeNode* typed(PcodeNode* n, uint8_t basetype) {
        n->basetype = basetype;
        return n;
    }

private:
    std::vector<std::unique_ptr<Symbol>> symbols_;
};

TEST_F(RulesOnTrees, MatchingAndKids) {
    Symbol* g = symbol("g", UNSIGNED_CHAR_TYPE, STATIC_CLASS);
    PcodeNode* value = op(I_OR8, var(g), k8(4));
    PcodeNode* assign = op(I_MOV8, var(g), value);
    // rule_kids fills this buffer and returns how many kids it wrote.
    PcodeNode* kids[4] = {};

    EXPECT_TRUE(rule_matches(grammar_rule(744), assign));  // I_MOV8(I_VARIABLE,I_OR8(I_VARIABLE,I_CONSTANT8))
    // Rule 744 spells out the whole tree with no nonterminal leaves, so it yields no kids.
    EXPECT_EQ(rule_kids(grammar_rule(744), assign, kids), 0);
    // The same tree also matches a more general rule, whose wreg leaf is the I_OR8 node.
    EXPECT_TRUE(rule_matches(grammar_rule(30), assign));  // I_MOV8(I_VARIABLE,wreg)
    ASSERT_EQ(rule_kids(grammar_rule(30), assign, kids), 1);
    EXPECT_EQ(kids[0], value);
    EXPECT_FALSE(rule_matches(grammar_rule(43), assign));   // I_MOV8(I_REG8,wreg)
    EXPECT_FALSE(rule_matches(grammar_rule(751), assign));  // ...I_XOR8...
    EXPECT_FALSE(rule_matches(grammar_rule(42), assign));   // ...I_CONSTANT8

    // Leaves come left to right, from any depth.
    PcodeNode* index = op(I_I8UTOI16U, var(g));
    PcodeNode* read = op(I_RD8_ROM24, op(I_ADD24ROM, op(I_REF_ROM24, var(g)), index));
    EXPECT_TRUE(rule_matches(grammar_rule(291), read));  // ...I_I8UTOI16U(wreg)))
    ASSERT_EQ(rule_kids(grammar_rule(291), read, kids), 1);
    // The kid is the variable three levels down inside the conversion, not the conversion node
    // itself.
    EXPECT_EQ(kids[0], index->kids[0]);
    EXPECT_FALSE(rule_matches(grammar_rule(293), read));  // ...I_I8STOI16U(wreg)))
    PcodeNode* sum = op(I_ADD8U, var(g), k8(1));
    ASSERT_EQ(rule_kids(grammar_rule(61), sum, kids), 2);  // I_ADD8U(loc8,wreg)
    EXPECT_EQ(kids[0], sum->kids[0]);
    EXPECT_EQ(kids[1], sum->kids[1]);

    // A chain rule's only kid is the node itself; a missing kid never matches.
    ASSERT_EQ(rule_kids(grammar_rule(25), sum, kids), 1);
    EXPECT_EQ(kids[0], sum);
    // A null kid where the pattern expects a node makes the match fail.
    EXPECT_FALSE(rule_matches(grammar_rule(744), op(I_MOV8, var(g), nullptr)));
}

TEST_F(RulesOnTrees, Costs) {
    Symbol* g = symbol("g", UNSIGNED_CHAR_TYPE, STATIC_CLASS);
    Symbol* h = symbol("h", UNSIGNED_CHAR_TYPE, STATIC_CLASS);
    Symbol* a = symbol("a", UNSIGNED_CHAR_TYPE, AUTO_CLASS);
    Symbol* r = symbol("r", UNSIGNED_CHAR_TYPE, STATIC_CLASS, ROM_LOCATION);
    Symbol* fg = symbol("fg", UNSIGNED_CHAR_TYPE, STATIC_CLASS, RAM_LOCATION, FAR_RANGE);
    Symbol* fa = symbol("fa", UNSIGNED_CHAR_TYPE, AUTO_CLASS, RAM_LOCATION, FAR_RANGE);
    Symbol* w = symbol("w", UNSIGNED_TYPE, STATIC_CLASS);
    Symbol* l = symbol("l", UNSIGNED_LONG_TYPE, STATIC_CLASS);
    Symbol* near_f = function_symbol("nf", NEAR_RANGE);
    Symbol* far_f = function_symbol("ff", FAR_RANGE);
    Symbol* t = symbol("t", UNSIGNED_CHAR_TYPE, STATIC_CLASS);  // a result location

    auto mov8 = [](PcodeNode* d, PcodeNode* v) { return op(I_MOV8, d, v); };
    // The sum gets result location (ls, lo), and its left variable gets (ks, ko). Rule 191's
    // outcomes 3, 5 and 7 below follow three alternatives: equal locations with K 1, equal
    // locations, and otherwise. Two unassigned locations count as equal.
    auto add16 = [&](Symbol* ls, int32_t lo, Symbol* ks, int32_t ko, int32_t k) {
        return located(op(I_ADD16U, located(var(w), ks, ko), k16(k)), ls, lo);
    };
    auto set_or16 = [&](PcodeNode* inner, int32_t k) { return op(I_MOV16, var(w), op(I_OR16, inner, k16(k))); };
    auto call = [&](Symbol* f, uint8_t result) { return typed(op(I_CALL, op(I_REF_ROM16, var(f))), result); };
    auto getbit = [&](Symbol* s, int32_t width, int32_t offset) { return field(op(I_GETBITF, var(s)), width, offset); };
    auto toggle = [&](int32_t w1, int32_t o1, Symbol* s2, int32_t w2, int32_t o2) {
        return field(op(I_SETBITF, var(g), op(I_LNOT8, getbit(s2, w2, o2))), w1, o1);
    };
    // Sets the jump_table flag that the additive term of rule 572 tests, so the cost is 0 without
    // it and 9 with it.
    auto switch8 = [&](int32_t table) {
        PcodeNode* n = op(I_SWITCH8, var(g));
        n->jump_table = table;
        return n;
    };
    // A static parameter whose param_copy is l, the case the first rule 563 test expects to cost
    // 0.
    Symbol* copied = symbol("p", UNSIGNED_LONG_TYPE, STATIC_CLASS);
    copied->has_param_copy = 1;
    copied->param_copy = l;
    auto arg24 = [&](Symbol* param) {
        PcodeNode* n = op(I_ARG24, var(l));
        n->param = param;
        return n;
    };

    struct Case {
        int rule;
        PcodeNode* tree;
        int cost;
    };
    // COST_UNLESS means the rule's conditions rule it out for that tree. Rule 31 traces the
    // additive form: base 1, plus 1 for an automatic variable and 1 for a far one, giving g 1, a
    // 2, fg 2 and fa 3.
    const Case cases[] = {
        // K8 is 0 or 0xFF and k0 is not in program memory.
        {42, mov8(var(g), k8(0)), 1},
        {42, mov8(var(g), k8(0xFF)), 1},
        {42, mov8(var(g), k8(5)), COST_UNLESS},
        {42, mov8(var(r), k8(0)), COST_UNLESS},
        // K = -1 within the constant's width.
        {78, op(I_MUL8U, var(g), k8(0xFF)), 1},
        {78, op(I_MUL8U, var(g), k8(2)), COST_UNLESS},
        {195, op(I_SUB16U, var(w), k16(0xFFFF)), 4},
        {195, op(I_SUB16U, var(w), k16(0x00FF)), 6},
        {714, op(I_EQ24, var(l), k32(0)), 5},
        {714, op(I_EQ24, var(l), k32(0x1000000)), COST_UNLESS},
        // Alternatives with an else.
        {65, op(I_ADD8U, var(g), k8(1)), 1},
        {65, op(I_ADD8U, var(g), k8(2)), 2},
        {66, op(I_ADD8S, var(g), k8(0xFF)), 1},
        {191, add16(t, 2, t, 2, 1), 3},
        {191, add16(t, 2, t, 2, 2), 5},
        {191, add16(t, 2, t, 4, 1), 7},
        {191, add16(nullptr, 0, nullptr, 0, 1), 3},  // both still unassigned
        {182, located(op(I_ADD16U, located(var(w), t, 4), op(I_I8UTOI16U, var(g))), t, 2), 6},
        {182, located(op(I_ADD16U, located(var(w), h, 2), op(I_I8UTOI16U, var(g))), t, 2), 10},
        {364, op(I_REF_RAM8, var(g)), 1},
        {364, op(I_REF_RAM8, var(a)), 3},
        // Additive.
        {572, switch8(0), 0},
        {572, switch8(1), 9},
        {31, mov8(var(g), var(h)), 1},
        {31, mov8(var(a), var(h)), 2},
        {31, mov8(var(fg), var(h)), 2},
        {31, mov8(var(fa), var(h)), 3},
        // Leaf variables.
        {765, var(g), 0},
        {765, var(a), COST_UNLESS},
        {765, var(r), COST_UNLESS},
        {765, var(w), COST_UNLESS},
        {772, var(w), 0},
        {780, var(l), 0},
        {770, var(r, 0), 3},
        {770, var(r, 1), COST_UNLESS},
        {771, var(r, 1), 3},
        // Powers of two and same(k0, inner variable).
        {617, op(I_AND8, var(g), k8(0x10)), 2},
        {617, op(I_AND8, var(g), k8(0x11)), COST_UNLESS},
        {745, set_or16(var(w), 0x0010), 2},
        {745, set_or16(var(w), 0x0100), COST_UNLESS},
        {746, set_or16(var(w), 0x0100), 2},
        {745, set_or16(var(w, 1), 0x0010), COST_UNLESS},
        {745, set_or16(var(g), 0x0010), COST_UNLESS},
        {759, op(I_MOV16, var(w), op(I_AND16, var(w), k16(0xFFEF))), 2},
        {759, op(I_MOV16, var(w), op(I_AND16, var(w), k16(0xFEFF))), COST_UNLESS},
        {749, op(I_MOV32, var(l), op(I_OR32, var(l), k32(0x10000))), 2},
        {749, op(I_MOV32, var(l), op(I_OR32, var(l), k32(0x100))), COST_UNLESS},
        {761, op(I_MOV32, var(l), op(I_AND32, var(l), k32(-2))), 2},
        {764, op(I_MOV32, var(l), op(I_AND32, var(l), k32(0x7FFFFFFF))), 2},
        // Calls: the callee's range and the result's size.
        {545, call(near_f, UNSIGNED_CHAR_TYPE), 1},
        {546, call(near_f, UNSIGNED_CHAR_TYPE), COST_UNLESS},
        {546, call(far_f, UNSIGNED_CHAR_TYPE), 3},
        {549, call(near_f, UNSIGNED_CHAR_TYPE), 1},
        {549, call(near_f, UNSIGNED_TYPE), COST_UNLESS},
        {552, call(near_f, UNSIGNED_TYPE), 1},
        // A static parameter with its copy (a direct call); a static
        // parameter entry without one (a call through a pointer, whose
        // argument goes onto the stack) and an automatic one.
        {563, arg24(copied), 0},
        {563, arg24(g), COST_UNLESS},
        {563, arg24(a), COST_UNLESS},
        {563, arg24(nullptr), COST_UNLESS},
        // Bit fields.
        {596, op(I_LNOT8, getbit(g, 1, 3)), 2},
        {596, op(I_LNOT8, getbit(g, 3, 3)), COST_UNLESS},
        {725, field(op(I_SETBITF, var(g), k8(1)), 1, 0), 2},
        {725, field(op(I_SETBITF, var(a), k8(1)), 1, 0), COST_UNLESS},
        {733, toggle(1, 5, g, 1, 5), 2},
        {733, toggle(1, 5, g, 1, 4), COST_UNLESS},
        {733, toggle(1, 5, h, 1, 5), COST_UNLESS},
        {733, toggle(1, 5, g, 2, 5), COST_UNLESS},
        {727, toggle(1, 5, h, 1, 4), 4},
        {727, toggle(1, 5, a, 1, 4), COST_UNLESS},
    };
    for (const Case& c : cases) {
        const Rule& rule = grammar_rule(c.rule);
        // The trace shows the cost phrase from kRuleRows[c.rule - 1], relying on the numbering
        // checked above.
        SCOPED_TRACE(::testing::Message() << "rule " << c.rule << " " << rule.text << " (" << kRuleRows[c.rule - 1].cost
                                          << ")");
        // The tree's root opcode must equal the rule's root, and the tree must match, before its
        // cost is taken.
        ASSERT_EQ(rule.pattern[0].opcode, c.tree->op);
        ASSERT_TRUE(rule_matches(rule, c.tree));
        EXPECT_EQ(rule_cost(rule, c.tree), c.cost);
    }
}

TEST_F(RulesOnTrees, StackRange) {
    Symbol* a = symbol("a", UNSIGNED_CHAR_TYPE, AUTO_CLASS);
    PcodeNode* v = var(a);
    // No _stack declared: neither near nor far.
    EXPECT_EQ(rule_cost(grammar_rule(766), v), COST_UNLESS);
    EXPECT_EQ(rule_cost(grammar_rule(767), v), COST_UNLESS);
    // _stack is declared as an extern far RAM array of unsigned char with size 0. After that, an
    // automatic variable counts as far: rule 767 costs 4, while rule 766 stays ruled out.
    Type stack = with(basic(UNSIGNED_CHAR_TYPE, RAM_LOCATION, FAR_RANGE), list_of({array(0)}));
    stack.storage_class = EXTERN_CLASS;
    ASSERT_NE(declare_symbol("_stack", &stack, true, true), nullptr);
    EXPECT_EQ(rule_cost(grammar_rule(766), v), COST_UNLESS);
    EXPECT_EQ(rule_cost(grammar_rule(767), v), 4);
    EXPECT_EQ(rule_cost(grammar_rule(778), v), 4);  // auto(v), stack far; any size
}

}  // namespace
