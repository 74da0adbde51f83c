// The assembly optimizer's driver and the analysis its passes share (see
// optasm.h and optasm_internal.h): which instructions branch and where to,
// basic blocks, and deleteMarked.
//
// optimizeAsm runs its sequence twice: the branch pass (/Ob), deletion, the
// unreachable-code pass (/Ou), deletion, the register-content pass over
// each basic block, deletion. A second round finds what the first one
// uncovered (a goto threaded onto a return leaves its old target dead; a
// deleted block lets two loads meet).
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
#include <algorithm>
#include <array>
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
    const SpecialRegister* r = find_special_register(name);
    if (!r || o.find_global(name) != s) return -1;
    return r->address;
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

// ---- Registers ---------------------------------------------------------------------

Reg register_at(const MachineInstruction& e, int slot) {
    if (e.opcode >= MG_OPCODE_COUNT) return Reg::Any;
    const Operand& op = e.operand[slot];
    const bool peripheral = mgEncoding(e.opcode).operand[slot] == MgField::P;
    const int width_mask = peripheral ? 0x1F : 0xFF;
    if (op.type != VARIABLE_OPERAND) {
        // A missing operand leaves the field 0, which is INDF0.
        const int32_t value = op.type == LITERAL_OPERAND ? op.data.literal : 0;
        return classify(value & width_mask);
    }
    const Symbol* s = op.data.variable.symbol;
    if (!s || !is_register_reloc(op.data.variable.reloc)) return Reg::Any;
    const int base = core_address(s);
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

Writes writes_of(const MachineInstruction& e) {
    Writes w;
    switch (e.opcode) {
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
    case OP_XORWF: {
        const int d = destination_bit(e);
        if (d != 0) w.slot = 0;
        w.w = d != 1;
        break;
    }
    case OP_CLRF:
    case OP_SETF:
    case OP_NEGW:
        w.slot = 0;
        w.w = destination_bit(e) != 1;
        break;
    case OP_DAW:
        w.slot = 0;
        w.w = true;
        break;
    case OP_MOVWF:
    case OP_BCF:
    case OP_BSF:
    case OP_BTG: w.slot = 0; break;
    case OP_MOVFP:
    case OP_MOVPF:
    case OP_TLRD: w.slot = 1; break;
    case OP_TABLRD: w.slot = 2; break;
    case OP_MOVLW:
    case OP_ADDLW:
    case OP_SUBLW:
    case OP_ANDLW:
    case OP_IORLW:
    case OP_XORLW:
    case OP_RETLW: w.w = true; break;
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
    case OP_PAGESEL: break;
    default: w.unknown = true; break;
    }
    return w;
}

bool writes_pcl(const MachineInstruction& e) {
    if (e.kind != INSTRUCTION_ENTRY) return false;
    const Writes w = writes_of(e);
    return w.slot >= 0 && register_at(e, w.slot) == Reg::PCL;
}

bool is_skip(uint8_t opcode) {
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

// ---- One function's code ---------------------------------------------------------------

AsmCode::AsmCode(Symbol* f, InstructionList& l) : function(f), list(&l) {
    entries.reserve(static_cast<size_t>(l.count));
    for (MachineInstruction& e : l) entries.push_back(&e);
    index();
}

void AsmCode::index() {
    at.clear();
    index_at.clear();
    label_position.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        MachineInstruction* e = entries[i];
        if (e->kind == LABEL_ENTRY) {
            if (e->symbol) label_position[e->symbol] = e->offset;
            continue;
        }
        if (e->kind != INSTRUCTION_ENTRY) continue;
        // Positions must run 0, 1, 2 ... in list order.
        if (e->offset != size()) internal_check("i == ins->offset", kModule, __LINE__);
        at.push_back(e);
        index_at.push_back(static_cast<int32_t>(i));
    }
}

int32_t AsmCode::target(const MachineInstruction& e) const {
    if (!is_instruction_branch(e)) internal_check("is_instruction_branch(ins)", kModule, __LINE__);
    if (writes_pcl(e)) return 0;
    if (is_skip(e.opcode)) return 2;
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
    } else if (auto found = label_position.find(s); found != label_position.end()) {
        distance = found->second + k - e.offset;
    } else if (symbol_ops.is_label(s)) {
        report_message(999, "unable to resolve label");
        return 0;
    } else {
        return outside;  // another function or an external symbol
    }
    // A distance that no position of the function can have is out of it.
    if (distance < -int64_t{size()} || distance > int64_t{size()}) return outside;
    return static_cast<int32_t>(distance);
}

std::vector<Block> basic_blocks(const AsmCode& code) {
    const int32_t n = code.size();
    std::vector<int32_t> target(static_cast<size_t>(n), 0);
    std::vector<char> branch(static_cast<size_t>(n), 0), leader(static_cast<size_t>(n), 0);
    auto inside = [n](int64_t p) { return p >= 0 && p < n; };
    if (n > 0) leader[0] = 1;
    for (int32_t p = 0; p < n; ++p) {
        const MachineInstruction& e = *code.at[p];
        if (!is_instruction_branch(e)) continue;
        branch[p] = 1;
        target[p] = code.target(e);
        if (p + 1 < n) leader[p + 1] = 1;
        if (target[p] != 0 && inside(int64_t{p} + target[p])) leader[p + target[p]] = 1;
    }

    std::vector<Block> blocks;
    std::vector<int32_t> block_at(static_cast<size_t>(n), -1);
    blocks.push_back(Block{0, static_cast<int32_t>(code.entries.size()), {}});
    if (n > 0) block_at[0] = 0;
    for (int32_t p = 1; p < n; ++p) {
        if (!leader[p]) continue;
        const int32_t start = code.index_at[p];
        blocks.back().end = start;
        block_at[p] = static_cast<int32_t>(blocks.size());
        blocks.push_back(Block{start, static_cast<int32_t>(code.entries.size()), {}});
    }

    int32_t current = 0;
    for (int32_t p = 0; p < n; ++p) {
        if (block_at[p] >= 0) current = block_at[p];
        if (!branch[p]) continue;
        std::vector<int32_t>& out = blocks[current].successors;
        const int64_t to = int64_t{p} + target[p];
        if (target[p] != 0 && inside(to) && block_at[to] >= 0) out.push_back(block_at[to]);
        if (is_conditional_branch(*code.at[p]) && p + 1 < n) out.push_back(block_at[p + 1]);
    }
    for (Block& b : blocks) {
        std::sort(b.successors.begin(), b.successors.end());
        b.successors.erase(std::unique(b.successors.begin(), b.successors.end()), b.successors.end());
    }
    return blocks;
}

void delete_marked(AsmCode& code) {
    const int32_t n = code.size();
    auto goes = [](const MachineInstruction& e) {
        return e.kind == INSTRUCTION_ENTRY && e.remove && !e.no_optimize;
    };
    // before[x]: deleted instructions at positions below x.
    std::vector<int32_t> before(static_cast<size_t>(n) + 1, 0);
    for (int32_t p = 0; p < n; ++p) before[p + 1] = before[p] + (goes(*code.at[p]) ? 1 : 0);
    const int32_t deleted = before[n];
    if (deleted == 0) return;
    auto moved = [&](int64_t x) -> int64_t { return x <= 0 ? x : x - before[std::min<int64_t>(x, n)]; };

    const GenSymbolOps& o = genSymbolOps();
    std::vector<MachineInstruction*> kept;
    kept.reserve(code.entries.size() - static_cast<size_t>(deleted));
    for (MachineInstruction* e : code.entries) {
        if (goes(*e)) continue;
        if (e->kind == INSTRUCTION_ENTRY) {
            // References into the function: the function plus a position,
            // or a label of the function plus a distance.
            for (Operand& op : e->operand) {
                if (op.type != VARIABLE_OPERAND) continue;
                const Symbol* s = op.data.variable.symbol;
                int64_t base;
                if (!s || s == code.function) {
                    base = 0;
                } else if (auto found = code.label_position.find(s); found != code.label_position.end()) {
                    base = found->second;
                    if (base < 0)
                        internal_check("inst->operand[0].data.variable.symbol->offset >= 0", kModule, __LINE__);
                } else {
                    continue;
                }
                const int64_t to = base + op.data.variable.offset;
                op.data.variable.offset = static_cast<int32_t>(moved(to) - moved(base));
            }
        }
        e->offset = static_cast<int32_t>(moved(e->offset));
        if (e->kind == LABEL_ENTRY && e->symbol) o.set_offset(e->symbol, e->offset);
        kept.push_back(e);
    }
    code.entries = std::move(kept);
    code.list->remove_if(goes);
    code.index();
}

}  // namespace optasm

// ---- The public pieces -------------------------------------------------------------------

bool is_instruction_branch(const MachineInstruction& e) {
    if (e.kind != INSTRUCTION_ENTRY) return false;
    switch (e.opcode) {
    case OP_CALL:
    case OP_LCALL:
    case OP_GOTO:
    case OP_RETFIE:
    case OP_RETLW:
    case OP_RETURN: return true;
    default: return optasm::is_skip(e.opcode) || optasm::writes_pcl(e);
    }
}

bool is_conditional_branch(const MachineInstruction& e) {
    if (e.kind != INSTRUCTION_ENTRY || optasm::writes_pcl(e)) return false;
    return optasm::is_skip(e.opcode) || e.opcode == OP_CALL || e.opcode == OP_LCALL;
}

int32_t branchTarget(Symbol* function, const InstructionList& list, const MachineInstruction& branch) {
    optasm::AsmCode code(function, const_cast<InstructionList&>(list));
    return code.target(branch);
}

std::vector<BasicBlock> buildBasicBlocks(Symbol* function, InstructionList& list) {
    optasm::AsmCode code(function, list);
    std::vector<BasicBlock> out;
    for (const optasm::Block& b : optasm::basic_blocks(code)) {
        BasicBlock block;
        block.number = static_cast<int32_t>(out.size());
        block.entries.assign(code.entries.begin() + b.first, code.entries.begin() + b.end);
        block.successors = b.successors;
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
    optasm::AsmCode code(function, *list);
    for (int round = 0; round < 2; ++round) {
        if (branch_optimization) optasm::thread_branches(code);
        optasm::delete_marked(code);
        if (unreachable_code_removal) optasm::remove_unreachable_code(code);
        optasm::delete_marked(code);
        optasm::follow_register_contents(code, optasm::basic_blocks(code));
        optasm::delete_marked(code);
    }
}
