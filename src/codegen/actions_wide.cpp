// Rule actions for 16- and 32-bit values: moves between W:FSR1 and memory,
// 16- and 32-bit assignments, arithmetic and logic, the library calls for
// multiplication, division and remainder, shifts, increments and decrements
// of variables and through FSR0, widening conversions, the logical not of a
// 16-bit value as a 0/1 byte, and the 16- and 32-bit constant leaves.
//
// The emitters are in emit16.cpp. A rule's "kids" are the nodes under its
// nonterminal leaves; node->kids[] are the pcode kids (the assigned
// variable, the constant of a pattern). Rules that address a variable
// directly refuse an automatic or program-memory one (`direct`), except
// those that are the only form of their operation: they change an
// automatic variable through FSR0.
#include <cstdint>

#include "codegen/action_support.h"
#include "codegen/emit.h"
#include "codegen/selector.h"
#include "semantic/pcode.h"

namespace {

int32_t k16(const PcodeNode* constant_node) { return constant(constant_node) & 0xFFFF; }

// The negation of the constant's low byte read as a signed byte: the
// offset subtracted from a data-memory pointer.
int32_t negated_signed_byte(const PcodeNode* constant_node) {
    return -static_cast<int32_t>(static_cast<int8_t>(constant(constant_node) & 0xFF));
}

// Where a rule with a W:FSR1 and an rloc16 form puts its result: the
// node's location for rloc16, W:FSR1 (null) otherwise.
Loc destination(int rule, const PcodeNode* node) {
    if (grammar_rule(rule).lhs == NT_wreg16) return {nullptr, 0};
    return loc(node);
}

// The rules that change a variable in place and address it directly have
// no other form for a variable on the software stack; there the change is
// made through FSR0. A node whose value is its variable (loc16) and is used
// has bytes of its own from the storage pass and gets a copy of the new
// value; without them the parent would address the stack directly, and the
// rule is refused.
bool on_stack(const PcodeNode* v) { return is_auto(v->value.symbol); }

bool copy_wanted(int rule, const PcodeNode* node, Loc x) {
    if (grammar_rule(rule).lhs != NT_loc16) return false;
    const Loc d = loc(node);
    if (d.symbol != x.symbol || d.offset != x.offset) return true;
    if (!selector_value_discarded(node)) refuse_operands(rule, node);
    return false;
}

void copy_auto_value(const PcodeNode* node, Loc x) {
    emit_load16_auto(x.symbol, x.offset);
    emit_store16_w(loc(node).symbol, loc(node).offset, false);
}

// x += step (or -= step) on an automatic 16-bit variable; keep leaves the
// old value in W:FSR1.
void step_auto16(int rule, PcodeNode* node, Loc x, int32_t step, bool keep, bool dec) {
    const bool copy = copy_wanted(rule, node, x);
    load_auto_address(x.symbol, x.offset);
    if (keep) {
        if (dec) emit_postdec16_ind(step, true);
        else emit_postinc16_ind(step, true);
    } else {
        if (dec) emit_predec16_ind(step, false);
        else emit_preinc16_ind(step, false);
    }
    if (copy) copy_auto_value(node, x);
}

bool signed_widening(int op) {
    switch (op) {
    case I_I8STOI16U:
    case I_I8STOI16S:
    case I_I8STOROM16:
    case I_I8STOI32U:
    case I_I8STOI32S:
    case I_I16STOI32U:
    case I_I16STOI32S: return true;
    default: return false;
    }
}

}  // namespace

bool actions_wide(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    PcodeNode* k0 = node->kids[0];
    PcodeNode* k1 = node->kids[1];
    switch (rule) {
    // ---- Moves between W:FSR1 and memory, assignments
    case 28: emit_load16(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 29: emit_store16_w(loc(node).symbol, loc(node).offset, false); return true;
    case 33:
    case 34: emit_store16_w(var(k0).symbol, var(k0).offset, rule == 34); return true;
    case 35:
    case 39:
        // The value was computed into the destination.
        direct(rule, k0);
        return true;
    case 41: {
        const Loc src = loc(kids[0]);
        if (is_rom(k0->value.symbol)) {
            // Program memory is written by the table-write sequence.
            emit_load16(src.symbol, src.offset);
            emit_store16_w(var(k0).symbol, var(k0).offset, false);
        } else {
            emit_copy16(var(k0).symbol, var(k0).offset, src.symbol, src.offset);
        }
        return true;
    }
    case 45: emit_store16_w(loc(k0).symbol, loc(k0).offset, false); return true;
    case 38:
        if (is_rom(k0->value.symbol)) refuse_operands(rule, k0);
        emit_copy32(var(k0).symbol, var(k0).offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 46: emit_copy32(loc(k0).symbol, loc(k0).offset, loc(kids[0]).symbol, loc(kids[0]).offset); return true;

    // ---- 16-bit arithmetic with the second operand in W:FSR1
    case 155: case 156: case 157: case 158: {
        const Loc d = destination(rule, node);
        emit_add16_w(d.symbol, d.offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    }
    case 159: case 160: case 161: case 162: {
        const Loc d = destination(rule, node);
        emit_sub16_w(d.symbol, d.offset, loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    }
    case 163:
    case 164: emit_mul16(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 164); return true;
    case 165:
    case 166: emit_div16(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 166); return true;
    case 167:
    case 168: emit_mod16(loc(kids[0]).symbol, loc(kids[0]).offset, rule == 168); return true;

    // ---- Negation (multiplication by -1)
    case 169:
    case 170: emit_neg16(nullptr, 0, nullptr, 0); return true;
    case 171:
    case 172: emit_neg16(loc(node).symbol, loc(node).offset, nullptr, 0); return true;
    case 173:
    case 174: emit_neg16(nullptr, 0, loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 175:
    case 176: emit_neg16(loc(node).symbol, loc(node).offset, loc(kids[0]).symbol, loc(kids[0]).offset); return true;

    // ---- Multiplication and unsigned division by a power of two: shifts
    case 177:
    case 178:
    case 179:
        emit_load_const8(bit_number(static_cast<uint32_t>(k16(k1))));
        if (rule == 179) emit_shr16_w(loc(kids[0]).symbol, loc(kids[0]).offset);
        else emit_shl16_w(loc(kids[0]).symbol, loc(kids[0]).offset);
        return true;
    case 180:
        // A signed division by a constant: the constant becomes the divisor.
        emit_load_const16(nullptr, 0, k16(k1));
        emit_div16(loc(kids[0]).symbol, loc(kids[0]).offset, true);
        return true;

    // ---- 16-bit plus a widened byte
    case 181: case 182: case 183: case 184: case 185: case 186: case 187: case 188: {
        const Loc d = destination(rule, node);
        const bool is_signed = rule == 183 || rule == 184 || rule == 187 || rule == 188;
        emit_add16_8(d.symbol, d.offset, loc(kids[0]).symbol, loc(kids[0]).offset, is_signed);
        return true;
    }

    // ---- Addition and subtraction of constants
    case 189: case 190: case 191: case 192: {
        const Loc d = destination(rule, node);
        emit_add16_const(d.symbol, d.offset, loc(kids[0]).symbol, loc(kids[0]).offset, k16(k1));
        return true;
    }
    case 193:
    case 194: emit_add16_const_w(k16(k1)); return true;
    case 195: case 196: case 197: case 198: case 346: case 347: case 348: case 349: {
        const Loc d = destination(rule, node);
        emit_add16_const(d.symbol, d.offset, loc(kids[0]).symbol, loc(kids[0]).offset, -k16(k1));
        return true;
    }
    case 199:
    case 200:
    case 350:
    case 351: emit_add16_const_w(-k16(k1)); return true;
    case 340: case 341: case 342: case 343: {
        const Loc d = destination(rule, node);
        emit_add16_const(d.symbol, d.offset, loc(kids[0]).symbol, loc(kids[0]).offset, negated_signed_byte(k1));
        return true;
    }
    case 344:
    case 345: emit_add16_const_w(negated_signed_byte(k1)); return true;

    // ---- Shifts by a count in W, bitwise operations, complement
    case 201: emit_shr16_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 202: emit_shl16_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 203: emit_and16_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 204: emit_or16_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 205: emit_xor16_w(loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 206: emit_and16_const(loc(kids[0]).symbol, loc(kids[0]).offset, k16(k1)); return true;
    case 207: emit_or16_const(loc(kids[0]).symbol, loc(kids[0]).offset, k16(k1)); return true;
    case 208: emit_xor16_const(loc(kids[0]).symbol, loc(kids[0]).offset, k16(k1)); return true;
    case 209: emit_not16(nullptr, 0, nullptr, 0); return true;
    case 210: emit_not16(nullptr, 0, loc(kids[0]).symbol, loc(kids[0]).offset); return true;
    case 211: {
        const PcodeNode* inner = k1->kids[0];
        if (on_stack(k0) && inner->value.symbol == k0->value.symbol && inner->value.offset == k0->value.offset) {
            const bool copy = copy_wanted(rule, node, var(k0));
            load_auto_address(var(k0).symbol, var(k0).offset);
            emit_not16_ind();
            if (copy) copy_auto_value(node, var(k0));
            return true;
        }
        const Loc d = direct(rule, k0);
        const Loc y = direct(rule, inner);
        emit_not16(d.symbol, d.offset, y.symbol, y.offset);
        return true;
    }

    // ---- Increments and decrements of 16-bit variables
    case 212: case 213: case 214: case 215: case 216: case 217: {
        const Loc x = direct(rule, k0);
        emit_inc16(x.symbol, x.offset, node->step, rule == 214 || rule == 215);
        return true;
    }
    case 218: case 219: case 220: case 221: case 222: case 223: {
        const Loc x = direct(rule, k0);
        emit_dec16(x.symbol, x.offset, node->step, rule == 220 || rule == 221);
        return true;
    }
    // Program-memory pointers count words.
    case 262: case 263: case 264: case 265: case 266: case 267: {
        const bool dec = rule >= 265;
        const bool keep = rule == 263 || rule == 266;
        if (on_stack(k0)) {
            step_auto16(rule, node, var(k0), node->step / 2, keep, dec);
            return true;
        }
        const Loc x = direct(rule, k0);
        if (dec) emit_dec16(x.symbol, x.offset, node->step / 2, keep);
        else emit_inc16(x.symbol, x.offset, node->step / 2, keep);
        return true;
    }
    case 356: {
        // p = p + K for the same variable.
        const PcodeNode* inner = k1->kids[0];
        if (inner->value.symbol != k0->value.symbol || inner->value.offset != k0->value.offset)
            refuse_operands(rule, node);
        if (on_stack(k0)) {
            step_auto16(rule, node, var(k0), k16(k1->kids[1]), false, false);
            return true;
        }
        const Loc x = direct(rule, k0);
        emit_inc16(x.symbol, x.offset, k16(k1->kids[1]), false);
        return true;
    }

    // ---- Increments and decrements through FSR0
    case 224: case 225: case 226: case 227: case 232: case 233: case 234: case 235:
        emit_preinc16_ind(node->step, rule >= 232);
        return true;
    case 228: case 229: case 230: case 231: case 236: case 237: case 238: case 239:
        emit_postinc16_ind(node->step, rule >= 236);
        return true;
    case 240: case 241: case 242: case 243: case 248: case 249: case 250: case 251:
        emit_predec16_ind(node->step, rule >= 248);
        return true;
    case 244: case 245: case 246: case 247: case 252: case 253: case 254: case 255:
        emit_postdec16_ind(node->step, rule >= 252);
        return true;

    // ---- 32-bit arithmetic and logic, increments and decrements
    case 301: case 302: case 303: case 304: case 305: case 306: case 307:
    case 308: case 309: case 310: case 311: case 312: case 313: case 314: {
        const Loc d = loc(node);
        const Loc x = loc(kids[0]);
        const Loc y = loc(kids[1]);
        auto op = emit_add32;
        switch (node->op) {
        case I_SUB32U:
        case I_SUB32S: op = emit_sub32; break;
        case I_AND32: op = emit_and32; break;
        case I_OR32: op = emit_or32; break;
        case I_XOR32: op = emit_xor32; break;
        default: break;
        }
        op(d.symbol, d.offset, x.symbol, x.offset, y.symbol, y.offset);
        return true;
    }
    case 315: case 316: case 319: case 320: {
        const Loc x = direct(rule, k0);
        emit_inc32(x.symbol, x.offset);
        return true;
    }
    case 321: case 322: case 325: case 326: {
        const Loc x = direct(rule, k0);
        emit_dec32(x.symbol, x.offset);
        return true;
    }
    case 317: case 318: case 323: case 324: {
        // The old value is the node's.
        const Loc x = direct(rule, k0);
        emit_copy32(loc(node).symbol, loc(node).offset, x.symbol, x.offset);
        if (rule <= 318) emit_inc32(x.symbol, x.offset);
        else emit_dec32(x.symbol, x.offset);
        return true;
    }

    // ---- Widening conversions
    case 441: case 442: case 447: case 450: case 451: case 452: case 474: case 475:
        emit_extend8to16(nullptr, 0, false, false);
        return true;
    case 453: case 476: case 477: emit_extend8to16(nullptr, 0, true, false); return true;
    case 443: case 444: case 448: case 454: case 455: case 456: case 478: case 479:
        emit_extend8to16(loc(node).symbol, loc(node).offset, false, false);
        return true;
    case 457: case 480: case 481: emit_extend8to16(loc(node).symbol, loc(node).offset, true, false); return true;
    case 445: case 446: case 449: case 458: case 459: case 460: case 482: case 483:
        emit_extend8to16(loc(node).symbol, loc(node).offset, false, true);
        return true;
    case 461: case 484: case 485: emit_extend8to16(loc(node).symbol, loc(node).offset, true, true); return true;
    case 486: case 487: case 488: case 489:
        emit_extend8to32(loc(node).symbol, loc(node).offset, signed_widening(node->op));
        return true;
    case 496: case 497: case 498: case 499: case 500: case 501: case 502: case 503:
        emit_extend16to32(loc(node).symbol, loc(node).offset, loc(kids[0]).symbol, loc(kids[0]).offset,
                          signed_widening(node->op));
        return true;

    // ---- Logical not of a 16-bit value, as 0 or 1 in W
    case 667: emit_is_zero16(nullptr, 0); return true;
    case 668: emit_is_zero16(loc(kids[0]).symbol, loc(kids[0]).offset); return true;

    // ---- Constants
    case 784: emit_load_const16(nullptr, 0, k16(node)); return true;
    case 785: emit_load_const16(loc(node).symbol, loc(node).offset, k16(node)); return true;
    case 786:
    case 787: emit_load_const32(loc(node).symbol, loc(node).offset, constant(node)); return true;

    default: return false;
    }
}
