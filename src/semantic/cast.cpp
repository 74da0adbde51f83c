// Explicit casts (see cast.h).
//
// The rules are tried in a fixed order; the first that matches decides.
// Pointer conversions are chosen by the pointer kinds: the integer
// conversions of a kind are one run of six opcodes in conversion-class order
// (8U, 8S, 16U, 16S, 32U, 32S), so the opcode is the run's start plus the
// class. Conversions the code generator has no pattern for (a 16-bit
// data-memory pointer narrowed to 8 bits, a 16-bit program-memory pointer
// widened to 24 bits, integers to and from 24-bit program-memory pointers,
// 32-bit integers to and from pointers) are reported as errors here, so that
// ordinary source never reaches the selector with them.
#include "semantic/cast.h"

#include "semantic/assign.h"
#include "semantic/constexpr.h"
#include "semantic/convert.h"
#include "semantic/inter.h"
#include "semantic/size.h"
#include "support/cerror.h"

namespace {

bool is_void(const Type& t) { return t.basetype == VOID_TYPE && !t.declarator_list; }

bool is_pointer_value(const PcodeNode* n) { return is_pointer(n) && !n->is_address; }

const char* kind_text(uint8_t kind) {
    switch (kind) {
        case RAM8: return "an 8-bit data-memory pointer";
        case RAM16: return "a 16-bit data-memory pointer";
        case ROM16: return "a 16-bit program-memory pointer";
        default: return "a 24-bit program-memory pointer";
    }
}

// A value of class `cls` (or floating, -1) to a pointer of `kind`; reports
// the conversions that cannot be generated.
int integer_to_pointer(int cls, uint8_t kind) {
    if (cls < 0) cls = 4;  // floating values go through 32 bits
    if (kind == ROM24 || cls >= 4)
        report_error_text("cannot convert a %d-bit integer to %s", cls >= 4 ? 32 : cls >= 2 ? 16 : 8,
                          kind_text(kind));
    return I_I8UTORAM8 + (kind - RAM8) * 6 + cls;
}

int pointer_to_integer(uint8_t kind, int cls) {
    if (cls < 0) cls = 4;
    if (kind == ROM24 || cls >= 4)
        report_error_text("cannot convert %s to a %d-bit integer", kind_text(kind), cls >= 4 ? 32 : cls >= 2 ? 16 : 8);
    return I_RAM8TOI8U + (kind - RAM8) * 6 + cls;
}

int pointer_to_pointer(uint8_t from, uint8_t to) {
    bool from_data = from == RAM8 || from == RAM16;
    bool to_data = to == RAM8 || to == RAM16;
    if (from_data != to_data) return I_NOP;
    int op = from == RAM8 ? I_RAM8TORAM16 : from == RAM16 ? I_RAM16TORAM8 : from == ROM16 ? I_ROM16TOROM24 : I_ROM24TOROM16;
    if (op == I_RAM16TORAM8 || op == I_ROM16TOROM24) report_error_text("cannot convert %s to %s", kind_text(from), kind_text(to));
    return op;
}

PcodeNode* convert_node(int op, PcodeNode* v) {
    PcodeNode* n = pcode_new(op, v, nullptr, v->line);
    pcode_copy_type(n, v);
    return n;
}

}  // namespace

PcodeNode* cast_to(const Type& t, PcodeNode* v) {
    if (is_array(v) || is_function(v)) v = decay(v);
    v = whole_value(v);
    Type vt;
    type_from_node(vt, v);
    bool t_arithmetic = is_type_arithmetic(t);
    bool v_arithmetic = is_type_arithmetic(vt);

    // 1. Same-size reinterpretation of structures, unions and arithmetic values.
    if (((is_struct(t) || is_union(t)) && v_arithmetic) || ((is_struct(vt) || is_union(vt)) && t_arithmetic)) {
        if (SizeofType(t) == SizeofType(vt)) {
            type_to_node(t, v);
            v->lvalue = 0;
            return v;
        }
    }
    // 2.-3. Types that cannot take part in a cast.
    if (!t_arithmetic && !is_pointer(t) && !is_void(t)) {
        report_message(1039);
        return v;
    }
    if (!v_arithmetic && !is_pointer_value(v) && !is_void(t)) {
        report_message(1080);
        return v;
    }
    PcodeNode* n = v;
    if (is_pointer_value(v) && is_pointer(t)) {
        // 4., 7. Pointer to pointer.
        if (t.location != NO_LOCATION && vt.location != NO_LOCATION && t.location != vt.location) report_message(1074);
        uint8_t from = pointer_kind(vt);
        uint8_t to = pointer_kind(t);
        if (from != to) n = convert_node(pointer_to_pointer(from, to), v);
        n->basetype = t.basetype;
        n->range = t.range;
        n->location = t.location;
        n->qualifier = t.qualifier;
        n->SUE_def = t.SUE_def;
        n->declarator_list = t.declarator_list;
        n->lvalue = 0;
        return n;
    }
    if (is_pointer_value(v) && t_arithmetic) {
        // 5. Pointer to integer; a constant takes the opcode of its new type.
        if (is_constant_node(v)) {
            ConstValue c = constant_of(v);
            const_convert(c, t.basetype);
            set_constant(v, c);
        } else {
            n = convert_node(pointer_to_integer(pointer_kind(vt), conversion_class(t.basetype)), v);
        }
    } else if (v_arithmetic && is_pointer(t)) {
        // 6. Integer to pointer.
        int32_t size = SizeofType(t);
        if (is_constant_node(v)) {
            ConstValue c = constant_of(v);
            const_convert(c, size == 1 ? UNSIGNED_CHAR_TYPE : size == 2 ? UNSIGNED_TYPE : UNSIGNED_LONG_TYPE);
            n = pcode_new_constant(c, v->line);
        } else {
            n = convert_node(integer_to_pointer(conversion_class(vt.basetype), pointer_kind(t)), v);
        }
    } else if (v_arithmetic && t_arithmetic) {
        // 8. Arithmetic to arithmetic.
        n = convert_arithmetic(t, v);
        if (n == v) n->lvalue = 0;
        return n;
    } else if (!is_void(t)) {
        report_message(999, "Unable to complete explicit cast.");
        return v;
    }
    // 10. The result takes the type.
    type_to_node(t, n);
    n->lvalue = 0;
    return n;
}

PcodeNode* cast_to_basetype(uint8_t basetype, PcodeNode* v) {
    Type t;
    t.basetype = basetype;
    return cast_to(t, v);
}
