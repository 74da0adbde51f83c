// Rule actions, by rule number. See actions.h.
#include "codegen/actions.h"

#include "codegen/codegen.h"
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "codegen/rules.h"
#include "codegen/selector.h"
#include "semantic/pcode.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

struct Loc {
    Symbol* symbol;
    int32_t offset;
};

Loc loc(const PcodeNode* n) { return {n->loc_symbol, n->loc_offset}; }
Loc var(const PcodeNode* n) { return {n->value.symbol, n->value.offset}; }
Loc wreg() { return {sfr("WREG"), 0}; }
Loc indf0() { return {sfr("INDF0"), 0}; }
int32_t constant(const PcodeNode* n) { return n->value.const_value; }

// The bit number of a power of two (0 for anything else).
int bit_number(uint32_t k) {
    if (k == 0 || (k & (k - 1)) != 0) return 0;
    int n = 0;
    while ((k >>= 1) != 0) ++n;
    return n;
}

// What a rule's operation is, for the message that says it has no code yet.
const char* construct_of(int rule) {
    if (rule >= 765) {
        if (rule == 773 || rule == 774 || rule == 777 || rule == 778) return "automatic variables of this size";
        if (rule >= 783) return "16- and 32-bit constants";
        return "program-memory data";
    }
    if (rule >= 744) return "single-bit assignments";
    if (rule >= 723) return "bit fields";
    if (rule >= 580) return "these conditions and comparisons";
    if (rule >= 544) return "calls, returns and switch statements";
    if (rule >= 423) return "conversions between these types";
    if (rule >= 401) return "program-memory data";
    if (rule >= 327) return "pointers";
    if (rule >= 301) return "32-bit operations";
    if (rule >= 268) return "24-bit program-memory pointers";
    if (rule >= 256) return "pointer increments";
    if (rule >= 155) return "16-bit operations";
    if (rule >= 81 && rule <= 84) return "division by a constant in this form";
    return "16-, 24- and 32-bit assignments";
}

[[noreturn]] void refuse(const PcodeNode* node, const char* text, const char* what) {
    int32_t line = current_line();
    set_current_line(node->line);
    report_error_text(text, what);
    set_current_line(line);
    throw FunctionNotCompiled{};
}

[[noreturn]] void not_available(int rule, const PcodeNode* node) {
    refuse(node, "code generation for %s is not available in this version", construct_of(rule));
}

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

// A variable the rule's instructions address directly as a file register:
// neither on the software stack nor in program memory. The static-only
// rules can still be chosen for such a variable (as a last resort, or
// because a program-memory variable is static too); their code would
// address the wrong memory, so they are refused.
Loc direct(int rule, const PcodeNode* v) {
    if (is_auto(v->value.symbol) || is_rom(v->value.symbol)) refuse_operands(rule, v);
    return var(v);
}

// Increments and decrements of a byte, in place; with the old value left in
// W for the rules that derive `wreg`.
void incdec(int rule, PcodeNode* node, Loc target) {
    const bool keep_old = grammar_rule(rule).lhs == NT_wreg;
    emit_incdec8(target.symbol, target.offset, node->step, keep_old, is_decrement(node->op));
}

// The location of a kid by the nonterminal it was derived as: W for `wreg`.
Loc operand(int rule, PcodeNode* kids[4], int i) {
    if (grammar_rule(rule).kid_nonterminals[i] == NT_wreg) return wreg();
    return loc(kids[i]);
}

}  // namespace

[[noreturn]] void refuse_operands(int rule, const PcodeNode* node) {
    refuse(node, "code generation for '%s' does not apply to these operands", grammar_rule(rule).text);
}

void run_middle_action(int rule, PcodeNode* node) {
    if (rule >= 586 && rule <= 589) {
        // The jump out of a short circuit; its target is set once the
        // second operand's code is known.
        node->join_label = goto_relative(0);
    }
}

void run_rule_action(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    PcodeNode* k0 = node->kids[0];
    PcodeNode* k1 = node->kids[1];
    switch (rule) {
    // ---- Structure
    case 1: function_entry(node->value.symbol, node->frame_size); return;
    case 2: function_exit(node->value.symbol, node->frame_size); return;
    case 3: emit_block_begin(); return;
    case 4: emit_block_end(); return;
    case 5: emit_declaration(node->value.symbol); return;
    case 6: emit_label(node->label); return;
    case 7: return;
    case 790: emit_inline_asm(node); return;

    // ---- Chain rules that move nothing
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
    case 19: case 20: case 21: case 22: case 23: case 24: return;
    case 25: emit_load_w(loc(node).symbol, loc(node).offset); return;
    case 26: emit_store_w(loc(node).symbol, loc(node).offset, false); return;
    case 27: emit_load_w(sfr("PRODL"), 0); return;
    case 392:
    case 393: emit_load_w(indf0().symbol, 0); return;

    // ---- Assignments of bytes
    case 30:
    case 31: emit_store_w(var(k0).symbol, var(k0).offset, rule == 31); return;
    case 32:
    case 44: return;  // the value was computed into the destination
    case 40:
        if (is_rom(k0->value.symbol)) {
            // A byte of program memory is written by the table-write
            // sequence, through W.
            emit_load_w(loc(kids[0]).symbol, loc(kids[0]).offset);
            emit_store_w(var(k0).symbol, var(k0).offset, false);
        } else {
            emit_copy8(var(k0).symbol, var(k0).offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        }
        return;
    case 42: emit_assign_const8(var(k0).symbol, var(k0).offset, constant(k1)); return;
    case 43: emit_store_w(loc(k0).symbol, loc(k0).offset, false); return;
    case 47: emit_assign_const8(loc(k0).symbol, loc(k0).offset, constant(k1)); return;

    // ---- Compiler temporaries: storage only
    case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56:
    case 57: case 58: case 59: case 60: return;

    // ---- 8-bit arithmetic and logic
    case 61:
    case 62: emit_add8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 63:
    case 64: emit_addlw(constant(k1)); return;
    case 65:
    case 66: emit_add8_const(loc(kids[0]).symbol, loc(kids[0]).offset, constant(k1)); return;
    case 67:
    case 68: emit_add8_const(loc(kids[0]).symbol, loc(kids[0]).offset, -constant(k1)); return;
    case 69:
    case 70: emit_sub8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 71:
    case 72: emit_mul8(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 73:
    case 74: emit_div8(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 74); return;
    case 75:
    case 76: emit_mod8(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 76); return;
    case 77:
    case 78: emit_neg8(nullptr, 0); return;
    case 79:
    case 80: emit_neg8(loc(node).symbol, loc(node).offset); return;
    case 85: emit_and8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 86: emit_andlw(constant(k1)); return;
    case 87: emit_or8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 88: emit_iorlw(constant(k1)); return;
    case 89: emit_xor8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 90: emit_xorlw(constant(k1)); return;
    case 91: emit_not8(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 92: emit_not8(wreg().symbol, 0); return;
    case 93: emit_shr8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 94: emit_shr8_const(constant(k1) & 0xFF); return;
    case 95: emit_shl8_w(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 96: emit_shl8_const(constant(k1) & 0xFF); return;

    // ---- Increments and decrements of bytes
    case 97: case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106:
    case 107: case 108: case 141: case 142: case 143: case 144: case 145: case 146:
        incdec(rule, node, direct(rule, k0));
        return;
    case 109: case 110: case 111: case 112: case 113: case 114: case 115: case 116: case 117: case 118:
    case 119: case 120: case 121: case 122: case 123: case 124: case 125: case 126: case 127: case 128:
    case 129: case 130: case 131: case 132: case 133: case 134: case 135: case 136: case 137: case 138:
    case 139: case 140: case 147: case 148: case 149: case 150: case 151: case 152: case 153: case 154:
        incdec(rule, node, indf0());
        return;

    // ---- Conversions that only relabel a byte or a pair of bytes
    case 423: case 424: case 425: case 426: case 427: case 428: case 429: case 430: case 431: case 432:
    case 433: case 434: case 435: case 436: case 437: case 438: case 439: case 440:
    case 462: case 463: case 464: case 465: case 466: case 467: case 468: case 469:
    case 490: case 491: case 492: case 493: case 494: case 495:
    case 504: case 505: case 506: case 507: case 508: case 509: case 510: case 511: case 512: case 513:
    case 514: case 515: case 516: case 517: case 518: case 519: case 520: case 521: case 522: case 523:
    case 524: case 525: case 526: case 527: case 528: case 529: case 530: case 531: case 532: case 533:
    case 534: case 535: case 536: case 537: case 538: case 539: case 540: case 541:
        return;

    // ---- Jumps and 8-bit conditions
    case 544:
    case 590: emit_goto(node->target); return;
    case 574:
    case 575: emit_flip_sense(); return;
    case 576: emit_bool_to_w(); return;
    case 577: emit_nbool_to_w(); return;
    case 578: emit_bool_to_loc(loc(node).symbol, loc(node).offset); return;
    case 579: emit_nbool_to_loc(loc(node).symbol, loc(node).offset); return;
    case 580: case 581: case 582: case 583: case 584: case 585:
    case 651: case 652: case 653: case 654: case 655: case 656: case 657: case 658:
        return;  // only the sense or the signedness changes
    case 586:
    case 587:
    case 588:
    case 589: {
        // The jump out of the first operand lands after the second's skip
        // (NEXT) or on the instruction after that (NEXT+1).
        MachineInstruction* jump = node->join_label;
        QRN_CHECK(jump != nullptr, "join_label != NULL");
        int32_t next = genInstructionCount();
        int32_t target = (rule == 587 || rule == 589) ? next : next + 1;
        jump->operand[0].data.variable.offset = target - jump->offset;
        forget_banks();
        return;
    }
    case 591:
    case 593: emit_test_nonzero8(wreg().symbol, 0); return;
    case 592:
    case 594: emit_test_nonzero8(loc(kids[0]).symbol, loc(kids[0]).offset); return;
    case 599: emit_is_zero8(nullptr, 0, nullptr, 0); return;
    case 600: case 601: case 602:
        emit_is_zero8(nullptr, 0, loc(kids[0]).symbol, loc(kids[0]).offset);
        return;
    case 603: case 604:
        emit_is_zero8(loc(node).symbol, loc(node).offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        return;
    case 609: case 610: emit_is_zero8(nullptr, 0, nullptr, 0); return;
    case 611: case 612: emit_is_zero8(loc(node).symbol, loc(node).offset, nullptr, 0); return;
    case 605: case 606:
        emit_is_nonzero8(nullptr, 0, loc(kids[0]).symbol, loc(kids[0]).offset);
        return;
    case 607: case 608:
        emit_is_nonzero8(loc(node).symbol, loc(node).offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        return;
    case 613: case 614: emit_is_nonzero8(nullptr, 0, nullptr, 0); return;
    case 615: case 616: emit_is_nonzero8(loc(node).symbol, loc(node).offset, nullptr, 0); return;
    case 617:
    case 618:
        emit_test_bit(loc(kids[0]).symbol, loc(kids[0]).offset, bit_number(constant(k1) & 0xFF), rule == 618);
        return;
    case 639: case 640: case 645: case 646:
        emit_test_equal8(loc(kids[0]).symbol, loc(kids[0]).offset);
        return;
    case 641: case 642: case 643: case 644: case 647: case 648: case 649: case 650: {
        Loc x = operand(rule, kids, 0);
        emit_test_nonzero8(x.symbol, x.offset);
        return;
    }
    case 659: case 660: case 661: case 662: case 663: case 664: case 665: case 666:
        emit_test_relational8(node->op, loc(kids[0]).symbol, loc(kids[0]).offset);
        return;

    // ---- Leaves
    case 765: case 772: case 776: case 780: return;  // the variable is its own location
    case 766:
    case 767: load_auto_address(node->value.symbol, node->value.offset); return;
    case 783: emit_load_const8(constant(node)); return;

    default: not_available(rule, node);
    }
}
