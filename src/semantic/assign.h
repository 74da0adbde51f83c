// Assignment: which values may be assigned to which types, the conversion
// of the right-hand side, and the assignment node itself.
//
// The same rules serve `=` and the compound assignments, call arguments,
// return values and initializers. The assignment node depends on the left
// side: a bit-field read becomes the matching bit-field write and a read
// through a pointer the matching store (the left node changes its opcode and
// takes the value as kid 1); anything else is wrapped in I_MOV8 ... I_MOV32
// by the size of the left side.
#pragma once

#include "semantic/pcode.h"
#include "semantic/types.h"

// True when a value v may be assigned to an object of type t (with
// check_const, a const t refuses every value).
bool is_assignable(const Type& t, const PcodeNode* v, bool check_const);
// v converted to t for an assignment (v must be assignable to t).
PcodeNode* convert_for_assignment(const Type& t, PcodeNode* v);
// The assignment of v to the object `left` designates (1097 when v cannot
// be assigned, 1062 for an object larger than four bytes).
PcodeNode* assign(PcodeNode* left, PcodeNode* v, bool check_const);
// A structure held by its address (`is_address`) as a whole value: the read
// through the pointer. Other nodes are returned unchanged.
PcodeNode* whole_value(PcodeNode* n);
