// Rule actions for data-memory pointers: addresses of variables, FSR0 (and
// for far pointers BSR) loaded from a pointer in W, W:FSR1 or a location,
// reads and writes through INDF0 at every width, far-pointer arithmetic and
// the increments of far-pointer variables, and the leaves that point FSR0
// at an automatic variable of two or more bytes.
//
// Far-pointer arithmetic and increments change the low byte only: an
// object never straddles a bank, so there is nothing to carry into the
// bank number. The emitters are in emit_pointers.cpp.
#include "codegen/action_support.h"
#include "codegen/emit.h"
#include "machine/mginst.h"
#include "semantic/pcode.h"

namespace {

// The low byte of the far-pointer variable v, stepped in place: the
// variable itself, or INDF0 with FSR0 loaded when it is automatic.
Loc pointer_low_byte(int rule, const PcodeNode* v, int32_t extra = 0) {
    if (!is_auto(v->value.symbol)) return direct(rule, v);
    load_auto_address(v->value.symbol, v->value.offset + extra);
    return indf0_loc();
}

// After an automatic pointer variable was stepped through FSR0 (still at
// its low byte), a node whose value is used has temporary bytes of its own
// (the storage pass gave them): the new pointer is copied there.
void copy_stepped_pointer(int rule, const PcodeNode* node) {
    const Loc d = loc(node);
    if (grammar_rule(rule).lhs != NT_loc16 || !is_auto(node->kids[0]->value.symbol) || !d.symbol || is_auto(d.symbol))
        return;
    emit_read16_ind_loc(d.symbol, d.offset);
}

// The 16-bit value of a far-pointer variable into W:FSR1.
void load_pointer(Loc x) {
    bank(x.symbol);
    movfp(x.symbol, x.offset, sfr("WREG"));
    movfp(x.symbol, x.offset + 1, sfr("FSR1"));
}

Loc destination(int rule, const PcodeNode* node) {
    const int lhs = grammar_rule(rule).lhs;
    if (lhs == NT_wreg || lhs == NT_wreg16) return {nullptr, 0};
    return loc(node);
}

}  // namespace

bool actions_pointers(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    PcodeNode* k0 = node->kids[0];
    PcodeNode* k1 = node->kids[1];
    switch (rule) {
    // ---- Increments and decrements of far-pointer variables: the low byte
    case 256: case 258: case 259: case 261: {
        const Loc x = pointer_low_byte(rule, k0);
        emit_incdec8(x.symbol, x.offset, node->step, false, rule >= 259);
        copy_stepped_pointer(rule, node);
        return true;
    }
    case 257: case 260: {
        // The old pointer is the value.
        if (is_auto(k0->value.symbol)) {
            pointer_low_byte(rule, k0, 1);
            movpf(sfr("INDF0"), sfr("FSR1"), 0);
            ins_f(OP_DECF, sfr("FSR0"), 0, 1);
            emit_incdec8(sfr("INDF0"), 0, node->step, true, rule == 260);
            return true;
        }
        const Loc x = direct(rule, k0);
        load_pointer(x);
        emit_incdec8(x.symbol, x.offset, node->step, true, rule == 260);
        return true;
    }
    case 357: {
        // p = p + K for the same far-pointer variable.
        const PcodeNode* inner = k1->kids[0];
        if (inner->value.symbol != k0->value.symbol || inner->value.offset != k0->value.offset)
            refuse_operands(rule, node);
        const Loc x = pointer_low_byte(rule, k0);
        emit_incdec8(x.symbol, x.offset, constant(k1->kids[1]) & 0xFF, false, false);
        copy_stepped_pointer(rule, node);
        return true;
    }

    // ---- Far-pointer arithmetic with a byte offset
    case 329: emit_far_add8_w(loc(kids[0]).symbol, loc(kids[0]).offset, false); return true;
    case 330: emit_far_add8_loc(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 331: emit_addlw(constant(k1)); return true;
    case 334: emit_far_add8_w(loc(kids[0]).symbol, loc(kids[0]).offset, true); return true;
    case 335: emit_addlw(-constant(k1)); return true;

    // ---- Stores through near pointers
    case 358:
        emit_near_pointer_loc(loc(kids[0]).symbol, loc(kids[0]).offset);
        emit_store_w(indf0_loc().symbol, 0, true);
        return true;
    case 359:
        emit_store8_near_loc(loc(kids[0]).symbol, loc(kids[0]).offset, loc(kids[1]).symbol, loc(kids[1]).offset);
        return true;
    case 360: emit_store_const_near(constant(k1), 1); return true;
    case 361: emit_store16_near(loc(kids[0]).symbol, loc(kids[0]).offset, nullptr, 0); return true;
    case 362:
        emit_store16_near(loc(kids[0]).symbol, loc(kids[0]).offset, loc(kids[1]).symbol, loc(kids[1]).offset);
        return true;
    case 363: emit_store_const_near(constant(k1), 2); return true;

    // ---- Addresses of variables
    case 364:
    case 365: {
        const Loc d = destination(rule, node);
        emit_address_near(d.symbol, d.offset, var(k0).symbol, var(k0).offset);
        return true;
    }
    case 378:
    case 379: {
        const Loc d = destination(rule, node);
        emit_address_far(d.symbol, d.offset, var(k0).symbol, var(k0).offset);
        return true;
    }

    // ---- FSR0 from a near pointer
    case 366: case 368: case 370: emit_store_w(sfr("FSR0"), 0, false); return true;
    case 367: case 369: case 371: emit_near_pointer_loc(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 372: case 373: case 374: case 375: case 376: case 377:
        // The pointer read through the inner pointer becomes the address.
        emit_copy8(sfr("FSR0"), 0, indf0_loc().symbol, 0);
        return true;

    // ---- Stores through far pointers
    case 380:
    case 381: emit_store8_far(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 380); return true;
    case 382: emit_store_const_far(constant(k1), 1); return true;
    case 383:
    case 384: emit_store16_far(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 383); return true;
    case 385: emit_store_const_far(constant(k1), 2); return true;

    // ---- FSR0 and BSR from a far pointer
    case 386: case 388: case 390: emit_far_pointer_w(); return true;
    case 387: case 389: case 391: emit_far_pointer_loc(loc(kids[0]).symbol, loc(kids[0]).offset); return true;

    // ---- Reads through FSR0
    case 394:
    case 395: emit_read16_ind(); return true;
    case 396: emit_read16_ind_loc(loc(node).symbol, loc(node).offset); return true;
    case 397:
    case 398: emit_read24_ind(loc(node).symbol, loc(node).offset, false); return true;
    case 399:
    case 400: emit_read24_ind(loc(node).symbol, loc(node).offset, true); return true;

    // ---- Automatic variables of two and three bytes: FSR0 at their byte
    case 773: case 774: case 777: case 778:
        load_auto_address(node->value.symbol, node->value.offset);
        return true;

    default: return false;
    }
}
