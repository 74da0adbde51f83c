// Compile-time arithmetic on ConstValue records (see constexpr.h).
//
// Integers are handled as their zero-extended value bits plus a signedness
// taken from the type code; every result is written back into only the
// bytes of its type, which gives the target's wrap-around at 8, 16 and 32
// bits. Floating values are converted to and from the host's float.
#include "semantic/constexpr.h"

#include <cmath>
#include <cstring>

#include "source/tokens.h"
#include "support/cerror.h"

namespace {

// The type codes are laid out so each class is one contiguous run: the integer codes run from
// CHAR_TYPE to UNSIGNED_LONG_TYPE and the floating codes from FLOAT_TYPE to LONG_DOUBLE_TYPE, so
// every test here is a range check on the code.
bool is_arithmetic(uint8_t type) { return type >= CHAR_TYPE && type <= LONG_DOUBLE_TYPE; }
bool is_integral(uint8_t type) { return type >= CHAR_TYPE && type <= UNSIGNED_LONG_TYPE; }
bool is_floating(uint8_t type) { return type >= FLOAT_TYPE && type <= LONG_DOUBLE_TYPE; }
// Only these four codes are signed, and plain char counts as signed, so a CHAR_TYPE byte 0xFF
// reads as -1 in integer_of.
bool is_signed(uint8_t type) {
    return type == CHAR_TYPE || type == INT_TYPE || type == SHORT_TYPE || type == LONG_TYPE;
}

// Width 4 is handled apart because shifting a 32-bit 1 by 32 is undefined; width 2 gives (1 << 16)
// - 1 = 0xFFFF.
uint32_t width_mask(int width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }

// Assembles the low `width` bytes little-endian, highest first: bytes {0x34, 0x12} at width 2 give
// 0x1234, and bytes past the width are ignored.
uint32_t read_bytes(const ConstValue& c, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | c.const_value[i];
    return v;
}

// Stores only the low `width` bytes of v, so the higher bytes of the record keep whatever they
// held; this is what makes every result wrap at its type's width.
void write_bytes(ConstValue& c, int width, uint32_t v) {
    for (int i = 0; i < width; ++i) c.const_value[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The float's bit pattern is copied through memcpy and stored like a 32-bit integer, which gives
// the IEEE single layout in the value bytes.
void set_float(ConstValue& c, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    write_bytes(c, 4, bits);
}

float get_float(const ConstValue& c) {
    uint32_t bits = read_bytes(c, 4);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The integer value as a 64-bit number, signed or unsigned by type.
int64_t integer_of(const ConstValue& c) {
    int width = const_width(c.const_type);
    uint32_t bits = read_bytes(c, width);
    if (!is_signed(c.const_type)) return bits;
    // Sign extension moves the value to the top of 64 bits and back with an arithmetic right
    // shift: for CHAR_TYPE byte 0xFF the shift is 56, and 0xFF << 56 >> 56 gives -1.
    int shift = 64 - 8 * width;
    return static_cast<int64_t>(static_cast<uint64_t>(bits) << shift) >> shift;
}

// A floating value truncated toward zero, modulo 2^32 (the bits that any
// integer type keeps); NaN and the infinities give 0. The remainder is
// exact in double precision, so no conversion leaves its range.
int64_t truncate_float(float f) {
    if (!std::isfinite(f)) return 0;
    double d = std::fmod(std::trunc(static_cast<double>(f)), 4294967296.0);
    // fmod keeps the sign of its dividend, so a negative remainder is moved into 0..2^32-1: -1.5f
    // truncates to -1.0 and becomes 4294967295, which stored as a 16-bit INT_TYPE reads back as
    // -1.
    if (d < 0) d += 4294967296.0;
    return static_cast<int64_t>(d);
}

// The width comes from the record's current type, so const_type must be set before the bytes are
// written, as make_constant and const_convert do.
void set_integer(ConstValue& c, uint32_t bits) { write_bytes(c, const_width(c.const_type), bits); }

// 0 or 1 in the type of `c` (1.0 or 0.0 for a floating type).
void set_truth(ConstValue& c, bool truth) {
    if (is_floating(c.const_type)) set_float(c, truth ? 1.0f : 0.0f);
    else set_integer(c, truth ? 1 : 0);
}

// A floating zero of either sign compares equal to 0.0f, so -0.0 counts as zero and as false.
bool is_zero(const ConstValue& c) {
    if (is_floating(c.const_type)) return get_float(c) == 0.0f;
    return read_bytes(c, const_width(c.const_type)) == 0;
}

[[noreturn]] void wrong_type(const char* text) {
    report_message(999, text);
    throw AbandonCompilation{AbandonCompilation::Cause::Fatal};  // not reached: 999 is fatal
}

// A failed check ends in wrong_type instead of returning, so the evaluators go on only with codes
// inside their domain.
void require_arithmetic(const ConstValue& a, const ConstValue& b, const char* text) {
    if (!is_arithmetic(a.const_type) || !is_arithmetic(b.const_type)) wrong_type(text);
}

void require_integral(const ConstValue& a, const ConstValue& b, const char* text) {
    if (!is_integral(a.const_type) || !is_integral(b.const_type)) wrong_type(text);
}

}  // namespace

// Unknown codes give width 0, for which read_bytes returns 0 and write_bytes stores nothing.
int const_width(uint8_t type) {
    switch (type) {
    case CHAR_TYPE:
    case UNSIGNED_CHAR_TYPE:
        return 1;
    case INT_TYPE:
    case SHORT_TYPE:
    case UNSIGNED_TYPE:
    case UNSIGNED_SHORT_TYPE:
        return 2;
    case LONG_TYPE:
    case UNSIGNED_LONG_TYPE:
    case FLOAT_TYPE:
    case DOUBLE_TYPE:
    case LONG_DOUBLE_TYPE:
        return 4;
    default:
        return 0;
    }
}

// Bits beyond the type's width are dropped: make_constant(UNSIGNED_CHAR_TYPE, 0x1234) holds 0x34.
ConstValue make_constant(uint8_t type, uint32_t bits) {
    ConstValue c;
    c.const_type = type;
    set_integer(c, bits);
    return c;
}

ConstValue make_float_constant(float value, uint8_t type) {
    ConstValue c;
    c.const_type = type;
    set_float(c, value);
    return c;
}

// The ranges are tested in order, so 127 and -128 get INT_TYPE although a byte could hold them,
// and 40000 gets LONG_TYPE.
ConstValue signed_constant(int32_t value) {
    uint8_t type = LONG_TYPE;
    if (value >= -127 && value <= 126) type = CHAR_TYPE;
    else if (value >= -32767 && value <= 32766) type = INT_TYPE;
    // A negative value is passed as its two's-complement bits and make_constant keeps the low
    // bytes, so -1 as CHAR_TYPE is stored as 0xFF.
    return make_constant(type, static_cast<uint32_t>(value));
}

// 256 is the first value typed UNSIGNED_TYPE and 65536 the first typed UNSIGNED_LONG_TYPE.
ConstValue unsigned_constant(uint32_t value) {
    uint8_t type = UNSIGNED_LONG_TYPE;
    if (value < 256) type = UNSIGNED_CHAR_TYPE;
    else if (value <= 65535) type = UNSIGNED_TYPE;
    return make_constant(type, value);
}

int32_t const_value_of(const ConstValue& c) {
    if (!is_integral(c.const_type)) return 0;
    // The 64-bit value is narrowed to 32 bits, so UNSIGNED_LONG_TYPE 0xFFFFFFFF comes back as -1
    // while UNSIGNED_TYPE 0xFFFF comes back as 65535.
    return static_cast<int32_t>(static_cast<uint32_t>(integer_of(c)));
}

float const_float_of(const ConstValue& c) { return is_floating(c.const_type) ? get_float(c) : 0.0f; }

// Unlike const_value_of this never sign-extends: CHAR_TYPE -1 gives 0xFF, which is what the
// bitwise evaluators work on.
uint32_t const_bits_of(const ConstValue& c) {
    return is_integral(c.const_type) ? read_bytes(c, const_width(c.const_type)) : 0;
}

bool const_is_true(const ConstValue& c) { return is_arithmetic(c.const_type) && !is_zero(c); }
bool const_is_integral(const ConstValue& c) { return is_integral(c.const_type); }
bool const_is_floating(const ConstValue& c) { return is_floating(c.const_type); }

void const_convert(ConstValue& c, uint8_t type) {
    if (!is_arithmetic(c.const_type) || !is_arithmetic(type))
        wrong_type("Conversion of non-arithmetic types not supported yet");
    // An integer source goes through integer_of so its signedness is kept (CHAR_TYPE 0xFF becomes
    // -1.0f); a floating source only has its code changed, since every floating type holds the
    // same single.
    if (is_floating(type)) {
        if (!is_floating(c.const_type)) set_float(c, static_cast<float>(integer_of(c)));
        c.const_type = type;
        return;
    }
    // Narrowing keeps the low bytes of the wrapped value: INT_TYPE 300 converted to
    // UNSIGNED_CHAR_TYPE gives 0x2C, 44, and 1.0e10f converted to UNSIGNED_LONG_TYPE gives
    // 1410065408, 10^10 mod 2^32.
    int64_t v = is_floating(c.const_type) ? truncate_float(get_float(c)) : integer_of(c);
    c.const_type = type;
    set_integer(c, static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The operand with the lower code is converted to the other's type, so any integer balanced
// against FLOAT_TYPE becomes floating.
void const_balance(ConstValue& a, ConstValue& b) {
    if (a.const_type == b.const_type) return;
    if (a.const_type < b.const_type) const_convert(a, b.const_type);
    else const_convert(b, a.const_type);
}

// b is taken by value, so balancing never alters the caller's operand; the other binary evaluators
// that take b by value behave the same way.
void const_additive_expr(ConstValue& a, ConstValue b, int op) {
    require_arithmetic(a, b, "Arithmetic type required in const_additive_expr()");
    const_balance(a, b);
    if (is_floating(a.const_type)) {
        float x = get_float(a), y = get_float(b);
        set_float(a, op == '-' ? x - y : x + y);
        return;
    }
    uint32_t x = const_bits_of(a), y = const_bits_of(b);
    // Two's-complement addition needs no signedness, and set_integer keeps only the type's bytes:
    // UNSIGNED_CHAR_TYPE 250 + 10 computes 260 and stores 4.
    set_integer(a, op == '-' ? x - y : x + y);
}

void const_multiplicative_expr(ConstValue& a, ConstValue b, int op) {
    require_arithmetic(a, b, "Arithmetic type required in const_multiplicative_expr()");
    const_balance(a, b);
    bool floating = is_floating(a.const_type);
    // The test follows balancing, so an integer % a floating value is refused too; a is left in
    // its balanced type with its value.
    if (op == '%' && floating) {
        report_message(1072, '%');
        return;
    }
    // The divisor is tested after balancing, so a floating 0.0 or -0.0 counts as zero; the
    // operator is then not applied to a.
    if ((op == '/' || op == '%') && is_zero(b)) {
        report_message(1016);
        return;
    }
    if (floating) {
        float x = get_float(a), y = get_float(b);
        set_float(a, op == '*' ? x * y : x / y);
        return;
    }
    if (op == '*') {
        // The low bytes of a product do not depend on signedness, so one unsigned 32-bit multiply
        // serves every integer type.
        set_integer(a, const_bits_of(a) * const_bits_of(b));
        return;
    }
    // Both operands fit in 33 bits, so 64-bit arithmetic never overflows and
    // the quotient of the smallest value by -1 simply wraps.
    int64_t x = integer_of(a), y = integer_of(b);
    // Truncating division; the remainder takes the dividend's sign, so that
    // (x / y) * y + x % y == x holds and a folded remainder equals the one
    // the arithmetic library computes at run time.
    int64_t result = op == '/' ? x / y : x % y;
    // For INT_TYPE, -7 % 2 gives -1, stored as 0xFFFF, and -32768 / -1 gives 32768, stored as
    // 0x8000, which reads back as -32768.
    set_integer(a, static_cast<uint32_t>(static_cast<uint64_t>(result)));
}

void const_shift_expr(ConstValue& a, const ConstValue& b, int op) {
    require_integral(a, b, "Integral type required in const_shift_expr()");
    // The count is not balanced with a, and the result keeps a's type; a negative count read
    // through const_value_of becomes a huge unsigned number and takes the out-of-range path below.
    uint32_t n = static_cast<uint32_t>(const_value_of(b));
    int width = const_width(a.const_type);
    if (n == 0) report_message(2001);
    // For CHAR_TYPE a count of 8 passes this test and 1 << 8 stores a zero low byte; counts above
    // the width warn with 2002 and clear all four value bytes.
    if (n > static_cast<uint32_t>(8 * width)) {
        report_message(2002);
        write_bytes(a, 4, 0);
        return;
    }
    n %= 32;
    // The bits are zero-extended, so a right shift is logical for signed types too: CHAR_TYPE -2
    // (0xFE) >> 1 gives 0x7F, 127.
    uint32_t bits = const_bits_of(a);
    set_integer(a, op == LEFT_OP ? bits << n : bits >> n);
}

void const_relational_expr(ConstValue& a, ConstValue b, int op) {
    require_arithmetic(a, b, "Arithmetic type required in const_relational_expr()");
    const_balance(a, b);
    int order;  // -1, 0, 1
    if (is_floating(a.const_type)) {
        float x = get_float(a), y = get_float(b);
        order = x < y ? -1 : (x > y ? 1 : 0);
        if (!(x < y) && !(x > y) && !(x == y)) order = 2;  // unordered: every test false
    } else {
        // Compared as 64-bit values read by the balanced type, so UNSIGNED_TYPE 0xFFFF is above 1
        // while INT_TYPE 0xFFFF, -1, is below it.
        int64_t x = integer_of(a), y = integer_of(b);
        order = x < y ? -1 : (x > y ? 1 : 0);
    }
    bool truth = false;
    switch (op) {
    case '<': truth = order == -1; break;
    case '>': truth = order == 1; break;
    case LE_OP: truth = order == -1 || order == 0; break;
    case GE_OP: truth = order == 1 || order == 0; break;
    default: break;
    }
    // The result is INT_TYPE 0 or 1 whatever the operands' types; an operator code other than the
    // four handled leaves 0.
    a.const_type = INT_TYPE;
    set_integer(a, truth ? 1 : 0);
}

void const_equality_expr(ConstValue& a, ConstValue b, int op) {
    require_arithmetic(a, b, "Arithmetic type required in const_equality_expr()");
    const_balance(a, b);
    // Once balanced, both sides share a type, so equal bytes mean equal values; floats compare by
    // value, so -0.0 equals 0.0 and NaN equals nothing.
    bool equal = is_floating(a.const_type) ? get_float(a) == get_float(b) : const_bits_of(a) == const_bits_of(b);
    // Unlike the relational evaluator the result keeps the balanced type, 1.0 or 0.0 when the
    // operands are floating.
    set_truth(a, op == NE_OP ? !equal : equal);
}

void const_AND_expr(ConstValue& a, ConstValue b) {
    require_integral(a, b, "Integral type required in const_AND_expr()");
    const_balance(a, b);
    // The operation runs on the zero-extended bytes, and the result keeps the balanced type.
    set_integer(a, const_bits_of(a) & const_bits_of(b));
}

void const_exclusive_OR_expr(ConstValue& a, ConstValue b) {
    require_integral(a, b, "Integral type required in const_exclusive_OR_expr()");
    const_balance(a, b);
    set_integer(a, const_bits_of(a) ^ const_bits_of(b));
}

void const_inclusive_OR_expr(ConstValue& a, ConstValue b) {
    require_integral(a, b, "Integral type required in const_inclusive_OR_expr()");
    const_balance(a, b);
    set_integer(a, const_bits_of(a) | const_bits_of(b));
}

void const_logical_AND_expr(ConstValue& a, ConstValue b) {
    require_integral(a, b, "Integral type required in const_logical_AND_expr()");
    const_balance(a, b);
    // Both operands are already values, so nothing is short-circuited; the 0 or 1 takes the
    // balanced type, and a floating operand is fatal here although '!' accepts one.
    set_integer(a, !is_zero(a) && !is_zero(b) ? 1 : 0);
}

void const_logical_OR_expr(ConstValue& a, ConstValue b) {
    require_integral(a, b, "Integral type required in const_logical_OR_expr()");
    const_balance(a, b);
    set_integer(a, !is_zero(a) || !is_zero(b) ? 1 : 0);
}

void const_unary_expr(ConstValue& a, int op) {
    if (!is_arithmetic(a.const_type)) wrong_type("Arithmetic type required in const_unary_expr()");
    bool floating = is_floating(a.const_type);
    switch (op) {
    case '!':
        // The result keeps the operand's own type: 1 or 0 for integers, 1.0 or 0.0 for floating
        // values.
        set_truth(a, is_zero(a));
        break;
    case '-':
        // Floating negation flips only the sign bit, so 0.0 becomes -0.0 and NaN stays NaN.
        if (floating) write_bytes(a, 4, read_bytes(a, 4) ^ 0x80000000u);
        else set_integer(a, 0u - const_bits_of(a));
        break;
    case '~':
        if (floating) wrong_type("Integral type required in const_unary_expr()");
        // Only the type's bytes are complemented: UNSIGNED_CHAR_TYPE 0x0F gives 0xF0.
        set_integer(a, ~const_bits_of(a) & width_mask(const_width(a.const_type)));
        break;
    case '&':
        // Taking the address of a constant is reported, and a keeps its value.
        report_message(1044);
        break;
    default:
        break;
    }
}
