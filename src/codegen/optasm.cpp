// The assembly optimizer's driver and the analysis its passes share (see
// optasm.h and optasm_internal.h): which register an operand names, what
// each instruction writes and whether and where it branches, basic blocks,
// deleteMarked, and the map from Symbols to numbers that holds label
// positions and core-register addresses.
//
// optimizeAsm runs its sequence twice: the branch pass (/Ob), deletion, the
// unreachable-code pass (/Ou), deletion, the register-content pass over
// each basic block, deletion. A second round finds what the first one
// uncovered (a goto threaded onto a return leaves its old target dead; a
// deleted block lets two loads meet).
//
// With neither /Ob nor /Ou, what the first round deletes after its
// register pass is only what that pass found redundant, and a second
// register pass would find nothing more: the deleted instructions (loads,
// bank selections, clears, sets and bit changes that repeat what W or BSR
// held, or movlr and GPR bank selections on the QX100; never a skip or a
// branch) left W and BSR as they were, so every instruction that stayed
// meets the same contents again; the blocks are the same minus the deleted
// entries (a branch to a deleted instruction now reaches the one that moved
// into its place), and what follows a skip still follows it, since the
// instruction right behind a skip is never deleted. The second round is
// then skipped, unless a sweep changed what an instruction is (an operand
// naming a register by symbol plus offset that moved) or a branch to an
// unresolved label was reported (the second round would report it again).
//
// Branches: skips, call, lcall, goto, the returns, and every write of PCL,
// which jumps to PCLATH:value. Targets are counted in positions from the
// branch. After resolution a goto or call inside the function names the
// function plus a position; one to a user label names the label, whose
// position its label entry gives. A write of PCL goes where the value
// written says, which the optimizer does not follow: it is an unconditional
// branch with no known target, like a return.
//
// Renumbering: a deleted instruction at position P moves every position
// behind it down by one. A label at P, or a target at P, keeps its number
// and so names the instruction that moves into P; only what lies behind P
// moves. A reference to a label plus k moves by the deletions between the
// label and its target.
//
// optimizeAsm keeps one AsmCode for all functions and loads each function
// into it, so the working arrays are allocated only while they grow.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "codegen/genlayer.h"
#include "codegen/optasm.h"
#include "codegen/optasm_internal.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "machine/sfr.h"
#include "semantic/attributes.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {

bool branch_optimization = false;
bool unreachable_code_removal = false;
OptSymbolOps symbol_ops = optTypeModelSymbolOps();

constexpr const char* kModule = "optasm";

// The address of a special-function register's Symbol, -1 for any other
// symbol. Only the global itself counts: a local that happens to be called
// WREG is data.
// The first letters of the special registers' names: most operands are
// data, and their names are passed over without a search of the table.
constexpr std::array<bool, 256> special_register_initials = [] {
    std::array<bool, 256> initials{};
    for (const SpecialRegister& r : special_registers) initials[static_cast<unsigned char>(r.name[0])] = true;
    return initials;
}();

int core_address(const Symbol* s) {
    const GenSymbolOps& o = genSymbolOps();
    const char* name = o.name(s);
    if (!name || !special_register_initials[static_cast<unsigned char>(name[0])]) return -1;
    for (const SpecialRegister& r : special_registers) {
        if (r.name[0] != name[0] || std::strcmp(r.name, name) != 0) continue;
        return o.find_global(name) == s ? r.address : -1;
    }
    return -1;
}

optasm::Reg classify(int address) {
    using optasm::Reg;
    switch (address) {
    case 0x00:
    case 0x08: return Reg::Any;  // INDF0, INDF1
    case 0x02: return Reg::PCL;
    case 0x0A: return Reg::W;
    case 0x0F: return Reg::BSR;
    default: return Reg::Other;
    }
}

bool is_register_reloc(int32_t reloc) { return reloc == RELOCT_FILEREG || reloc == RELOCT_LOW || reloc == RELOCT_P; }

}  // namespace

// ---- Settings --------------------------------------------------------------------

void set_branch_optimization(bool on) { branch_optimization = on; }
void set_unreachable_code_removal(bool on) { unreachable_code_removal = on; }
bool get_branch_optimization() { return branch_optimization; }
bool get_unreachable_code_removal() { return unreachable_code_removal; }

void optSetSymbolOps(const OptSymbolOps& ops) { symbol_ops = ops; }

OptSymbolOps optTypeModelSymbolOps() {
    OptSymbolOps o;
    o.is_label = [](const Symbol* s) { return s->type == LABEL_SYMBOL; };
    return o;
}

namespace optasm {

// ---- A map from Symbols to numbers ---------------------------------------------------

void SymbolMap::clear() {
    size_ = 0;
    if (++generation_ != 0) return;
    // The generation wrapped round: no slot of an old one may pass for live.
    for (Slot& slot : slots_) slot.generation = 0;
    generation_ = 1;
}

void SymbolMap::set(const Symbol* key, int32_t value) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = home(key);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.generation != generation_) {
            slot = Slot{key, value, generation_};
            ++size_;
            return;
        }
        if (slot.key == key) {
            slot.value = value;
            return;
        }
    }
}

void SymbolMap::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const size_t capacity = old.empty() ? 16 : old.size() * 2;
    slots_.assign(capacity, Slot{});  // generation 0: free
    shift_ = 64 - std::countr_zero(capacity);
    size_ = 0;
    for (const Slot& slot : old)
        if (slot.generation == generation_) set(slot.key, slot.value);
}

// ---- Registers ---------------------------------------------------------------------

int CoreRegisters::learn(const Symbol* s) {
    const int address = core_address(s);
    known_.set(s, address);
    return address;
}

namespace {

// What an opcode writes, by the rule that decides it.
enum class WriteRule : uint8_t {
    FileOrW,    // f,d: the register when d is not 0, W when d is not 1
    ClearOrSet, // clrf, setf, negw: the register, and W when s is not 1
    Daw,        // the register and W
    Slot0,      // the register of operand 0
    Slot1,      // ... of operand 1
    Slot2,      // ... of operand 2
    W,          // W only
    Nothing,    // neither
    Unknown,    // an opcode the optimizer does not know
};

constexpr WriteRule write_rule(uint8_t opcode) {
    switch (opcode) {
    case OP_ADDWF:
    case OP_ADDWFC:
    case OP_ANDWF:
    case OP_COMF:
    case OP_DECF:
    case OP_DECFSZ:
    case OP_DCFSNZ:
    case OP_INCF:
    case OP_INCFSZ:
    case OP_INFSNZ:
    case OP_IORWF:
    case OP_RLCF:
    case OP_RLNCF:
    case OP_RRCF:
    case OP_RRNCF:
    case OP_SUBWF:
    case OP_SUBWFB:
    case OP_SWAPF:
    case OP_XORWF: return WriteRule::FileOrW;
    case OP_CLRF:
    case OP_SETF:
    case OP_NEGW: return WriteRule::ClearOrSet;
    case OP_DAW: return WriteRule::Daw;
    case OP_MOVWF:
    case OP_BCF:
    case OP_BSF:
    case OP_BTG: return WriteRule::Slot0;
    case OP_MOVFP:
    case OP_MOVPF:
    case OP_TLRD: return WriteRule::Slot1;
    case OP_TABLRD: return WriteRule::Slot2;
    case OP_MOVLW:
    case OP_ADDLW:
    case OP_SUBLW:
    case OP_ANDLW:
    case OP_IORLW:
    case OP_XORLW:
    case OP_RETLW: return WriteRule::W;
    case OP_STOP:
    case OP_BTFSC:
    case OP_BTFSS:
    case OP_CALL:
    case OP_CLRWDT:
    case OP_CPFSEQ:
    case OP_CPFSGT:
    case OP_CPFSLT:
    case OP_GOTO:
    case OP_LCALL:
    case OP_MOVLB:
    case OP_MOVLR:
    case OP_MULLW:
    case OP_MULWF:
    case OP_NOP:
    case OP_RETFIE:
    case OP_RETURN:
    case OP_SLEEP:
    case OP_TABLWT:
    case OP_TLWT:
    case OP_TSTFSZ:
    case OP_PAUSE:
    case OP_LOG:
    case OP_BANKSEL:
    case OP_PAGESEL: return WriteRule::Nothing;
    default: return WriteRule::Unknown;
    }
}

constexpr bool skips(uint8_t opcode) {
    switch (opcode) {
    case OP_BTFSC:
    case OP_BTFSS:
    case OP_CPFSEQ:
    case OP_CPFSGT:
    case OP_CPFSLT:
    case OP_DECFSZ:
    case OP_DCFSNZ:
    case OP_INCFSZ:
    case OP_INFSNZ:
    case OP_TSTFSZ: return true;
    default: return false;
    }
}

// What the writes of an instruction with the rule are when they do not
// depend on its destination bit; FileOrW and ClearOrSet are completed by
// writes_by.
constexpr Writes fixed_writes(WriteRule rule) {
    Writes w;
    switch (rule) {
    case WriteRule::FileOrW: break;
    case WriteRule::ClearOrSet: w.slot = 0; break;
    case WriteRule::Daw:
        w.slot = 0;
        w.w = true;
        break;
    case WriteRule::Slot0: w.slot = 0; break;
    case WriteRule::Slot1: w.slot = 1; break;
    case WriteRule::Slot2: w.slot = 2; break;
    case WriteRule::W: w.w = true; break;
    case WriteRule::Nothing: break;
    case WriteRule::Unknown: w.unknown = true; break;
    }
    return w;
}

// What the opcode alone says of an instruction, looked up rather than
// switched on for every instruction of every function.
struct OpcodeFacts {
    WriteRule rule = WriteRule::Unknown;
    Writes writes;       // fixed_writes(rule)
    bool skip = false;
    bool jumps = false;  // call, lcall, goto and the returns
    bool call = false;   // call, lcall
};

constexpr std::array<OpcodeFacts, 256> opcode_facts = [] {
    std::array<OpcodeFacts, 256> table{};
    for (int op = 0; op < 256; ++op) {
        OpcodeFacts& f = table[op];
        f.rule = write_rule(static_cast<uint8_t>(op));
        f.writes = fixed_writes(f.rule);
        f.skip = skips(static_cast<uint8_t>(op));
        f.call = op == OP_CALL || op == OP_LCALL;
        f.jumps = f.call || op == OP_GOTO || op == OP_RETFIE || op == OP_RETLW || op == OP_RETURN;
    }
    return table;
}();

// f,d: the register when d is not 0, W when d is not 1; clrf, setf and
// negw: W as well when s is not 1.
inline Writes writes_by(const OpcodeFacts& op, const MachineInstruction& e) {
    Writes w = op.writes;
    if (op.rule == WriteRule::FileOrW) {
        const int d = destination_bit(e);
        if (d != 0) w.slot = 0;
        w.w = d != 1;
    } else if (op.rule == WriteRule::ClearOrSet) {
        w.w = destination_bit(e) != 1;
    }
    return w;
}

}  // namespace

Reg register_at(const MachineInstruction& e, int slot, CoreRegisters& cores) {
    if (e.opcode >= MG_OPCODE_COUNT) return Reg::Any;
    const Operand& op = e.operand[slot];
    const bool peripheral = mg_encoding_table[e.opcode].operand[slot] == MgField::P;
    const int width_mask = peripheral ? 0x1F : 0xFF;
    if (op.type != VARIABLE_OPERAND) {
        // A missing operand leaves the field 0, which is INDF0.
        const int32_t value = op.type == LITERAL_OPERAND ? op.data.literal : 0;
        return classify(value & width_mask);
    }
    const Symbol* s = op.data.variable.symbol;
    if (!s || !is_register_reloc(op.data.variable.reloc)) return Reg::Any;
    const int base = cores.address(s);
    if (base < 0) return Reg::Other;  // data, placed in the general registers
    const int64_t address = int64_t{base} + op.data.variable.offset;
    if (address < 0 || address > width_mask) return Reg::Any;
    return classify(static_cast<int>(address));
}

int destination_bit(const MachineInstruction& e) {
    const Operand& op = e.operand[1];
    if (op.type == LITERAL_OPERAND) return op.data.literal & 1;
    return op.type == NO_OPERAND ? 0 : -1;
}

Writes writes_of(const MachineInstruction& e) { return writes_by(opcode_facts[e.opcode], e); }

bool is_skip(uint8_t opcode) { return opcode_facts[opcode].skip; }

// A branch: skips, call, lcall, goto, the returns and every write of PCL;
// conditional when it may also go on with the next instruction (the skips
// that do not write PCL, call and lcall).
Facts facts_of(const MachineInstruction& e, CoreRegisters& cores) {
    Facts f;
    if (e.kind != INSTRUCTION_ENTRY) return f;
    const OpcodeFacts& op = opcode_facts[e.opcode];
    f.writes = writes_by(op, e);
    if (f.writes.slot >= 0) f.written = register_at(e, f.writes.slot, cores);
    const bool writes_pcl = f.writes.slot >= 0 && f.written == Reg::PCL;
    f.skip = op.skip;
    f.branch = op.jumps || f.skip || writes_pcl;
    f.conditional = !writes_pcl && (f.skip || op.call);
    return f;
}

// ---- One function's code ---------------------------------------------------------------

void AsmCode::load(Symbol* f, InstructionList& l) {
    function = f;
    list = &l;
    cores.clear();
    marks = 0;
    facts_changed = false;
    unresolved = 0;
    entries.clear();
    at.clear();
    index_at.clear();
    facts.clear();
    label_position.clear();
    const size_t count = static_cast<size_t>(l.count);
    entries.reserve(count);
    at.reserve(count);
    index_at.reserve(count);
    facts.reserve(count);
    // What index() does, in the same walk as the entries are taken up, and
    // the facts of each instruction on the way.
    for (MachineInstruction& e : l) {
        const size_t i = entries.size();
        entries.push_back(&e);
        if (e.kind == LABEL_ENTRY) {
            if (e.symbol) label_position.set(e.symbol, e.offset);
            continue;
        }
        if (e.kind != INSTRUCTION_ENTRY) continue;
        if (e.offset != size()) internal_check("i == ins->offset", kModule, __LINE__);
        at.push_back(&e);
        index_at.push_back(static_cast<int32_t>(i));
        facts.push_back(facts_of(e, cores));
        if (e.remove && !e.no_optimize) ++marks;  // for the first sweep
    }
}

void AsmCode::index() {
    at.clear();
    index_at.clear();
    label_position.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        MachineInstruction* e = entries[i];
        if (e->kind == LABEL_ENTRY) {
            if (e->symbol) label_position.set(e->symbol, e->offset);
            continue;
        }
        if (e->kind != INSTRUCTION_ENTRY) continue;
        // Positions must run 0, 1, 2 ... in list order.
        if (e->offset != size()) internal_check("i == ins->offset", kModule, __LINE__);
        at.push_back(e);
        index_at.push_back(static_cast<int32_t>(i));
    }
}

int32_t AsmCode::target(const MachineInstruction& e, const Facts& f) const {
    if (!f.branch) internal_check("is_instruction_branch(ins)", kModule, __LINE__);
    if (f.writes.slot >= 0 && f.written == Reg::PCL) return 0;
    if (f.skip) return 2;
    switch (e.opcode) {
    case OP_LCALL: return 1;
    case OP_CALL:
    case OP_GOTO: break;
    default: return 0;  // the returns
    }
    const int32_t outside = e.opcode == OP_CALL ? 1 : 0;
    const Operand& op = e.operand[0];
    if (op.type != VARIABLE_OPERAND) return outside;  // an absolute address
    const Symbol* s = op.data.variable.symbol;
    const int64_t k = op.data.variable.offset;
    int64_t distance;
    if (!s || s == function) {
        distance = k - e.offset;
    } else if (const int32_t* label = label_position.find(s)) {
        distance = *label + k - e.offset;
    } else if (symbol_ops.is_label(s)) {
        ++unresolved;
        report_message(999, "unable to resolve label");
        return 0;
    } else {
        return outside;  // another function or an external symbol
    }
    // A distance that no position of the function can have is out of it.
    if (distance < -int64_t{size()} || distance > int64_t{size()}) return outside;
    return static_cast<int32_t>(distance);
}

namespace {

// Adds a successor to a block, keeping the two in ascending order.
void add_successor(Block& b, int32_t successor) {
    for (int32_t k = 0; k < b.successors; ++k)
        if (b.successor[k] == successor) return;
    if (b.successors == 2) internal_check("a block has at most two successors", kModule, __LINE__);
    b.successor[b.successors++] = successor;
    if (b.successors == 2 && b.successor[0] > b.successor[1]) std::swap(b.successor[0], b.successor[1]);
}

}  // namespace

const std::vector<Block>& basic_blocks(AsmCode& code, bool with_successors) {
    const int32_t n = code.size();
    const int32_t end = static_cast<int32_t>(code.entries.size());
    auto inside = [n](int64_t p) { return p >= 0 && p < n; };
    // The branches with their targets, and the leaders: block_at holds 0 at
    // a leader and -1 elsewhere until the blocks are numbered.
    std::vector<AsmCode::Scratch::Branch>& branches = code.scratch.branches;
    std::vector<int32_t>& block_at = code.scratch.block_at;
    branches.clear();
    block_at.assign(static_cast<size_t>(n), -1);
    if (n > 0) block_at[0] = 0;
    for (int32_t p = 0; p < n; ++p) {
        if (!code.facts[p].branch) continue;
        const int32_t target = code.target_at(p);
        if (with_successors) branches.push_back({p, target});
        if (p + 1 < n) block_at[p + 1] = 0;
        if (target != 0 && inside(int64_t{p} + target)) block_at[p + target] = 0;
    }

    // At most one block per instruction and the first: room for them all,
    // cut back to those made.
    std::vector<Block>& blocks = code.blocks;
    blocks.resize(static_cast<size_t>(n) + 1);
    int32_t made = 0;
    blocks[made++] = Block{0, end};
    for (int32_t p = 1; p < n; ++p) {
        if (block_at[p] < 0) continue;
        const int32_t start = code.index_at[p];
        blocks[made - 1].end = start;
        block_at[p] = made;
        blocks[made++] = Block{start, end};
    }
    blocks.resize(static_cast<size_t>(made));

    // A branch ends its block (the next instruction leads one), so each
    // block has at most the two successors of its last instruction.
    const int32_t last = static_cast<int32_t>(blocks.size()) - 1;
    for (const AsmCode::Scratch::Branch& branch : branches) {
        const int32_t p = branch.position;
        Block& b = blocks[p + 1 < n ? block_at[p + 1] - 1 : last];
        const int64_t to = int64_t{p} + branch.target;
        if (branch.target != 0 && inside(to) && block_at[to] >= 0) add_successor(b, block_at[to]);
        if (code.facts[p].conditional && p + 1 < n) add_successor(b, block_at[p + 1]);
    }
    return blocks;
}

void delete_marked(AsmCode& code) {
    if (code.marks == 0) return;
    code.marks = 0;
    const int32_t n = code.size();
    auto goes = [](const MachineInstruction& e) {
        return e.kind == INSTRUCTION_ENTRY && e.remove && !e.no_optimize;
    };
    // before[x]: deleted instructions at positions below x.
    std::vector<int32_t>& before = code.scratch.deleted_before;
    before.assign(static_cast<size_t>(n) + 1, 0);
    for (int32_t p = 0; p < n; ++p) before[p + 1] = before[p] + (goes(*code.at[p]) ? 1 : 0);
    const int32_t deleted = before[n];
    if (deleted == 0) return;
    auto moved = [&](int64_t x) -> int64_t { return x <= 0 ? x : x - before[std::min<int64_t>(x, n)]; };

    const GenSymbolOps& o = genSymbolOps();
    std::vector<MachineInstruction*>& kept = code.scratch.kept;
    std::vector<Facts>& kept_facts = code.scratch.kept_facts;
    kept.clear();
    kept_facts.clear();
    kept.reserve(code.entries.size() - static_cast<size_t>(deleted));
    kept_facts.reserve(static_cast<size_t>(n - deleted));
    for (MachineInstruction* e : code.entries) {
        if (goes(*e)) continue;
        if (e->kind == INSTRUCTION_ENTRY) {
            // References into the function: the function plus a position,
            // or a label of the function plus a distance.
            bool changed = false;
            for (Operand& op : e->operand) {
                if (op.type != VARIABLE_OPERAND) continue;
                const Symbol* s = op.data.variable.symbol;
                int64_t base;
                if (!s || s == code.function) {
                    base = 0;
                } else if (const int32_t* label = code.label_position.find(s)) {
                    base = *label;
                    if (base < 0)
                        internal_check("inst->operand[0].data.variable.symbol->offset >= 0", kModule, __LINE__);
                } else {
                    continue;
                }
                const int64_t to = base + op.data.variable.offset;
                const int32_t offset = static_cast<int32_t>(moved(to) - moved(base));
                changed = changed || offset != op.data.variable.offset;
                op.data.variable.offset = offset;
            }
            // An operand that names a register by a symbol plus an offset
            // may now name another.
            const Facts& old = code.facts[e->offset];
            if (changed) {
                const Facts now = facts_of(*e, code.cores);
                code.facts_changed = code.facts_changed || !(now == old);
                kept_facts.push_back(now);
            } else {
                kept_facts.push_back(old);
            }
        }
        e->offset = static_cast<int32_t>(moved(e->offset));
        if (e->kind == LABEL_ENTRY && e->symbol) o.set_offset(e->symbol, e->offset);
        kept.push_back(e);
    }
    code.entries.swap(kept);
    code.facts.swap(kept_facts);
    code.list->remove_if(goes);
    code.index();
}

}  // namespace optasm

// ---- The public pieces -------------------------------------------------------------------

bool is_instruction_branch(const MachineInstruction& e) {
    optasm::CoreRegisters cores;
    return optasm::facts_of(e, cores).branch;
}

bool is_conditional_branch(const MachineInstruction& e) {
    optasm::CoreRegisters cores;
    return optasm::facts_of(e, cores).conditional;
}

int32_t branchTarget(Symbol* function, const InstructionList& list, const MachineInstruction& branch) {
    optasm::AsmCode code(function, const_cast<InstructionList&>(list));
    return code.target(branch, optasm::facts_of(branch, code.cores));
}

std::vector<BasicBlock> buildBasicBlocks(Symbol* function, InstructionList& list) {
    optasm::AsmCode code(function, list);
    std::vector<BasicBlock> out;
    for (const optasm::Block& b : optasm::basic_blocks(code)) {
        BasicBlock block;
        block.number = static_cast<int32_t>(out.size());
        block.entries.assign(code.entries.begin() + b.first, code.entries.begin() + b.end);
        block.successors.assign(b.successor, b.successor + b.successors);
        out.push_back(std::move(block));
    }
    return out;
}

void deleteMarked(Symbol* function, InstructionList& list) {
    optasm::AsmCode code(function, list);
    optasm::delete_marked(code);
}

void optimizeAsm(Symbol* function) {
    InstructionList* list = genInstructionList();
    if (!list || list->count < 2) return;
    // Kept from function to function: see the note at the top.
    static optasm::AsmCode code;
    code.load(function, *list);
    for (int round = 0; round < 2; ++round) {
        if (round == 1 && !branch_optimization && !unreachable_code_removal && !code.facts_changed &&
            code.unresolved == 0)
            break;  // the second round would change nothing: see the note at the top
        if (branch_optimization) optasm::thread_branches(code);
        optasm::delete_marked(code);
        if (unreachable_code_removal) optasm::remove_unreachable_code(code);
        optasm::delete_marked(code);
        optasm::follow_register_contents(code, optasm::basic_blocks(code, false));
        optasm::delete_marked(code);
    }
}
