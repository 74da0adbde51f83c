// Rule actions for bit fields and single-bit assignments.
//
// I_GETBITF and I_SETBITF carry the field's bit_offset and bit_width; their
// kid 0 is the variable, whose offset selects the field's byte. The copy
// rules find the source field under the logical or bitwise not and the sign
// relabelling that may wrap it. The single-bit rules (744-764) set, toggle
// or clear bit N of a static variable of 1, 2 or 4 bytes for an OR, XOR or
// AND with a constant whose single set (or, for AND, single clear) bit is N:
// the byte is the variable's offset plus N / 8, the bit N % 8. Fields reached
// through a pointer are read and written through INDF0.
#include "codegen/action_support.h"
#include "codegen/codegen.h"
#include "codegen/emit.h"
#include "codegen/selector.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/types.h"

namespace {

// The I_GETBITF under the value of a copy rule.
const PcodeNode* source_field(const PcodeNode* value) {
    while (value && value->op != I_GETBITF) value = value->kids[0];
    return value;
}

// The bit a single-bit rule works on, by the width of its assignment.
uint32_t width_mask(int op) {
    switch (op) {
    case I_MOV8: return 0xFFu;
    case I_MOV16: return 0xFFFFu;
    default: return 0xFFFFFFFFu;
    }
}

void single_bit(const PcodeNode* node, int kind) {
    const PcodeNode* v = node->kids[0];
    uint32_t k = static_cast<uint32_t>(constant(node->kids[1]->kids[1])) & width_mask(node->op);
    if (kind == 0) k = ~k & width_mask(node->op);
    const int bit = bit_number(k);
    Symbol* x = v->value.symbol;
    const int32_t a = v->value.offset + bit / 8;
    if (kind == 2) emit_bit_toggle(x, a, bit % 8);
    else emit_bit_setclear(x, a, bit % 8, kind == 1);
}

// Whether the assignment's value is used: a store at the root of its
// statement leaves W free.
bool value_used(const PcodeNode* node) { return !selector_value_discarded(node); }

// A field of a signed type reads as a signed value.
bool is_signed(const PcodeNode* field) { return field->basetype == CHAR_TYPE; }

// FSR0 = the near address at p+b.
void near_pointer(Loc p) {
    bank(p.symbol);
    movfp(p.symbol, p.offset, sfr("FSR0"));
}

}  // namespace

bool actions_bitfields(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    (void)kids;
    PcodeNode* k0 = node->kids[0];
    PcodeNode* k1 = node->kids[1];
    switch (rule) {
    case 723:
        emit_bitfield_load(k0->value.symbol, k0->value.offset, node->bit_offset, node->bit_width, is_signed(node));
        return true;
    case 724:
        emit_bitfield_store(k0->value.symbol, k0->value.offset, node->bit_offset, node->bit_width, value_used(node),
                            is_signed(node));
        return true;
    case 725:
        emit_bit_setclear(k0->value.symbol, k0->value.offset, node->bit_offset, (constant(k1) & 1) != 0);
        return true;
    case 726: case 727: case 728: case 729: case 730: case 731: case 732: {
        const PcodeNode* from = source_field(k1);
        const PcodeNode* y = from->kids[0];
        emit_bit_copy(k0->value.symbol, k0->value.offset, node->bit_offset, y->value.symbol, y->value.offset,
                      from->bit_offset, rule != 726);
        return true;
    }
    case 733: case 734: case 735: case 736: case 737: case 738:
        emit_bit_toggle(k0->value.symbol, k0->value.offset, node->bit_offset);
        return true;

    // ---- Fields reached through a near pointer
    case 739:
        movfp(sfr("WREG"), 0, sfr("FSR0"));
        emit_bitfield_load(sfr("INDF0"), 0, node->bit_offset, node->bit_width, is_signed(node));
        return true;
    case 740:
        near_pointer(loc(kids[0]));
        emit_bitfield_load(sfr("INDF0"), 0, node->bit_offset, node->bit_width, is_signed(node));
        return true;
    case 741:
        near_pointer(loc(kids[0]));
        emit_bitfield_store(sfr("INDF0"), 0, node->bit_offset, node->bit_width, value_used(node), is_signed(node));
        return true;

    // ---- Fields reached through a far pointer: FSR0 and BSR from the
    // pointer; a value to store waits in PRODL while W computes the bank.
    case 742: {
        const Loc p = loc(kids[0]);
        emit_far_pointer_loc(p.symbol, p.offset);
        emit_bitfield_load(sfr("INDF0"), 0, node->bit_offset, node->bit_width, is_signed(node));
        return true;
    }
    case 743: {
        const Loc p = loc(kids[0]);
        ins_f(OP_MOVWF, sfr("PRODL"), 0, -1, nullptr, RELOCT_LOW);
        emit_far_pointer_loc(p.symbol, p.offset);
        movfp(sfr("PRODL"), 0, sfr("WREG"));
        emit_bitfield_store(sfr("INDF0"), 0, node->bit_offset, node->bit_width, value_used(node), is_signed(node));
        return true;
    }

    // ---- Single bits of static variables
    case 744: case 745: case 746: case 747: case 748: case 749: case 750: single_bit(node, 1); return true;
    case 751: case 752: case 753: case 754: case 755: case 756: case 757: single_bit(node, 2); return true;
    case 758: case 759: case 760: case 761: case 762: case 763: case 764: single_bit(node, 0); return true;

    default: return false;
    }
}
