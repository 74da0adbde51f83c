// Code generation: the start and end of the back end for one translation
// unit, the software-stack frames, and the translation of a finished
// function.
#pragma once

#include <cstdint>

#include "codegen/temps.h"
#include "support/list.h"

struct Symbol;
struct PcodeNode;

// Starts code generation: declares `_stack`, `_stksiz`, the temporary area
// and the system globals (the QX100 keeps all data near). Returns 0, or a
// non-zero code when a declaration failed.
int codegen_begin();
// Sizes the temporary area and defines it in the overlay section
// "_tmpstore"; a refused section is reported as an error.
void codegen_end();

// Translates a function's statement list into its instruction list and
// hands the list to the object layer.
void codegen_function(Symbol* function, List<PcodeNode*>& statements, int32_t frame, Symbol* exit_label);
// Increments and decrements of bit fields in the tree become field stores
// (bitfield_steps.cpp).
void rewrite_bitfield_steps(PcodeNode* tree);

// Frames and structural entries.
int32_t frame_size_current();
bool frame_in_use();
void function_entry(Symbol* function, int32_t frame);
void function_exit(Symbol* function, int32_t frame);
void emit_block_begin();
void emit_block_end();
void emit_declaration(Symbol* variable);
void emit_label(Symbol* label);
// Copies an assembly statement's entries into the instruction list.
void emit_inline_asm(const PcodeNode* node);
