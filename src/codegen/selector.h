// The instruction selector: covers each statement tree of a function with
// the cheapest rules of the grammar (codegen/rules.h) and runs their actions.
//
// Three passes over a tree:
//   labelling  bottom-up, for every node and nonterminal the cheapest rule
//              deriving the node's subtree as that nonterminal, with the
//              closure over chain rules; ties keep the lower rule number;
//   storage    the chosen derivation from `stmt`, kids before parents, gives
//              intermediate values their places (codegen/temps.h);
//   emission   the same derivation again; each rule's action appends its
//              instructions (codegen/actions.h).
//
// Labelling records are the selector's own: they live in an arena of the
// function being compiled and the node only points at its record. A leaf
// whose labelling inputs equal those of a leaf labelled before in the same
// function gets a copy of that record (codegen/leaf_labels.h). All three
// walks keep explicit stacks, so the depth of an expression is bounded only
// by memory.
//
// A tree that no derivation covers prints "Cannot reduce tree: file(line)"
// and the tree, counts an error and leaves the function uncompiled; an
// opcode that no rule knows ends the program ("Bad terminal").
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codegen/leaf_labels.h"
#include "codegen/rules.h"
#include "support/list.h"

struct PcodeNode;
struct Symbol;

// The labelling record of one node.
struct SelectorState {
    int16_t cost[NT_COUNT];
    uint16_t rule[NT_COUNT];  // index among the rules of the nonterminal; 0: none
    // The size of the node's value, worked out the first time a rule's
    // condition asks for it (UNKNOWN_SIZE until then).
    static constexpr int32_t UNKNOWN_SIZE = -0x10000;
    int32_t size;
};

// Thrown when a function cannot be compiled (a tree no rule covers, or an
// operation with no code yet); the error has been counted and the function
// is abandoned, so no object file is written.
struct FunctionNotCompiled {};

class Selector {
public:
    Selector() : tables_(rule_tables()) {}
    // Labels the subtree (the labelling pass).
    void label(PcodeNode* root);
    // Runs the storage and emission passes over a labelled tree for `stmt`.
    void reduce(PcodeNode* root);
    // Forgets every record (the next function reuses their blocks).
    void reset() {
        block_ = 0;
        used_in_block_ = 0;
        leaves_.clear();
    }

private:
    SelectorState* new_state();
    void label_node(PcodeNode* n);
    void store(PcodeNode* n, SelectorState* s, int nt, int cost, int index_in_lhs);

    // The grammar's rule tables, fixed once built.
    RuleTables tables_;
    // Labelling records in blocks, kept from function to function: a new
    // function starts again at the first block.
    std::vector<std::unique_ptr<SelectorState[]>> blocks_;
    std::size_t block_ = 0;
    int used_in_block_ = 0;
    // The records of this function's leaves, for the leaves like them.
    LeafLabels leaves_;
};

// The rule the record holds for a goal nonterminal: 0 when there is none
// (also for a null record); a goal outside 1..28 ends the program.
int selector_rule(const SelectorState* state, int goal);
// The nodes the rule's nonterminal leaves match, left to right.
int selector_kids(PcodeNode* node, int rule, PcodeNode* kids[4]);

// Whether the value of a node is discarded: the node is the root of the tree
// being reduced, an expression evaluated as a statement.
bool selector_value_discarded(const PcodeNode* node);

// The first statement after the tree being reduced that is not a
// declaration marker; null at the end of the function.
const PcodeNode* selector_next_statement();

// Covers every tree of the statement list in order (label, storage,
// emission). Throws FunctionNotCompiled after reporting a tree it cannot cover.
void select_function(List<PcodeNode*>& statements);
