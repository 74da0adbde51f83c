// Explicit casts between arithmetic types, pointers of the four pointer
// kinds, and same-sized structures or unions and arithmetic values.
//
// The first rule that matches decides: same-size reinterpretation, the
// diagnostics for types that cannot be cast, pointer to integer, integer to
// pointer, pointer to pointer (a width conversion when the kinds differ),
// arithmetic to arithmetic, and casts to void. Constants are converted at
// compile time.
#pragma once

#include "semantic/pcode.h"
#include "semantic/types.h"

// v cast to the type t.
PcodeNode* cast_to(const Type& t, PcodeNode* v);
// v cast to a plain arithmetic type given by its basetype code.
PcodeNode* cast_to_basetype(uint8_t basetype, PcodeNode* v);
