// Sizes of types in bytes and the pointer kinds of the target.
//
// There is no alignment and no padding anywhere. A pointer's size follows
// from its kind, and the kind from the object it points at: data memory
// near (RAM8) or far (RAM16); program memory with a one-byte object (ROM24)
// or a larger one (ROM16). Sizes are computed wide and saturated, so a huge
// array cannot overflow the arithmetic; objects larger than the target's
// 64 KiB are reported where they are declared.
#pragma once

#include <cstdint>

#include "semantic/types.h"

constexpr int64_t max_object_size = 65535;

int32_t SizeofType(const Type& t);
int32_t SizeofExpression(const PcodeNode* n);
int32_t size_of_symbol(const Symbol* s);
// Size of what a pointer (or array) type points at.
int32_t pointee_size(const Type& t);
int32_t pointee_size_of_node(const PcodeNode* n);

// The pointer kind of a type (NOT_A_POINTER, RAM8, RAM16, ROM16, ROM24).
uint8_t pointer_kind(const Type& t);
uint8_t pointer_kind_of_node(const PcodeNode* n);
// Size in bytes of a pointer of the kind (0 for NOT_A_POINTER).
int32_t pointer_kind_size(uint8_t kind);

// The element count of a written array size: below 1 reports 1004 and
// gives 0.
int32_t checked_array_count(int64_t written);
// Reports an object (or structure) larger than the target can hold; true
// when the size is acceptable.
bool check_object_size(const char* name, int64_t size);
