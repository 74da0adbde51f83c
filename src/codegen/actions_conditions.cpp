// Rule actions for the conditions wider than a byte and on bits: one-bit
// fields alone and in pairs, a bit of a 16-bit value, 16-bit zero,
// equality, sign and ordering tests against a constant, W:FSR1 or a
// location, and the 24-bit tests of program-memory pointers.
//
// Each action only reads the matched nodes and hands their locations to an
// emitter of emit_cond.cpp; the emitter leaves a skip as its last
// instruction in the sense the rule names. Tests of a logical not of the
// opposite sense, and comparisons of a condition with 0, change the sense
// only and emit nothing.
#include "codegen/action_support.h"
#include "codegen/emit.h"
#include "semantic/pcode.h"

namespace {

// A one-bit field operand of a two-field test: the pattern position is
// I_GETBITF(loc8) or I_LNOT8(I_GETBITF(loc8)); `kid` is the loc8 node.
BitOperand field_operand(const PcodeNode* position, const PcodeNode* kid) {
    const bool negated = position->op == I_LNOT8;
    const PcodeNode* field = negated ? position->kids[0] : position;
    Loc l = loc(kid);
    return {l.symbol, l.offset, static_cast<int>(field->bit_offset), negated};
}

}  // namespace

bool actions_conditions(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    PcodeNode* k1 = node->kids[1];
    switch (rule) {
    // ---- One-bit fields and single bits
    case 595:
    case 597:
        emit_test_bit(loc(kids[0]).symbol, loc(kids[0]).offset, node->bit_offset, rule == 597);
        return true;
    case 596:
    case 598:
        emit_test_bit(loc(kids[0]).symbol, loc(kids[0]).offset, node->kids[0]->bit_offset, rule == 596);
        return true;
    case 619:
    case 621:
        emit_test_bit(loc(kids[0]).symbol, loc(kids[0]).offset, bit_number(constant(k1) & 0xFFFF), rule == 621);
        return true;
    case 620:
    case 622:
        emit_test_bit(loc(kids[0]).symbol, loc(kids[0]).offset + 1, bit_number(constant(k1) & 0xFFFF) - 8,
                      rule == 622);
        return true;
    case 623: case 624: case 625: case 626: case 627: case 628: case 629: case 630:
    case 631: case 632: case 633: case 634: case 635: case 636: case 637: case 638:
        emit_test_two_bits(field_operand(node->kids[0], kids[0]), field_operand(node->kids[1], kids[1]),
                           rule <= 630);
        return true;

    // ---- 16-bit
    case 669: case 670: case 671: case 672:
        emit_test_equal16(loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 673: case 674: case 677: case 678: case 681: case 683:
        emit_test_nonzero16(loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 675: case 676: case 679: case 680: case 682: case 684:
        emit_test_nonzero16(nullptr, 0);
        return true;
    case 685:
    case 686: return true;  // only the sense changes
    case 687: case 688: case 689: case 690: case 691: case 692: case 693: case 694:
        emit_test_relational16(node->op, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 695: case 696: case 697: case 698: case 699: case 700: case 701: case 702:
        emit_test_relational16_loc(node->op, loc(kids[0]).symbol, loc(kids[0]).offset, loc(kids[1]).symbol,
                                   loc(kids[1]).offset);
        return true;
    case 703: case 704: case 705: case 706: case 707: case 708: case 709: case 710:
        emit_test_relational16_const(node->op, loc(kids[0]).symbol, loc(kids[0]).offset, constant(k1));
        return true;
    case 711: emit_test_sign16(loc(kids[0]).symbol, loc(kids[0]).offset); return true;

    // ---- 24-bit
    case 712:
    case 713:
        emit_test_equal24(loc(kids[0]).symbol, loc(kids[0]).offset, loc(kids[1]).symbol, loc(kids[1]).offset);
        return true;
    case 714: case 715: case 716:
        emit_test_nonzero24(loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 717:
    case 718: return true;  // only the sense changes
    case 719: case 720: case 721: case 722:
        emit_test_relational24(node->op, loc(kids[0]).symbol, loc(kids[0]).offset, loc(kids[1]).symbol,
                               loc(kids[1]).offset);
        return true;

    default: return false;
    }
}
