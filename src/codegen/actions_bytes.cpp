// Rule actions for bytes: moves between W and data memory, assignments,
// compiler temporaries, 8-bit arithmetic and logic, increments and
// decrements, the conversions that only relabel a byte, and the leaves.
#include "codegen/action_support.h"
#include "codegen/codegen.h"
#include "codegen/genlayer.h"
#include "codegen/emit.h"

namespace {

bool is_decrement(int op) {
    switch (op) {
    case I_PREDEC8U:
    case I_PREDEC8S:
    case I_PSTDEC8U:
    case I_PSTDEC8S:
    case I_PREDEC8RAM:
    case I_PSTDEC8RAM: return true;
    default: return false;
    }
}

// Increments and decrements of a byte, in place; with the old value left in
// W for the rules that derive `wreg`.
void incdec(int rule, PcodeNode* node, Loc target) {
    const bool keep_old = grammar_rule(rule).lhs == NT_wreg;
    emit_incdec8(target.symbol, target.offset, node->step, keep_old, is_decrement(node->op));
}

}  // namespace

bool actions_bytes(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    PcodeNode* k0 = node->kids[0];
    PcodeNode* k1 = node->kids[1];
    (void)k0;
    (void)k1;
    switch (rule) {
    // ---- Chain rules that move nothing
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
    case 19: case 20: case 21: case 22: case 23: case 24: return true;
    case 25: emit_load_w(loc(node).symbol, loc(node).offset); return true;
    case 26: emit_store_w(loc(node).symbol, loc(node).offset, false); return true;
    case 27: emit_load_w(sfr("PRODL"), 0); return true;
    case 392:
    case 393: emit_load_w(indf0_loc().symbol, 0); return true;

    // ---- Assignments of bytes
    case 30:
    case 31: emit_store_w(var(k0).symbol, var(k0).offset, rule == 31); return true;
    case 32:
    case 44: return true;  // the value was computed into the destination
    case 40:
        if (is_rom(k0->value.symbol)) {
            // A byte of program memory is written by the table-write
            // sequence, through W.
            emit_load_w(loc(kids[0]).symbol, loc(kids[0]).offset);
            emit_store_w(var(k0).symbol, var(k0).offset, false);
        } else {
            emit_copy8(var(k0).symbol, var(k0).offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        }
        return true;
    case 42: emit_assign_const8(var(k0).symbol, var(k0).offset, constant(k1)); return true;
    case 43: emit_store_w(loc(k0).symbol, loc(k0).offset, false); return true;
    case 47: emit_assign_const8(loc(k0).symbol, loc(k0).offset, constant(k1)); return true;

    // ---- Compiler temporaries: storage only
    case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56:
    case 57: case 58: case 59: case 60: return true;

    // ---- 8-bit arithmetic and logic
    case 61:
    case 62: emit_add8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 63:
    case 64: emit_addlw(constant(k1)); return true;
    case 65:
    case 66: emit_add8_const(loc(kids[0]).symbol, loc(kids[0]).offset, constant(k1)); return true;
    case 67:
    case 68: emit_add8_const(loc(kids[0]).symbol, loc(kids[0]).offset, -constant(k1)); return true;
    case 69:
    case 70: emit_sub8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 71:
    case 72: emit_mul8(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 73:
    case 74: emit_div8(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 74); return true;
    case 75:
    case 76: emit_mod8(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 76); return true;
    case 77:
    case 78: emit_neg8(nullptr, 0); return true;
    case 79:
    case 80: emit_neg8(loc(node).symbol, loc(node).offset); return true;
    case 85: emit_and8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 86: emit_andlw(constant(k1)); return true;
    case 87: emit_or8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 88: emit_iorlw(constant(k1)); return true;
    case 89: emit_xor8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 90: emit_xorlw(constant(k1)); return true;
    case 91: emit_not8(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 92: emit_not8(wreg_loc().symbol, 0); return true;
    case 93: emit_shr8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 94: emit_shr8_const(constant(k1) & 0xFF); return true;
    case 95: emit_shl8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 96: emit_shl8_const(constant(k1) & 0xFF); return true;

    // ---- Increments and decrements of bytes
    case 97: case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106:
    case 107: case 108: case 142: case 143: case 145: case 146:
        incdec(rule, node, direct(rule, k0));
        return true;
    case 141:
    case 144:
        // A near-pointer variable on the software stack is stepped through
        // FSR0; when the value is used, the node has temporary bytes of its
        // own (the storage pass gave them) and gets a copy.
        if (is_auto(k0->value.symbol)) {
            load_auto_address(k0->value.symbol, k0->value.offset);
            incdec(rule, node, indf0_loc());
            if (!is_auto(loc(node).symbol)) emit_copy8(loc(node).symbol, loc(node).offset, indf0_loc().symbol, 0);
            return true;
        }
        incdec(rule, node, direct(rule, k0));
        return true;
    case 109: case 110: case 111: case 112: case 113: case 114: case 115: case 116: case 117: case 118:
    case 119: case 120: case 121: case 122: case 123: case 124: case 125: case 126: case 127: case 128:
    case 129: case 130: case 131: case 132: case 133: case 134: case 135: case 136: case 137: case 138:
    case 139: case 140: case 147: case 148: case 149: case 150: case 151: case 152: case 153: case 154:
        incdec(rule, node, indf0_loc());
        return true;

    // ---- Conversions that only relabel a byte or a pair of bytes
    case 423: case 424: case 425: case 426: case 427: case 428: case 429: case 430: case 431: case 432:
    case 433: case 434: case 435: case 436: case 437: case 438: case 439: case 440:
    case 462: case 463: case 464: case 465: case 466: case 467: case 468: case 469:
    case 490: case 491: case 492: case 493: case 494: case 495:
    case 504: case 505: case 506: case 507: case 508: case 509: case 510: case 511: case 512: case 513:
    case 514: case 515: case 516: case 517: case 518: case 519: case 520: case 521: case 522: case 523:
    case 524: case 525: case 526: case 527: case 528: case 529: case 530: case 531: case 532: case 533:
    case 534: case 535: case 536: case 537: case 538: case 539: case 540: case 541:
        return true;

    // ---- Leaves
    case 765: case 772: case 776: case 780: return true;  // the variable is its own location
    case 766:
    case 767: load_auto_address(node->value.symbol, node->value.offset); return true;
    case 783: emit_load_const8(constant(node)); return true;

    default: return false;
    }
}
