// Explicit casts (see cast.h).
#include "semantic/cast.h"

PcodeNode* cast_to(const Type&, PcodeNode* v) { return v; }
PcodeNode* cast_to_basetype(uint8_t, PcodeNode* v) { return v; }
