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

// True when v is a pointer to an array and t a pointer to its elements
// (`char *p = &buf;`): the address of an array is that of its first
// element, and programs written when `&buf` was typed as that pointer keep
// compiling.
bool array_pointer_to_element(const Type& t, const Type& v);
// Such a pointer v as the pointer of type t to the array's first element.
PcodeNode* as_element_pointer(const Type& t, PcodeNode* v);
// True when a value v may be assigned to an object of type t (with
// check_const, a const t refuses every value).
bool is_assignable(const Type& t, const PcodeNode* v, bool check_const);
// v converted to t for an assignment (v must be assignable to t).
PcodeNode* convert_for_assignment(const Type& t, PcodeNode* v);
// The assignment of v to the object `left` designates (1097 when v cannot
// be assigned). A structure in data memory larger than four bytes, or one
// of three or four bytes that no move reaches (stored through a pointer,
// four bytes read through one), becomes a block copy (I_BLKCPY); another
// object larger than four bytes is 1062.
PcodeNode* assign(PcodeNode* left, PcodeNode* v, bool check_const);
// A structure held by its address (`is_address`) as a whole value: the read
// through the pointer. Other nodes are returned unchanged.
PcodeNode* whole_value(PcodeNode* n);
