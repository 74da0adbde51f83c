// Data-memory pointers: addresses of variables, the loading of FSR0 (and
// for far pointers the bank register) from a pointer, reads and writes
// through the indirect register INDF0, and far-pointer arithmetic.
//
// A near pointer is one byte, an address the indirect register reaches with
// whatever bank is selected. A far pointer is two bytes: the address within
// a bank, then the bank number h. Pointing FSR0 at a far object also sets
// BSR from h: with far pointers to general-purpose registers (/Op) BSR is h
// with its nibbles swapped (GPR bank h); otherwise it is that ORed with h,
// so the SFR bank is h too. Once BSR has been set from a pointer, no bank is
// assumed selected any more.
//
// A far access never changes BSR between setting it from the pointer and the
// last access through INDF0: values that must land in a banked location are
// parked in W, FSR1 and PRODL until the accesses are done. The same holds for
// a near access whose destination is far: selecting the destination's bank
// would change where INDF0 points, so the bytes are read first.
//
// Operands: file registers carry RELOCT_LOW, except the read of a far
// pointer's high byte into FSR1 in the arithmetic (RELOCT_FILEREG); the
// peripheral operand of movfp and movpf carries RELOCT_P; the bank of a
// variable is RELOCT_HIGH of its address, its address within the bank
// RELOCT_LOW as a literal.
#include "codegen/codegen_settings.h"
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/types.h"

namespace {



bool far_to_gpr() { return get_far_ram_pointers_to_gpr(); }

// movlw with a relocated literal: a byte of a symbol's address.
void movlw_address(Symbol* v, int32_t offset, uint16_t reloc) {
    MachineInstruction* e = ins(OP_MOVLW);
    genVariableOperand(e, 0, v, offset, reloc);
}

// BSR from the bank number in W (clobbers W); `bank_at` is the location the
// bank number was read from, ORed back in for the SFR nibble.
void bank_from_w(Symbol* bank_at, int32_t offset) {
    ins_f(OP_SWAPF, wreg(), 0, F, nullptr, LOW);
    ins_f(OP_IORWF, bank_at, offset, W, nullptr, LOW);
    ins_f(OP_MOVWF, bsr(), 0, -1, nullptr, LOW);
}

// BSR from the bank number at p+a, which the current bank reaches.
void bank_from_location(Symbol* p, int32_t a) {
    if (far_to_gpr()) {
        movfp(p, a, bsr(), nullptr, LOW);
        ins_f(OP_SWAPF, bsr(), 0, F, nullptr, LOW);
    } else {
        movfp(p, a, wreg(), nullptr, LOW);
        bank_from_w(p, a);
    }
}

// The low byte of an automatic variable's address: W = _stack + k.
void auto_address_w(Symbol* v, int32_t b) {
    Symbol* stack = sfr("_stack");
    bank(stack);
    movfp(stack, 0, wreg(), nullptr, LOW);
    const int32_t k = auto_offset(v, b);
    if (k != 0) ins_lit(OP_ADDLW, k);
}

}  // namespace

// ---- Loading FSR0 (and BSR) from a pointer --------------------------------------------

void emit_far_pointer_w() {
    ins_f(OP_MOVWF, fsr0(), 0, -1, nullptr, LOW);
    if (far_to_gpr()) {
        movfp(fsr1(), 0, bsr(), nullptr, LOW);
        ins_f(OP_SWAPF, bsr(), 0, F, nullptr, LOW);
    } else {
        movfp(fsr1(), 0, wreg(), nullptr, LOW);
        bank_from_w(fsr1(), 0);
    }
    forget_banks();
}

void emit_far_pointer_loc(Symbol* p, int32_t a) {
    bank(p);
    movfp(p, a, fsr0(), nullptr, LOW);
    bank_from_location(p, a + 1);
    forget_banks();
}

void emit_near_pointer_loc(Symbol* p, int32_t a) {
    bank(p);
    movfp(p, a, fsr0(), nullptr, LOW);
}

// ---- Stores through far pointers ---------------------------------------------------------

namespace {

// FSR0 and BSR from the far pointer at p+a, then the byte in W stored
// through it; the value waits in PRODL while W computes the bank.
void store_low_far(Symbol* p, int32_t a, bool keep, const char* comment) {
    bank(p);
    movfp(p, a, fsr0(), comment, LOW);
    if (far_to_gpr()) {
        movfp(p, a + 1, bsr(), nullptr, LOW);
        ins_f(OP_SWAPF, bsr(), 0, F, nullptr, LOW);
        ins_f(OP_MOVWF, indf0(), 0, -1, "store the value", LOW);
        return;
    }
    ins_f(OP_MOVWF, prodl(), 0, -1, nullptr, LOW);
    movfp(p, a + 1, wreg(), nullptr, LOW);
    bank_from_w(p, a + 1);
    movfp(prodl(), 0, indf0(), nullptr, LOW);
    if (keep) movfp(prodl(), 0, wreg(), nullptr, LOW);
}

}  // namespace

void emit_store8_far(Symbol* p, int32_t a, bool keep) {
    store_low_far(p, a, keep, nullptr);
    forget_banks();
}

void emit_store16_far(Symbol* p, int32_t a, bool keep) {
    store_low_far(p, a, keep, "store 16-bit to far ram ptr");
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(fsr1(), indf0(), 0, nullptr, LOW);
    forget_banks();
}

void emit_store_const_far(int32_t k, int n) {
    emit_far_pointer_w();
    ins_lit(OP_MOVLW, k & 0xFF);
    ins_f(OP_MOVWF, indf0(), 0, -1, nullptr, LOW);
    if (n == 2) {
        ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
        ins_lit(OP_MOVLW, (k >> 8) & 0xFF);
        ins_f(OP_MOVWF, indf0(), 0, -1, nullptr, LOW);
    }
}

// ---- Stores through near pointers --------------------------------------------------------

void emit_store8_near_loc(Symbol* p, int32_t a, Symbol* y, int32_t b) {
    if (is_far(y)) {
        // Selecting y's bank would move INDF0: the byte goes through W.
        bank(y);
        movfp(y, b, wreg(), nullptr, LOW);
        emit_near_pointer_loc(p, a);
        ins_f(OP_MOVWF, indf0(), 0, -1, nullptr, LOW);
        return;
    }
    emit_near_pointer_loc(p, a);
    bank(y);
    movfp(y, b, indf0(), nullptr, LOW);
}

void emit_store16_near(Symbol* p, int32_t a, Symbol* y, int32_t b) {
    if (y && is_far(y)) {
        // Selecting y's bank would move INDF0: the value goes through
        // W:FSR1 before the pointer is loaded.
        bank(y);
        movfp(y, b, wreg(), nullptr, LOW);
        movfp(y, b + 1, fsr1(), nullptr, LOW);
        y = nullptr;
    }
    emit_near_pointer_loc(p, a);
    if (y) {
        bank(y);
        movfp(y, b, indf0(), nullptr, LOW);
        ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
        movfp(y, b + 1, indf0(), nullptr, LOW);
        return;
    }
    ins_f(OP_MOVWF, indf0(), 0, -1, "store the value", LOW);
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(fsr1(), indf0(), 0, nullptr, LOW);
}

void emit_store_const_near(int32_t k, int n) {
    ins_f(OP_MOVWF, fsr0(), 0, -1, nullptr, LOW);
    ins_lit(OP_MOVLW, k & 0xFF);
    ins_f(OP_MOVWF, indf0(), 0, -1, nullptr, LOW);
    if (n == 2) {
        ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
        ins_lit(OP_MOVLW, (k >> 8) & 0xFF);
        ins_f(OP_MOVWF, indf0(), 0, -1, nullptr, LOW);
    }
}

// ---- Addresses of variables ----------------------------------------------------------------

void emit_address_far(Symbol* d, int32_t a, Symbol* v, int32_t b) {
    Symbol* high_target = d ? d : fsr1();
    const int32_t high_offset = d ? a + 1 : 0;
    if (is_auto(v)) {
        // The software stack lies in one bank: its high byte is the bank of
        // every automatic variable.
        if (d) bank(d);
        movlw_address(sfr("_stack"), 0, RELOCT_HIGH);
        ins_f(OP_MOVWF, high_target, high_offset, -1, nullptr, LOW);
        auto_address_w(v, b);
        if (d) {
            bank(d);
            ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
        }
        return;
    }
    if (d) bank(d);
    movlw_address(v, 0, RELOCT_HIGH);
    ins_f(OP_MOVWF, high_target, high_offset, -1, nullptr, LOW);
    movlw_address(v, b, LOW);
    if (d) ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
}

void emit_address_near(Symbol* d, int32_t a, Symbol* v, int32_t b) {
    if (is_auto(v)) auto_address_w(v, b);
    else movlw_address(v, b, LOW);
    if (d) {
        bank(d);
        ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    }
}

// ---- Reads through FSR0 ----------------------------------------------------------------------

void emit_read16_ind() {
    movpf(indf0(), wreg(), 0, nullptr, LOW);
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(indf0(), fsr1(), 0, nullptr, LOW);
}

void emit_read16_ind_loc(Symbol* d, int32_t a) {
    if (is_far(d)) {
        // d's bank would move INDF0: read first, then store.
        emit_read16_ind();
        bank(d);
        ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
        movpf(fsr1(), d, a + 1, nullptr, LOW);
        return;
    }
    bank(d);
    movpf(indf0(), d, a, nullptr, LOW);
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(indf0(), d, a + 1, nullptr, LOW);
}

void emit_read24_ind(Symbol* d, int32_t a, bool far) {
    if (!far && !is_far(d)) {
        bank(d);
        movpf(indf0(), d, a, nullptr, LOW);
        ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
        movpf(indf0(), d, a + 1, nullptr, LOW);
        ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
        movpf(indf0(), d, a + 2, nullptr, LOW);
        return;
    }
    // BSR must not change before the three reads are done.
    movpf(indf0(), wreg(), 0, nullptr, LOW);
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(indf0(), fsr1(), 0, nullptr, LOW);
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(indf0(), prodl(), 0, nullptr, LOW);
    bank(d);
    ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    movpf(fsr1(), d, a + 1, nullptr, LOW);
    movpf(prodl(), d, a + 2, nullptr, LOW);
}

void emit_read32_ind(Symbol* d, int32_t a) {
    // BSR must not change before the four reads are done.
    movpf(indf0(), wreg(), 0, nullptr, LOW);
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(indf0(), fsr1(), 0, nullptr, LOW);
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(indf0(), prodl(), 0, nullptr, LOW);
    ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
    movpf(indf0(), sfr("PRODH"), 0, nullptr, LOW);
    bank(d);
    ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    movpf(fsr1(), d, a + 1, nullptr, LOW);
    movpf(prodl(), d, a + 2, nullptr, LOW);
    movpf(sfr("PRODH"), d, a + 3, nullptr, LOW);
}

// ---- Far-pointer arithmetic --------------------------------------------------------------------

void emit_far_add8_w(Symbol* p, int32_t a, bool subtract) {
    bank(p);
    ins_f(subtract ? OP_SUBWF : OP_ADDWF, p, a, W, nullptr, LOW);
    movfp(p, a + 1, fsr1(), nullptr, RELOCT_FILEREG);
}

void emit_far_add8_loc(Symbol* x, int32_t b) {
    bank(x);
    ins_f(OP_ADDWF, x, b, W, nullptr, LOW);
}
