// Rule actions for program-memory data and pointers: reads of `rom`
// variables, table reads and writes through 16-bit (word) and 24-bit (byte)
// program-memory pointers, their addresses, arithmetic, increments and
// distances, the 24-bit assignment and constants, and the conversions
// between 16- and 24-bit pointers.
//
// A 16-bit program-memory pointer holds a word address, so it cannot name
// an odd byte of an object: taking such an address is a counted error. A
// 16- or 24-bit `rom` variable that starts at an odd byte (a member after a
// char) is read from the high half of one word and the low half of the
// next. An index into program memory keeps its signedness: a signed count
// is halved arithmetically. The emitters are in emit_rom.cpp.
#include "codegen/action_support.h"
#include "codegen/emit.h"
#include "semantic/attributes.h"
#include "semantic/pcode.h"
#include "semantic/pointer_entries.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {

Loc destination(int rule, const PcodeNode* node) {
    const int lhs = grammar_rule(rule).lhs;
    if (lhs == NT_wreg || lhs == NT_wreg16) return {nullptr, 0};
    return loc(node);
}

// Whether the count a node gives is signed: a signed value widened or
// relabelled unsigned, a signed 16-bit value, or a constant with bit 15 set
// (a negative offset: no object spans 32K bytes).
bool signed_count(const PcodeNode* n) {
    switch (n->op) {
    case I_I8STOI16U:
    case I_I8STOI16S:
    case I_I8STOROM16:
    case I_I16STOI16U: return true;
    case I_CONSTANT16: return (constant(n) & 0x8000) != 0;
    default: break;
    }
    switch (n->basetype) {
    case CHAR_TYPE:
    case INT_TYPE:
    case SHORT_TYPE:
    case LONG_TYPE: return true;
    default: return false;
    }
}

// A variable whose address becomes a 16-bit program-memory pointer: a word
// address cannot name an odd byte. The address of a function is that of
// its pointer entry when it has one, unless a call names the function
// (`ref` is then its direct callee).
Loc word_addressed(const PcodeNode* v, const PcodeNode* ref = nullptr) {
    if (v->value.offset % 2 != 0)
        report_error_text("byte %d of '%s' cannot be reached through a 16-bit program-memory pointer",
                          static_cast<int>(v->value.offset), v->value.symbol->name.c_str());
    Loc l = var(v);
    if (!ref || ref->decayed != DIRECT_CALLEE) l.symbol = address_target(l.symbol);
    return l;
}

// Whether the value a ref16rom/ref24rom chain rule reads is a `rom`
// variable starting at an odd byte (TBLPTR holds the word of its first
// byte).
bool odd_variable(const PcodeNode* n) { return n->op == I_VARIABLE && n->value.offset % 2 != 0; }

// One byte forward or back for a 24-bit pointer on the software stack,
// reached through FSR0 (and FSR1). The old value (296, 299) is read first;
// the new one (295, 298) is copied when the node has temporary bytes of its
// own, that is when the value is used.
void step_automatic24(int rule, PcodeNode* node, bool dec) {
    Symbol* v = node->kids[0]->value.symbol;
    const int32_t offset = node->kids[0]->value.offset;
    load_auto_address(v, offset);
    if (rule == 296 || rule == 299) {
        emit_read24_ind(node->loc_symbol, node->loc_offset, true);
        load_auto_address(v, offset);
    }
    if (dec) emit_dec24_ind(node->step);
    else emit_inc24_ind(node->step);
    if ((rule == 295 || rule == 298) && !is_auto(node->loc_symbol))
        emit_read24_ind(node->loc_symbol, node->loc_offset, true);
}

}  // namespace

bool actions_rom(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    PcodeNode* k0 = node->kids[0];
    PcodeNode* k1 = node->kids[1];
    const Loc n = loc(node);
    switch (rule) {
    // ---- 24-bit assignments
    case 36:
        emit_copy24(var(k0).symbol, var(k0).offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        // A used value of an automatic variable has temporary bytes of its
        // own (the storage pass gave them).
        if (is_auto(k0->value.symbol) && !is_auto(n.symbol))
            emit_copy24(n.symbol, n.offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 37: direct(rule, k0); return true;  // computed into the variable

    // ---- 24-bit pointer arithmetic: a 16-bit count
    case 268: case 269: case 270: case 271: case 272: case 273:
        emit_add24_w(n.symbol, n.offset, loc(kids[0]).symbol, loc(kids[0]).offset, rule >= 271, signed_count(k1));
        return true;
    case 274:
    case 275:
    case 276: {
        const Loc d = destination(rule, node);
        emit_diff24(d.symbol, d.offset, loc(kids[0]).symbol, loc(kids[0]).offset, loc(kids[1]).symbol,
                    loc(kids[1]).offset);
        return true;
    }
    // ---- An unsigned byte count
    case 277: case 278: case 279: case 280: case 281: case 282:
        emit_add24_8(n.symbol, n.offset, loc(kids[0]).symbol, loc(kids[0]).offset, rule >= 280);
        return true;
    // ---- The address of a variable plus a count
    case 283:
    case 284: {
        const Loc v = var(k0->kids[0]);
        emit_address24_plus(n.symbol, n.offset, v.symbol, v.offset, signed_count(k1));
        return true;
    }
    case 285: case 286: case 287: case 288: {
        const Loc v = var(k0->kids[0]);
        emit_address24_plus8(n.symbol, n.offset, v.symbol, v.offset, rule >= 287);
        return true;
    }
    // ---- A byte of an object at a variable index
    case 289:
    case 290: {
        const PcodeNode* sum = k0;
        const Loc v = var(sum->kids[0]->kids[0]);
        const Loc d = destination(rule, node);
        emit_read8_indexed(d.symbol, d.offset, v.symbol, v.offset, signed_count(sum->kids[1]));
        return true;
    }
    case 291: case 292: case 293: case 294: {
        const Loc v = var(k0->kids[0]->kids[0]);
        const Loc d = destination(rule, node);
        emit_read8_indexed8(d.symbol, d.offset, v.symbol, v.offset, rule >= 293);
        return true;
    }
    // ---- Increments and decrements of 24-bit pointer variables
    case 295: case 296: case 297: case 298: case 299: case 300: {
        const bool dec = rule >= 298;
        if (is_auto(k0->value.symbol)) {
            step_automatic24(rule, node, dec);
            return true;
        }
        const Loc x = direct(rule, k0);
        // The old value is the node's.
        if (rule == 296 || rule == 299) emit_copy24(n.symbol, n.offset, x.symbol, x.offset);
        if (dec) emit_dec24(x.symbol, x.offset, node->step);
        else emit_inc24(x.symbol, x.offset, node->step);
        return true;
    }

    // ---- 16-bit pointer arithmetic (words)
    case 327: emit_add16rom_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 328: emit_add16rom_const_w(constant(k1) & 0xFFFF); return true;
    case 332: emit_sub16rom_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 333: emit_add16rom_const_w(-(constant(k1) & 0xFFFF)); return true;
    case 336: case 337: case 338: case 339: {
        const Loc d = destination(rule, node);
        emit_add16rom_8(d.symbol, d.offset, loc(kids[0]).symbol, loc(kids[0]).offset, rule >= 338);
        return true;
    }
    case 352:
    case 353: {
        const Loc d = destination(rule, node);
        const Loc v = word_addressed(k0->kids[0]);
        emit_address_rom16_plus(d.symbol, d.offset, v.symbol, v.offset);
        return true;
    }
    case 354:
    case 355: {
        const Loc v = word_addressed(k0->kids[0]);
        emit_address_rom16_plus8(n.symbol, n.offset, v.symbol, v.offset, rule == 355);
        return true;
    }

    // ---- The table pointer from a 16-bit pointer; addresses
    case 401: case 403: emit_rom_pointer_w(); return true;
    case 402: case 404: emit_rom_pointer_loc(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 405:
    case 406: {
        const Loc d = destination(rule, node);
        const Loc v = word_addressed(k0, node);
        emit_address_rom16(d.symbol, d.offset, v.symbol, v.offset);
        return true;
    }
    case 416:
    case 417: emit_address_rom24(n.symbol, n.offset, address_target(var(k0).symbol), var(k0).offset); return true;

    // ---- Writes through 16- and 24-bit pointers
    case 407:
        emit_rom_pointer_loc(loc(kids[0]).symbol, loc(kids[0]).offset);
        emit_write16_rom();
        return true;
    case 408:
    case 409: {
        const Loc y = loc(kids[1]);
        emit_rom_pointer_loc(loc(kids[0]).symbol, loc(kids[0]).offset);
        emit_write24_rom(y.symbol, y.offset);
        // The assignment's value is the value stored.
        if (rule == 409) {
            node->loc_symbol = y.symbol;
            node->loc_offset = y.offset;
        }
        return true;
    }
    case 418: emit_write8_rom24(loc(kids[0]).symbol, loc(kids[0]).offset); return true;

    // ---- Reads at the table pointer
    case 410:
    case 411: {
        const Loc d = destination(rule, node);
        emit_read16_rom(d.symbol, d.offset, odd_variable(node));
        return true;
    }
    case 412:
    case 413: emit_read24_rom(n.symbol, n.offset, odd_variable(node)); return true;
    case 414:
    case 415: {
        const Loc p = loc(kids[0]);
        const Loc d = destination(rule, node);
        emit_rom_pointer_loc(p.symbol, p.offset);
        emit_read8_rom24(d.symbol, d.offset, p.symbol, p.offset);
        return true;
    }
    case 419: case 420: case 421: case 422: {
        const Loc d = destination(rule, node);
        emit_read8_rom(d.symbol, d.offset, rule == 420 || rule == 422 ? 1 : 0);
        return true;
    }

    // ---- A 24-bit pointer as a 16-bit one (its word address), and a
    // 16-bit one as a 24-bit one (the low half of its word)
    case 542: return true;
    case 543: emit_rom16_to_rom24(n.symbol, n.offset); return true;

    // ---- Leaves
    case 768:
    case 769: {
        const Loc d = destination(rule, node);
        emit_read_rom_variable(d.symbol, d.offset, node->value.symbol, node->value.offset, 1);
        return true;
    }
    case 770: case 771: case 775: case 779:
        emit_address_rom16(sfr("TBLPTR"), 0, node->value.symbol, node->value.offset);
        return true;
    case 781:
    case 782:
        // A four-byte variable in program memory, or on the software stack.
        if (is_auto(node->value.symbol)) {
            load_auto_address(node->value.symbol, node->value.offset);
            emit_read32_ind(n.symbol, n.offset);
        } else {
            emit_read_rom_variable(n.symbol, n.offset, node->value.symbol, node->value.offset, 4);
        }
        return true;
    case 788:
    case 789: emit_load_const24(n.symbol, n.offset, constant(node) & 0xFFFF); return true;

    default: return false;
    }
}
