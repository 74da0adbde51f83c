// Constant evaluation: types, widths, wrap-around, division rules, shifts,
// conversions and the diagnostics of the evaluators.
#include <gtest/gtest.h>

#include "semantic/constexpr.h"
#include "source/position.h"
#include "source/tokens.h"
#include "support/cerror.h"

namespace {

// Clears the diagnostics before and after each test, so get_error_count and get_warning_count
// start at zero. It also sets a file name and line for any messages reported.
class ConstEval : public ::testing::Test {
protected:
    void SetUp() override {
        reset_diagnostics_for_test();
        set_current_file_name("k.c");
        set_current_line(1);
    }
    void TearDown() override { reset_diagnostics_for_test(); }
};

// Goes through uint32_t so that negative values are stored as their two's-complement bytes:
// c(INT_TYPE, -2) stores FE FF, as ValuesAreReadByTypeLittleEndian checks.
ConstValue c(uint8_t type, int32_t v) { return make_constant(type, static_cast<uint32_t>(v)); }

// Each limit moves to the next wider type: 126 stays char but 127 becomes int, and -127 stays char
// but -128 becomes int. The same holds at the int limits. Unsigned constructors switch exactly
// past 255 and 65535.
TEST_F(ConstEval, ConstructorsPickTheSmallestTypeOneShortOfTheLimits) {
    struct Row {
        int32_t value;
        uint8_t type;
    };
    for (Row r : {Row{126, CHAR_TYPE}, Row{127, INT_TYPE}, Row{-127, CHAR_TYPE}, Row{-128, INT_TYPE},
                  Row{32766, INT_TYPE}, Row{32767, LONG_TYPE}, Row{-32767, INT_TYPE}, Row{-32768, LONG_TYPE}}) {
        ConstValue v = signed_constant(r.value);
        EXPECT_EQ(v.const_type, r.type) << r.value;
        EXPECT_EQ(const_value_of(v), r.value);
    }
    EXPECT_EQ(unsigned_constant(255).const_type, UNSIGNED_CHAR_TYPE);
    EXPECT_EQ(unsigned_constant(256).const_type, UNSIGNED_TYPE);
    EXPECT_EQ(unsigned_constant(65535).const_type, UNSIGNED_TYPE);
    EXPECT_EQ(unsigned_constant(65536).const_type, UNSIGNED_LONG_TYPE);
}

// The same bytes FE FF read by const_type give -2 as int, 65534 as unsigned and -2 as char (from
// the low byte alone). A float constant reads as 0.
TEST_F(ConstEval, ValuesAreReadByTypeLittleEndian) {
    ConstValue v = c(INT_TYPE, -2);
    EXPECT_EQ(v.const_value[0], 0xFE);
    EXPECT_EQ(v.const_value[1], 0xFF);
    EXPECT_EQ(const_value_of(v), -2);
    v.const_type = UNSIGNED_TYPE;
    EXPECT_EQ(const_value_of(v), 65534);
    v.const_type = CHAR_TYPE;
    EXPECT_EQ(const_value_of(v), -2);
    EXPECT_EQ(const_value_of(make_float_constant(3.0f)), 0);
}

// Worked cases: 200 + 100 = 300 wraps to 300 - 256 = 44 in unsigned char; 0 - 1 balanced to
// unsigned gives 65535; a float added to an int stays float.
TEST_F(ConstEval, AdditionWrapsAtTheTypeWidth) {
    ConstValue a = c(UNSIGNED_CHAR_TYPE, 200);
    const_additive_expr(a, c(UNSIGNED_CHAR_TYPE, 100), '+');
    EXPECT_EQ(a.const_type, UNSIGNED_CHAR_TYPE);
    EXPECT_EQ(const_value_of(a), 44);

    a = c(INT_TYPE, 32767);
    const_additive_expr(a, c(CHAR_TYPE, 1), '+');  // balanced to INT_TYPE
    EXPECT_EQ(a.const_type, INT_TYPE);
    EXPECT_EQ(const_value_of(a), -32768);

    a = c(CHAR_TYPE, 0);
    const_additive_expr(a, c(UNSIGNED_TYPE, 1), '-');
    EXPECT_EQ(a.const_type, UNSIGNED_TYPE);
    EXPECT_EQ(const_value_of(a), 65535);

    a = make_float_constant(1.5f);
    const_additive_expr(a, c(INT_TYPE, 2), '+');
    EXPECT_EQ(a.const_type, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(const_float_of(a), 3.5f);
}

// Quotients truncate toward zero: -7 / 2 = -3. Remainders take the sign of the dividend: 7 % -3 =
// 1 and -7 % -3 = -1. Overflowing cases wrap: -128 / -1 stays -128, 300 * 300 = 90000 - 65536 =
// 24464, and 16 * 16 = 256 gives 0 in char.
TEST_F(ConstEval, DivisionTruncatesAndRemainderFollowsTheDividend) {
    struct Row {
        uint8_t type;
        int32_t a, b;
        int op;
        int32_t want;
    };
    for (Row r : {Row{CHAR_TYPE, -7, 2, '/', -3}, Row{CHAR_TYPE, 7, -3, '%', 1}, Row{CHAR_TYPE, -7, -3, '%', -1},
                  Row{CHAR_TYPE, -7, 3, '%', -1}, Row{CHAR_TYPE, -128, -1, '/', -128},
                  Row{INT_TYPE, -32768, -1, '/', -32768}, Row{INT_TYPE, -32768, -1, '%', 0},
                  Row{LONG_TYPE, INT32_MIN, -1, '/', INT32_MIN}, Row{UNSIGNED_CHAR_TYPE, 200, 7, '%', 4},
                  Row{UNSIGNED_TYPE, 65535, 2, '/', 32767}, Row{INT_TYPE, 300, 300, '*', 24464},
                  Row{CHAR_TYPE, 16, 16, '*', 0}}) {
        ConstValue a = c(r.type, r.a);
        const_multiplicative_expr(a, c(r.type, r.b), r.op);
        EXPECT_EQ(const_value_of(a), r.want) << r.a << (char)r.op << r.b;
    }
    EXPECT_EQ(get_error_count(), 0);
}

// Dividing by zero, including -0.0f, reports an error and leaves the left operand unchanged, as
// does % on floats. That makes one error each.
TEST_F(ConstEval, DivisionByZeroAndFloatingRemainderReportAndKeepTheLeft) {
    ConstValue a = c(CHAR_TYPE, 5);
    const_multiplicative_expr(a, c(CHAR_TYPE, 0), '/');
    EXPECT_EQ(const_value_of(a), 5);
    a = make_float_constant(2.0f);
    const_multiplicative_expr(a, make_float_constant(-0.0f), '/');
    EXPECT_FLOAT_EQ(const_float_of(a), 2.0f);
    EXPECT_EQ(get_error_count(), 2);
    const_multiplicative_expr(a, make_float_constant(1.0f), '%');
    EXPECT_FLOAT_EQ(const_float_of(a), 2.0f);
    EXPECT_EQ(get_error_count(), 3);
}

// A shift by exactly the width (8 for char) clears the value without a warning, while 9 and 0 each
// add a warning. Right shifts fill with zeros: char -1 >> 1 gives 127, and int -2 >> 4 gives
// 0xFFFE >> 4 = 0x0FFF.
TEST_F(ConstEval, ShiftsAreLogicalAndWarnAtZeroAndBeyondTheWidth) {
    ConstValue a = c(CHAR_TYPE, 1);
    const_shift_expr(a, c(CHAR_TYPE, 8), LEFT_OP);
    EXPECT_EQ(const_value_of(a), 0);
    EXPECT_EQ(get_warning_count(), 0);

    a = c(CHAR_TYPE, 1);
    const_shift_expr(a, c(CHAR_TYPE, 9), LEFT_OP);
    EXPECT_EQ(const_value_of(a), 0);
    EXPECT_EQ(get_warning_count(), 1);

    a = c(CHAR_TYPE, 3);
    const_shift_expr(a, c(CHAR_TYPE, 0), LEFT_OP);
    EXPECT_EQ(const_value_of(a), 3);
    EXPECT_EQ(get_warning_count(), 2);

    a = c(CHAR_TYPE, -1);
    const_shift_expr(a, c(CHAR_TYPE, 1), RIGHT_OP);
    EXPECT_EQ(const_value_of(a), 127);
    a = c(INT_TYPE, -2);
    const_shift_expr(a, c(UNSIGNED_LONG_TYPE, 4), RIGHT_OP);
    EXPECT_EQ(a.const_type, INT_TYPE);  // the count is not balanced
    EXPECT_EQ(const_value_of(a), 0x0FFF);
    a = c(LONG_TYPE, 5);
    const_shift_expr(a, c(CHAR_TYPE, 32), LEFT_OP);  // 32 is not beyond 32 bits: shifts by 32 mod 32
    EXPECT_EQ(const_value_of(a), 5);
}

// A relational result has type int, while an equality result keeps the balanced type of its
// operands, even float. Char -1 balanced with unsigned char reads as 255, so 255 > 1 gives 1.
TEST_F(ConstEval, ComparisonsAndLogicalOperators) {
    ConstValue a = c(CHAR_TYPE, 3);
    const_relational_expr(a, c(CHAR_TYPE, 5), '<');
    EXPECT_EQ(a.const_type, INT_TYPE);
    EXPECT_EQ(const_value_of(a), 1);

    a = c(CHAR_TYPE, 3);
    const_equality_expr(a, c(CHAR_TYPE, 5), EQ_OP);
    EXPECT_EQ(a.const_type, CHAR_TYPE);
    EXPECT_EQ(const_value_of(a), 0);

    a = c(CHAR_TYPE, -1);  // balanced to UNSIGNED_CHAR_TYPE: 255 > 1
    const_relational_expr(a, c(UNSIGNED_CHAR_TYPE, 1), '>');
    EXPECT_EQ(const_value_of(a), 1);

    a = make_float_constant(2.0f);
    const_equality_expr(a, c(INT_TYPE, 2), NE_OP);
    EXPECT_EQ(a.const_type, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(const_float_of(a), 0.0f);

    a = c(INT_TYPE, 256);  // true although its low byte is 0
    const_logical_AND_expr(a, c(CHAR_TYPE, 1));
    EXPECT_EQ(const_value_of(a), 1);
    a = c(CHAR_TYPE, 0);
    const_logical_OR_expr(a, c(CHAR_TYPE, 0));
    EXPECT_EQ(const_value_of(a), 0);
    // 0xF0F0 ^ 0xFF00 = 0x0FF0.
    a = c(UNSIGNED_TYPE, 0xF0F0);
    const_exclusive_OR_expr(a, c(UNSIGNED_TYPE, 0xFF00));
    EXPECT_EQ(const_value_of(a), 0x0FF0);
}

// Negating char -128 wraps back to -128, ~0 in unsigned char gives 255, and !-0.0f gives 1.0.
// Unary '&' on a constant reports an error.
TEST_F(ConstEval, UnaryOperators) {
    ConstValue a = c(CHAR_TYPE, -128);
    const_unary_expr(a, '-');
    EXPECT_EQ(const_value_of(a), -128);
    a = c(UNSIGNED_CHAR_TYPE, 0);
    const_unary_expr(a, '~');
    EXPECT_EQ(const_value_of(a), 255);
    a = make_float_constant(-0.0f);
    const_unary_expr(a, '!');
    EXPECT_FLOAT_EQ(const_float_of(a), 1.0f);
    a = make_float_constant(1.5f);
    const_unary_expr(a, '-');
    EXPECT_FLOAT_EQ(const_float_of(a), -1.5f);
    const_unary_expr(a, '+');
    EXPECT_FLOAT_EQ(const_float_of(a), -1.5f);
    const_unary_expr(a, '&');
    EXPECT_EQ(get_error_count(), 1);
}

// Float to int truncates toward zero (-2.7 gives -2). Char -1 widens with its sign to 65535 as
// unsigned, and unsigned char 255 widens with zeros to long 255. Unsigned 40000 converts to a
// positive float.
TEST_F(ConstEval, Conversions) {
    ConstValue a = c(INT_TYPE, 1000);
    const_convert(a, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(const_float_of(a), 1000.0f);
    a = make_float_constant(-2.7f);
    const_convert(a, INT_TYPE);
    EXPECT_EQ(const_value_of(a), -2);
    a = make_float_constant(4000000000.0f);
    const_convert(a, UNSIGNED_LONG_TYPE);
    EXPECT_EQ(static_cast<uint32_t>(const_value_of(a)), 4000000000u);
    a = c(CHAR_TYPE, -1);
    const_convert(a, UNSIGNED_TYPE);
    EXPECT_EQ(const_value_of(a), 65535);
    a = c(UNSIGNED_CHAR_TYPE, 255);
    const_convert(a, LONG_TYPE);
    EXPECT_EQ(const_value_of(a), 255);
    a = c(UNSIGNED_TYPE, 0x1234);
    a.const_value[2] = 0x77;
    const_convert(a, CHAR_TYPE);  // narrowing keeps the low byte, leaves the others
    EXPECT_EQ(const_value_of(a), 0x34);
    EXPECT_EQ(a.const_value[1], 0x12);
    EXPECT_EQ(a.const_value[2], 0x77);
    a = c(UNSIGNED_TYPE, 40000);
    const_convert(a, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(const_float_of(a), 40000.0f);
}

// Each of these throws AbandonCompilation: a struct type code in a conversion, and a float operand
// to bitwise AND, to ~ and to a shift.
TEST_F(ConstEval, WrongTypeCodesAreFatal) {
    ConstValue a = c(STRUCT_TYPE, 0);
    EXPECT_THROW(const_convert(a, INT_TYPE), AbandonCompilation);
    ConstValue f = make_float_constant(1.0f);
    EXPECT_THROW(const_AND_expr(f, c(CHAR_TYPE, 1)), AbandonCompilation);
    EXPECT_THROW(const_unary_expr(f, '~'), AbandonCompilation);
    EXPECT_THROW(const_shift_expr(f, c(CHAR_TYPE, 1), LEFT_OP), AbandonCompilation);
}

}  // namespace
