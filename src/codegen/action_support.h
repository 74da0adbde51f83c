// What every family of rule actions shares: reading the matched nodes'
// locations, variables and constants, and refusing what a family cannot
// compile.
//
// The actions are split by family (actions_bytes.cpp, and one file for each
// further family); each family has one entry `bool actions_<family>(rule,
// node, kids)` that runs the rule's action and returns true, or returns
// false for a rule that is not its own. actions.cpp asks the families in
// turn; a rule no family takes has no code yet and is refused.
#pragma once

#include <cstdint>

#include "codegen/emit.h"
#include "codegen/rules.h"
#include "semantic/pcode.h"

struct Symbol;

// A data-memory location: a variable, a temporary or a special register,
// and a byte offset.
struct Loc {
    Symbol* symbol;
    int32_t offset;
};

// The location the storage pass gave a node.
inline Loc loc(const PcodeNode* n) { return {n->loc_symbol, n->loc_offset}; }
// The variable of an I_VARIABLE node.
inline Loc var(const PcodeNode* n) { return {n->value.symbol, n->value.offset}; }
inline Loc wreg_loc() { return {sfr("WREG"), 0}; }
inline Loc indf0_loc() { return {sfr("INDF0"), 0}; }
// The value of a constant node (its low bits hold the constant's width).
inline int32_t constant(const PcodeNode* n) { return n->value.const_value; }
// The location of the rule's i-th kid by the nonterminal it was derived
// as: W for `wreg`, else the location the storage pass gave it.
Loc kid_operand(int rule, PcodeNode* kids[4], int i);
// The bit number of a power of two (0 for anything else).
int bit_number(uint32_t k);

// Refuses the rule at this node with a counted error and abandons the
// function (FunctionNotCompiled).
[[noreturn]] void refuse_operands(int rule, const PcodeNode* node);
// The same with a message of its own.
[[noreturn]] void refuse_with(const PcodeNode* node, const char* message);
// A variable the rule's instructions address directly as a file register:
// refused when it lives on the software stack or in program memory.
Loc direct(int rule, const PcodeNode* v);

// The families.
bool actions_structure(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_bytes(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_wide(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_byte_conditions(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_conditions(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_pointers(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_rom(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_calls(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_bitfields(int rule, PcodeNode* node, PcodeNode* kids[4]);
bool actions_blocks(int rule, PcodeNode* node, PcodeNode* kids[4]);
