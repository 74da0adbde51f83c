// Implicit arithmetic conversions.
//
// The target has no integer promotions: a binary operation is done in the
// wider of its two operand types, chosen by the order of the basetype codes
// (CHAR_TYPE 1 ... LONG_DOUBLE_TYPE 11), so char + char stays an 8-bit
// operation. A constant is converted at compile time into a new constant
// node; any other value gets one unary conversion node whose opcode names the
// source and target widths and signedness (I_I8STOI16U, I_I16UTOF, ...).
#pragma once

#include <cstdint>

#include "semantic/pcode.h"
#include "semantic/types.h"

// The conversion opcode from one arithmetic basetype to another; 0 when no
// node is needed (same width and signedness, floating to floating, or a code
// 0 on either side).
int arithmetic_conversion_opcode(uint8_t from, uint8_t to);
// The constant opcode of a basetype code (I_CONSTANT8, I_CONSTANT16,
// I_CONSTANT32, I_CONSTANTF), I_NOP outside 1..11.
int constant_opcode(uint8_t basetype);

// n converted to the arithmetic type t.
PcodeNode* convert_arithmetic(const Type& t, PcodeNode* n);
// The same with the target given as a basetype code.
PcodeNode* convert_arithmetic(uint8_t basetype, PcodeNode* n);
// Brings two arithmetic operands to a common type: the one with the smaller
// basetype code is converted to the other's type (each replaced in place).
void usual_conversion(PcodeNode*& a, PcodeNode*& b);
