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

// The conversion class of an arithmetic basetype: 0 8-bit unsigned, 1
// 8-bit signed, 2 16-bit unsigned, 3 16-bit signed, 4 32-bit unsigned,
// 5 32-bit signed; -1 for floating and other codes. The conversion opcode
// families are laid out in this order.
int conversion_class(uint8_t basetype);

// Constant nodes: the test, the record held by a node, and a node whose
// value is zero (an integer 0 or a floating +0.0 or -0.0).
bool is_constant_node(const PcodeNode* n);
ConstValue constant_of(const PcodeNode* n);
bool is_zero_constant(const PcodeNode* n);
// The node's constant replaced by `c`: value, type code, opcode and
// basetype follow the record.
void set_constant(PcodeNode* n, const ConstValue& c);

// n converted to the arithmetic type t.
PcodeNode* convert_arithmetic(const Type& t, PcodeNode* n);
// The same with the target given as a basetype code.
PcodeNode* convert_arithmetic(uint8_t basetype, PcodeNode* n);
// Brings two arithmetic operands to a common type: the one with the smaller
// basetype code is converted to the other's type (each replaced in place).
void usual_conversion(PcodeNode*& a, PcodeNode*& b);
