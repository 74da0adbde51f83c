// Bit fields: reads, writes and single-bit operations.
//
// A field lies within one byte of its variable: the byte at the variable's
// offset, bits n to n + w - 1. A read masks the byte and rotates the field
// down to bit 0 (the value is not sign-extended); a write rotates the new
// value up to bit n and merges it with the bits around the field by
// old ^ ((old ^ new) & mask), so the field's previous bits are replaced and
// the others stay. One-bit fields use the bit instructions directly.
//
// A variable on the software stack is reached through FSR0/INDF0; the byte
// being written stays in W across the address load through PRODL. A store
// whose value is used reads the field back into W. Rotations
// by n use the nibble swap where it saves instructions: a rotation by 4 is
// one swapf, by 3 or 5 a swapf and one single rotation, by 6 or 7 the
// opposite rotation by 2 or 1.
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {


Symbol* reg(const char* name) { return sfr(name); }

void rotate_w(uint8_t opcode) { ins_f(opcode, reg("WREG"), 0, F, nullptr, RELOCT_LOW); }

// W rotated left by n (0-7).
void rotate_w_left(int n) {
    switch (n & 7) {
    case 0: break;
    case 1: rotate_w(OP_RLNCF); break;
    case 2: rotate_w(OP_RLNCF); rotate_w(OP_RLNCF); break;
    case 3: rotate_w(OP_SWAPF); rotate_w(OP_RRNCF); break;
    case 4: rotate_w(OP_SWAPF); break;
    case 5: rotate_w(OP_SWAPF); rotate_w(OP_RLNCF); break;
    case 6: rotate_w(OP_RRNCF); rotate_w(OP_RRNCF); break;
    case 7: rotate_w(OP_RRNCF); break;
    }
}

// W rotated right by n (0-7).
void rotate_w_right(int n) { rotate_w_left((8 - (n & 7)) & 7); }

void check_ram(const Symbol* x) {
    if (is_rom(x)) report_message(999, "bitfield detected in ROM");
}

// The operand that designates the field's byte: the variable itself, or
// INDF0 after FSR0 has been loaded with the address of an automatic one.
struct Byte {
    Symbol* symbol;
    int32_t offset;
};

Byte field_byte(Symbol* x, int32_t a, bool keep_w) {
    check_ram(x);
    if (!is_auto(x)) return {x, a};
    if (keep_w) ins_f(OP_MOVWF, reg("PRODL"), 0, -1, nullptr, RELOCT_LOW);
    load_auto_address(x, a);
    if (keep_w) movfp(reg("PRODL"), 0, reg("WREG"), nullptr, RELOCT_LOW);
    return {reg("INDF0"), 0};
}

bool near_range(const Symbol* s) { return get_symbol_range(s) == NEAR_RANGE; }

// W = the field's value from its byte, whose bank is selected.
void load_field(Byte f, int n, int w, bool is_signed) {
    if (w == 1) {
        ins_lit(OP_MOVLW, 0);
        ins_bit(OP_BTFSC, f.symbol, f.offset, n);
        ins_lit(OP_MOVLW, is_signed ? 0xFF : 1);
        return;
    }
    QRN_CHECK(n >= 0 && n <= 7, "0");
    movfp(f.symbol, f.offset, reg("WREG"));
    ins_lit(OP_ANDLW, ((1 << w) - 1) << n);
    rotate_w_right(n);
    if (is_signed && w < 8) {
        // (v ^ m) - m with m the field's sign bit extends the sign.
        const int32_t m = 1 << (w - 1);
        ins_lit(OP_XORLW, m);
        ins_lit(OP_ADDLW, -m);
    }
}

}  // namespace

void emit_bit_setclear(Symbol* x, int32_t a, int n, bool set) {
    Byte f = field_byte(x, a, false);
    bank(f.symbol);
    ins_bit(set ? OP_BSF : OP_BCF, f.symbol, f.offset, n);
}

void emit_bit_toggle(Symbol* x, int32_t a, int n) {
    Byte f = field_byte(x, a, false);
    bank(f.symbol);
    ins_bit(OP_BTG, f.symbol, f.offset, n);
}

void emit_bitfield_store(Symbol* x, int32_t a, int n, int w, bool keep_value, bool is_signed) {
    Byte f = field_byte(x, a, true);
    if (n + w >= 9) report_message(999, "bitfields cannot cross byte boundaries.");
    if (w == 1) {
        // The field takes bit 0 of the value, as a conversion to a one-bit
        // field does.
        bank(f.symbol);
        ins_bit(OP_BCF, f.symbol, f.offset, n);
        ins_bit(OP_BTFSC, reg("WREG"), 0, 0, RELOCT_LOW);
        ins_bit(OP_BSF, f.symbol, f.offset, n);
    } else {
        const int32_t mask = ((1 << w) - 1) << n;
        rotate_w_left(n);
        bank(f.symbol);
        ins_f(OP_XORWF, f.symbol, f.offset, W);
        ins_lit(OP_ANDLW, mask);
        ins_f(OP_XORWF, f.symbol, f.offset, F);
    }
    // The value of the assignment is the field's new value: the stored
    // bits read back, W having served the merge.
    if (keep_value) load_field(f, n, w, is_signed);
}

void emit_bitfield_load(Symbol* x, int32_t a, int n, int w, bool is_signed) {
    Byte f = field_byte(x, a, false);
    bank(f.symbol);
    load_field(f, n, w, is_signed);
}

void emit_bit_copy(Symbol* x, int32_t a, int n, Symbol* y, int32_t e, int m, bool negate) {
    check_ram(x);
    check_ram(y);
    if (x == y && a == e && n == m) {
        // A bit copied onto itself stays; its complement is a toggle.
        if (negate) emit_bit_toggle(x, a, n);
        return;
    }
    Byte d = field_byte(x, a, false);
    bank(d.symbol);
    ins_bit(OP_BCF, d.symbol, d.offset, n);
    bank(y);
    // The short form sets x's bit with y's bank selected: right when x
    // needs no bank, or has the bank that y's selection leaves.
    const bool fixed_x = x->bank_known != 0, fixed_y = y->bank_known != 0;
    const bool banks_may_differ =
        !fixed_x || !fixed_y || (x->bank_type == y->bank_type && x->bank != y->bank);
    if (!near_range(x) && !near_range(y) && x != y && banks_may_differ) {
        ins_bit(negate ? OP_BTFSC : OP_BTFSS, y, e, m);
        MachineInstruction* skip = goto_relative(2);
        const int selected = bank(d.symbol);
        skip->operand[0].data.variable.offset = 2 + selected;
        ins_bit(OP_BSF, d.symbol, d.offset, n);
        // Two paths meet here with different banks selected.
        forget_banks();
        return;
    }
    ins_bit(negate ? OP_BTFSS : OP_BTFSC, y, e, m);
    ins_bit(OP_BSF, d.symbol, d.offset, n);
}
