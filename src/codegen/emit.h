// The emitters: the instruction sequences of the selector's rule actions.
//
// Each emitter appends instructions to the function's instruction list
// (codegen/genlayer.h) for one operation at one width, selecting banks as
// the operands need. A location is a Symbol and a byte offset: a variable,
// a slot of the temporary area, or a special register (WREG, PRODL, FSR0,
// INDF0 ...). Automatic variables live on the software stack and are
// reached through FSR0/INDF0 after `load_auto_address`.
//
// Operand conventions: a file-register operand naming a variable or a
// temporary carries RELOCT_FILEREG, the peripheral operand of movfp/movpf
// RELOCT_P, `_stack` and special registers in the first position
// RELOCT_LOW; a relative jump "goto $+n" is a goto with no symbol and
// offset n, resolved against its own position.
//
// Families live in their own files: emit_common.cpp (instruction building
// and locations), emit8.cpp (bytes), emit_cond.cpp (conditions and jumps).
#pragma once

#include <cstdint>

#include "codegen/genlayer.h"

struct Symbol;
struct PcodeNode;

// ---- Building blocks ---------------------------------------------------------------

// A special register or library symbol by name (always declared).
Symbol* sfr(const char* name);
bool is_auto(const Symbol* s);
bool is_rom(const Symbol* s);
bool is_wreg(const Symbol* s);

// One instruction with a comment (or none).
MachineInstruction* ins(uint8_t opcode, const char* comment = nullptr);
// "op f" / "op f, d": a file register with the destination flag (0: W, 1: f).
MachineInstruction* ins_f(uint8_t opcode, Symbol* file, int32_t offset, int dest = -1,
                          const char* comment = nullptr, uint16_t reloc = 0);
// "op f, b": a bit of a file register.
MachineInstruction* ins_bit(uint8_t opcode, Symbol* file, int32_t offset, int bit, uint16_t reloc = 0);
// "op k": a literal.
MachineInstruction* ins_lit(uint8_t opcode, int32_t literal, const char* comment = nullptr);
// movfp f, p and movpf p, f.
MachineInstruction* movfp(Symbol* file, int32_t offset, Symbol* peripheral, const char* comment = nullptr,
                          uint16_t reloc = 0);
MachineInstruction* movpf(Symbol* peripheral, Symbol* file, int32_t offset, const char* comment = nullptr,
                          uint16_t reloc = 0);
// goto $+n
MachineInstruction* goto_relative(int32_t n);
// goto label
MachineInstruction* goto_label(Symbol* label);
// Selects the bank of a location; 1 when a selection was emitted.
int bank(Symbol* s);
// Forgets which banks are selected.
void forget_banks();

// ---- Frames (codegen/frames.cpp) -----------------------------------------------------

// FSR0 = the address of byte `extra` of an automatic variable.
void load_auto_address(Symbol* variable, int32_t extra);
// The stack offset k of byte `extra` of an automatic variable, relative to
// the value in `_stack`.
int32_t auto_offset(const Symbol* variable, int32_t extra);

// ---- 8-bit operations (emit8.cpp) ---------------------------------------------------

void emit_load_w(Symbol* x, int32_t a);
void emit_store_w(Symbol* x, int32_t a, bool keep);
void emit_copy8(Symbol* x, int32_t a, Symbol* y, int32_t b);
void emit_load_const8(int32_t k);
void emit_assign_const8(Symbol* x, int32_t a, int32_t k);
void emit_add8_w(Symbol* x, int32_t a);
void emit_sub8_w(Symbol* x, int32_t a);
void emit_and8_w(Symbol* x, int32_t a);
void emit_or8_w(Symbol* x, int32_t a);
void emit_xor8_w(Symbol* x, int32_t a);
void emit_add8_const(Symbol* x, int32_t a, int32_t k);
void emit_addlw(int32_t k);
void emit_andlw(int32_t k);
void emit_iorlw(int32_t k);
void emit_xorlw(int32_t k);
void emit_not8(Symbol* x, int32_t a);
void emit_shr8_w(Symbol* x, int32_t a);
void emit_shl8_w(Symbol* x, int32_t a);
void emit_shr8_const(int32_t n);
void emit_shl8_const(int32_t n);
void emit_mul8(Symbol* x, int32_t a);
void emit_neg8(Symbol* x, int32_t a);
void emit_div8(Symbol* x, int32_t a, bool is_signed);
void emit_mod8(Symbol* x, int32_t a, bool is_signed);
void emit_incdec8(Symbol* x, int32_t a, int32_t step, bool keep_old, bool dec);
void emit_is_zero8(Symbol* dst, int32_t a, Symbol* src, int32_t b);
void emit_is_nonzero8(Symbol* dst, int32_t a, Symbol* src, int32_t b);

// ---- Conditions and jumps (emit_cond.cpp) ------------------------------------------

void emit_test_nonzero8(Symbol* x, int32_t a);
void emit_test_equal8(Symbol* x, int32_t a);
void emit_test_bit(Symbol* x, int32_t a, int bit, bool when_set);
// op: the comparison's opcode (I_LT8U ...).
void emit_test_relational8(int op, Symbol* x, int32_t a);
void emit_bool_to_w();
void emit_nbool_to_w();
void emit_bool_to_loc(Symbol* x, int32_t a);
void emit_nbool_to_loc(Symbol* x, int32_t a);
void emit_flip_sense();
void emit_goto(Symbol* label);
