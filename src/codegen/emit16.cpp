// 16- and 32-bit operations: moves, constants, addition and subtraction,
// the bitwise operations, complement and negation, shifts by a count in W,
// increments and decrements (of variables and through FSR0), widening
// conversions, the 0/1 value of a 16-bit zero test, and the 16-bit
// multiplication, division and remainder through the arithmetic library.
//
// A 16-bit value in flight lives in W:FSR1 (low byte in W, high byte in
// FSR1); PRODL and PRODH are scratch bytes, FSR0/INDF0 and FSR1/INDF1 the
// indirect pairs. Values in memory are little-endian. Byte pairs are
// combined through the carry: an addwf/subwf on the low byte is followed by
// addwfc/subwfb on the high byte, and nothing in between (bank selections,
// movfp, movwf) touches the carry.
//
// Operands of the 16-bit operations carry RELOCT_FILEREG; those of the
// 32-bit operations and of the widening conversions RELOCT_LOW, except the
// reads of bytes 1 to 3 of the second operand of 32-bit arithmetic and
// logic. Relative jumps inside the loops are computed from the positions of
// the instructions actually emitted.
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {



uint32_t low_byte(uint32_t k) { return k & 0xFF; }
uint32_t high_byte(uint32_t k) { return (k >> 8) & 0xFF; }

// The bit number of a byte with exactly one bit set, or -1.
int single_bit(uint32_t v) {
    v &= 0xFF;
    if (v == 0 || (v & (v - 1)) != 0) return -1;
    int n = 0;
    while ((v >>= 1) != 0) ++n;
    return n;
}

bool same_place(const Symbol* x, int32_t a, const Symbol* y, int32_t b) { return x == y && a == b; }

// movpf y+b, x+a and movfp y+b, x+a with both offsets (the builders give
// the peripheral operand offset 0).
MachineInstruction* movpf_at(Symbol* y, int32_t b, Symbol* x, int32_t a, const char* comment,
                             uint16_t reloc = 0) {
    MachineInstruction* e = movpf(y, x, a, comment, reloc);
    e->operand[0].data.variable.offset = b;
    return e;
}

MachineInstruction* movfp_at(Symbol* y, int32_t b, Symbol* x, int32_t a, const char* comment,
                             uint16_t reloc = 0) {
    MachineInstruction* e = movfp(y, b, x, comment, reloc);
    e->operand[1].data.variable.offset = a;
    return e;
}

// A goto whose target is known only later: patched with land_here.
MachineInstruction* goto_forward() { return goto_relative(0); }
void land_here(MachineInstruction* jump) {
    jump->operand[0].data.variable.offset = genInstructionCount() - jump->offset;
}
// A goto back to the instruction at `position`.
void goto_back(int32_t position) { goto_relative(position - genInstructionCount()); }

// FSR0 = the address of byte a of the automatic variable x, for the 16-bit
// stores: without an addition when the byte is the one `_stack` holds.
void fsr0_for_store(Symbol* x, int32_t a) {
    Symbol* stack = sfr("_stack");
    bank(stack);
    const int32_t k = auto_offset(x, a);
    if (k != 0) {
        movfp(stack, 0, wreg(), nullptr, LOW);
        ins_lit(OP_ADDLW, k);
        movfp(wreg(), 0, fsr0(), nullptr, LOW);
    } else {
        movfp(stack, 0, fsr0(), nullptr, LOW);
    }
}

// The forms of a direct copy between two data-memory locations: movpf
// when the source can be the peripheral operand, movfp when the
// destination can, otherwise through W. The peripheral operand reaches only
// registers 0x00-0x1F, so a direct form needs a core special register on
// that side; being unbanked, it leaves the other side's bank free.
enum class CopyForm { MOVPF, MOVFP, THROUGH_W };

CopyForm copy_form(const Symbol* x, const Symbol* y) {
    if (is_core_register(y)) return CopyForm::MOVPF;
    if (is_core_register(x)) return CopyForm::MOVFP;
    return CopyForm::THROUGH_W;
}

// Loads TBLPTR with the word address of byte a of the program-memory
// object x.
void table_pointer(Symbol* x, int32_t a) {
    MachineInstruction* e = ins(OP_MOVLW);
    genVariableOperand(e, 0, x, a / 2, RELOCT_FILEREG);
    ins_f(OP_MOVWF, sfr("TBLPTRL"), 0);
    e = ins(OP_MOVLW);
    genVariableOperand(e, 0, x, a / 2, RELOCT_HIGH);
    ins_f(OP_MOVWF, sfr("TBLPTRH"), 0);
}

// tlwt/tablrd/tablwt with their literal fields and a file register.
void table_op(uint8_t opcode, int half, int increment, Symbol* file) {
    MachineInstruction* e = ins(opcode);
    genLiteralOperand(e, 0, half);
    if (opcode == OP_TLWT) {
        genVariableOperand(e, 1, file, 0, RELOCT_FILEREG);
        return;
    }
    genLiteralOperand(e, 1, increment);
    genVariableOperand(e, 2, file, 0, RELOCT_FILEREG);
}

// A library routine: PCLATH gets the routine's page, lcall reaches it.
void call_routine(const char* routine, const char* comment) {
    Symbol* r = sfr(routine);
    MachineInstruction* e = ins(OP_MOVLW, comment);
    genVariableOperand(e, 0, r, 0, RELOCT_HIGH);
    movfp(wreg(), 0, sfr("PCLATH"));
    MachineInstruction* call = ins(OP_LCALL);
    genVariableOperand(call, 0, r, 0, RELOCT_FILEREG);
}

// The operands of a 16/16 routine: W:FSR1 into BARGB0:BARGB1, x into
// AARGB0:AARGB1; then the call.
void call16(Symbol* x, int32_t a, const char* routine, const char* operand_comment, const char* call_comment) {
    Symbol* bargb1 = sfr("BARGB1");
    Symbol* aargb1 = sfr("AARGB1");
    bank(bargb1);
    movpf(wreg(), bargb1, 0);
    movpf(fsr1(), sfr("BARGB0"), 0);
    bank(x);
    movfp(x, a, wreg());
    movfp(x, a + 1, fsr1(), operand_comment);
    bank(aargb1);
    movpf(wreg(), aargb1, 0);
    movpf(fsr1(), sfr("AARGB0"), 0);
    call_routine(routine, call_comment);
}

// W:FSR1 = the pair (low, high) of library result bytes.
void result16(const char* low, const char* high) {
    movfp(sfr(low), 0, wreg());
    movfp(sfr(high), 0, fsr1());
}

// W:FSR1 = x shifted by the count in W, one bit a pass through the carry;
// the count is kept in PRODL and a zero count skips the loop.
void shift16_w(Symbol* x, int32_t a, bool left) {
    Symbol* p = prodl();
    bank(x);
    ins_f(OP_MOVWF, p, 0);
    movfp(x, a, wreg());
    movfp(x, a + 1, fsr1());
    ins_f(OP_TSTFSZ, p, 0);
    goto_relative(2);
    MachineInstruction* skip = goto_forward();
    const int32_t loop = genInstructionCount();
    ins_bit(OP_BCF, alusta(), 0, 0);
    if (left) {
        ins_f(OP_RLCF, wreg(), 0, F);
        ins_f(OP_RLCF, fsr1(), 0, F);
    } else {
        ins_f(OP_RRCF, fsr1(), 0, F);
        ins_f(OP_RRCF, wreg(), 0, F);
    }
    ins_f(OP_DECFSZ, p, 0, F);
    goto_back(loop);
    land_here(skip);
}

// Adds (or subtracts) the constant step to the 16-bit value whose low byte
// INDF0 addresses, the high byte through FSR1/INDF1; with keep_old the old
// value is saved first, with keep_new the new one is read afterwards.
void step_ind16(uint32_t step, bool keep_old, bool keep_new, bool dec) {
    movpf(fsr0(), fsr1(), 0);
    ins_f(OP_INCF, fsr1(), 0, F);
    if (keep_old) {
        movpf(indf0(), prodl(), 0);
        movpf(indf1(), prodh(), 0);
    }
    ins_lit(OP_MOVLW, low_byte(step));
    ins_f(dec ? OP_SUBWF : OP_ADDWF, indf0(), 0, F);
    ins_lit(OP_MOVLW, high_byte(step));
    ins_f(dec ? OP_SUBWFB : OP_ADDWFC, indf1(), 0, F);
    if (keep_new) {
        movpf(indf0(), wreg(), 0);
        movpf(indf1(), fsr1(), 0);
    }
    if (keep_old) {
        movpf(prodl(), wreg(), 0);
        movpf(prodh(), fsr1(), 0);
    }
}

// One of the 32-bit byte-wise operations d = x op y.
void op32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e, uint8_t first, uint8_t rest,
          const char* comment) {
    const bool in_place = same_place(d, a, x, b);
    for (int i = 0; i < 4; ++i) {
        bank(y);
        movfp(y, e + i, wreg(), comment, i == 0 ? LOW : RELOCT_FILEREG);
        bank(x);
        ins_f(i == 0 ? first : rest, x, b + i, in_place ? F : W, nullptr, LOW);
        if (!in_place) {
            bank(d);
            ins_f(OP_MOVWF, d, a + i, -1, nullptr, LOW);
        }
    }
}

}  // namespace

// ---- Moves and constants ------------------------------------------------------------

void emit_load16(Symbol* x, int32_t a) {
    bank(x);
    movfp(x, a, wreg());
    movfp(x, a + 1, fsr1());
}

void emit_store16_w(Symbol* x, int32_t a, bool keep) {
    if (is_auto(x)) {
        ins_f(OP_MOVWF, prodl(), 0);
        fsr0_for_store(x, a);
        movpf(prodl(), indf0(), 0);
        ins_f(OP_INCF, fsr0(), 0, F);
        movpf(fsr1(), indf0(), 0);
        if (keep) movpf(prodl(), wreg(), 0);
        return;
    }
    if (is_rom(x)) {
        ins_f(OP_MOVWF, prodl(), 0);
        if (a % 2 == 0) {
            // Both bytes fill one program word.
            table_pointer(x, a);
            table_op(OP_TLWT, 0, 0, prodl());
            table_op(OP_TABLWT, 1, 0, fsr1());
        } else {
            // The value straddles two words: the high half of one and the
            // low half of the next, each word read into the latch first so
            // that its other half keeps its value.
            table_pointer(x, a);
            table_op(OP_TABLRD, 0, 0, wreg());
            table_op(OP_TABLWT, 1, 0, prodl());
            table_pointer(x, a + 1);
            table_op(OP_TABLRD, 0, 0, wreg());
            table_op(OP_TABLWT, 0, 0, fsr1());
        }
        if (keep) movpf(prodl(), wreg(), 0);
        return;
    }
    QRN_CHECK(x && get_symbol_location(x) == RAM_LOCATION, "get_symbol_location( dst ) == ROM_LOCATION");
    bank(x);
    ins_f(OP_MOVWF, x, a);
    movpf(fsr1(), x, a + 1);
}

void emit_copy16(Symbol* x, int32_t a, Symbol* y, int32_t b) {
    if (same_place(x, a, y, b)) return;
    if (is_auto(x)) {
        bank(y);
        movfp(y, b, prodl());
        movfp(y, b + 1, fsr1());
        fsr0_for_store(x, a);
        movpf(prodl(), indf0(), 0);
        ins_f(OP_INCF, fsr0(), 0, F);
        movpf(fsr1(), indf0(), 0);
        return;
    }
    bank(y);
    switch (copy_form(x, y)) {
    case CopyForm::MOVPF:
        bank(x);
        movpf_at(y, b, x, a, "16-bit assignment");
        movpf_at(y, b + 1, x, a + 1, "16-bit assignment");
        return;
    case CopyForm::MOVFP:
        bank(x);
        movfp_at(y, b, x, a, "16-bit assignment");
        movfp_at(y, b + 1, x, a + 1, "16-bit assignment");
        return;
    case CopyForm::THROUGH_W:
        movfp(y, b, wreg(), "16-bit assignment");
        movfp(y, b + 1, fsr1(), "16-bit assignment");
        bank(x);
        ins_f(OP_MOVWF, x, a);
        movpf(fsr1(), x, a + 1);
        return;
    }
}

void emit_load_const16(Symbol* x, int32_t a, int32_t k) {
    static const char* const comment = "load 16-bit constant";
    const uint32_t lo = low_byte(static_cast<uint32_t>(k));
    const uint32_t hi = high_byte(static_cast<uint32_t>(k));
    if (!x) {
        if (hi == 0) {
            ins_f(OP_CLRF, fsr1(), 0, F, comment);
        } else if (hi == 0xFF) {
            ins_f(OP_SETF, fsr1(), 0, F, comment);
        } else {
            ins_lit(OP_MOVLW, hi);
            ins_f(OP_MOVWF, fsr1(), 0);
        }
        ins_lit(OP_MOVLW, lo, comment);
        return;
    }
    bank(x);
    if (lo == 0) {
        ins_f(OP_CLRF, x, a, F, comment);
    } else if (lo == 0xFF) {
        ins_f(OP_SETF, x, a, F, comment);
    } else {
        ins_lit(OP_MOVLW, lo, comment);
        ins_f(OP_MOVWF, x, a);
    }
    if (hi == 0) {
        ins_f(OP_CLRF, x, a + 1, F, comment);
    } else if (hi == 0xFF) {
        ins_f(OP_SETF, x, a + 1, F, comment);
    } else {
        ins_lit(OP_MOVLW, hi);
        ins_f(OP_MOVWF, x, a + 1);
    }
}

// ---- Arithmetic and logic -------------------------------------------------------------

void emit_add16_w(Symbol* d, int32_t a, Symbol* y, int32_t b) {
    bank(y);
    ins_f(OP_ADDWF, y, b, W, "16-bit add");
    if (d) {
        bank(d);
        ins_f(OP_MOVWF, d, a);
        bank(y);
    } else {
        ins_f(OP_MOVWF, prodl(), 0);
    }
    movfp(y, b + 1, wreg());
    ins_f(OP_ADDWFC, fsr1(), 0, F);
    if (d) {
        bank(d);
        movpf(fsr1(), d, a + 1);
    } else {
        movfp(prodl(), 0, wreg());
    }
}

void emit_sub16_w(Symbol* d, int32_t a, Symbol* y, int32_t b) {
    bank(y);
    ins_f(OP_SUBWF, y, b, W);
    if (d) {
        bank(d);
        ins_f(OP_MOVWF, d, a);
    } else {
        ins_f(OP_MOVWF, prodl(), 0);
    }
    movfp(fsr1(), 0, wreg(), "16-bit subtract");
    bank(y);
    ins_f(OP_SUBWFB, y, b + 1, W);
    if (d) {
        bank(d);
        ins_f(OP_MOVWF, d, a + 1);
    } else {
        ins_f(OP_MOVWF, fsr1(), 0);
        movfp(prodl(), 0, wreg());
    }
}

void emit_add16_const(Symbol* d, int32_t a, Symbol* y, int32_t b, int32_t k) {
    const uint32_t k16 = static_cast<uint32_t>(k) & 0xFFFF;
    const bool in_place = d && same_place(d, a, y, b);
    bank(y);
    if (k16 == 1) {
        if (in_place) {
            ins_f(OP_INFSNZ, y, b, F);
            ins_f(OP_INCF, y, b + 1, F);
            return;
        }
        movfp(y, b + 1, fsr1());
        ins_f(OP_INFSNZ, y, b, W);
        ins_f(OP_INCF, fsr1(), 0, F);
        if (d) {
            bank(d);
            movpf(fsr1(), d, a + 1);
            ins_f(OP_MOVWF, d, a);
        }
        return;
    }
    ins_lit(OP_MOVLW, low_byte(k16), "16-bit add");
    ins_f(OP_ADDWF, y, b, in_place ? F : W);
    if (in_place) {
        if (high_byte(k16) != 0) {
            ins_lit(OP_MOVLW, high_byte(k16));
            ins_f(OP_ADDWFC, y, b + 1, F);
        } else {
            ins_bit(OP_BTFSC, alusta(), 0, 0);
            ins_f(OP_INCF, y, b + 1, F);
        }
        return;
    }
    if (d) {
        bank(d);
        ins_f(OP_MOVWF, d, a);
        bank(y);
    } else {
        ins_f(OP_MOVWF, prodl(), 0);
    }
    ins_lit(OP_MOVLW, high_byte(k16));
    ins_f(OP_ADDWFC, y, b + 1, W);
    if (d) {
        bank(d);
        ins_f(OP_MOVWF, d, a + 1);
    } else {
        ins_f(OP_MOVWF, fsr1(), 0);
        movfp(prodl(), 0, wreg());
    }
}

void emit_add16_const_w(int32_t k) {
    const uint32_t k16 = static_cast<uint32_t>(k) & 0xFFFF;
    if (k16 == 1) {
        ins_f(OP_INFSNZ, wreg(), 0, W);
        ins_f(OP_INCF, fsr1(), 0, F);
        return;
    }
    ins_lit(OP_ADDLW, low_byte(k16), "16-bit add constant");
    if (high_byte(k16) != 0) {
        ins_f(OP_MOVWF, prodl(), 0);
        ins_lit(OP_MOVLW, high_byte(k16));
        ins_f(OP_ADDWFC, fsr1(), 0, F);
        movfp(prodl(), 0, wreg());
    } else {
        ins_bit(OP_BTFSC, alusta(), 0, 0);
        ins_f(OP_INCF, fsr1(), 0, F);
    }
}

void emit_add16_8(Symbol* d, int32_t a, Symbol* y, int32_t b, bool is_signed) {
    const bool in_place = d && same_place(d, a, y, b);
    Symbol* h = d ? d : fsr1();
    const int32_t h_offset = d ? a + 1 : 0;
    bank(y);
    if (!in_place) movfp(y, b + 1, fsr1());
    if (d) {
        bank(d);
        if (!in_place) movpf(fsr1(), d, a + 1);
    }
    if (is_signed) {
        ins_bit(OP_BTFSC, wreg(), 0, 7);
        ins_f(OP_DECF, h, h_offset, F);
    }
    bank(y);
    ins_f(OP_ADDWF, y, b, in_place ? F : W, "16-bit add to 8-bit");
    if (d && !in_place) {
        bank(d);
        ins_f(OP_MOVWF, d, a);
    }
    ins_bit(OP_BTFSC, alusta(), 0, 0);
    ins_f(OP_INCF, h, h_offset, F);
}

namespace {

void logic16_w(Symbol* x, int32_t a, uint8_t op, const char* comment) {
    bank(x);
    ins_f(op, x, a, W, comment);
    ins_f(OP_MOVWF, prodl(), 0);
    movfp(x, a + 1, wreg());
    ins_f(op, fsr1(), 0, F);
    movfp(prodl(), 0, wreg());
}

}  // namespace

void emit_and16_w(Symbol* x, int32_t a) { logic16_w(x, a, OP_ANDWF, "16-bit and"); }
void emit_or16_w(Symbol* x, int32_t a) { logic16_w(x, a, OP_IORWF, "16-bit or"); }
void emit_xor16_w(Symbol* x, int32_t a) { logic16_w(x, a, OP_XORWF, "16-bit xor"); }

void emit_and16_const(Symbol* x, int32_t a, int32_t k) {
    const uint32_t lo = low_byte(static_cast<uint32_t>(k));
    const uint32_t hi = high_byte(static_cast<uint32_t>(k));
    bank(x);
    if (hi == 0xFF) {
        movfp(x, a + 1, fsr1());
    } else if (hi == 0) {
        ins_f(OP_CLRF, fsr1(), 0, F);
    } else if (single_bit(~hi) >= 0) {
        movfp(x, a + 1, fsr1());
        ins_bit(OP_BCF, fsr1(), 0, single_bit(~hi));
    } else {
        movfp(x, a + 1, wreg());
        ins_lit(OP_ANDLW, hi);
        ins_f(OP_MOVWF, fsr1(), 0);
    }
    if (lo == 0) {
        ins_f(OP_CLRF, wreg(), 0, F);
    } else {
        movfp(x, a, wreg());
        if (lo != 0xFF) ins_lit(OP_ANDLW, lo);
    }
}

void emit_or16_const(Symbol* x, int32_t a, int32_t k) {
    const uint32_t lo = low_byte(static_cast<uint32_t>(k));
    const uint32_t hi = high_byte(static_cast<uint32_t>(k));
    bank(x);
    if (hi == 0) {
        movfp(x, a + 1, fsr1());
    } else if (hi == 0xFF) {
        ins_f(OP_SETF, fsr1(), 0, F);
    } else if (single_bit(hi) >= 0) {
        movfp(x, a + 1, fsr1());
        ins_bit(OP_BSF, fsr1(), 0, single_bit(hi));
    } else {
        movfp(x, a + 1, wreg());
        ins_lit(OP_IORLW, hi);
        ins_f(OP_MOVWF, fsr1(), 0);
    }
    if (lo == 0xFF) {
        ins_f(OP_SETF, wreg(), 0, F);
    } else {
        movfp(x, a, wreg());
        if (lo != 0) ins_lit(OP_IORLW, lo);
    }
}

void emit_xor16_const(Symbol* x, int32_t a, int32_t k) {
    const uint32_t lo = low_byte(static_cast<uint32_t>(k));
    const uint32_t hi = high_byte(static_cast<uint32_t>(k));
    bank(x);
    if (hi == 0) {
        movfp(x, a + 1, fsr1());
    } else if (single_bit(hi) >= 0) {
        movfp(x, a + 1, fsr1());
        ins_bit(OP_BTG, fsr1(), 0, single_bit(hi));
    } else {
        movfp(x, a + 1, wreg());
        ins_lit(OP_XORLW, hi);
        ins_f(OP_MOVWF, fsr1(), 0);
    }
    movfp(x, a, wreg());
    if (lo != 0) ins_lit(OP_XORLW, lo);
}

void emit_not16(Symbol* d, int32_t a, Symbol* y, int32_t b) {
    if (y) {
        if (d && same_place(d, a, y, b)) {
            bank(y);
            ins_f(OP_COMF, y, b, F);
            ins_f(OP_COMF, y, b + 1, F);
            return;
        }
        bank(y);
        ins_f(OP_COMF, y, b + 1, W);
        ins_f(OP_MOVWF, fsr1(), 0);
        ins_f(OP_COMF, y, b, W);
        if (d) emit_store16_w(d, a, false);
        return;
    }
    ins_f(OP_COMF, wreg(), 0, F);
    ins_f(OP_COMF, fsr1(), 0, F);
    if (d) emit_store16_w(d, a, false);
}

void emit_neg16(Symbol* d, int32_t a, Symbol* y, int32_t b) {
    emit_not16(d, a, y, b);
    if (d) {
        bank(d);
        ins_f(OP_INFSNZ, d, a, F);
        ins_f(OP_INCF, d, a + 1, F);
    } else {
        ins_f(OP_INFSNZ, wreg(), 0, F);
        ins_f(OP_INCF, fsr1(), 0, F);
    }
}

void emit_shl16_w(Symbol* x, int32_t a) { shift16_w(x, a, true); }
void emit_shr16_w(Symbol* x, int32_t a) { shift16_w(x, a, false); }

void emit_is_zero16(Symbol* y, int32_t b) {
    if (y) {
        bank(y);
        ins_f(OP_CLRF, wreg(), 0, F);
        ins_f(OP_TSTFSZ, y, b);
        MachineInstruction* low_set = goto_forward();
        ins_f(OP_TSTFSZ, y, b + 1);
        MachineInstruction* high_set = goto_forward();
        ins_lit(OP_MOVLW, 1);
        land_here(low_set);
        land_here(high_set);
        return;
    }
    // movpf sets the zero flag from W; clrf and movlw leave it alone.
    movpf(wreg(), wreg(), 0);
    ins_f(OP_CLRF, wreg(), 0, F);
    ins_bit(OP_BTFSC, alusta(), 0, 2);
    ins_f(OP_TSTFSZ, fsr1(), 0);
    MachineInstruction* nonzero = goto_forward();
    ins_lit(OP_MOVLW, 1);
    land_here(nonzero);
}

// ---- Library calls ----------------------------------------------------------------------

void emit_mul16(Symbol* x, int32_t a, bool is_signed) {
    call16(x, a, is_signed ? "FXM1616S" : "FXM1616U", "16-bit multiply", "call 16/16 multiply routine");
    result16("AARGB3", "AARGB2");
}

void emit_div16(Symbol* x, int32_t a, bool is_signed) {
    call16(x, a, is_signed ? "FXD1616S" : "FXD1616U", "16-bit divide", "call 16/16 divide routine");
    result16("AARGB1", "AARGB0");
}

void emit_mod16(Symbol* x, int32_t a, bool is_signed) {
    call16(x, a, is_signed ? "FXD1616S" : "FXD1616U", "16-bit modulus", "call 16/16 modulus routine");
    result16("REMB1", "REMB0");
}

// ---- Increments and decrements --------------------------------------------------------

void emit_inc16(Symbol* x, int32_t a, int32_t step, bool keep) {
    const uint32_t s = static_cast<uint32_t>(step) & 0xFFFF;
    bank(x);
    if (s == 1) {
        if (keep) {
            movfp(x, a, wreg());
            movfp(x, a + 1, fsr1());
        }
        ins_f(OP_INFSNZ, x, a, F);
        ins_f(OP_INCF, x, a + 1, F);
        return;
    }
    if (keep) {
        movfp(x, a, prodl());
        movfp(x, a + 1, fsr1());
    }
    ins_lit(OP_MOVLW, low_byte(s));
    ins_f(OP_ADDWF, x, a, F);
    ins_lit(OP_MOVLW, high_byte(s));
    ins_f(OP_ADDWFC, x, a + 1, F);
    if (keep) movfp(prodl(), 0, wreg());
}

void emit_dec16(Symbol* x, int32_t a, int32_t step, bool keep) {
    const uint32_t s = static_cast<uint32_t>(step) & 0xFFFF;
    bank(x);
    if (keep) {
        movfp(x, a, prodl());
        movfp(x, a + 1, fsr1());
    }
    ins_lit(OP_MOVLW, low_byte(s));
    ins_f(OP_SUBWF, x, a, F);
    ins_lit(OP_MOVLW, high_byte(s));
    ins_f(OP_SUBWFB, x, a + 1, F);
    if (keep) movfp(prodl(), 0, wreg());
}

void emit_preinc16_ind(int32_t step, bool keep) {
    const uint32_t s = static_cast<uint32_t>(step) & 0xFFFF;
    if (s == 1 && !keep) {
        ins_f(OP_INCFSZ, indf0(), 0, F);
        MachineInstruction* done = goto_forward();
        ins_f(OP_INCF, fsr0(), 0, F);
        ins_f(OP_INCF, indf0(), 0, F);
        land_here(done);
        return;
    }
    step_ind16(s, false, keep, false);
}

void emit_not16_ind() {
    ins_f(OP_COMF, indf0(), 0, F);
    ins_f(OP_INCF, fsr0(), 0, F);
    ins_f(OP_COMF, indf0(), 0, F);
}

void emit_load16_auto(Symbol* v, int32_t a) {
    load_auto_address(v, a);
    movpf(indf0(), wreg(), 0);
    ins_f(OP_INCF, fsr0(), 0, F);
    movpf(indf0(), fsr1(), 0);
}

void emit_postinc16_ind(int32_t step, bool keep) {
    step_ind16(static_cast<uint32_t>(step) & 0xFFFF, keep, false, false);
}

void emit_predec16_ind(int32_t step, bool keep) {
    step_ind16(static_cast<uint32_t>(step) & 0xFFFF, false, keep, true);
}

void emit_postdec16_ind(int32_t step, bool keep) {
    step_ind16(static_cast<uint32_t>(step) & 0xFFFF, keep, false, true);
}

void emit_inc32(Symbol* x, int32_t a) {
    bank(x);
    ins_lit(OP_MOVLW, 1);
    ins_f(OP_ADDWF, x, a, F, nullptr, LOW);
    ins_lit(OP_MOVLW, 0);
    ins_f(OP_ADDWFC, x, a + 1, F, nullptr, LOW);
    ins_lit(OP_MOVLW, 0);
    ins_f(OP_ADDWFC, x, a + 2, F, nullptr, LOW);
    ins_f(OP_ADDWFC, x, a + 3, F, nullptr, LOW);
}

void emit_dec32(Symbol* x, int32_t a) {
    bank(x);
    ins_lit(OP_MOVLW, 1);
    ins_f(OP_SUBWF, x, a, F, nullptr, LOW);
    ins_lit(OP_MOVLW, 0);
    ins_f(OP_SUBWFB, x, a + 1, F, nullptr, LOW);
    ins_lit(OP_MOVLW, 0);
    ins_f(OP_SUBWFB, x, a + 2, F, nullptr, LOW);
    ins_f(OP_SUBWFB, x, a + 3, F, nullptr, LOW);
}

// ---- 32-bit operations ---------------------------------------------------------------------

void emit_add32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e) {
    op32(d, a, x, b, y, e, OP_ADDWF, OP_ADDWFC, "32-bit add");
}

void emit_sub32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e) {
    op32(d, a, x, b, y, e, OP_SUBWF, OP_SUBWFB, "32-bit subtract");
}

void emit_and32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e) {
    op32(d, a, x, b, y, e, OP_ANDWF, OP_ANDWF, "32-bit add");
}

void emit_or32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e) {
    op32(d, a, x, b, y, e, OP_IORWF, OP_IORWF, "32-bit or");
}

void emit_xor32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e) {
    op32(d, a, x, b, y, e, OP_XORWF, OP_XORWF, "32-bit add");
}

void emit_copy32(Symbol* d, int32_t a, Symbol* y, int32_t b) {
    if (same_place(d, a, y, b)) return;
    if (is_auto(d)) {
        // Two bytes at a time through FSR0, whose address needs W.
        emit_copy16(d, a, y, b);
        emit_copy16(d, a + 2, y, b + 2);
        return;
    }
    bank(y);
    if (copy_form(d, y) == CopyForm::MOVPF) {
        bank(d);
        for (int i = 0; i < 4; ++i) movpf_at(y, b + i, d, a + i, i == 0 ? "32-bit assignment" : nullptr, LOW);
        return;
    }
    movfp(y, b, wreg(), "32-bit assignment", LOW);
    movfp(y, b + 1, fsr1(), nullptr, LOW);
    movfp(y, b + 2, prodl(), nullptr, LOW);
    movfp(y, b + 3, prodh(), nullptr, LOW);
    bank(d);
    ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    movpf(fsr1(), d, a + 1, nullptr, LOW);
    movpf(prodl(), d, a + 2, nullptr, LOW);
    movpf(prodh(), d, a + 3, nullptr, LOW);
}

void emit_load_const32(Symbol* d, int32_t a, int32_t k) {
    static const char* const comment = "load 32-bit constant";
    const uint32_t value = static_cast<uint32_t>(k);
    bank(d);
    for (int i = 0; i < 4; ++i) {
        const uint32_t byte = (value >> (8 * i)) & 0xFF;
        if (byte == 0) {
            ins_f(OP_CLRF, d, a + i, F, comment, LOW);
        } else if (byte == 0xFF) {
            ins_f(OP_SETF, d, a + i, F, comment, LOW);
        } else {
            ins_lit(OP_MOVLW, byte, i == 0 ? comment : nullptr);
            ins_f(OP_MOVWF, d, a + i, -1, nullptr, LOW);
        }
    }
}

// ---- Widening conversions ----------------------------------------------------------------

void emit_extend8to16(Symbol* d, int32_t a, bool is_signed, bool in_place) {
    if (!d) {
        ins_f(OP_CLRF, fsr1(), 0, F, nullptr, LOW);
        if (is_signed) {
            ins_bit(OP_BTFSC, wreg(), 0, 7, LOW);
            ins_f(OP_SETF, fsr1(), 0, F, nullptr, LOW);
        }
        return;
    }
    bank(d);
    if (!in_place) ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    ins_f(OP_CLRF, d, a + 1, F, nullptr, LOW);
    if (is_signed) {
        ins_bit(OP_BTFSC, d, a, 7, LOW);
        ins_f(OP_SETF, d, a + 1, F, nullptr, LOW);
    }
}

void emit_extend8to32(Symbol* d, int32_t a, bool is_signed) {
    bank(d);
    ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    if (is_signed) {
        ins_f(OP_CLRF, wreg(), 0, F, nullptr, LOW);
        ins_bit(OP_BTFSC, d, a, 7, LOW);
        ins_f(OP_SETF, wreg(), 0, F, nullptr, LOW);
        for (int i = 1; i < 4; ++i) ins_f(OP_MOVWF, d, a + i, -1, nullptr, LOW);
    } else {
        for (int i = 1; i < 4; ++i) ins_f(OP_CLRF, d, a + i, F, nullptr, LOW);
    }
}

void emit_extend16to32(Symbol* d, int32_t a, Symbol* y, int32_t b, bool is_signed) {
    if (!same_place(d, a, y, b)) {
        bank(y);
        movfp(y, b, wreg(), nullptr, LOW);
        movfp(y, b + 1, fsr0(), nullptr, LOW);
        if (d != y && d->range == FAR_RANGE) bank(d);
        ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
        movpf(fsr0(), d, a + 1, nullptr, LOW);
    }
    if (is_signed) {
        ins_f(OP_CLRF, wreg(), 0, F, nullptr, LOW);
        ins_bit(OP_BTFSC, d, a + 1, 7, LOW);
        ins_f(OP_SETF, wreg(), 0, F, nullptr, LOW);
        ins_f(OP_MOVWF, d, a + 2, -1, nullptr, LOW);
        ins_f(OP_MOVWF, d, a + 3, -1, nullptr, LOW);
    } else {
        ins_f(OP_CLRF, d, a + 2, F, nullptr, LOW);
        ins_f(OP_CLRF, d, a + 3, F, nullptr, LOW);
    }
}
