// The operand setters of an instruction-list entry (see instruction.h).
// A slot outside 0-2 or a missing entry is a consistency failure of module
// "genlayer", the instruction list's name in diagnostics.
#include "machine/instruction.h"

#include "support/cerror.h"

namespace {

Operand& slot_of(MachineInstruction* entry, int slot) {
    QRN_CHECK(entry != nullptr && slot >= 0 && slot < 3, "genlayer");
    return entry->operand[slot];
}

}  // namespace

void genLiteralOperand(MachineInstruction* entry, int slot, int32_t value) {
    Operand& op = slot_of(entry, slot);
    op = Operand();
    op.type = LITERAL_OPERAND;
    op.data.literal = value;
}

void genVariableOperand(MachineInstruction* entry, int slot, Symbol* symbol, int32_t offset, int32_t reloc) {
    Operand& op = slot_of(entry, slot);
    op = Operand();
    op.type = VARIABLE_OPERAND;
    op.data.variable.symbol = symbol;
    op.data.variable.offset = offset;
    op.data.variable.reloc = reloc;
}
