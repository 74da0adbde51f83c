// Assignment (see assign.h).
//
// is_assignable is the one compatibility test; convert_for_assignment
// follows the same cases to produce the value; assign forms the node from
// the shape of the left side. A structure held by its address (the result
// of `*p` for a pointer to a structure) is read or written through the
// pointer whenever it is used as a whole value.
#include "semantic/assign.h"

#include "semantic/convert.h"
#include "semantic/pointers.h"
#include "semantic/size.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

bool same_record(const Type& t, const Type& v) { return is_plain_sue(t) && is_plain_sue(v) && t.SUE_def == v.SUE_def; }

// The two pointer cases of the compatibility test.
bool compatible_pointers(const Type& t, const Type& v) {
    if (!is_pointer(t) || !is_pointer(v)) return false;
    if (t.location != v.location || t.range != v.range) return false;
    return same_type(t, v) || is_void_pointer(t) || is_void_pointer(v);
}

int store_opcode(int read) { return read - I_RD8_RAM8 + I_LD8_RAM8; }

int bitfield_write_opcode(int read) {
    switch (read) {
        case I_GETBITF: return I_SETBITF;
        case I_GETBITF_RAM8: return I_SETBITF_RAM8;
        case I_GETBITF_RAM16: return I_SETBITF_RAM16;
        default: return 0;
    }
}

constexpr int16_t move_opcodes[4] = {I_MOV8, I_MOV16, I_MOV24, I_MOV32};

}  // namespace

PcodeNode* whole_value(PcodeNode* n) {
    if (!n || !n->is_address) return n;
    int32_t size = SizeofExpression(n);
    n->is_address = 0;
    int op = read_opcode(pointer_kind_of_node(n), size);
    if (op == 0) {
        n->is_address = 1;
        return n;
    }
    PcodeNode* r = pcode_new(op, n, nullptr, n->line);
    Type t;
    type_from_node(t, n);
    drop_object_declarator(t);
    type_to_node(t, r);
    r->lvalue = 1;
    return r;
}

bool is_assignable(const Type& t, const PcodeNode* v, bool check_const) {
    if (check_const && is_const(t)) return false;
    Type vt;
    type_from_node(vt, v);
    if (is_type_arithmetic(t) && is_type_arithmetic(vt)) return true;
    if (same_record(t, vt)) return SizeofType(t) <= 4;
    if (compatible_pointers(t, vt)) return true;
    return is_pointer(t) && is_zero_constant(v);
}

PcodeNode* convert_for_assignment(const Type& t, PcodeNode* v) {
    v = whole_value(v);
    Type vt;
    type_from_node(vt, v);
    if (is_type_arithmetic(t) && is_type_arithmetic(vt)) return convert_arithmetic(t, v);
    if (same_record(t, vt) || compatible_pointers(t, vt)) return v;
    if (is_pointer(t) && is_zero_constant(v)) {
        if (pointer_kind(t) == RAM8) return pcode_new_constant(UNSIGNED_CHAR_TYPE, 0, v->line);
        return pcode_new_constant(UNSIGNED_TYPE, 0, v->line);
    }
    report_warning_text("<INTERNAL>incompatible operands in assignment operand conversion");
    report_message(1097);
    return v;
}

PcodeNode* assign(PcodeNode* left, PcodeNode* v, bool check_const) {
    left = whole_value(left);
    Type t;
    type_from_node(t, left);
    if (!is_assignable(t, v, check_const)) {
        report_message(1097);
        return v;
    }
    v = convert_for_assignment(t, v);
    PcodeNode* result;
    if (int op = bitfield_write_opcode(left->op)) {
        left->op = static_cast<int16_t>(op);
        left->kids[1] = v;
        result = left;
    } else if (is_read_opcode(left->op)) {
        left->op = static_cast<int16_t>(store_opcode(left->op));
        left->kids[1] = v;
        result = left;
    } else {
        int32_t size = SizeofType(t);
        if (size < 1 || size > 4) {
            report_message(1062);
            left->lvalue = 0;
            return left;
        }
        result = pcode_new(move_opcodes[size - 1], left, v, current_line());
        type_to_node(t, result);
    }
    result->lvalue = 0;
    return result;
}
