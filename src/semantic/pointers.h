// Addresses and indirection: the operations behind unary '&' and '*', and
// the addition of a constant byte offset to a pointer value.
//
// A pointer value's opcode family follows its pointer kind (RAM8, RAM16,
// ROM16, ROM24). The pointer that describes an object is the last one of a
// leading pointer run, so taking an address appends the new pointer to that
// run and dereferencing removes the run's last pointer.
#pragma once

#include <cstdint>

#include "semantic/pcode.h"

// The address of the object (or function) x: an I_REF_... node, or the
// pointer under a read, or x itself for a function address or a structure
// held by its address.
PcodeNode* address_of(PcodeNode* x);
// The object p points at: a read node by pointer kind and size, the kid of
// an I_REF_..., p itself for a function pointer, p marked `is_address` for a
// pointer to a structure or union, and p as the row's pointer for a pointer
// to an array.
PcodeNode* dereference(PcodeNode* p);
// p advanced by `bytes` bytes, in the pointer kind's own unit (words for
// ROM16): folded into an addressed variable's offset or into an existing
// constant addition where possible.
PcodeNode* pointer_add_bytes(PcodeNode* p, int32_t bytes, int32_t line);
// Adds a pointer declarator for the object itself (after the leading
// pointer run) with the given attributes.
void add_object_pointer(DeclaratorList& list, uint8_t location, uint8_t range, uint8_t qualifier);

// The read opcode for a pointer kind and a value size of 1..4 bytes; 0
// where the kind cannot read that size.
int read_opcode(uint8_t kind, int32_t size);

bool is_ref_opcode(int op);
bool is_read_opcode(int op);
bool is_constant_opcode(int op);
