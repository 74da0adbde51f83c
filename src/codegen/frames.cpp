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
#include "codegen/codegen.h"
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "semantic/pcode.h"
#include "semantic/size.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {

int32_t current_frame = 0;

// The largest frame: the stack top is one byte, and every offset into the
// frame is an 8-bit literal.
constexpr int32_t MAX_FRAME = 255;


// _stack := _stack + delta (through W).
void adjust_stack(Symbol* stack, int32_t delta) {
    movfp(stack, 0, wreg(), nullptr, RELOCT_LOW);
    ins_lit(OP_ADDLW, delta);
    ins_f(OP_MOVWF, stack, 0, -1, nullptr, RELOCT_LOW);
}

const Declarator* function_declarator(const Symbol* f) {
    const Declarator* d = f && f->declarator_list ? f->declarator_list->first() : nullptr;
    QRN_CHECK(d && d->type == FUNCTION_DECLARATOR, "decl->type == FUNCTION_DECLARATOR");
    return d;
}

// The size of the function's result (0 for none).
int32_t result_size(const Symbol* f) {
    function_declarator(f);
    Type t = type_from_symbol(f);
    drop_first_declarator(t);
    if (t.basetype == VOID_TYPE && !t.declarator_list) return 0;
    return SizeofType(t);
}

}  // namespace

int32_t frame_size_current() { return current_frame; }
bool frame_in_use() { return current_frame > 0; }

void function_entry(Symbol* f, int32_t frame) {
    genFunctionBegin(f);
    if (frame > MAX_FRAME) {
        // Offsets into a larger frame would wrap: refuse it rather than
        // address the wrong bytes.
        report_error_text("function '%s': its automatic variables need %d bytes; a frame holds at most %d",
                          f->name.c_str(), frame, MAX_FRAME);
    }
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
        if (frame == 1) ins_f(OP_INCF, stack, 0, 1, nullptr, RELOCT_LOW);
        else adjust_stack(stack, frame);
    }
}

void function_exit(Symbol* f, int32_t frame) {
    current_frame = 0;
    if (frame != 0) {
        Symbol* stack = genSystemGlobal("_stack");
        // W is byte 0 of a result; PRODL is byte 2 of a three- or
        // four-byte one, which then parks W in FSR0.
        Symbol* keep = genSystemGlobal(result_size(f) >= 3 ? "FSR0" : "PRODL");
        genBankSelect(stack);
        ins_f(OP_MOVWF, keep, 0, -1, nullptr, RELOCT_LOW);
        if (frame >= 2) adjust_stack(stack, -frame);
        else ins_f(OP_DECF, stack, 0, 1, nullptr, RELOCT_LOW);
        movfp(keep, 0, wreg(), nullptr, RELOCT_LOW);
    }
    ins(OP_RETURN);
    genFunctionEnd(0);
}

int32_t auto_offset(const Symbol* v, int32_t extra) {
    const int32_t offset = v->offset;
    // Arguments pushed for a call in progress have raised the top.
    return offset + (offset < 0 ? 1 : 0) - current_frame - pending_stack_bytes() + extra;
}

void load_auto_address(Symbol* v, int32_t extra) {
    Symbol* stack = genSystemGlobal("_stack");
    genBankSelect(stack);
    movfp(stack, 0, wreg(), nullptr, RELOCT_LOW);
    const int32_t k = auto_offset(v, extra);
    if (k != 0) ins_lit(OP_ADDLW, k);
    movfp(wreg(), 0, genSystemGlobal("FSR0"), nullptr, RELOCT_LOW);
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
