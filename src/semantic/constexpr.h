// Constants and compile-time arithmetic.
//
// A ConstValue is a base-type code (CHAR_TYPE .. LONG_DOUBLE_TYPE) and four
// little-endian value bytes: an 8-bit value in the first byte, a 16-bit one
// in the first two, a 32-bit one in all four, a floating value as a 4-byte
// IEEE single. Only the bytes of the type are meaningful; narrowing keeps
// the low bytes and leaves the rest alone.
//
// The evaluators compute exactly as the target does: integers wrap at 8, 16
// or 32 bits by type and floating values are single precision. Each works in
// place on its left operand `a`; operands are first balanced (the one with
// the smaller type code converted to the other's type), except the shift
// count. Operators are given by their token numbers (source/tokens.h): the
// character for single-character operators ('+', '-', '*', '/', '%', '<',
// '>', '&', '^', '|', '!', '~') and LEFT_OP, RIGHT_OP, LE_OP, GE_OP, EQ_OP,
// NE_OP for the others.
//
// Errors in the source (division by zero 1016, '%' on floating operands
// 1072, '&' of a constant 1044) are reported and leave `a` unchanged; shift
// counts of zero or beyond the width warn (2001, 2002). A type code outside
// an evaluator's domain is an internal inconsistency: fatal message 999.
#pragma once

#include <cstdint>

#include "semantic/attributes.h"

struct ConstValue {
    uint8_t const_type = NO_TYPE;
    uint8_t const_value[4] = {0, 0, 0, 0};
};

// Constructors: the integer `bits` stored in the bytes of `type` (a basetype
// code 1-8), and a floating constant.
ConstValue make_constant(uint8_t type, uint32_t bits);
ConstValue make_float_constant(float value, uint8_t type = FLOAT_TYPE);

// CHAR_TYPE for -127..126, INT_TYPE for -32767..32766, else LONG_TYPE.
ConstValue signed_constant(int32_t value);
// UNSIGNED_CHAR_TYPE below 256, UNSIGNED_TYPE up to 65535, else
// UNSIGNED_LONG_TYPE.
ConstValue unsigned_constant(uint32_t value);

// The value read by type: sign-extended for the signed integer types,
// zero-extended for the unsigned ones, 0 for floating types.
int32_t const_value_of(const ConstValue& c);
// The floating value of a FLOAT/DOUBLE/LONG_DOUBLE constant.
float const_float_of(const ConstValue& c);
// Value bytes of the integer types, zero-extended (0 for other codes).
uint32_t const_bits_of(const ConstValue& c);

bool const_is_true(const ConstValue& c);
bool const_is_integral(const ConstValue& c);  // type code 1-8
bool const_is_floating(const ConstValue& c);  // type code 9-11

// Width in bytes of an arithmetic type code (1, 2 or 4), 0 for others.
int const_width(uint8_t type);

void const_convert(ConstValue& c, uint8_t type);
void const_balance(ConstValue& a, ConstValue& b);

void const_additive_expr(ConstValue& a, ConstValue b, int op);        // + -
void const_multiplicative_expr(ConstValue& a, ConstValue b, int op);  // * / %
void const_shift_expr(ConstValue& a, const ConstValue& b, int op);    // LEFT_OP RIGHT_OP
void const_relational_expr(ConstValue& a, ConstValue b, int op);      // < > LE_OP GE_OP
void const_equality_expr(ConstValue& a, ConstValue b, int op);        // EQ_OP NE_OP
void const_AND_expr(ConstValue& a, ConstValue b);
void const_exclusive_OR_expr(ConstValue& a, ConstValue b);
void const_inclusive_OR_expr(ConstValue& a, ConstValue b);
void const_logical_AND_expr(ConstValue& a, ConstValue b);
void const_logical_OR_expr(ConstValue& a, ConstValue b);
void const_unary_expr(ConstValue& a, int op);  // ! - ~ & (others: no change)
