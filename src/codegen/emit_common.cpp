// Instruction building and location predicates shared by every emitter.
#include "codegen/emit.h"

#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "machine/sfr.h"
#include "semantic/types.h"

namespace {

// A reloc of zero means "none given" and falls back to RELOCT_FILEREG, so callers that pass 0 get
// file-register relocation.
uint16_t file_reloc(uint16_t reloc) { return reloc ? reloc : RELOCT_FILEREG; }

}  // namespace

Symbol* sfr(const char* name) { return genSystemGlobal(name); }
bool is_far(const Symbol* s) { return s && get_symbol_range(s) == FAR_RANGE; }

bool is_auto(const Symbol* s) { return s && s->storage_class == AUTO_CLASS; }
bool is_rom(const Symbol* s) { return s && get_symbol_location(s) == ROM_LOCATION; }
bool is_wreg(const Symbol* s) { return s && s == genSystemGlobal("WREG"); }

// True only when the name matches a special register below address 0x20 and the system global of
// that name is this very symbol, so another symbol sharing the register's name does not count.
bool is_core_register(const Symbol* s) {
    if (!s) return false;
    const SpecialRegister* r = find_special_register(name_of(s->name));
    return r && r->address < 0x20 && genSystemGlobal(r->name) == s;
}

MachineInstruction* ins(uint8_t opcode, const char* comment) { return genInstruction(opcode, comment); }

MachineInstruction* ins_f(uint8_t opcode, Symbol* file, int32_t offset, int dest, const char* comment,
                          uint16_t reloc) {
    MachineInstruction* e = genInstruction(opcode, comment);
    genVariableOperand(e, 0, file, offset, file_reloc(reloc));
    // A negative dest (-1) emits no destination operand, as movwf and the skip tests need.
    if (dest >= 0) genLiteralOperand(e, 1, dest);
    return e;
}

MachineInstruction* ins_bit(uint8_t opcode, Symbol* file, int32_t offset, int bit, uint16_t reloc) {
    MachineInstruction* e = genInstruction(opcode, nullptr);
    genVariableOperand(e, 0, file, offset, file_reloc(reloc));
    // The bit number is masked to 0–7, so bit 9 becomes bit 1.
    genLiteralOperand(e, 1, bit & 7);
    return e;
}

MachineInstruction* ins_lit(uint8_t opcode, int32_t literal, const char* comment) {
    MachineInstruction* e = genInstruction(opcode, comment);
    // The literal is cut to one byte, so a negative constant such as -3 (addlw -first) is emitted
    // as 0xFD.
    genLiteralOperand(e, 0, literal & 0xFF);
    return e;
}

MachineInstruction* movfp(Symbol* file, int32_t offset, Symbol* peripheral, const char* comment, uint16_t reloc) {
    MachineInstruction* e = genInstruction(OP_MOVFP, comment);
    genVariableOperand(e, 0, file, offset, file_reloc(reloc));
    // The peripheral side always carries RELOCT_P, whatever reloc the file side was given.
    genVariableOperand(e, 1, peripheral, 0, RELOCT_P);
    return e;
}

MachineInstruction* movpf(Symbol* peripheral, Symbol* file, int32_t offset, const char* comment, uint16_t reloc) {
    MachineInstruction* e = genInstruction(OP_MOVPF, comment);
    genVariableOperand(e, 0, peripheral, 0, RELOCT_P);
    genVariableOperand(e, 1, file, offset, file_reloc(reloc));
    return e;
}

// n counts instructions from this goto itself: land() in the condition code rewrites the offset as
// target minus the goto's position.
MachineInstruction* goto_relative(int32_t n) {
    MachineInstruction* e = genInstruction(OP_GOTO, nullptr);
    genVariableOperand(e, 0, nullptr, n, RELOCT_GOTO);
    return e;
}

MachineInstruction* goto_label(Symbol* label) {
    MachineInstruction* e = genInstruction(OP_GOTO, nullptr);
    genVariableOperand(e, 0, label, 0, RELOCT_GOTO);
    return e;
}

int bank(Symbol* s) { return genBankSelect(s); }

// Both the SFR and GPR banks become unknown (-1), so the next bank() call emits a fresh selection.
void forget_banks() {
    genSetCurrentSFRbank(-1);
    genSetCurrentGPRbank(-1);
}
