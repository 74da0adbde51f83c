// Expression translation: names, indexing, unary and binary operators,
// increments, sizeof and assignment (see inter.h; calls, `&&` and `||`
// are in call.cpp).
//
// Opcodes are taken from small tables indexed by the operand's class:
// the conversion classes (8U, 8S, 16U, 16S, 32U, 32S) followed by floating
// point. Constants are folded with the constant evaluators in the operands'
// own balanced type, so 8-bit arithmetic wraps at 8 bits. Pointer
// arithmetic is scaled by the pointed-to size in the pointer kind's unit:
// bytes, except 16-bit program-memory pointers, which count 16-bit words;
// constant offsets folded into a variable's `offset` are always bytes.
#include "semantic/inter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "semantic/assign.h"
#include "semantic/cast.h"
#include "semantic/constexpr.h"
#include "semantic/convert.h"
#include "semantic/defaults.h"
#include "semantic/ilayer.h"
#include "semantic/pointers.h"
#include "semantic/size.h"
#include "source/position.h"
#include "source/tokens.h"
#include "support/cerror.h"

namespace {

using OpTable = std::array<int16_t, 7>;  // 8U 8S 16U 16S 32U 32S F

constexpr OpTable mul_ops = {I_MUL8U, I_MUL8S, I_MUL16U, I_MUL16S, I_MUL32U, I_MUL32S, I_FMUL};
constexpr OpTable div_ops = {I_DIV8U, I_DIV8S, I_DIV16U, I_DIV16S, I_DIV32U, I_DIV32S, I_FDIV};
constexpr OpTable mod_ops = {I_MOD8U, I_MOD8S, I_MOD16U, I_MOD16S, I_MOD32U, I_MOD32S, 0};
constexpr OpTable add_ops = {I_ADD8U, I_ADD8S, I_ADD16U, I_ADD16S, I_ADD32U, I_ADD32S, I_FADD};
constexpr OpTable sub_ops = {I_SUB8U, I_SUB8S, I_SUB16U, I_SUB16S, I_SUB32U, I_SUB32S, I_FSUB};
constexpr OpTable lt_ops = {I_LT8U, I_LT8S, I_LT16U, I_LT16S, I_LT32U, I_LT32S, I_FLT};
constexpr OpTable gt_ops = {I_GT8U, I_GT8S, I_GT16U, I_GT16S, I_GT32U, I_GT32S, I_FGT};
constexpr OpTable lte_ops = {I_LTE8U, I_LTE8S, I_LTE16U, I_LTE16S, I_LTE32U, I_LTE32S, I_FLTE};
constexpr OpTable gte_ops = {I_GTE8U, I_GTE8S, I_GTE16U, I_GTE16S, I_GTE32U, I_GTE32S, I_FGTE};
constexpr OpTable eq_ops = {I_EQ8U, I_EQ8S, I_EQ16U, I_EQ16S, I_EQ32U, I_EQ32S, I_FEQ};
constexpr OpTable ne_ops = {I_NE8U, I_NE8S, I_NE16U, I_NE16S, I_NE32U, I_NE32S, I_FNE};

// The opcode of the table for an arithmetic basetype; 0 for other codes.
int class_opcode(const OpTable& table, uint8_t basetype) {
    int cls = conversion_class(basetype);
    if (cls >= 0) return table[cls];
    if (basetype >= FLOAT_TYPE && basetype <= LONG_DOUBLE_TYPE) return table[6];
    return 0;
}

// Width index (0 8-bit, 1 16-bit, 2 32-bit) of an integral basetype.
int width_index(uint8_t basetype) { return std::max(0, conversion_class(basetype)) / 2; }

int32_t line() { return current_line(); }

bool is_pointer_value(const PcodeNode* n) { return is_pointer(n) && !n->is_address; }

int32_t value_of(const PcodeNode* c) { return const_value_of(constant_of(c)); }

bool is_integral_constant(const PcodeNode* n) { return is_constant_node(n) && const_is_integral(constant_of(n)); }

// A binary node of basetype `basetype`.
PcodeNode* binary(int op, PcodeNode* a, PcodeNode* b, uint8_t basetype) {
    PcodeNode* n = pcode_new(op, a, b, line());
    n->basetype = basetype;
    return n;
}

// Tree depth, counted no deeper than `cap`. The walk keeps its own stack:
// a chain of operators may be as deep as the source line is long.
int depth_capped(const PcodeNode* n, int cap) {
    if (!n) return 0;
    if (cap <= 1 || (!n->kids[0] && !n->kids[1])) return 1;
    struct Pending {
        const PcodeNode* node;
        int depth;
    };
    std::vector<Pending> stack{{n, 1}};
    int deepest = 0;
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, p.depth);
        if (p.depth >= cap) return cap;
        for (const PcodeNode* kid : p.node->kids)
            if (kid) stack.push_back({kid, p.depth + 1});
    }
    return deepest;
}

// True when x's tree is less deep than y's. The walk of the deeper tree
// stops one level below the shallower one's depth, so a long chain of
// operators is not walked again at each step.
bool shallower(const PcodeNode* x, const PcodeNode* y) {
    constexpr int first_cap = 64;
    int dx = depth_capped(x, first_cap);
    if (dx == first_cap) dx = depth_capped(x, INT32_MAX);
    return depth_capped(y, dx + 1) > dx;
}

// The logical-not node by the size of x.
PcodeNode* logical_not(PcodeNode* x, uint8_t basetype) {
    static constexpr int16_t ops[4] = {I_LNOT8, I_LNOT16, I_LNOT24, I_LNOT32};
    int32_t size = std::clamp(SizeofExpression(x), 1, 4);
    PcodeNode* n = pcode_new(ops[size - 1], x, nullptr, line());
    n->basetype = basetype;
    return n;
}

int equality_inverse(int op) {
    static constexpr int16_t pairs[][2] = {
        {I_EQ8U, I_NE8U}, {I_EQ16U, I_NE16U}, {I_EQ24, I_NE24}, {I_EQ32U, I_NE32U},
        {I_EQ8S, I_NE8S}, {I_EQ16S, I_NE16S}, {I_EQ32S, I_NE32S}, {I_FEQ, I_FNE},
    };
    for (const auto& p : pairs) {
        if (op == p[0]) return p[1];
        if (op == p[1]) return p[0];
    }
    return 0;
}

// Reports arithmetic on a 16-bit program-memory pointer whose elements do
// not fill whole words: such a pointer cannot reach every element.
bool check_word_elements(uint8_t kind, int32_t element_size) {
    if (kind != ROM16 || element_size <= 1 || element_size % 2 == 0) return true;
    report_error_text("arithmetic on a 16-bit program-memory pointer to %d-byte elements", element_size);
    return false;
}

// The element size in the pointer kind's unit (words for ROM16).
int32_t element_units(uint8_t kind, int32_t element_size) {
    return kind == ROM16 ? std::max(1, element_size / 2) : element_size;
}

int32_t wrap_add(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<uint64_t>(b)));
}

// A new constant node from a record.
PcodeNode* constant_node(const ConstValue& c) { return pcode_new_constant(c, line()); }

// Folds two constant operands with a binary evaluator into a.
template <typename Fold>
PcodeNode* fold_into(PcodeNode* a, PcodeNode* b, Fold fold) {
    ConstValue x = constant_of(a);
    fold(x, constant_of(b));
    set_constant(a, x);
    a->lvalue = 0;
    return a;
}

// Calls among the two operands are settled latest first (the right
// operand was translated after the left one).
void settle_operands(PcodeNode*& a, PcodeNode*& b) {
    b = call_operand(b);
    a = call_operand(a);
}

// Appends x as a statement when it has effects beyond its value.
void keep_side_effects(PcodeNode* x) {
    if (has_side_effects(x)) append_statement(x);
}

PcodeNode* pointer_arithmetic(PcodeNode* p, PcodeNode* i, int op, bool no_scale);
PcodeNode* pointer_difference(PcodeNode* a, PcodeNode* b);

// &a for an array a, which has already decayed to a pointer to its first
// element: the same address, as a pointer to the whole array. A named array
// is addressed anew (its node kept the array type); an array reached
// otherwise (a member through a pointer, a row) gets its array declarator
// back behind the pointer, the element count the decay kept. A function
// designator that decayed keeps its pointer.
PcodeNode* array_address(PcodeNode* x) {
    PcodeNode* array = x->kids[0];
    if (is_ref_opcode(x->op) && array && is_array(array)) {
        pcode_free_node(x);
        PcodeNode* n = address_of(array);
        n->decayed = 0;
        n->lvalue = 0;
        return n;
    }
    x->decayed = 0;
    if (points_to_function(x)) return x;
    Type t;
    type_from_node(t, x);
    Declarator* own = const_cast<Declarator*>(object_pointer(t.declarator_list.get()));
    if (!own) return x;
    Declarator* row = t.declarator_list->insert_after(own);
    check_allocation(row);
    row->type = ARRAY_DECLARATOR;
    row->count = own->count;
    row->location = RAM_LOCATION;
    row->range = get_ram_range_default();
    own->count = 0;
    PcodeNode* n = pointer_kind(t) == pointer_kind_of_node(x) ? x : cast_to(t, x);
    type_to_node(t, n);
    n->decayed = 0;
    n->lvalue = 0;
    return n;
}

}  // namespace

// --- Names ---------------------------------------------------------------------

bool has_side_effects(const PcodeNode* n) {
    std::vector<const PcodeNode*> stack;
    if (n) stack.push_back(n);
    while (!stack.empty()) {
        const PcodeNode* node = stack.back();
        stack.pop_back();
        int op = node->op;
        if ((op >= I_PREINC8U && op <= I_PSTDECF) || (op >= I_MOV8 && op <= I_ICALL) ||
            (op >= I_SETBITF && op <= I_SETBITF_RAM16) || (op >= I_LD8_RAM8 && op <= I_LD32_ROM16))
            return true;
        for (const PcodeNode* kid : node->kids)
            if (kid) stack.push_back(kid);
    }
    return false;
}

PcodeNode* identifier_node(Symbol* symbol, std::string_view name) {
    if (!symbol) {
        PcodeNode* n = pcode_new(I_NOP, nullptr, nullptr, line());
        n->name = std::string(name);
        return n;
    }
    if (symbol->type == ENUM_CONSTANT_SYMBOL) {
        int32_t v = symbol->value;
        uint8_t type = LONG_TYPE;
        if (v >= -127 && v <= 126) type = CHAR_TYPE;
        else if (v >= 0 && v <= 255) type = UNSIGNED_CHAR_TYPE;
        else if (v >= -32767 && v <= 32766) type = INT_TYPE;
        else if (v >= 0 && v <= 65535) type = UNSIGNED_TYPE;
        else if (v == 2147483647) type = UNSIGNED_LONG_TYPE;
        return constant_node(make_constant(type, static_cast<uint32_t>(v)));
    }
    symbol->referenced = 1;
    if (symbol->has_param_copy && symbol->param_copy) symbol = symbol->param_copy;
    return pcode_new_variable(symbol, line());
}

bool is_placeholder(const PcodeNode* n) { return n && n->op == I_NOP && !n->name.empty(); }

PcodeNode* string_literal_node(std::string_view text) {
    uint8_t rom_range = get_rom_range_default();
    Type t;
    t.storage_class = STATIC_CLASS;
    t.basetype = CHAR_TYPE;
    t.qualifier = CONST_SQUAL;
    t.location = ROM_LOCATION;
    t.range = rom_range;
    Declarator array;
    array.type = ARRAY_DECLARATOR;
    array.count = static_cast<int32_t>(text.size()) + 1;
    array.qualifier = CONST_SQUAL;
    array.location = ROM_LOCATION;
    array.range = rom_range;
    t.declarator_list.append(array);
    Symbol* s = declare_symbol(new_string_name(), &t, true, false);
    s->type = IMPLICIT_SYMBOL;
    s->is_string = 1;
    s->line = line();
    InitItem chars;
    chars.bytes.assign(text.begin(), text.end());
    chars.bytes.push_back(0);
    s->init_data.append(chars);
    PcodeNode* n = pcode_new_variable(s, line());
    n->lvalue = 1;
    return n;
}

PcodeNode* decay(PcodeNode* x) {
    if (is_array(x)) {
        Type array_type;
        type_from_node(array_type, x);
        int32_t count = x->declarator_list->first()->count;
        drop_first_declarator(x->declarator_list);
        PcodeNode* n = address_of(x);
        if (n != x && n->kids[0] == x) type_to_node(array_type, x);
        if (Declarator* own = const_cast<Declarator*>(object_pointer(n->declarator_list.get()))) own->count = count;
        n->decayed = 1;
        n->lvalue = 0;
        return n;
    }
    if (is_function(x)) {
        PcodeNode* n = address_of(x);
        n->decayed = 1;
        return n;
    }
    return x;
}

PcodeNode* index_expression(PcodeNode* a, PcodeNode* b) {
    a = decay(a);
    b = decay(b);
    settle_operands(a, b);
    if (!is_pointer_value(a) && !is_pointer_value(b)) {
        report_message(1005);
        return a;
    }
    PcodeNode* p = is_pointer_value(a) ? a : b;
    PcodeNode* i = p == a ? b : a;
    PcodeNode* object = p->kids[0];
    if (is_ref_opcode(p->op) && object && object->op == I_VARIABLE && is_array(object) && is_integral_constant(i)) {
        ConstValue c = constant_of(i);
        const_convert(c, INT_TYPE);
        drop_first_declarator(object->declarator_list);
        int64_t step = static_cast<int64_t>(const_value_of(c)) * SizeofExpression(object);
        object->value.offset = wrap_add(object->value.offset, step);
        object->lvalue = is_array(object) ? 0 : 1;
        pcode_free_node(p);
        return object;
    }
    PcodeNode* r = additive_expression(p, i, '+');
    if (!is_pointer_value(r)) return r;
    return dereference(r);
}

// --- Unary operators -------------------------------------------------------------

PcodeNode* do_unary_expression(PcodeNode* x, int op) {
    if (op != '&' && op != '*' && op != '+' && op != '-' && op != '~' && op != '!') {
        report_message(999, "do_unary_expression called with unknown unary operator");
        return x;
    }
    if (is_constant_node(x) && op != '*') {
        ConstValue c = constant_of(x);
        if (op == '~' && !const_is_integral(c)) {
            report_message(1038);
            return x;
        }
        const_unary_expr(c, op);
        set_constant(x, c);
        return x;
    }
    switch (op) {
        case '!': {
            x = call_operand(x);
            if (!is_scalar_or_address(x)) {
                report_message(1080);
                return x;
            }
            if (int inverse = equality_inverse(x->op)) {
                x->op = static_cast<int16_t>(inverse);
                return x;
            }
            return logical_not(x, CHAR_TYPE);
        }
        case '&': {
            bool bitfield = x->op >= I_GETBITF && x->op <= I_GETBITF_RAM16;
            if (!bitfield && (x->lvalue || x->is_address || is_function(x))) {
                PcodeNode* n = address_of(x);
                n->decayed = 0;
                n->lvalue = 0;
                return n;
            }
            if (!bitfield && is_pointer_value(x) && x->decayed) return array_address(x);
            report_message(1044);
            return x;
        }
        case '*':
            x = call_operand(x);
            if (is_pointer_value(x)) return dereference(x);
            report_message(1058);
            return x;
        case '+':
            if (is_pcode_arithmetic(x)) {
                x->lvalue = 0;
                return x;
            }
            report_message(1002);
            return x;
        case '-':
            if (is_pcode_arithmetic(x)) return multiplicative_expression(x, constant_node(signed_constant(-1)), '*');
            report_message(1002);
            return x;
        default: {  // '~'
            x = call_operand(x);
            if (!is_pcode_integral(x)) {
                report_message(1038);
                return x;
            }
            static constexpr int16_t nots[3] = {I_NOT8, I_NOT16, I_NOT32};
            PcodeNode* n = pcode_new(nots[width_index(x->basetype)], x, nullptr, line());
            pcode_copy_type(n, x);
            return n;
        }
    }
}

PcodeNode* increment(PcodeNode* x, int form) {
    if (!x->lvalue) {
        report_message(1044);
        return x;
    }
    if (!is_scalar_or_address(x) || x->is_address) {
        report_message(1080);
        return x;
    }
    if (is_const(x)) {
        report_message(1008);
        return x;
    }
    // Each form is a run of eleven opcodes: the six integer classes, the
    // four pointer kinds, floating point.
    int index;
    int32_t step = 1;
    if (is_pointer(x)) {
        uint8_t kind = pointer_kind_of_node(x);
        index = 6 + (kind - RAM8);
        step = pointee_size_of_node(x);
        check_word_elements(kind, step);
    } else {
        int cls = conversion_class(x->basetype);
        index = cls >= 0 ? cls : 10;
    }
    PcodeNode* n = pcode_new(I_PREINC8U + std::clamp(form, 0, 3) * 11 + index, x, nullptr, x->line);
    pcode_copy_type(n, x);
    n->step = step;
    return n;
}

// --- sizeof ----------------------------------------------------------------------

PcodeNode* sizeof_expression(PcodeNode* x) {
    end_dead_operand();
    int64_t size;
    const Declarator* own = object_pointer(x->declarator_list.get());
    if (is_pointer_value(x) && own && own->count != 0)
        size = static_cast<int64_t>(pointee_size_of_node(x)) * own->count;
    else
        size = SizeofExpression(x);
    return constant_node(unsigned_constant(static_cast<uint32_t>(std::clamp<int64_t>(size, 0, UINT32_MAX))));
}

PcodeNode* sizeof_type(const Type& t) {
    end_dead_operand();
    return constant_node(unsigned_constant(static_cast<uint32_t>(std::max(0, SizeofType(t)))));
}

// --- Binary operators --------------------------------------------------------------

namespace {

// x + 0, x * 1 and x / 1 give x itself, but in the type the operation has:
// u * (int)1 is an int even though u is an unsigned char.
PcodeNode* widened_operand(PcodeNode* x, const PcodeNode* other) {
    return other->basetype > x->basetype ? convert_arithmetic(other->basetype, x) : x;
}

// An index scaled to a pointer's unit; a unit of 1 leaves the index as it
// is, its type included (a negative byte index stays negative).
PcodeNode* scaled_index(PcodeNode* i, int32_t units) {
    if (units == 1) return i;
    return multiplicative_expression(i, constant_node(unsigned_constant(static_cast<uint32_t>(units))), '*');
}

}  // namespace

PcodeNode* multiplicative_expression(PcodeNode* a, PcodeNode* b, int op) {
    settle_operands(a, b);
    if (!is_pcode_arithmetic(a) || !is_pcode_arithmetic(b)) {
        report_message(1070, op);
        return pcode_copy_tree(a, a->line);
    }
    if (op == '%' && (!is_pcode_integral(a) || !is_pcode_integral(b))) {
        report_message(1072, op);
        return pcode_copy_tree(a, a->line);
    }
    if (is_constant_node(b)) {
        if (b->op != I_CONSTANTF && value_of(b) == 1) {
            if (op != '%') return widened_operand(a, b);
            keep_side_effects(a);
            return constant_node(make_constant(std::max(a->basetype, b->basetype), 0));
        }
        if (is_zero_constant(b)) {
            if (op == '*') {
                keep_side_effects(a);
                ConstValue zero = make_constant(std::max(a->basetype, b->basetype), 0);
                if (zero.const_type >= FLOAT_TYPE) zero = make_float_constant(0.0f, zero.const_type);
                return constant_node(zero);
            }
            if (!short_circuit_dead()) report_message(1017);
            return a;
        }
    }
    if (is_constant_node(a) && is_constant_node(b))
        return fold_into(a, b, [op](ConstValue& x, const ConstValue& y) { const_multiplicative_expr(x, y, op); });
    usual_conversion(a, b);
    const OpTable& table = op == '*' ? mul_ops : op == '/' ? div_ops : mod_ops;
    int opcode = class_opcode(table, a->basetype);
    if (opcode == 0) {
        report_message(1072, op);
        internal_check("opcode for the operand class", "inter", __LINE__);
    }
    return binary(opcode, a, b, a->basetype);
}

PcodeNode* additive_expression(PcodeNode* a, PcodeNode* b, int op, bool no_scale) {
    settle_operands(a, b);
    bool pa = is_pointer_value(a);
    bool pb = is_pointer_value(b);
    if (op == '+') {
        bool object_a = pa && !is_void_pointer(a);
        bool object_b = pb && !is_void_pointer(b);
        if (!object_a && !object_b) {
            if (!is_pcode_arithmetic(a) || !is_pcode_arithmetic(b)) {
                report_message(1003);
                return a;
            }
        } else {
            PcodeNode* pointer = object_a ? a : b;
            PcodeNode* other = object_a ? b : a;
            if (!is_pcode_integral(other)) {
                report_message(1038);
                return pointer;
            }
        }
        if (shallower(b, a)) std::swap(a, b);
        pa = is_pointer_value(a);
        pb = is_pointer_value(b);
    } else if (!(pa && pb)) {
        if (!pa && (!is_pcode_arithmetic(a) || !is_pcode_arithmetic(b))) {
            report_message(1002);
            return a;
        }
        if (pa && !is_pcode_integral(b)) {
            report_message(1038);
            return a;
        }
    }
    if (is_zero_constant(b) && !pb) return pa ? a : widened_operand(a, b);
    if (pa && pb) return pointer_difference(a, b);
    if (pa || pb) return pa ? pointer_arithmetic(a, b, op, no_scale) : pointer_arithmetic(b, a, op, no_scale);

    usual_conversion(a, b);
    if (is_constant_node(a) && is_constant_node(b))
        return fold_into(a, b, [op](ConstValue& x, const ConstValue& y) { const_additive_expr(x, y, op); });
    int opcode = class_opcode(op == '+' ? add_ops : sub_ops, a->basetype);
    if (opcode == 0) {
        report_message(1070, op);
        internal_check("opcode for the operand class", "inter", __LINE__);
    }
    return binary(opcode, a, b, a->basetype);
}

namespace {

// p + i or p - i for a pointer value p and an integral i.
PcodeNode* pointer_arithmetic(PcodeNode* p, PcodeNode* i, int op, bool no_scale) {
    uint8_t kind = pointer_kind_of_node(p);
    bool data = kind == RAM8 || kind == RAM16;
    if (data) {
        bool is_unsigned = i->basetype == UNSIGNED_CHAR_TYPE || i->basetype == UNSIGNED_TYPE ||
                           i->basetype == UNSIGNED_SHORT_TYPE || i->basetype == UNSIGNED_LONG_TYPE;
        i = convert_arithmetic(is_unsigned ? UNSIGNED_CHAR_TYPE : CHAR_TYPE, i);
    }
    int32_t element = pointee_size_of_node(p);
    PcodeNode* object = p->kids[0];
    bool addressed = is_ref_opcode(p->op) && object && object->op == I_VARIABLE;

    if (addressed && is_integral_constant(i)) {
        // A constant offset from a named object: kept in bytes.
        if (!no_scale) i = scaled_index(i, element);
        ConstValue c = constant_of(i);
        const_convert(c, LONG_TYPE);
        int64_t bytes = const_value_of(c);
        object->value.offset = wrap_add(object->value.offset, op == '+' ? bytes : -bytes);
        return p;
    }
    // Everything else counts in the pointer's own unit. A program-memory
    // offset is 16 bits: a byte index that is scaled is widened first (a
    // signed one sign-extended), so the scaling cannot wrap at 8 bits.
    bool byte_index = i->basetype == CHAR_TYPE || i->basetype == UNSIGNED_CHAR_TYPE;
    if (!data && !no_scale && byte_index && element_units(kind, element) > 1) i = convert_arithmetic(UNSIGNED_TYPE, i);
    if (!no_scale) {
        check_word_elements(kind, element);
        i = scaled_index(i, element_units(kind, element));
    } else if (kind == ROM16) {
        if (is_integral_constant(i)) {
            int32_t bytes = value_of(i);
            if (bytes % 2) report_error_text("offset %d cannot be reached through a 16-bit program-memory pointer", bytes);
            i = constant_node(unsigned_constant(static_cast<uint32_t>(bytes / 2) & 0xFFFFu));
        } else {
            i = shift_expression(cast_to_basetype(UNSIGNED_TYPE, i), constant_node(unsigned_constant(1)), RIGHT_OP);
        }
    }
    static constexpr int16_t adds[5] = {0, I_ADD8U, I_ADD16RAM, I_ADD16ROM, I_ADD24ROM};
    static constexpr int16_t subs[5] = {0, I_SUB8U, I_SUB16RAM, I_SUB16ROM, I_SUB24ROM};
    i = cast_to_basetype(data ? UNSIGNED_CHAR_TYPE : UNSIGNED_TYPE, i);
    if (op == '+' && is_constant_node(i)) {
        if (is_constant_node(p)) {
            ConstValue c = constant_of(p);
            ConstValue k = constant_of(i);
            const_convert(k, c.const_type);
            const_additive_expr(c, k, '+');
            PcodeNode* folded = constant_node(c);
            pcode_copy_type(folded, p);
            return folded;
        }
        bool same_add = p->op == adds[kind], same_sub = p->op == subs[kind];
        if ((same_add || same_sub) && is_constant_node(p->kids[1])) {
            ConstValue c = constant_of(p->kids[1]);
            const_additive_expr(c, constant_of(i), same_add ? '+' : '-');
            set_constant(p->kids[1], c);
            return p;
        }
    }
    PcodeNode* n;
    if (op == '+' && kind != ROM24 && shallower(i, p)) n = pcode_new(adds[kind], i, p, line());
    else n = pcode_new(op == '+' ? adds[kind] : subs[kind], p, i, line());
    pcode_copy_type(n, p);
    n->lvalue = 0;
    n->decayed = 0;
    return n;
}

// a - b for two pointer values: the difference of the addresses divided by
// the element size in the pointer's unit, as a signed division.
PcodeNode* pointer_difference(PcodeNode* a, PcodeNode* b) {
    uint8_t kind = pointer_kind_of_node(a);
    int32_t element = pointee_size_of_node(a);
    int op = kind == RAM8 ? I_SUB8U : kind == ROM24 ? I_DIFF24ROM : I_SUB16U;
    PcodeNode* n = binary(op, a, b, kind == RAM8 ? UNSIGNED_CHAR_TYPE : UNSIGNED_TYPE);
    check_word_elements(kind, element);
    int32_t units = element_units(kind, element);
    if (units <= 1) return n;
    n->basetype = kind == RAM8 ? CHAR_TYPE : INT_TYPE;
    return multiplicative_expression(n, constant_node(signed_constant(units)), '/');
}

}  // namespace

PcodeNode* shift_expression(PcodeNode* a, PcodeNode* b, int op) {
    if (op != LEFT_OP && op != RIGHT_OP) {
        report_message(999, " shift_expression called with non-shift operator");
        return a;
    }
    settle_operands(a, b);
    if (!is_pcode_integral(a) || !is_pcode_integral(b)) {
        report_message(1038);
        return a;
    }
    if (is_constant_node(a) && is_constant_node(b))
        return fold_into(a, b, [op](ConstValue& x, const ConstValue& y) { const_shift_expr(x, y, op); });
    if (b->basetype != CHAR_TYPE && b->basetype != UNSIGNED_CHAR_TYPE) b = convert_arithmetic(UNSIGNED_CHAR_TYPE, b);
    static constexpr int16_t left[3] = {I_SHL8, I_SHL16, I_SHL32};
    static constexpr int16_t right[3] = {I_SHR8, I_SHR16, I_SHR32};
    int w = width_index(a->basetype);
    return binary(op == LEFT_OP ? left[w] : right[w], a, b, a->basetype);
}

namespace {

// A pointer to an array compared with a pointer to its elements compares
// the address of its first element (see array_pointer_to_element).
void compare_as_elements(PcodeNode*& a, PcodeNode*& b) {
    if (!is_pointer_value(a) || !is_pointer_value(b)) return;
    Type at, bt;
    type_from_node(at, a);
    type_from_node(bt, b);
    if (array_pointer_to_element(bt, at)) a = as_element_pointer(bt, a);
    else if (array_pointer_to_element(at, bt)) b = as_element_pointer(at, b);
}

}  // namespace

PcodeNode* relational_expression(PcodeNode* a, PcodeNode* b, int op) {
    settle_operands(a, b);
    compare_as_elements(a, b);
    bool arithmetic = is_pcode_arithmetic(a) && is_pcode_arithmetic(b);
    bool pointers = is_pointer_value(a) && is_pointer_value(b) && same_node_type(a, b);
    if (!arithmetic && !pointers) {
        report_message(1097);
        return a;
    }
    if (arithmetic) usual_conversion(a, b);
    if (is_constant_node(a) && is_constant_node(b)) {
        ConstValue x = constant_of(a);
        const_relational_expr(x, constant_of(b), op);
        return constant_node(x);
    }
    int opcode;
    if (arithmetic) {
        const OpTable& table = op == '<' ? lt_ops : op == '>' ? gt_ops : op == LE_OP ? lte_ops : gte_ops;
        opcode = class_opcode(table, a->basetype);
    } else {
        uint8_t kind = pointer_kind_of_node(a);
        if (kind == ROM24) opcode = op == '<' ? I_LT24 : op == '>' ? I_GT24 : op == LE_OP ? I_LTE24 : I_GTE24;
        else {
            const OpTable& table = op == '<' ? lt_ops : op == '>' ? gt_ops : op == LE_OP ? lte_ops : gte_ops;
            opcode = table[kind == RAM8 ? 0 : 2];
        }
    }
    return binary(opcode, a, b, CHAR_TYPE);
}

namespace {

bool equality_allowed(const PcodeNode* a, const PcodeNode* b) {
    if (is_pcode_arithmetic(a) && is_pcode_arithmetic(b)) return true;
    bool pa = is_pointer_value(a), pb = is_pointer_value(b);
    if (pa && pb) {
        if (same_node_type(a, b)) return true;
        return (is_void_pointer(a) || is_void_pointer(b)) && a->location == b->location && a->range == b->range;
    }
    return (pa && is_zero_constant(b)) || (pb && is_zero_constant(a));
}

}  // namespace

PcodeNode* equality_expression(PcodeNode* a, PcodeNode* b, int op) {
    settle_operands(a, b);
    compare_as_elements(a, b);
    if (!equality_allowed(a, b)) {
        report_message(1097);
        return a;
    }
    PcodeNode* result;
    if (is_constant_node(a) && is_constant_node(b)) {
        result = fold_into(a, b, [op](ConstValue& x, const ConstValue& y) { const_equality_expr(x, y, op); });
        return result;
    }
    if (op == EQ_OP && (is_zero_constant(a) || is_zero_constant(b))) {
        result = logical_not(is_zero_constant(b) ? a : b, UNSIGNED_CHAR_TYPE);
    } else if ((a->op == I_GETBITF && a->bit_width == 1 && is_constant_node(b) && value_of(b) == 1) ||
               (b->op == I_GETBITF && b->bit_width == 1 && is_constant_node(a) && value_of(a) == 1)) {
        PcodeNode* field = a->op == I_GETBITF ? a : b;
        result = op == EQ_OP ? field : logical_not(field, UNSIGNED_CHAR_TYPE);
    } else if (is_pcode_arithmetic(a) && is_pcode_arithmetic(b)) {
        usual_conversion(a, b);
        result = binary(class_opcode(op == EQ_OP ? eq_ops : ne_ops, a->basetype), a, b, UNSIGNED_CHAR_TYPE);
    } else {
        Type at, bt;
        type_from_node(at, a);
        type_from_node(bt, b);
        if (is_zero_constant(a)) a = cast_to(bt, a);
        else if (is_zero_constant(b)) b = cast_to(at, b);
        if (!equality_allowed(a, b)) report_message(999, "incompatible types detected after type checking");
        static constexpr int16_t eqs[4] = {I_EQ8U, I_EQ16U, I_EQ24, I_EQ32U};
        static constexpr int16_t nes[4] = {I_NE8U, I_NE16U, I_NE24, I_NE32U};
        int32_t size = SizeofExpression(a);
        if (size < 1 || size > 4) {
            report_message(1071, op == EQ_OP ? "==" : "!=");
            return a;
        }
        result = binary(op == EQ_OP ? eqs[size - 1] : nes[size - 1], a, b, UNSIGNED_CHAR_TYPE);
    }
    result->basetype = UNSIGNED_CHAR_TYPE;
    result->declarator_list.reset();
    result->SUE_def = nullptr;
    result->lvalue = 0;
    return result;
}

PcodeNode* bitwise_expression(PcodeNode* a, PcodeNode* b, int op) {
    settle_operands(a, b);
    if (!is_pcode_integral(a) || !is_pcode_integral(b)) {
        report_message(1038);
        return a;
    }
    usual_conversion(a, b);
    if (is_constant_node(a) && is_constant_node(b)) {
        return fold_into(a, b, [op](ConstValue& x, const ConstValue& y) {
            if (op == '&') const_AND_expr(x, y);
            else if (op == '^') const_exclusive_OR_expr(x, y);
            else const_inclusive_OR_expr(x, y);
        });
    }
    static constexpr int16_t ands[3] = {I_AND8, I_AND16, I_AND32};
    static constexpr int16_t xors[3] = {I_XOR8, I_XOR16, I_XOR32};
    static constexpr int16_t ors[3] = {I_OR8, I_OR16, I_OR32};
    if (conversion_class(a->basetype) < 0) report_message(999, "how did we get here?");
    int w = width_index(a->basetype);
    PcodeNode* n = binary(op == '&' ? ands[w] : op == '^' ? xors[w] : ors[w], a, b, a->basetype);
    n->line = a->line;
    return n;
}

// --- Assignment ----------------------------------------------------------------------

namespace {

bool is_compound_assignment(int op) { return op >= MUL_ASSIGN && op <= OR_ASSIGN; }

bool is_other_operator(int op) {
    switch (op) {
        case '+': case '-': case '*': case '/': case '%': case '<': case '>': case '&': case '^':
        case '|': case '!': case '~': case LEFT_OP: case RIGHT_OP: case LE_OP: case GE_OP:
        case EQ_OP: case NE_OP: case AND_OP: case OR_OP: case INC_OP: case DEC_OP:
            return true;
        default:
            return false;
    }
}

// A copy of a tree whose temporaries (I_REGn leaves) stay shared: a
// temporary is one storage place, known by its node.
// The copy is made top-down with an explicit stack of (source, slot).
PcodeNode* copy_sharing_temporaries(PcodeNode* n, int32_t at) {
    PcodeNode* root = nullptr;
    struct Pending {
        PcodeNode* from;
        PcodeNode** into;
    };
    std::vector<Pending> stack;
    if (n) stack.push_back({n, &root});
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        if (p.from->op >= I_REG8 && p.from->op <= I_REG32) {
            *p.into = p.from;
            continue;
        }
        // The node alone is copied with its kids detached for a moment.
        PcodeNode* keep_kids[2] = {p.from->kids[0], p.from->kids[1]};
        p.from->kids[0] = p.from->kids[1] = nullptr;
        PcodeNode* shallow = pcode_copy_tree(p.from, at);
        p.from->kids[0] = keep_kids[0];
        p.from->kids[1] = keep_kids[1];
        *p.into = shallow;
        for (int k = 0; k < 2; ++k)
            if (keep_kids[k]) stack.push_back({keep_kids[k], &shallow->kids[k]});
    }
    return root;
}

// The object designated by `a` with its address evaluated once into a
// temporary; `second` receives another node designating the same object.
// Null (after an error) where the address cannot be held in a temporary.
PcodeNode* designate_once(PcodeNode* a, PcodeNode*& second) {
    bool read = is_read_opcode(a->op);
    bool field = a->op == I_GETBITF_RAM8 || a->op == I_GETBITF_RAM16;
    if (!read && !field) {
        report_error_text("the target of a compound assignment cannot be evaluated only once");
        return nullptr;
    }
    PcodeNode* pointer = a->kids[0];
    int32_t size = SizeofExpression(pointer);
    if (size != 1 && size != 2) {
        report_error_text("the target of a compound assignment cannot be evaluated only once");
        return nullptr;
    }
    PcodeNode* alloc = new_temporary(size);
    PcodeNode* reg = alloc->kids[0];
    pcode_copy_type(reg, pointer);
    PcodeNode* move = pcode_new(size == 1 ? I_MOV8 : I_MOV16, reg, pointer, a->line);
    pcode_copy_type(move, pointer);
    append_statement(move);
    a->kids[0] = reg;
    second = copy_sharing_temporaries(a, a->line);
    return a;
}

}  // namespace

PcodeNode* assignment_expression(PcodeNode* a, PcodeNode* b, int op) {
    if (op != '=' && !is_compound_assignment(op)) {
        report_message(999, is_other_operator(op) ? "assignment_expression called with non-assignment operator"
                                                   : "Unknown assignment operator");
        return a;
    }
    if (!a->lvalue && !a->is_address) {
        report_message(1044);
        return a;
    }
    if (op == '=') {
        if (a->op != I_VARIABLE) b = call_operand(b);
        return assign(a, b, true);
    }
    PcodeNode* target;
    if (has_side_effects(a)) {
        PcodeNode* value_side = nullptr;
        target = designate_once(a, value_side);
        if (!target) return a;
        a = value_side;
    } else {
        target = copy_sharing_temporaries(a, line());
    }
    PcodeNode* value;
    switch (op) {
        case MUL_ASSIGN: value = multiplicative_expression(a, b, '*'); break;
        case DIV_ASSIGN: value = multiplicative_expression(a, b, '/'); break;
        case MOD_ASSIGN: value = multiplicative_expression(a, b, '%'); break;
        case ADD_ASSIGN: value = additive_expression(a, b, '+'); break;
        case SUB_ASSIGN: value = additive_expression(a, b, '-'); break;
        case LEFT_ASSIGN: value = shift_expression(a, b, LEFT_OP); break;
        case RIGHT_ASSIGN: value = shift_expression(a, b, RIGHT_OP); break;
        case AND_ASSIGN: value = bitwise_expression(a, b, '&'); break;
        case XOR_ASSIGN: value = bitwise_expression(a, b, '^'); break;
        default: value = bitwise_expression(a, b, '|'); break;
    }
    return assign(target, value, true);
}

// --- The conditional operator's type ------------------------------------------------------

namespace {

// The qualifier of what a pointer type points to, where it is one byte of
// the type: the base qualifier under a single pointer, the inner pointer's
// under a run of pointers; null where the pointer leads to an array or a
// function.
uint8_t* pointee_qualifier(Type& t) {
    if (!t.declarator_list) return nullptr;
    Declarator* inner = nullptr;
    Declarator* own = nullptr;
    for (Declarator& d : *t.declarator_list) {
        if (d.type != POINTER_DECLARATOR) {
            if (own) return nullptr;
            break;
        }
        inner = own;
        own = &d;
    }
    if (!own) return nullptr;
    if (inner) return &inner->qualifier;
    return List<Declarator>::next(own) ? nullptr : &t.qualifier;
}

// The result points to what both operands point to: it carries the
// qualifiers of both (const wins over volatile, as in declarations).
void merge_pointee_qualifiers(Type& result, Type other) {
    uint8_t* to = pointee_qualifier(result);
    const uint8_t* from = pointee_qualifier(other);
    if (!to || !from) return;
    if (*to == CONST_SQUAL || *from == CONST_SQUAL) *to = CONST_SQUAL;
    else if (*to == VOLATILE_SQUAL || *from == VOLATILE_SQUAL) *to = VOLATILE_SQUAL;
}

}  // namespace

bool conditional_type(PcodeNode*& x, PcodeNode*& y, Type& result) {
    Type xt, yt;
    type_from_node(xt, x);
    type_from_node(yt, y);
    auto is_void = [](const Type& t) { return t.basetype == VOID_TYPE && !t.declarator_list; };
    bool px = is_pointer_value(x), py = is_pointer_value(y);
    if (is_type_arithmetic(xt) && is_type_arithmetic(yt)) {
        usual_conversion(x, y);
        type_from_node(result, x);
    } else if (is_plain_sue(xt) && is_plain_sue(yt) && xt.SUE_def == yt.SUE_def) {
        result = xt;
    } else if (is_void(xt) && is_void(yt)) {
        result = xt;
    } else if (px && py && same_type(xt, yt)) {
        result = xt;
        merge_pointee_qualifiers(result, yt);
    } else if (px && is_zero_constant(y)) {
        result = xt;
        y = cast_to(result, y);
    } else if (py && is_zero_constant(x)) {
        result = yt;
        x = cast_to(result, x);
    } else if (px && py && array_pointer_to_element(yt, xt)) {
        result = yt;
        x = as_element_pointer(result, x);
    } else if (px && py && array_pointer_to_element(xt, yt)) {
        result = xt;
        y = as_element_pointer(result, y);
    } else if (px && py && (is_void_pointer(xt) || is_void_pointer(yt))) {
        // A pointer to void and a pointer to an object meet in a pointer to
        // void that carries the qualifiers of both.
        result = is_void_pointer(xt) ? xt : yt;
        merge_pointee_qualifiers(result, is_void_pointer(xt) ? yt : xt);
        x = cast_to(result, x);
        y = cast_to(result, y);
    } else {
        report_message(1097);
        return false;
    }
    result.storage_class = NO_CLASS;
    if (!is_void(result) && SizeofType(result) == 3)
        report_error_text("a conditional expression cannot yield a 24-bit program-memory pointer");
    return true;
}
