// The machine instruction list (see genlayer.h).
//
// One list exists at a time, owned here together with the instruction
// counter and the two bank states. Entries are appended zero-filled and
// filled in place; the counter gives each instruction its word position.
// Resolution walks the list once: positions relative to an instruction and
// references to compiler labels ("##label...") become the function plus a
// word offset, and with /S each instruction is printed as it stands.
#include "codegen/genlayer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "machine/arith_library.h"
#include "machine/sfr.h"
#include "semantic/defaults.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

bool assembly_listing = false;
GenSymbolOps symbol_ops = genTypeModelSymbolOps();
std::unique_ptr<InstructionList> ilist;
int32_t instruction_counter = 0;
int32_t current_sfr_bank = -1;
int32_t current_gpr_bank = -1;

// The emitters name the special registers and run-time symbols by string
// literal at nearly every instruction: the symbols found are kept by the
// address of the name they were asked for (checked against the symbol's
// name), until the next file declares them again.
struct SystemGlobalCache {
    static constexpr std::size_t size = 64;
    const char* name[size] = {};
    Symbol* symbol[size] = {};
    static std::size_t slot(const char* n) { return (reinterpret_cast<std::uintptr_t>(n) >> 2) % size; }
};
SystemGlobalCache system_globals;

const GenSymbolOps& ops() { return symbol_ops; }

// A new zero-filled entry of the given kind at the end of the current list.
MachineInstruction* append_entry(uint8_t kind) {
    QRN_CHECK(ilist != nullptr, "genlayer");
    MachineInstruction* e = ilist->append();
    if (!e) report_message(100);
    e->kind = kind;
    e->lineno = current_line();
    return e;
}

// Kept out of line: the string it builds would otherwise make every
// genInstruction save and restore registers, though few have a comment.
[[gnu::noinline]] void set_comment(MachineInstruction* e, const char* comment) { e->comment = comment; }

MachineInstruction* append_structural(uint8_t kind, Symbol* symbol) {
    MachineInstruction* e = append_entry(kind);
    e->symbol = symbol;
    e->offset = instruction_counter;
    e->no_optimize = 1;
    return e;
}

GenGlobalSpec extern_desc(const char* name, uint8_t basetype, uint8_t qualifier, uint8_t range, uint8_t location) {
    GenGlobalSpec desc;
    desc.name = name;
    desc.storage_class = EXTERN_CLASS;
    desc.basetype = basetype;
    desc.qualifier = qualifier;
    desc.range = range;
    desc.location = location;
    return desc;
}

Symbol* declare_global(const GenGlobalSpec& desc) {
    Symbol* s = ops().declare_global(desc);
    if (!s) report_message(100);
    return s;
}

// The listing line of one instruction.
void print_listing_line(const MachineInstruction& e) {
    const GenSymbolOps& o = ops();
    std::printf("%4d(%4d):\t%-6s", e.offset, e.lineno, mgMnemonic(e.opcode));
    const Operand& first = e.operand[0];
    if (first.type == LITERAL_OPERAND) {
        std::printf("\t0x%x", static_cast<unsigned>(first.data.literal));
    } else if (first.type == VARIABLE_OPERAND) {
        const char* name = first.data.variable.symbol ? o.name(first.data.variable.symbol) : "";
        if (e.opcode == OP_GOTO) {
            std::printf("\t%s + %d", name, first.data.variable.offset);
        } else {
            if (first.data.variable.reloc == RELOCT_HIGH) std::printf("\thigh( %s )", name);
            else std::printf("\t%s", name);
            if (first.data.variable.offset != 0) std::printf(" + %d", first.data.variable.offset);
        }
    } else {
        std::printf("\t");
    }
    for (int slot = 1; slot < 3; ++slot) {
        const Operand& op = e.operand[slot];
        if (op.type == LITERAL_OPERAND) {
            std::printf(",\t0x%x", static_cast<unsigned>(op.data.literal));
        } else if (op.type == VARIABLE_OPERAND) {
            std::printf(",\t%s", op.data.variable.symbol ? o.name(op.data.variable.symbol) : "");
            if (op.data.variable.offset != 0) std::printf(" + %d", op.data.variable.offset);
        } else {
            std::printf("\t");
        }
    }
    if (e.comment) std::printf("\t; %s", e.comment->c_str());
    std::printf("\n");
}

}  // namespace

// ---- Settings -------------------------------------------------------------------

void set_assembly_listing(bool on) { assembly_listing = on; }
bool get_assembly_listing() { return assembly_listing; }

void genSetSymbolOps(const GenSymbolOps& o) { symbol_ops = o; }
const GenSymbolOps& genSymbolOps() { return symbol_ops; }

// ---- The instruction list -------------------------------------------------------

void genNewInstructionList() {
    ilist.reset(new (std::nothrow) InstructionList());
    QRN_CHECK(ilist != nullptr, "genlayer");
}

void genFreeInstructionList() { ilist.reset(); }
InstructionList* genInstructionList() { return ilist.get(); }
MachineInstruction* genLastInstruction() { return ilist ? ilist->last() : nullptr; }
int32_t genInstructionCount() { return instruction_counter; }

MachineInstruction* genInstruction(uint8_t opcode, const char* comment) {
    MachineInstruction* e = append_entry(INSTRUCTION_ENTRY);
    e->opcode = opcode;
    if (comment) set_comment(e, comment);
    e->offset = instruction_counter++;
    // The callee may leave any bank selected.
    if (opcode == OP_CALL || opcode == OP_LCALL) current_sfr_bank = current_gpr_bank = -1;
    return e;
}

MachineInstruction* genLabel(Symbol* label) {
    MachineInstruction* e = append_entry(LABEL_ENTRY);
    e->symbol = label;
    e->offset = instruction_counter;
    if (label) ops().set_offset(label, instruction_counter);
    return e;
}

MachineInstruction* genVariableEntry(Symbol* variable) { return append_structural(VARIABLE_ENTRY, variable); }

MachineInstruction* genFunctionBegin(Symbol* function) {
    instruction_counter = 0;
    current_sfr_bank = current_gpr_bank = -1;  // nothing is known about the caller's selection
    return append_structural(FUNCTION_BEGIN_ENTRY, function);
}

MachineInstruction* genFunctionEnd(int32_t number) {
    MachineInstruction* e = append_structural(FUNCTION_END_ENTRY, nullptr);
    e->number = number;
    instruction_counter = 0;
    return e;
}

MachineInstruction* genBlockBegin() { return append_structural(BLOCK_BEGIN_ENTRY, nullptr); }
MachineInstruction* genBlockEnd() { return append_structural(BLOCK_END_ENTRY, nullptr); }

// ---- Bank state -------------------------------------------------------------------

int32_t genGetCurrentSFRbank() { return current_sfr_bank; }
int32_t genGetCurrentGPRbank() { return current_gpr_bank; }
void genSetCurrentSFRbank(int32_t bank) { current_sfr_bank = bank; }
void genSetCurrentGPRbank(int32_t bank) { current_gpr_bank = bank; }

int genBankSelect(Symbol* sym) {
    const GenSymbolOps& o = ops();
    if (o.range(sym) == NEAR_RANGE) return 0;
    if (o.bank_known(sym) == 0) {
        // The linker decides the bank: a banksel it will replace.
        current_sfr_bank = current_gpr_bank = -1;
        genVariableOperand(genInstruction(OP_BANKSEL, nullptr), 0, sym, 0, RELOCT_HIGH);
        return 1;
    }
    const uint8_t bank_type = o.bank_type(sym);
    const int32_t bank = o.bank(sym);
    if (bank_type == SFR_BANK && bank != current_sfr_bank) {
        current_sfr_bank = bank;
        genLiteralOperand(genInstruction(OP_MOVLB, nullptr), 0, bank);
        return 1;
    }
    if (bank_type == GPR_BANK && bank != current_gpr_bank) {
        current_gpr_bank = bank;
        genLiteralOperand(genInstruction(OP_MOVLR, nullptr), 0, bank);
        return 1;
    }
    if (!((bank_type == SFR_BANK && bank == genGetCurrentSFRbank()) ||
          (bank_type == GPR_BANK && bank == genGetCurrentGPRbank())))
        internal_check("(sym->bank_type==SFR_BANK&&sym->bank==genGetCurrentSFRbank()) "
                       "||(sym->bank_type==GPR_BANK&&sym->bank==genGetCurrentGPRbank())",
                       "genlayer", __LINE__);
    report_message_text("debug: suppressing bank select");
    return 0;
}

// ---- System globals --------------------------------------------------------------------

void genDeclareSystemGlobals() {
    system_globals = SystemGlobalCache{};
    for (const SpecialRegister& r : special_registers) {
        GenGlobalSpec desc = extern_desc(r.name, r.bytes == 2 ? UNSIGNED_TYPE : UNSIGNED_CHAR_TYPE,
                                         r.is_volatile ? VOLATILE_SQUAL : NO_SQUAL, NEAR_RANGE, RAM_LOCATION);
        desc.bank_known = 1;
        desc.bank = r.bank;
        desc.bank_type = SFR_BANK;
        declare_global(desc);
    }
    genDeclareFunction("main");
}

static_assert(std::size(arith_library_data) + std::size(arith_library_routines) == 72);

void genDeclareLibrarySymbols() {
    for (const char* name : arith_library_data)
        genDeclareFixedGlobal(name, UNSIGNED_CHAR_TYPE, NO_SQUAL, FAR_RANGE, RAM_LOCATION);
    for (const char* name : arith_library_routines) genDeclareFunction(name);
}

Symbol* genDeclareFixedGlobal(const char* name, uint8_t basetype, uint8_t qualifier, uint8_t range, uint8_t location) {
    return declare_global(extern_desc(name, basetype, qualifier, range, location));
}

Symbol* genDeclareFunction(const char* name) {
    GenGlobalSpec desc = extern_desc(name, VOID_TYPE, NO_SQUAL, get_ram_range_default(), RAM_LOCATION);
    desc.is_function = true;
    desc.function_range = get_rom_range_default();
    return declare_global(desc);
}

Symbol* genSystemGlobal(const char* name) {
    const std::size_t k = SystemGlobalCache::slot(name);
    if (system_globals.name[k] == name && std::strcmp(ops().name(system_globals.symbol[k]), name) == 0)
        return system_globals.symbol[k];
    Symbol* s = ops().find_global(name);
    if (s) {
        system_globals.name[k] = name;
        system_globals.symbol[k] = s;
    }
    if (!s) {
        char text[128];
        std::snprintf(text, sizeof text, "system global '%s' not resolved", name);
        report_message(999, text);
    }
    return s;
}

// ---- Resolution and listing --------------------------------------------------------------

void genResolveOperands(Symbol* function) {
    if (!ilist) return;
    const GenSymbolOps& o = ops();
    for (MachineInstruction& e : *ilist) {
        if (e.kind != INSTRUCTION_ENTRY) continue;
        auto& target = e.operand[0].data.variable;
        if (e.operand[0].type == VARIABLE_OPERAND) {
            if (!target.symbol) {
                // A position relative to this instruction.
                target.symbol = function;
                target.offset += e.offset;
            } else if ((e.opcode == OP_GOTO || e.opcode == OP_CALL) &&
                       std::strncmp(o.name(target.symbol), "##label", 7) == 0) {
                // A compiler label: the function plus the label's position.
                target.offset += o.offset(target.symbol);
                target.symbol = function;
            }
        }
        if (assembly_listing) print_listing_line(e);
    }
}

void genResetForTest() {
    ilist.reset();
    instruction_counter = 0;
    current_sfr_bank = current_gpr_bank = -1;
    assembly_listing = false;
}
