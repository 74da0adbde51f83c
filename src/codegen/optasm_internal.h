// What the assembly optimizer's passes share (see optasm.h): the working
// form of one function's code and the questions every pass asks of an
// instruction.
//
// AsmCode holds the function's entries in list order in an array, the
// instructions by position (positions are 0, 1, 2 ... in list order), what
// each instruction is (Facts: the register it writes, whether it branches),
// worked out once when the function is loaded, and the positions of the
// labels placed in the function. Passes read and change entries in place
// and only mark deletions; a pass that rewrites an instruction refreshes its
// facts, and delete_marked drops the marked entries from the arrays and the
// list in one sweep and brings every position up to date (and the facts of
// an instruction whose operand moved), so each pass stays linear in the
// length of the function. Marks go through AsmCode::mark,
// which counts them: a sweep with nothing marked since the one before is
// skipped (loading counts the instructions that came marked, so the first
// sweep runs when there are any). The arrays, and the scratch arrays the passes work in, are
// cleared rather than freed between functions, so that the optimizer stops
// allocating once they have grown to the largest function.
//
// Registers are recognised by their data-memory address: a literal operand
// as the instruction's field holds it, or a symbolic operand naming one of
// the core registers (the system globals INDF0 ... BSR, PRODL, PRODH) plus
// its offset. Other symbols are ordinary data, placed by the linker in the
// general registers. INDF0 and INDF1 reach whatever FSR0 or FSR1 points
// to, and an address the optimizer cannot tell, anything. Which register a
// symbol names is asked of the symbol table once per function and symbol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codegen/optasm.h"
#include "machine/instruction.h"

namespace optasm {

// ---- A map from Symbols to numbers ---------------------------------------------

// Open addressing on the Symbol's address, at most half full. clear() is
// constant time (entries carry the generation they were set in), so one
// map serves function after function without being refilled or freed.
class SymbolMap {
public:
    void clear();
    // The number set for `key`, or null. Keys are never null.
    const int32_t* find(const Symbol* key) const;
    // Sets or replaces the number of `key`.
    void set(const Symbol* key, int32_t value);
    size_t size() const { return size_; }

private:
    struct Slot {
        const Symbol* key = nullptr;
        int32_t value = 0;
        uint32_t generation = 0;  // live when it is the map's
    };
    size_t home(const Symbol* key) const {
        const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 3;
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void grow();

    std::vector<Slot> slots_;  // a power of two in size, or empty
    uint32_t generation_ = 1;
    size_t size_ = 0;
    int shift_ = 64;  // 64 - log2(slots_.size())
};

inline const int32_t* SymbolMap::find(const Symbol* key) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = home(key);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.generation != generation_) return nullptr;
        if (slot.key == key) return &slot.value;
    }
}

// ---- Registers and what an instruction writes ---------------------------------

enum class Reg : uint8_t {
    Other,  // a register the optimizer does not follow (data, PRODL, FSR0 ...)
    W,      // WREG, 0x0A
    BSR,    // 0x0F
    PCL,    // 0x02: writing it jumps
    Any,    // INDF0/INDF1 or an address not known: may be any of them
};

// The core-register address of each operand symbol a function names: the
// system global's address, or -1 for any other symbol.
class CoreRegisters {
public:
    void clear() { known_.clear(); }
    int address(const Symbol* s) {
        if (const int32_t* known = known_.find(s)) return *known;
        return learn(s);
    }

private:
    int learn(const Symbol* s);  // the first time a function names `s`
    SymbolMap known_;
};

// The register an operand slot of the instruction names.
Reg register_at(const MachineInstruction& e, int slot, CoreRegisters& cores);

// The destination bit (d of addwf, s of clrf ...) in operand 1: 0 or 1, or
// -1 when it is not a literal the encoder could place.
int destination_bit(const MachineInstruction& e);

struct Writes {
    int slot = -1;       // the operand slot of the register written, or -1
    bool w = false;      // W is written as well (or may be)
    bool unknown = false;  // an opcode the optimizer does not know: anything

    bool operator==(const Writes&) const = default;
};

// What the instruction writes besides flags, program memory, PROD and the
// table latch. movlb, movlr and banksel (which write BSR) are left to the
// register pass.
Writes writes_of(const MachineInstruction& e);

bool is_skip(uint8_t opcode);

// What the passes ask of an instruction, answered once.
struct Facts {
    Writes writes;
    Reg written = Reg::Other;  // the register at writes.slot, when there is one
    bool skip = false;         // is_skip
    bool branch = false;       // is_instruction_branch
    bool conditional = false;  // is_conditional_branch

    bool operator==(const Facts&) const = default;
};

// The facts of an instruction entry.
Facts facts_of(const MachineInstruction& e, CoreRegisters& cores);

// ---- One function's code -------------------------------------------------------

// A basic block: entries [first, end) of the code. Only a block's last
// instruction can branch, so a block has at most two successors: the
// branch target and the instruction behind it.
struct Block {
    int32_t first = 0, end = 0;
    int32_t successor[2] = {0, 0};  // ascending, each once
    int32_t successors = 0;         // how many of them there are
};

struct AsmCode {
    AsmCode() = default;
    AsmCode(Symbol* function, InstructionList& list) { load(function, list); }

    // Takes up a function's list, reusing the arrays of the one before.
    void load(Symbol* function, InstructionList& list);

    Symbol* function = nullptr;
    InstructionList* list = nullptr;
    std::vector<MachineInstruction*> entries;  // all entries, in list order
    std::vector<MachineInstruction*> at;       // the instruction at each position
    std::vector<int32_t> index_at;             // its index in `entries`
    std::vector<Facts> facts;                  // its facts
    SymbolMap label_position;
    CoreRegisters cores;

    // Filled by basic_blocks.
    std::vector<Block> blocks;

    // The passes' scratch arrays, by user, kept between uses.
    struct Scratch {
        struct Branch {
            int32_t position, target;
        };
        std::vector<Branch> branches;           // basic_blocks
        std::vector<int32_t> block_at;
        std::vector<int32_t> deleted_before;    // delete_marked
        std::vector<MachineInstruction*> kept;
        std::vector<Facts> kept_facts;
        std::vector<char> entered;              // thread_branches
        std::vector<char> labelled, reached;    // remove_unreachable_code
    } scratch;

    int32_t size() const { return static_cast<int32_t>(at.size()); }
    // The instruction at a position, or null outside the function.
    MachineInstruction* instruction(int32_t position) const {
        return position >= 0 && position < size() ? at[position] : nullptr;
    }
    // branchTarget for an instruction of this function with these facts.
    int32_t target(const MachineInstruction& branch, const Facts& f) const;
    // The same for the instruction at a position.
    int32_t target_at(int32_t position) const { return target(*at[position], facts[position]); }
    // Works the facts of the instruction at a position out again, after a
    // pass has changed it.
    void refresh(int32_t position) { facts[position] = facts_of(*at[position], cores); }
    // Marks an entry for deletion.
    void mark(MachineInstruction& e) {
        e.remove = 1;
        ++marks;
    }
    int32_t marks = 0;    // marks since the last sweep (or loading)
    // Since loading: a sweep changed what an instruction is (its facts),
    // and branches to labels that could not be resolved were reported.
    bool facts_changed = false;
    mutable int32_t unresolved = 0;

    // Rebuilds `at`, `index_at` and the label positions from `entries`,
    // checking that positions run 0, 1, 2 ... in list order.
    void index();
};

// Cuts the code into basic blocks, into code.blocks; without successors
// the blocks' successor fields are left empty (the register pass reads
// only where blocks begin and end).
const std::vector<Block>& basic_blocks(AsmCode& code, bool with_successors = true);

// Unlinks the marked entries (not no_optimize) and renumbers; the arrays,
// the list and the label Symbols all follow. Does nothing when no entry was
// marked since the last sweep.
void delete_marked(AsmCode& code);

// ---- The passes ------------------------------------------------------------------

void thread_branches(AsmCode& code);          // /Ob
void remove_unreachable_code(AsmCode& code);  // /Ou
void follow_register_contents(AsmCode& code, const std::vector<Block>& blocks);

}  // namespace optasm
