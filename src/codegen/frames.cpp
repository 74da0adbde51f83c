// Function frames and the structural entries of a function's code.
//
// Automatic variables live on a software stack in data memory whose top is
// the byte `_stack`. A function with a frame of n bytes raises the top by n
// on entry and lowers it again on exit; the exit keeps W (the low byte of a
// result) in PRODL across the adjustment. The first argument arrives in
// PRODL/PRODH and is stored into the first parameter's copy on entry when
// the copy has at most two bytes.
//
// Data-memory operands carry their relocation kinds: `_stack` and the
// special registers in the first position RELOCT_LOW, a file register in
// the second position RELOCT_FILEREG, the peripheral operand of movfp and
// movpf RELOCT_P.
#include <memory>

#include "codegen/codegen.h"
#include "codegen/genlayer.h"
#include "semantic/pcode.h"
#include "semantic/size.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {

int32_t current_frame = 0;

constexpr int32_t TO_FILE = 1;  // destination flag: the result goes to the register

MachineInstruction* instruction(uint8_t opcode) { return genInstruction(opcode, nullptr); }

void literal_op(uint8_t opcode, int32_t value) { genLiteralOperand(instruction(opcode), 0, value); }

// movpf p, f: a special register into a file register.
void movpf(Symbol* peripheral, Symbol* file, int32_t offset) {
    MachineInstruction* e = instruction(OP_MOVPF);
    genVariableOperand(e, 0, peripheral, 0, RELOCT_P);
    genVariableOperand(e, 1, file, offset, RELOCT_FILEREG);
}

// movfp f, p: a file register into a special register.
void movfp(Symbol* file, Symbol* peripheral) {
    MachineInstruction* e = instruction(OP_MOVFP);
    genVariableOperand(e, 0, file, 0, RELOCT_LOW);
    genVariableOperand(e, 1, peripheral, 0, RELOCT_P);
}

void movwf(Symbol* file) { genVariableOperand(instruction(OP_MOVWF), 0, file, 0, RELOCT_LOW); }

// incf/decf f, f
void step_file(uint8_t opcode, Symbol* file) {
    MachineInstruction* e = instruction(opcode);
    genVariableOperand(e, 0, file, 0, RELOCT_LOW);
    genLiteralOperand(e, 1, TO_FILE);
}

// _stack := _stack + delta (through W).
void adjust_stack(Symbol* stack, int32_t delta) {
    movfp(stack, genSystemGlobal("WREG"));
    literal_op(OP_ADDLW, delta);
    movwf(stack);
}

const Declarator* function_declarator(const Symbol* f) {
    const Declarator* d = f && f->declarator_list ? f->declarator_list->first() : nullptr;
    QRN_CHECK(d && d->type == FUNCTION_DECLARATOR, "decl->type == FUNCTION_DECLARATOR");
    return d;
}

}  // namespace

int32_t frame_size_current() { return current_frame; }
bool frame_in_use() { return current_frame > 0; }

void function_entry(Symbol* f, int32_t frame) {
    genFunctionBegin(f);
    current_frame = frame;
    const Declarator* d = function_declarator(f);
    if (d->arguments && !d->arguments->empty()) {
        const Symbol* first = d->arguments->first();
        Symbol* copy = first->has_param_copy ? first->param_copy : nullptr;
        int32_t size = copy ? size_of_symbol(copy) : 0;
        if (copy && size <= 2) {
            genBankSelect(copy);
            movpf(genSystemGlobal("PRODL"), copy, 0);
            if (size == 2) movpf(genSystemGlobal("PRODH"), copy, 1);
        }
    }
    if (frame > 0) {
        Symbol* stack = genSystemGlobal("_stack");
        genBankSelect(stack);
        if (frame == 1) step_file(OP_INCF, stack);
        else adjust_stack(stack, frame);
    }
}

void function_exit(Symbol* f, int32_t frame) {
    (void)f;
    current_frame = 0;
    if (frame != 0) {
        Symbol* stack = genSystemGlobal("_stack");
        Symbol* prodl = genSystemGlobal("PRODL");
        genBankSelect(stack);
        movwf(prodl);
        if (frame >= 2) adjust_stack(stack, -frame);
        else step_file(OP_DECF, stack);
        movfp(prodl, genSystemGlobal("WREG"));
    }
    instruction(OP_RETURN);
    genFunctionEnd(0);
}

void emit_block_begin() { genBlockBegin(); }
void emit_block_end() { genBlockEnd(); }
void emit_declaration(Symbol* variable) { genVariableEntry(variable); }

void emit_label(Symbol* label) {
    QRN_CHECK(label != nullptr, "lsym != NULL");
    genLabel(label);
    genSetCurrentSFRbank(-1);
    genSetCurrentGPRbank(-1);
}

void emit_inline_asm(const PcodeNode* node) {
    if (node->asm_entries) {
        for (const MachineInstruction& record : *node->asm_entries) {
            MachineInstruction* e = nullptr;
            if (record.kind == INSTRUCTION_ENTRY) e = genInstruction(OP_NOP, nullptr);
            else if (record.kind == LABEL_ENTRY) e = genLabel(record.symbol);
            QRN_CHECK(e != nullptr, "0");
            int32_t offset = e->offset;
            *e = record;
            e->offset = offset;
        }
    }
    genSetCurrentSFRbank(-1);
    genSetCurrentGPRbank(-1);
}
