// Entries for calls through function pointers.
//
// A function whose parameters live in data-memory copies (static
// parameters) is called directly by storing the arguments into those copies;
// a first argument of one or two bytes travels in PRODL/PRODH and the
// function's entry stores it. A call through a pointer does not know which
// function it reaches, so it cannot name the copies: it passes that first
// argument in PROD all the same and pushes every other argument onto the
// software stack, as it would for automatic parameters, and releases the
// pushed bytes after the call.
//
// The address such a pointer holds is therefore not the function's own but
// that of a small entry, "<function>$ptr", which copies the pushed arguments
// from the stack into the function's copies and jumps to the function.
// Every file that takes the address of such a function makes its own entry
// (a static symbol): the entry needs only the names of the function and of
// its copies, which a prototype gives, so it works whichever file defines
// the function, and a function whose address is never taken costs nothing.
// The back end generates the entries when the file ends.
#pragma once

#include <vector>

#include "semantic/types.h"

struct PointerEntry {
    Symbol* function = nullptr;
    Symbol* entry = nullptr;
};

// Whether a call through a pointer pushes the argument for parameter entry
// `p` (the k-th, of `size` bytes) onto the software stack: a static
// parameter other than a first one of one or two bytes, or an automatic
// one.
bool pushed_through_pointer(const Symbol* p, int k, int32_t size);

// The symbol whose address stands for `s` when its address is taken: `s`
// itself, or the pointer entry of a function with static parameters that a
// call through a pointer pushes (made on first use). A function that mixes
// such parameters with automatic ones cannot be reached through a pointer:
// its address is refused with an error, and `s` returned.
Symbol* address_target(Symbol* s);

// Whether a call through a pointer whose type has these parameter entries
// can pass its arguments: not when it would push static parameters beside
// automatic ones. (Parameter entries of a pointer's type have no copies;
// only the storage classes count.)
bool pointer_call_possible(const List<Symbol>* parameters);

// The entries made in this file, in the order their functions' addresses
// were first taken.
const std::vector<PointerEntry>& pointer_entries();

// A new file: no entries (their symbols are released).
void reset_pointer_entries();
