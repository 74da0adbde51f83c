// Conditions and jumps.
//
// The machine decides with skip instructions: a test leaves as its last
// instruction a skip that protects the next one. A condition derived as
// `bool` lets the instruction after it run when the condition is true; as
// `nbool`, when it is false. Jumps, 0/1 values and the other sense are made
// from that skip.
//
// A value made from a condition is computed in W first and only then
// stored: a bank selection between the skip and the instruction it guards
// would be what the skip skips.
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/pcode.h"

namespace {

Symbol* wreg() { return sfr("WREG"); }

}  // namespace

void emit_test_nonzero8(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_TSTFSZ, x, a, -1, nullptr, RELOCT_LOW);
}

void emit_test_equal8(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_CPFSEQ, x, a, -1, nullptr, RELOCT_LOW);
}

void emit_test_bit(Symbol* x, int32_t a, int bit, bool when_set) {
    bank(x);
    ins_bit(when_set ? OP_BTFSS : OP_BTFSC, x, a, bit, RELOCT_LOW);
}

void emit_test_relational8(int op, Symbol* x, int32_t a) {
    const bool less = op == I_LT8U || op == I_LT8S || op == I_GTE8U || op == I_GTE8S;
    const bool is_signed = op == I_LT8S || op == I_GT8S || op == I_LTE8S || op == I_GTE8S;
    const uint8_t compare = less ? OP_CPFSLT : OP_CPFSGT;
    if (!is_signed) {
        bank(x);
        ins_f(compare, x, a, -1, nullptr, RELOCT_LOW);
        return;
    }
    // Signed: both operands biased by their sign bit, then compared
    // unsigned.
    Symbol* prodl = sfr("PRODL");
    bank(x);
    movfp(x, a, prodl, nullptr, RELOCT_LOW);
    ins_bit(OP_BTG, prodl, 0, 7, RELOCT_LOW);
    ins_bit(OP_BTG, wreg(), 0, 7, RELOCT_LOW);
    ins_f(compare, prodl, 0, -1, nullptr, RELOCT_LOW);
}

void emit_bool_to_w() {
    goto_relative(3);
    ins_f(OP_CLRF, wreg(), 0, 1);
    goto_relative(2);
    ins_lit(OP_MOVLW, 1);
}

void emit_nbool_to_w() {
    goto_relative(3);
    ins_lit(OP_MOVLW, 1);
    goto_relative(2);
    ins_f(OP_CLRF, wreg(), 0, 1);
}

void emit_bool_to_loc(Symbol* x, int32_t a) {
    emit_bool_to_w();
    bank(x);
    ins_f(OP_MOVWF, x, a);
}

void emit_nbool_to_loc(Symbol* x, int32_t a) {
    emit_nbool_to_w();
    bank(x);
    ins_f(OP_MOVWF, x, a);
}

void emit_flip_sense() { goto_relative(2); }

void emit_goto(Symbol* label) { goto_label(label); }
