// What the assembly optimizer's passes share (see optasm.h): the working
// form of one function's code and the questions every pass asks of an
// instruction.
//
// AsmCode holds the function's entries in list order in an array, the
// instructions by position (positions are 0, 1, 2 ... in list order) and
// the positions of the labels placed in the function. Passes read and
// change entries in place and only mark deletions; delete_marked then
// drops the marked entries from the array and the list in one sweep and
// brings every position up to date, so each pass stays linear in the
// length of the function.
//
// Registers are recognised by their data-memory address: a literal operand
// as the instruction's field holds it, or a symbolic operand naming one of
// the core registers (the system globals INDF0 ... BSR, PRODL, PRODH) plus
// its offset. Other symbols are ordinary data, placed by the linker in the
// general registers. INDF0 and INDF1 reach whatever FSR0 or FSR1 points
// to, and an address the optimizer cannot tell, anything.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "codegen/optasm.h"
#include "machine/instruction.h"

namespace optasm {

// ---- Registers and what an instruction writes ---------------------------------

enum class Reg : uint8_t {
    Other,  // a register the optimizer does not follow (data, PRODL, FSR0 ...)
    W,      // WREG, 0x0A
    BSR,    // 0x0F
    PCL,    // 0x02: writing it jumps
    Any,    // INDF0/INDF1 or an address not known: may be any of them
};

// The register an operand slot of the instruction names.
Reg register_at(const MachineInstruction& e, int slot);

// The destination bit (d of addwf, s of clrf ...) in operand 1: 0 or 1, or
// -1 when it is not a literal the encoder could place.
int destination_bit(const MachineInstruction& e);

struct Writes {
    int slot = -1;       // the operand slot of the register written, or -1
    bool w = false;      // W is written as well (or may be)
    bool unknown = false;  // an opcode the optimizer does not know: anything
};

// What the instruction writes besides flags, program memory, PROD and the
// table latch. movlb, movlr and banksel (which write BSR) are left to the
// register pass.
Writes writes_of(const MachineInstruction& e);

bool writes_pcl(const MachineInstruction& e);
bool is_skip(uint8_t opcode);

// ---- One function's code -------------------------------------------------------

struct AsmCode {
    AsmCode(Symbol* function, InstructionList& list);

    Symbol* function;
    InstructionList* list;
    std::vector<MachineInstruction*> entries;  // all entries, in list order
    std::vector<MachineInstruction*> at;       // the instruction at each position
    std::vector<int32_t> index_at;             // its index in `entries`
    std::unordered_map<const Symbol*, int32_t> label_position;

    int32_t size() const { return static_cast<int32_t>(at.size()); }
    // The instruction at a position, or null outside the function.
    MachineInstruction* instruction(int32_t position) const {
        return position >= 0 && position < size() ? at[position] : nullptr;
    }
    // branchTarget for an instruction of this function.
    int32_t target(const MachineInstruction& branch) const;

    // Rebuilds `at`, `index_at` and the label positions from `entries`,
    // checking that positions run 0, 1, 2 ... in list order.
    void index();
};

struct Block {
    int32_t first = 0, end = 0;       // entries [first, end)
    std::vector<int32_t> successors;  // ascending, each once
};

std::vector<Block> basic_blocks(const AsmCode& code);

// Unlinks the marked entries (not no_optimize) and renumbers; the array,
// the list and the label Symbols all follow.
void delete_marked(AsmCode& code);

// ---- The passes ------------------------------------------------------------------

void thread_branches(AsmCode& code);          // /Ob
void remove_unreachable_code(AsmCode& code);  // /Ou
void follow_register_contents(AsmCode& code, const std::vector<Block>& blocks);

}  // namespace optasm
