// 8-bit operations: moves between W, data memory and program memory,
// constants, arithmetic and logic, shifts, multiplication through the
// hardware multiplier, division and remainder through the arithmetic
// library, increments and decrements, and the 0/1 values of zero tests.
//
// There are no integer promotions: every operation here is on bytes and
// leaves a byte. Most operations take one operand in W and the other in a
// directly addressed location; the result is left in W.
#include <cstdio>

#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/mgproc.h"
#include "machine/reloc.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {



// The instructions whose W result a following store may redirect into the
// stored location.
bool redirectable(const MachineInstruction* e, const Symbol* x, int32_t a) {
    // Only instruction entries qualify; a null or non-instruction last entry keeps the plain movwf
    // path in emit_store_w.
    if (!e || e->kind != INSTRUCTION_ENTRY) return false;
    switch (e->opcode) {
    case OP_ADDWF:
    case OP_ANDWF:
    case OP_COMF:
    case OP_IORWF:
    case OP_SUBWF:
    case OP_XORWF: break;
    default: return false;
    }
    // The candidate must operate on exactly the stored byte (same symbol and offset) and carry no
    // no_optimize mark, since its destination operand is about to be rewritten.
    const Operand& o = e->operand[0];
    return o.type == VARIABLE_OPERAND && o.data.variable.symbol == x && o.data.variable.offset == a &&
           !e->no_optimize;
}

// A library routine: its operands are placed, PCLATH gets the routine's
// page, and lcall reaches it.
void call_library(const char* routine, const char* comment) {
    Symbol* r = sfr(routine);
    // W is loaded with the high part of the routine's address and moved into PCLATH, so W's
    // earlier contents are lost; values the routine reads must already be in their registers.
    MachineInstruction* e = ins(OP_MOVLW, comment);
    genVariableOperand(e, 0, r, 0, RELOCT_HIGH);
    movfp(wreg(), 0, sfr("PCLATH"));
    MachineInstruction* call = ins(OP_LCALL);
    genVariableOperand(call, 0, r, 0, RELOCT_FILEREG);
}

}  // namespace

void emit_load_w(Symbol* x, int32_t a) {
    // Storing W into W at offset 0 emits nothing.
    if (is_wreg(x) && a == 0) return;
    bank(x);
    movfp(x, a, wreg());
}

void emit_store_w(Symbol* x, int32_t a, bool keep) {
    if (is_wreg(x) && a == 0) return;
    Symbol* prodl = sfr("PRODL");
    // W is parked in PRODL across the address load and written through INDF0; with keep it is
    // copied back, so W again holds the stored byte.
    if (is_auto(x)) {
        ins_f(OP_MOVWF, prodl, 0);
        load_auto_address(x, a);
        movpf(prodl, sfr("INDF0"), 0);
        if (keep) movpf(prodl, wreg(), 0);
        return;
    }
    if (is_rom(x)) {
        ins_f(OP_MOVWF, prodl, 0);
        MachineInstruction* e = ins(OP_MOVLW);
        // Program memory holds words, so a / 2 is the word and a % 2 the byte within it: a = 3
        // gives word 1 and byte 1 of it.
        genVariableOperand(e, 0, x, a / 2, RELOCT_FILEREG);
        ins_f(OP_MOVWF, sfr("TBLPTRL"), 0);
        e = ins(OP_MOVLW);
        genVariableOperand(e, 0, x, a / 2, RELOCT_HIGH);
        ins_f(OP_MOVWF, sfr("TBLPTRH"), 0);
        // The table latch is loaded with the whole word first, so the byte
        // not written keeps its value.
        e = ins(OP_TABLRD);
        genLiteralOperand(e, 0, 0);
        genLiteralOperand(e, 1, 0);
        genVariableOperand(e, 2, wreg(), 0, RELOCT_FILEREG);
        e = ins(OP_TABLWT);
        genLiteralOperand(e, 0, a % 2);
        genLiteralOperand(e, 1, 0);
        genVariableOperand(e, 2, prodl, 0, RELOCT_FILEREG);
        if (keep) movpf(prodl, wreg(), 0);
        return;
    }
    MachineInstruction* last = genLastInstruction();
    // Rewriting the last instruction's destination to F puts its result straight into x and saves
    // the movwf; with keep this is refused, since W would then no longer hold the value.
    if (!keep && redirectable(last, x, a)) {
        last->operand[1].type = LITERAL_OPERAND;
        last->operand[1].data.literal = F;
        return;
    }
    bank(x);
    ins_f(OP_MOVWF, x, a);
}

void emit_copy8(Symbol* x, int32_t a, Symbol* y, int32_t b) {
    // A byte copied onto itself emits nothing.
    if (x == y && a == b) return;
    // The source byte waits in FSR1 while the address of the automatic destination is loaded, then
    // goes out through INDF0.
    if (is_auto(x)) {
        bank(y);
        movfp(y, b, sfr("FSR1"));
        load_auto_address(x, a);
        movpf(sfr("FSR1"), sfr("INDF0"), 0);
        return;
    }
    bank(y);
    // movpf and movfp reach only registers 0x00-0x1F with their peripheral
    // operand: the direct forms need a core special register on that side,
    // which is unbanked and so leaves the other side's bank free.
    if (is_core_register(y)) {
        bank(x);
        movpf(y, x, a, "8-bit assignment");
        // movpf's first operand is the source here.
        genLastInstruction()->operand[0].data.variable.offset = b;
        return;
    }
    if (is_core_register(x)) {
        bank(x);
        MachineInstruction* e = movfp(y, b, x, "8-bit assignment");
        // Here the offset argument went to the source, so the destination offset a is patched in.
        e->operand[1].data.variable.offset = a;
        return;
    }
    // The general case goes through W, which is left holding the copied byte.
    movfp(y, b, wreg(), "8-bit assignment");
    bank(x);
    ins_f(OP_MOVWF, x, a);
}

void emit_load_const8(int32_t k) { ins_lit(OP_MOVLW, k, "load an 8-bit constant"); }

void emit_assign_const8(Symbol* x, int32_t a, int32_t k) {
    Symbol* target = x;
    int32_t offset = a;
    const char* comment = "8-bit assignment";
    if (is_auto(x)) {
        comment = nullptr;
        // The address is formed as the low byte of _stack plus the variable's offset, put into
        // FSR0, and the constant is written through INDF0.
        Symbol* stack = sfr("_stack");
        bank(stack);
        movfp(stack, 0, wreg(), nullptr, RELOCT_LOW);
        int32_t kk = auto_offset(x, a);
        if (kk != 0) ins_lit(OP_ADDLW, kk);
        movfp(wreg(), 0, sfr("FSR0"), nullptr, RELOCT_LOW);
        target = sfr("INDF0");
        offset = 0;
    } else {
        // Constants cannot be assigned to program memory this way.
        QRN_CHECK(get_symbol_location(x) != ROM_LOCATION, "get_symbol_location( dst ) == RAM_LOCATION");
    }
    bank(target);
    // Only the low byte counts: k = 256 gives 0 and a clrf, k = -1 gives 0xFF and a setf; neither
    // of those touches W, while other values leave k8 in W.
    const int32_t k8 = k & 0xFF;
    if (k8 == 0) {
        ins_f(OP_CLRF, target, offset, F, comment);
    } else if (k8 == 0xFF) {
        ins_f(OP_SETF, target, offset, F, comment);
    } else {
        ins_lit(OP_MOVLW, k8, comment);
        ins_f(OP_MOVWF, target, offset);
    }
}

void emit_add8_w(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_ADDWF, x, a, W, "8-bit add");
}

void emit_sub8_w(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_SUBWF, x, a, W, "8-bit subtract");
}

void emit_and8_w(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_ANDWF, x, a, W, "8-bit bitwise AND");
}

void emit_or8_w(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_IORWF, x, a, W, "8-bit bitwise inclusive or");
}

void emit_xor8_w(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_XORWF, x, a, W, "8-bit bitwise XOR");
}

void emit_add8_const(Symbol* x, int32_t a, int32_t k) {
    bank(x);
    const int32_t k8 = k & 0xFF;
    // Result in W, x unchanged: k = 257 reduces to 1 (incf) and k = -1 to 0xFF (decf).
    if (k8 == 1) {
        ins_f(OP_INCF, x, a, W);
    } else if (k8 == 0xFF) {
        ins_f(OP_DECF, x, a, W);
    } else {
        ins_lit(OP_MOVLW, k8);
        ins_f(OP_ADDWF, x, a, W);
    }
}

void emit_addlw(int32_t k) { ins_lit(OP_ADDLW, k); }
void emit_andlw(int32_t k) { ins_lit(OP_ANDLW, k, "8-bit bitwise AND"); }
void emit_iorlw(int32_t k) { ins_lit(OP_IORLW, k, "8-bit bitwise OR"); }
void emit_xorlw(int32_t k) { ins_lit(OP_XORLW, k, "8-bit bitwise XOR"); }

void emit_not8(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_COMF, x, a, W);
}

namespace {

// W = x shifted by the count in W, one bit a turn through FSR1.
void shift8_w(Symbol* x, int32_t a, uint8_t rotate) {
    Symbol* fsr1 = sfr("FSR1");
    bank(x);
    // x is worked on in FSR1 while W counts the shifts down.
    movfp(x, a, fsr1);
    // A count of zero jumps past the loop, leaving x unchanged; the count is unsigned, so 9 runs
    // nine turns and yields 0.
    ins_f(OP_TSTFSZ, wreg(), 0);
    goto_relative(2);
    goto_relative(5);
    // Clearing ALUSTA bit 0 before each rotation through it brings a zero into the vacated bit:
    // 0x81 shifted right once gives 0x40.
    ins_bit(OP_BCF, sfr("ALUSTA"), 0, 0);
    ins_f(rotate, fsr1, 0, F);
    ins_f(OP_DECFSZ, wreg(), 0, W);
    goto_relative(-3);
    movfp(fsr1, 0, wreg());
}

}  // namespace

void emit_shr8_w(Symbol* x, int32_t a) { shift8_w(x, a, OP_RRCF); }
void emit_shl8_w(Symbol* x, int32_t a) { shift8_w(x, a, OP_RLCF); }

void emit_shr8_const(int32_t n) {
    Symbol* w = wreg();
    char comment[40];
    std::snprintf(comment, sizeof comment, "shift right 8-bit by %d", n);
    const char* first = comment;
    // Only the first emitted instruction carries the comment.
    auto on_w = [&](uint8_t op) {
        ins_f(op, w, 0, F, first);
        first = nullptr;
    };
    auto mask = [&](int32_t m) {
        ins_lit(OP_ANDLW, m, first);
        first = nullptr;
    };
    switch (n) {
    case 0: return;
    // Rotations without carry wrap bits around; the mask clears the wrapped ones, e.g. n = 3 is
    // three right rotations and andlw 0x1F.
    case 1: on_w(OP_RRNCF); mask(0x7F); break;
    case 2: on_w(OP_RRNCF); on_w(OP_RRNCF); mask(0x3F); break;
    case 3: on_w(OP_RRNCF); on_w(OP_RRNCF); on_w(OP_RRNCF); mask(0x1F); break;
    case 4: on_w(OP_SWAPF); mask(0x0F); break;
    // swapf rotates by 4, so swapf plus one right rotation is a rotation right by 5; two left
    // rotations in case 6 equal a right rotation by 6.
    case 5: on_w(OP_SWAPF); on_w(OP_RRNCF); mask(0x07); break;
    case 6: on_w(OP_RLNCF); on_w(OP_RLNCF); mask(0x03); break;
    case 7: on_w(OP_RLNCF); mask(0x01); break;
    // Counts of 8 or more, and negative counts, give 0.
    default: ins_lit(OP_MOVLW, 0, first); break;
    }
}

void emit_shl8_const(int32_t n) {
    Symbol* w = wreg();
    auto on_w = [&](uint8_t op) { ins_f(op, w, 0, F); };
    switch (n) {
    case 0: return;
    // addwf W into W doubles W, a left shift that brings in a zero with no mask needed.
    case 1: on_w(OP_ADDWF); break;
    case 2: on_w(OP_ADDWF); on_w(OP_ADDWF); break;
    // Rotation left by 3 is swapf (4) then one right rotation; the mask clears the three low bits
    // that wrapped in.
    case 3: on_w(OP_SWAPF); on_w(OP_RRNCF); ins_lit(OP_ANDLW, 0xF8); break;
    case 4: on_w(OP_SWAPF); ins_lit(OP_ANDLW, 0xF0); break;
    case 5: on_w(OP_SWAPF); on_w(OP_RLNCF); ins_lit(OP_ANDLW, 0xE0); break;
    case 6: on_w(OP_RRNCF); on_w(OP_RRNCF); ins_lit(OP_ANDLW, 0xC0); break;
    case 7: on_w(OP_RRNCF); ins_lit(OP_ANDLW, 0x80); break;
    default: ins_lit(OP_MOVLW, 0); break;
    }
}

void emit_mul8(Symbol* x, int32_t a) {
    // Message 1060 is reported for QX100_ID, but the mulwf is still emitted; the product is not
    // left in W.
    if (getProcessor() == QX100_ID) report_message(1060);
    bank(x);
    ins_f(OP_MULWF, x, a);
}

void emit_neg8(Symbol* x, int32_t a) {
    if (x) {
        bank(x);
        // The negation of W is written into x; with no x, W is negated in place.
        ins_f(OP_NEGW, x, a, F);
    } else {
        ins_f(OP_NEGW, wreg(), 0, W);
    }
}

namespace {

void divide8(Symbol* x, int32_t a, bool is_signed, const char* comment, const char* result) {
    const char* routine = is_signed ? "FXD0808S" : "FXD0808U";
    Symbol* bargb0 = sfr("BARGB0");
    Symbol* aargb0 = sfr("AARGB0");
    bank(bargb0);
    // The divisor in W must reach BARGB0 before loading x overwrites W, so the result is x divided
    // by W.
    movpf(wreg(), bargb0, 0);
    bank(x);
    movfp(x, a, wreg(), comment);
    bank(aargb0);
    movpf(wreg(), aargb0, 0);
    call_library(routine, "call 8/8 divide routine");
    Symbol* r = sfr(result);
    // The library leaves the quotient in AARGB0 and the remainder in REMB0; result chooses which
    // one is read back into W.
    movfp(r, 0, wreg());
}

}  // namespace

void emit_div8(Symbol* x, int32_t a, bool is_signed) { divide8(x, a, is_signed, "8-bit divide", "AARGB0"); }
void emit_mod8(Symbol* x, int32_t a, bool is_signed) { divide8(x, a, is_signed, "8-bit modulus", "REMB0"); }

void emit_incdec8(Symbol* x, int32_t a, int32_t step, bool keep_old, bool dec) {
    bank(x);
    if (step == 1) {
        // For a post-operation the old value is read into W before x changes.
        if (keep_old) movfp(x, a, wreg());
        ins_f(dec ? OP_DECF : OP_INCF, x, a, F);
        return;
    }
    Symbol* prodl = sfr("PRODL");
    // Other steps need W for the literal, so the old value waits in PRODL; without keep_old W is
    // left holding the step.
    if (keep_old) movfp(x, a, prodl);
    ins_lit(OP_MOVLW, step);
    // subwf computes x - W, so x decreases by step: x = 10, step 3 leaves 7.
    ins_f(dec ? OP_SUBWF : OP_ADDWF, x, a, F);
    if (keep_old) movfp(prodl, 0, wreg());
}

void emit_is_zero8(Symbol* dst, int32_t a, Symbol* src, int32_t b) {
    Symbol* w = wreg();
    if (src) {
        bank(src);
        ins_lit(OP_MOVLW, 1);
        // tstfsz skips the clrf when src is zero, so W ends as 1 for zero and 0 otherwise.
        ins_f(OP_TSTFSZ, src, b);
        ins_f(OP_CLRF, w, 0, F);
        if (dst) {
            bank(dst);
            ins_f(OP_MOVWF, dst, a);
        }
    } else if (dst) {
        bank(dst);
        // The value is tested in W, which stays unchanged; dst is set to 1 and cleared again
        // unless W is zero.
        ins_f(OP_CLRF, dst, a, F);
        ins_bit(OP_BSF, dst, a, 0);
        ins_f(OP_TSTFSZ, w, 0);
        ins_bit(OP_BCF, dst, a, 0);
    } else {
        // Moving W onto itself sets the zero flag, ALUSTA bit 2, which the following movlw leaves
        // alone.
        movpf(w, w, 0);
        ins_lit(OP_MOVLW, 1);
        ins_bit(OP_BTFSS, sfr("ALUSTA"), 0, 2);
        ins_f(OP_CLRF, w, 0, F);
    }
}

void emit_is_nonzero8(Symbol* dst, int32_t a, Symbol* src, int32_t b) {
    Symbol* w = wreg();
    if (src) {
        bank(src);
        ins_f(OP_CLRF, w, 0, F);
        // The movlw 1 is skipped when src is zero, leaving the cleared W.
        ins_f(OP_TSTFSZ, src, b);
        ins_lit(OP_MOVLW, 1);
        if (dst) {
            bank(dst);
            ins_f(OP_MOVWF, dst, a);
        }
    } else if (dst) {
        bank(dst);
        ins_f(OP_CLRF, dst, a, F);
        ins_f(OP_TSTFSZ, w, 0);
        ins_bit(OP_BSF, dst, a, 0);
    } else {
        movpf(w, w, 0);
        ins_f(OP_CLRF, w, 0, F);
        // Same test as in emit_is_zero8 with the outcomes reversed: W becomes 1 only when the zero
        // flag is clear.
        ins_bit(OP_BTFSS, sfr("ALUSTA"), 0, 2);
        ins_lit(OP_MOVLW, 1);
    }
}
