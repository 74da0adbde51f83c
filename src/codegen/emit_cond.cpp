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
//
// Wider tests compare byte by byte from the most significant byte and leave
// early with forward jumps to NEXT (the instruction the final skip guards)
// or NEXT+1. Such jumps are emitted without a target and set once the last
// skip is in place, from the instruction counter: bank selections emitted
// between them (when the two operands live in different banks) are counted
// as they stand. Every exit leaves the same banks selected as the end of the
// sequence, since each early exit follows the same selections as the last
// compare.
//
// Signed comparisons toggle bit 7 of both most significant bytes and compare
// unsigned: the left operand's biased copy goes to TBLPTRH:TBLPTRL, the
// right one's to PRODH:PRODL or FSR1/W, and a constant is biased at compile
// time.
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/pcode.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {



// A jump forward whose target is not known yet.
MachineInstruction* forward_goto() { return goto_relative(0); }

// Sets a forward jump's target, an instruction position.
void land(MachineInstruction* jump, int32_t target) {
    QRN_CHECK(jump != nullptr && target > jump->offset, "forward jump");
    jump->operand[0].data.variable.offset = target - jump->offset;
}

bool is_signed16(int op) { return op == I_LT16S || op == I_GT16S || op == I_LTE16S || op == I_GTE16S; }

// The two compares of a 16-bit relational test and its sense: H on the high
// bytes, L on the low bytes; `skip_true` for the nbool forms (less-than,
// greater-than), whose final skip is taken when the relation holds.
struct Relational16 {
    uint8_t high;
    uint8_t low;
    bool skip_true;
};

Relational16 relational16_of(int op) {
    switch (op) {
    case I_LT16U:
    case I_LT16S: return {OP_CPFSGT, OP_CPFSLT, true};
    case I_GT16U:
    case I_GT16S: return {OP_CPFSLT, OP_CPFSGT, true};
    case I_LTE16U:
    case I_LTE16S: return {OP_CPFSGT, OP_CPFSGT, false};
    case I_GTE16U:
    case I_GTE16S: return {OP_CPFSLT, OP_CPFSLT, false};
    default: break;
    }
    internal_check("16-bit relational opcode", "emit_cond", __LINE__);
    return {OP_CPFSEQ, OP_CPFSEQ, false};
}

// The common shape of the 16-bit relational tests. Kid 0 is at x (high byte
// at x+1, its bank selected) and kid 1's high byte is in W; load_low puts
// kid 1's low byte in W (and reselects x's bank when it selected another).
//
//     H x+1; goto $+2; goto out_high; cpfseq x+1; goto out_low; load_low; L x
//
// When the high bytes differ in the H direction the relation is decided as
// false for the nbool forms and true for the bool forms (out_high is NEXT
// or NEXT+1); when they differ the other way, the opposite (out_low).
template <class LoadLow>
void relational16_shape(int op, Symbol* x, int32_t a, LoadLow load_low) {
    const Relational16 r = relational16_of(op);
    ins_f(r.high, x, a + 1);
    goto_relative(2);
    MachineInstruction* out_high = forward_goto();
    ins_f(OP_CPFSEQ, x, a + 1);
    MachineInstruction* out_low = forward_goto();
    load_low();
    ins_f(r.low, x, a);
    const int32_t next = genInstructionCount();
    land(out_high, r.skip_true ? next : next + 1);
    land(out_low, r.skip_true ? next + 1 : next);
}

// Copies the 16-bit value at x+a to TBLPTRH:TBLPTRL with bit 15 toggled.
Symbol* biased_tblptr(Symbol* x, int32_t a) {
    bank(x);
    movfp(x, a + 1, sfr("TBLPTRH"));
    ins_bit(OP_BTG, sfr("TBLPTRH"), 0, 7, RELOCT_LOW);
    movfp(x, a, sfr("TBLPTRL"));
    return sfr("TBLPTR");
}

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

// ---- 16-bit tests -------------------------------------------------------------------

void emit_test_sign16(Symbol* x, int32_t a) {
    bank(x);
    ins_bit(OP_BTFSC, x, a + 1, 7);
}

void emit_test_nonzero16(Symbol* x, int32_t a) {
    Symbol* w = wreg();
    if (x) {
        bank(x);
        ins_f(OP_CLRF, w, 0, F);
        ins_f(OP_IORWF, x, a, W);
        ins_bit(OP_BTFSC, sfr("ALUSTA"), 0, 2);
        ins_f(OP_TSTFSZ, x, a + 1);
        return;
    }
    // The value in W (low) and FSR1 (high): movpf sets Z for the low byte.
    movpf(w, w, 0);
    ins_bit(OP_BTFSC, sfr("ALUSTA"), 0, 2);
    ins_f(OP_TSTFSZ, sfr("FSR1"), 0);
}

void emit_test_equal16(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_CPFSEQ, x, a);
    goto_relative(3);
    movfp(sfr("FSR1"), 0, wreg());
    ins_f(OP_CPFSEQ, x, a + 1);
}

void emit_test_relational16_const(int op, Symbol* x, int32_t a, int32_t k) {
    int32_t k16 = k & 0xFFFF;
    if (op == I_GTE16S && k16 == 0) {
        // x >= 0: the sign bit alone.
        bank(x);
        ins_bit(OP_BTFSS, x, a + 1, 7);
        return;
    }
    if (is_signed16(op)) {
        x = biased_tblptr(x, a);
        a = 0;
        k16 ^= 0x8000;
    } else {
        bank(x);
    }
    ins_lit(OP_MOVLW, k16 >> 8);
    relational16_shape(op, x, a, [&] { ins_lit(OP_MOVLW, k16 & 0xFF); });
}

void emit_test_relational16(int op, Symbol* x, int32_t a) {
    Symbol* prodl = sfr("PRODL");
    Symbol* fsr1 = sfr("FSR1");
    if (is_signed16(op)) {
        x = biased_tblptr(x, a);
        a = 0;
        ins_f(OP_MOVWF, prodl, 0);
        ins_bit(OP_BTG, fsr1, 0, 7, RELOCT_LOW);
        movfp(fsr1, 0, wreg());
    } else {
        ins_f(OP_MOVWF, prodl, 0);
        movfp(fsr1, 0, wreg());
        bank(x);
    }
    relational16_shape(op, x, a, [&] { movfp(prodl, 0, wreg()); });
}

void emit_test_relational16_loc(int op, Symbol* x, int32_t a, Symbol* y, int32_t b) {
    if (is_signed16(op)) {
        x = biased_tblptr(x, a);
        a = 0;
        Symbol* prodh = sfr("PRODH");
        bank(y);
        movfp(y, b + 1, prodh);
        ins_bit(OP_BTG, prodh, 0, 7, RELOCT_LOW);
        movfp(y, b, sfr("PRODL"));
        y = sfr("PROD");
        b = 0;
    }
    bank(y);
    movfp(y, b + 1, wreg());
    bank(x);
    relational16_shape(op, x, a, [&] {
        bank(y);
        movfp(y, b, wreg());
        bank(x);
    });
}

// ---- 24-bit tests ------------------------------------------------------------------

void emit_test_nonzero24(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_TSTFSZ, x, a, -1, "test 24-bit bool", RELOCT_LOW);
    MachineInstruction* low = forward_goto();
    low->comment = "low byte != 0";
    ins_f(OP_TSTFSZ, x, a + 1, -1, nullptr, RELOCT_LOW);
    MachineInstruction* middle = forward_goto();
    middle->comment = "middle byte != 0";
    ins_f(OP_TSTFSZ, x, a + 2, -1, nullptr, RELOCT_LOW);
    const int32_t next = genInstructionCount();
    land(low, next);
    land(middle, next);
}

void emit_test_equal24(Symbol* x, int32_t a, Symbol* y, int32_t b) {
    MachineInstruction* differ[2];
    for (int k = 2; k >= 0; --k) {
        bank(x);
        movfp(x, a + k, wreg());
        bank(y);
        ins_f(OP_CPFSEQ, y, b + k, -1, nullptr, RELOCT_LOW);
        if (k > 0) differ[2 - k] = forward_goto();
    }
    const int32_t next = genInstructionCount();
    land(differ[0], next);
    land(differ[1], next);
}

void emit_test_relational24(int op, Symbol* x, int32_t a, Symbol* y, int32_t b) {
    // The nbool forms (less-than, greater-than) use one compare throughout
    // and leave to NEXT+1 (true) when an upper byte is ordered, to NEXT
    // (false) when it is ordered the other way. The bool forms compare the
    // upper bytes strictly in the relation's direction and the low byte in
    // the opposite direction, leaving to NEXT (true) or NEXT+1 (false).
    uint8_t upper;
    uint8_t lowest;
    bool skip_true;
    switch (op) {
    case I_LT24: upper = lowest = OP_CPFSLT; skip_true = true; break;
    case I_GT24: upper = lowest = OP_CPFSGT; skip_true = true; break;
    case I_LTE24: upper = OP_CPFSLT; lowest = OP_CPFSGT; skip_true = false; break;
    case I_GTE24: upper = OP_CPFSGT; lowest = OP_CPFSLT; skip_true = false; break;
    default: internal_check("24-bit relational opcode", "emit_cond", __LINE__); return;
    }
    MachineInstruction* ordered[2];
    MachineInstruction* reversed[2];
    for (int k = 2; k >= 0; --k) {
        bank(y);
        movfp(y, b + k, wreg());
        bank(x);
        if (k == 0) {
            ins_f(lowest, x, a, -1, nullptr, RELOCT_LOW);
            break;
        }
        ins_f(upper, x, a + k, -1, nullptr, RELOCT_LOW);
        goto_relative(2);
        ordered[2 - k] = forward_goto();
        ins_f(OP_CPFSEQ, x, a + k, -1, nullptr, RELOCT_LOW);
        reversed[2 - k] = forward_goto();
    }
    const int32_t next = genInstructionCount();
    for (int i = 0; i < 2; ++i) {
        land(ordered[i], skip_true ? next + 1 : next);
        land(reversed[i], skip_true ? next : next + 1);
    }
}

// ---- Two one-bit fields ------------------------------------------------------------

void emit_test_two_bits(const BitOperand& A, const BitOperand& B, bool both) {
    Symbol* x = A.symbol;
    Symbol* y = B.symbol;
    Symbol* a_file = x;
    int32_t a_offset = A.offset;
    auto near = [](const Symbol* s) { return s->range == NEAR_RANGE; };
    if (near(x) || near(y)) {
        // A near variable needs no bank; the other one may.
        if (!near(x)) bank(x);
        if (!near(y)) bank(y);
    } else if (x->bank_known && y->bank_known && x->bank_type == y->bank_type && x->bank == y->bank) {
        bank(x);
    } else if (x->bank_known && y->bank_known && x->bank_type != y->bank_type) {
        // An SFR bank and a GPR bank are selected independently.
        bank(x);
        bank(y);
    } else {
        // One bank at a time: A's byte is copied to FSR1 first.
        bank(x);
        movfp(x, A.offset, sfr("FSR1"));
        bank(y);
        a_file = sfr("FSR1");
        a_offset = 0;
    }
    // Both (&&): skip B's test when A is false, then B's test skips NEXT when
    // B is true. Either (||): skip B's test when A is true, then B's test
    // skips NEXT when B is false.
    const bool a_skip_when_set = both ? A.negated : !A.negated;
    const bool b_skip_when_set = both ? !B.negated : B.negated;
    ins_bit(a_skip_when_set ? OP_BTFSS : OP_BTFSC, a_file, a_offset, A.bit, RELOCT_LOW);
    ins_bit(b_skip_when_set ? OP_BTFSS : OP_BTFSC, y, B.offset, B.bit, RELOCT_LOW);
}
