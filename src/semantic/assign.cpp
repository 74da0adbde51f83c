// Assignment (see assign.h).
//
// is_assignable is the one compatibility test; convert_for_assignment
// follows the same cases to produce the value; assign forms the node from
// the shape of the left side, or a block copy of the two addresses for a
// structure that no move carries. A structure held by its address (the result
// of `*p` for a pointer to a structure) is read or written through the
// pointer whenever it is used as a whole value.
#include "semantic/assign.h"

#include "semantic/cast.h"
#include "semantic/convert.h"
#include "semantic/ilayer.h"
#include "semantic/inter.h"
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

}  // namespace

bool array_pointer_to_element(const Type& t, const Type& v) {
    if (!is_pointer(t) || !is_pointer(v) || t.location != v.location || t.range != v.range) return false;
    Type element = v;
    List<Declarator>* l = element.declarator_list.get();
    Declarator* array = List<Declarator>::next(object_pointer(l));
    if (!array || array->type != ARRAY_DECLARATOR) return false;
    l->remove(array);
    return same_type(t, element);
}

PcodeNode* as_element_pointer(const Type& t, PcodeNode* v) {
    PcodeNode* array = v->kids[0];
    if (is_ref_opcode(v->op) && array && array->op == I_VARIABLE && is_array(array)) {
        // A named array: addressed as its first element, as `buf` is.
        pcode_free_node(v);
        PcodeNode* n = decay(array);
        n->decayed = 0;
        return n;
    }
    return cast_to(t, v);
}

namespace {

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

// --- Block copies ---------------------------------------------------------------
//
// A structure that no move opcode carries is copied byte by byte: I_BLKCPY
// with the destination's address as kid 0, the source's as kid 1 and the
// byte count as `step`. Both addresses are data-memory pointers of one kind
// (a near one is widened when the other is far); the code generator copies
// through the two indirect registers.

bool through_pointer(const PcodeNode* n) { return n->is_address || is_read_opcode(n->op); }

// An object whose address can be taken and whose bytes are in data memory.
bool data_object(const PcodeNode* n) {
    if (n->op != I_VARIABLE && !through_pointer(n)) return false;
    Type t;
    type_from_node(t, n);
    return get_type_location(t) == RAM_LOCATION;
}

// Structures of more than four bytes, and the three- and four-byte ones
// whose move has no instruction pattern: a store through a pointer, a
// four-byte read through a pointer.
bool needs_block_copy(const Type& t, const PcodeNode* left, const PcodeNode* v) {
    if (!is_plain_sue(t)) return false;
    int32_t size = SizeofType(t);
    if (size <= 2) return false;
    if (v->op == I_BLKCPY) return true;
    if (!data_object(left) || !data_object(v)) return false;
    if (size > 4) return true;
    return through_pointer(left) || (size == 4 && through_pointer(v));
}

// A data-memory pointer as a far one.
PcodeNode* far_pointer(PcodeNode* p) {
    if (pointer_kind_of_node(p) == RAM16) return p;
    Type t;
    type_from_node(t, p);
    t.range = FAR_RANGE;
    return cast_to(t, p);
}

PcodeNode* block_copy(PcodeNode* left, PcodeNode* v, const Type& t) {
    PcodeNode* from;
    if (v->op == I_BLKCPY) {
        // a = b = c: b is copied first, then a from b.
        if (has_side_effects(v->kids[0])) {
            report_error_text("the structure assigned here is reached through an expression with side effects");
            return v;
        }
        append_statement(v);
        from = pcode_copy_tree(v->kids[0], v->line);
    } else {
        from = address_of(v);
    }
    PcodeNode* to = address_of(left);
    if (pointer_kind_of_node(to) == RAM16 || pointer_kind_of_node(from) == RAM16) {
        to = far_pointer(to);
        from = far_pointer(from);
    }
    PcodeNode* n = pcode_new(I_BLKCPY, to, from, current_line());
    type_to_node(t, n);
    n->step = SizeofType(t);
    n->lvalue = 0;
    return n;
}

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
    if (same_record(t, vt)) return true;
    if (compatible_pointers(t, vt) || array_pointer_to_element(t, vt)) return true;
    return is_pointer(t) && is_zero_constant(v);
}

PcodeNode* convert_for_assignment(const Type& t, PcodeNode* v) {
    v = whole_value(v);
    Type vt;
    type_from_node(vt, v);
    if (is_type_arithmetic(t) && is_type_arithmetic(vt)) return convert_arithmetic(t, v);
    if (same_record(t, vt) || compatible_pointers(t, vt)) return v;
    if (array_pointer_to_element(t, vt)) return as_element_pointer(t, v);
    if (is_pointer(t) && is_zero_constant(v)) {
        if (pointer_kind(t) == RAM8) return pcode_new_constant(UNSIGNED_CHAR_TYPE, 0, v->line);
        return pcode_new_constant(UNSIGNED_TYPE, 0, v->line);
    }
    report_warning_text("<INTERNAL>incompatible operands in assignment operand conversion");
    report_message(1097);
    return v;
}

PcodeNode* assign(PcodeNode* left, PcodeNode* v, bool check_const) {
    Type t;
    type_from_node(t, left);
    if (!is_assignable(t, v, check_const)) {
        report_message(1097);
        return v;
    }
    if (needs_block_copy(t, left, v)) return block_copy(left, v, t);
    left = whole_value(left);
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
