// Implicit arithmetic conversions (see convert.h).
//
// The integer conversion opcodes are kept in one table indexed by the
// source and target conversion class; the conversions to and from floating
// point are two rows of the same kind. A constant is never wrapped: the
// constant evaluator converts its record and a new constant node carries it.
#include "semantic/convert.h"

#include "semantic/constexpr.h"
#include "support/cerror.h"

namespace {

// Integer to integer, by [from class][to class]; 0 on the diagonal.
constexpr int16_t integer_conversions[6][6] = {
    {0, I_I8UTOI8S, I_I8UTOI16U, I_I8UTOI16S, I_I8UTOI32U, I_I8UTOI32S},
    {I_I8STOI8U, 0, I_I8STOI16U, I_I8STOI16S, I_I8STOI32U, I_I8STOI32S},
    {I_I16UTOI8U, I_I16UTOI8S, 0, I_I16UTOI16S, I_I16UTOI32U, I_I16UTOI32S},
    {I_I16STOI8U, I_I16STOI8S, I_I16STOI16U, 0, I_I16STOI32U, I_I16STOI32S},
    {I_I32UTOI8U, I_I32UTOI8S, I_I32UTOI16U, I_I32UTOI16S, 0, I_I32UTOI32S},
    {I_I32STOI8U, I_I32STOI8S, I_I32STOI16U, I_I32STOI16S, I_I32STOI32U, 0},
};
// Indexed by the conversion class. to_floating is indexed by the source's class and from_floating
// by the target's, so converting short (class 3) to a floating type gives I_I16STOF.
constexpr int16_t to_floating[6] = {I_I8UTOF, I_I8STOF, I_I16UTOF, I_I16STOF, I_I32UTOF, I_I32STOF};
constexpr int16_t from_floating[6] = {I_FTOI8U, I_FTOI8S, I_FTOI16U, I_FTOI16S, I_FTOI32U, I_FTOI32S};

// Assumes the floating codes run without a gap from FLOAT_TYPE to LONG_DOUBLE_TYPE.
bool is_floating(uint8_t b) { return b >= FLOAT_TYPE && b <= LONG_DOUBLE_TYPE; }

}  // namespace

// UNSIGNED_TYPE shares class 2 with unsigned short, and INT_TYPE shares class 3 with short. So int
// and unsigned are handled as 16-bit, and converting between int and short needs no node.
int conversion_class(uint8_t basetype) {
    switch (basetype) {
        case UNSIGNED_CHAR_TYPE: return 0;
        case CHAR_TYPE: return 1;
        case UNSIGNED_TYPE:
        case UNSIGNED_SHORT_TYPE: return 2;
        case INT_TYPE:
        case SHORT_TYPE: return 3;
        case UNSIGNED_LONG_TYPE: return 4;
        case LONG_TYPE: return 5;
        default: return -1;
    }
}

// For example, INT_TYPE to UNSIGNED_LONG_TYPE gives f=3 and t=4, so I_I16STOI32U. A floating type
// to a floating type gives class -1 on both sides, so every test fails and 0 is returned.
int arithmetic_conversion_opcode(uint8_t from, uint8_t to) {
    if (from == NO_TYPE || to == NO_TYPE) return 0;
    int f = conversion_class(from);
    int t = conversion_class(to);
    if (f >= 0 && t >= 0) return integer_conversions[f][t];
    if (f >= 0 && is_floating(to)) return to_floating[f];
    if (is_floating(from) && t >= 0) return from_floating[t];
    return 0;
}

int constant_opcode(uint8_t basetype) {
    // The ranges rely on the basetype codes being grouped by width in this order.
    if (basetype >= CHAR_TYPE && basetype <= UNSIGNED_CHAR_TYPE) return I_CONSTANT8;
    if (basetype >= INT_TYPE && basetype <= UNSIGNED_SHORT_TYPE) return I_CONSTANT16;
    if (basetype >= LONG_TYPE && basetype <= UNSIGNED_LONG_TYPE) return I_CONSTANT32;
    if (is_floating(basetype)) return I_CONSTANTF;
    return I_NOP;
}

// Relies on the constant opcodes running without a gap from I_CONSTANT8 to I_CONSTANTF.
bool is_constant_node(const PcodeNode* n) { return n && n->op >= I_CONSTANT8 && n->op <= I_CONSTANTF; }

ConstValue constant_of(const PcodeNode* n) {
    ConstValue c;
    c.const_type = n->value.const_type;
    uint32_t bits = static_cast<uint32_t>(n->value.const_value);
    // Unpacks the low byte first, so a value of 0x01020304 fills const_value with 04, 03, 02, 01.
    for (int i = 0; i < 4; ++i) c.const_value[i] = static_cast<uint8_t>(bits >> (8 * i));
    return c;
}

bool is_zero_constant(const PcodeNode* n) {
    if (!is_constant_node(n)) return false;
    ConstValue c = constant_of(n);
    // The comparison is done in floating point, so -0.0 also counts as zero.
    if (n->op == I_CONSTANTF) return const_float_of(c) == 0.0f;
    return const_bits_of(c) == 0;
}

void set_constant(PcodeNode* n, const ConstValue& c) {
    // Only the bytes of the constant's width are kept, as in a new node.
    int width = const_width(c.const_type);
    uint32_t bits = 0;
    // Rebuilds the value from the highest kept byte downward. With width 2 and bytes 34 12 ...,
    // bits becomes 0x1234 and the upper bytes are dropped.
    for (int i = width - 1; i >= 0; --i) bits = (bits << 8) | c.const_value[i];
    n->value.const_type = c.const_type;
    n->value.const_value = static_cast<int32_t>(bits);
    n->op = static_cast<int16_t>(constant_opcode(c.const_type));
    n->basetype = c.const_type;
}

PcodeNode* convert_arithmetic(uint8_t basetype, PcodeNode* n) {
    if (!is_pcode_arithmetic(n)) internal_check("is_pcode_arithmetic( p )", "convert", __LINE__);
    int op = arithmetic_conversion_opcode(n->basetype, basetype);
    // No conversion is needed, so the same node is returned with its basetype unchanged.
    if (op == 0) return n;
    // The conversion is folded at compile time: a fresh constant node is built and n itself is not
    // modified.
    if (is_constant_node(n)) {
        ConstValue c = constant_of(n);
        const_convert(c, basetype);
        return pcode_new_constant(c, n->line);
    }
    // The result of a conversion is a value, not a place to store into.
    PcodeNode* k = pcode_new(op, n, nullptr, n->line);
    k->basetype = basetype;
    k->lvalue = 0;
    return k;
}

PcodeNode* convert_arithmetic(const Type& t, PcodeNode* n) {
    if (!is_type_arithmetic(t)) internal_check("is_type_arithmetic( type )", "convert", __LINE__);
    return convert_arithmetic(t.basetype, n);
}

void usual_conversion(PcodeNode*& a, PcodeNode*& b) {
    if (a->basetype == b->basetype) return;
    // The operand with the smaller code takes the other's basetype. For example, char (code 1)
    // combined with a wider integer gets a conversion node or a folded constant.
    if (a->basetype < b->basetype) a = convert_arithmetic(b->basetype, a);
    else b = convert_arithmetic(a->basetype, b);
}
