// Rule actions for jumps and the conditions on bytes: tests that end in a
// skip, the change of sense, 0/1 values made from a condition, and the
// short-circuit joins of && and ||.
#include "codegen/action_support.h"
#include "codegen/genlayer.h"
#include "codegen/emit.h"
#include "support/cerror.h"

// Turns each jump and byte-condition rule into its emitter call, reading operands from the
// locations the storage pass gave the node or its kids. run_rule_action asks this family after the
// structure and byte families; it returns true for its own rules and false for any other. The
// short-circuit joins of rules 586-589 depend on run_middle_action having already emitted a
// placeholder jump into join_label, which is patched here once the second operand's code has been
// emitted.
bool actions_byte_conditions(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    PcodeNode* k0 = node->kids[0];
    PcodeNode* k1 = node->kids[1];
    (void)k0;
    (void)k1;
    switch (rule) {
    // ---- Jumps and 8-bit conditions
    case 544:
    // Rules 544 and 590 both become an unconditional jump to the node's target.
    case 590: emit_goto(node->target); return true;
    case 574:
    case 575: emit_flip_sense(); return true;
    case 576: emit_bool_to_w(); return true;
    case 577: emit_nbool_to_w(); return true;
    case 578: emit_bool_to_loc(loc(node).symbol, loc(node).offset); return true;
    case 579: emit_nbool_to_loc(loc(node).symbol, loc(node).offset); return true;
    case 580: case 581: case 582: case 583: case 584: case 585:
    case 651: case 652: case 653: case 654: case 655: case 656: case 657: case 658:
        return true;  // only the sense or the signedness changes
    case 586:
    case 587:
    case 588:
    case 589: {
        // The jump out of the first operand lands after the second's skip
        // (NEXT) or on the instruction after that (NEXT+1).
        MachineInstruction* jump = node->join_label;
        // Only run_middle_action fills join_label, so a null here means the middle action never
        // ran for this node.
        QRN_CHECK(jump != nullptr, "join_label != NULL");
        int32_t next = genInstructionCount();
        // The offset is relative to the jump itself: with the jump at 10 and 15 instructions
        // emitted, rule 586 stores 16 - 10 = 6 and rule 587 stores 15 - 10 = 5.
        int32_t target = (rule == 587 || rule == 589) ? next : next + 1;
        jump->operand[0].data.variable.offset = target - jump->offset;
        // The join is reached both by the jump and by falling through, so bank selections tracked
        // along the straight path are dropped.
        forget_banks();
        return true;
    }
    case 591:
    case 593: emit_test_nonzero8(wreg_loc().symbol, 0); return true;
    case 592:
    case 594: emit_test_nonzero8(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 599: emit_is_zero8(nullptr, 0, nullptr, 0); return true;
    case 600: case 601: case 602:
        emit_is_zero8(nullptr, 0, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 603: case 604:
        emit_is_zero8(loc(node).symbol, loc(node).offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 609: case 610: emit_is_zero8(nullptr, 0, nullptr, 0); return true;
    case 611: case 612: emit_is_zero8(loc(node).symbol, loc(node).offset, nullptr, 0); return true;
    case 605: case 606:
        emit_is_nonzero8(nullptr, 0, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 607: case 608:
        emit_is_nonzero8(loc(node).symbol, loc(node).offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 613: case 614: emit_is_nonzero8(nullptr, 0, nullptr, 0); return true;
    case 615: case 616: emit_is_nonzero8(loc(node).symbol, loc(node).offset, nullptr, 0); return true;
    case 617:
    case 618:
        // Only the constant's low byte counts: 0x08 tests bit 3, and a mask that is not a single
        // power of two gives bit 0.
        emit_test_bit(loc(kids[0]).symbol, loc(kids[0]).offset, bit_number(constant(k1) & 0xFF), rule == 618);
        return true;
    case 639: case 640: case 645: case 646:
        emit_test_equal8(loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 641: case 642: case 643: case 644: case 647: case 648: case 649: case 650: {
        // Kid 0 is W when the rule derived it as wreg, and otherwise its stored location.
        Loc x = kid_operand(rule, kids, 0);
        emit_test_nonzero8(x.symbol, x.offset);
        return true;
    }
    case 659: case 660: case 661: case 662: case 663: case 664: case 665: case 666:
        emit_test_relational8(node->op, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;

    // Returning false lets run_rule_action try the next family.
    default: return false;
    }
}
