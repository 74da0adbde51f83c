// The assembly optimizer: rewrites one function's instruction list after
// operand resolution and before the object layer encodes it.
//
// It works on the QX instructions themselves. The function is cut into
// basic blocks at branches, branch targets and labels; inside each block
// the contents of W and BSR are followed, and loads and bank selections
// that repeat what the register already holds are deleted. With branch
// optimization (/Ob) a goto to a goto, return or retlw takes over that
// instruction's work and a bit test that only jumps over one instruction
// tests the other way instead; with unreachable-code removal (/Ou) blocks
// that no branch reaches are deleted. Entries marked no_optimize (user
// assembly, the structural entries, jump-table slots) are never deleted or
// changed.
//
// Every pass works on an array of the function's entries; deletions are
// only marked, and deleteMarked drops the marked entries in one sweep,
// renumbering positions, label positions and the branches that count in
// positions inside the function.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/instruction.h"

struct Symbol;

// ---- Settings ---------------------------------------------------------------

void set_branch_optimization(bool on);
void set_unreachable_code_removal(bool on);
bool get_branch_optimization();
bool get_unreachable_code_removal();

// ---- What the optimizer asks of a Symbol ------------------------------------

// Names, positions and banks come through the instruction list's accessors
// (genSymbolOps, codegen/genlayer.h); this one more question decides whether
// a goto or call to a symbol without a label entry is an internal error
// (a label of the function that was never placed) or a jump out of it.
struct OptSymbolOps {
    bool (*is_label)(const Symbol*) = nullptr;
};

void optSetSymbolOps(const OptSymbolOps& ops);
// The type model's answer (a LABEL_SYMBOL); the default.
OptSymbolOps optTypeModelSymbolOps();

// ---- The optimizer ----------------------------------------------------------

// Runs the passes over the current instruction list (genInstructionList) of
// `function`, whose operands genResolveOperands has resolved.
void optimizeAsm(Symbol* function);

// ---- Its pieces, on any one function's list -----------------------------------

// Skips, call, lcall, goto, the returns, and every instruction that writes
// PCL (by its name or its register number), which jumps to where the value
// written says.
bool is_instruction_branch(const MachineInstruction& e);
// A branch that may also go on with the next instruction: the skips (unless
// they write PCL), call and lcall.
bool is_conditional_branch(const MachineInstruction& e);
// The target of a branch as a distance in instructions from the branch; 0
// when it is unknown or outside the function (returns, PCL writes, gotos to
// other functions or addresses). Skips give 2, lcall and calls out of the
// function 1.
int32_t branchTarget(Symbol* function, const InstructionList& list, const MachineInstruction& branch);

struct BasicBlock {
    int32_t number = 0;
    std::vector<MachineInstruction*> entries;  // all kinds, in list order
    std::vector<int32_t> successors;           // ascending, each once
};

// Cuts the list into blocks: a block starts at the first entry, after each
// branch and at each branch target.
std::vector<BasicBlock> buildBasicBlocks(Symbol* function, InstructionList& list);

// Unlinks every entry marked `remove` that is not no_optimize. Positions
// behind a deleted instruction move down by one, and so do the labels
// behind it and the targets of branches (and other references into the
// function) that lie behind it; a label or target at the deleted
// instruction itself stays, naming the instruction that moves into its place.
void deleteMarked(Symbol* function, InstructionList& list);
