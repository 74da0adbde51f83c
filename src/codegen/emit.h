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
#include "machine/reloc.h"

struct Symbol;
struct PcodeNode;

// ---- Building blocks ---------------------------------------------------------------

// A special register or library symbol by name (always declared).
Symbol* sfr(const char* name);

// The destination flag of the file-register instructions, and the
// relocation of a special register's address in their 8-bit field.
constexpr int W = 0;  // the result goes to W
constexpr int F = 1;  // the result goes to the file register
constexpr uint16_t LOW = RELOCT_LOW;

// The core special registers the emitters name.
inline Symbol* wreg() { return sfr("WREG"); }
inline Symbol* fsr0() { return sfr("FSR0"); }
inline Symbol* fsr1() { return sfr("FSR1"); }
inline Symbol* indf0() { return sfr("INDF0"); }
inline Symbol* indf1() { return sfr("INDF1"); }
inline Symbol* prodl() { return sfr("PRODL"); }
inline Symbol* prodh() { return sfr("PRODH"); }
inline Symbol* bsr() { return sfr("BSR"); }
inline Symbol* alusta() { return sfr("ALUSTA"); }
inline Symbol* tblptrl() { return sfr("TBLPTRL"); }
inline Symbol* tblptrh() { return sfr("TBLPTRH"); }
// Data in a far (banked) range.
bool is_far(const Symbol* s);
bool is_auto(const Symbol* s);
bool is_rom(const Symbol* s);
bool is_wreg(const Symbol* s);
// A core special register (W, FSR0, PROD ...): an unbanked address below
// 0x20, so it can be the peripheral operand of movfp and movpf. A variable
// that a pragma places in an SFR bank is not one: the linker puts it among
// the general registers.
bool is_core_register(const Symbol* s);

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

// ---- 16- and 32-bit operations (emit16.cpp) ---------------------------------------
//
// W:FSR1 is a 16-bit value with its low byte in W and its high byte in FSR1.
// A null destination d (or source y where allowed) means W:FSR1; "in place"
// means the destination is the source's own location.

void emit_load16(Symbol* x, int32_t a);
void emit_store16_w(Symbol* x, int32_t a, bool keep);
void emit_copy16(Symbol* x, int32_t a, Symbol* y, int32_t b);
// x null: into W:FSR1.
void emit_load_const16(Symbol* x, int32_t a, int32_t k);
void emit_add16_w(Symbol* d, int32_t a, Symbol* y, int32_t b);
// y - W:FSR1.
void emit_sub16_w(Symbol* d, int32_t a, Symbol* y, int32_t b);
void emit_add16_const(Symbol* d, int32_t a, Symbol* y, int32_t b, int32_t k);
void emit_add16_const_w(int32_t k);
// y + the byte in W, zero- or sign-extended.
void emit_add16_8(Symbol* d, int32_t a, Symbol* y, int32_t b, bool is_signed);
void emit_and16_w(Symbol* x, int32_t a);
void emit_or16_w(Symbol* x, int32_t a);
void emit_xor16_w(Symbol* x, int32_t a);
void emit_and16_const(Symbol* x, int32_t a, int32_t k);
void emit_or16_const(Symbol* x, int32_t a, int32_t k);
void emit_xor16_const(Symbol* x, int32_t a, int32_t k);
void emit_not16(Symbol* d, int32_t a, Symbol* y, int32_t b);
void emit_neg16(Symbol* d, int32_t a, Symbol* y, int32_t b);
// W:FSR1 = x shifted by the count in W (the right shift is logical).
void emit_shl16_w(Symbol* x, int32_t a);
void emit_shr16_w(Symbol* x, int32_t a);
// W = 1 when the 16-bit value at y (or in W:FSR1) is 0, else 0.
void emit_is_zero16(Symbol* y, int32_t b);
// W:FSR1 = x op W:FSR1 through the arithmetic library.
void emit_mul16(Symbol* x, int32_t a, bool is_signed);
void emit_div16(Symbol* x, int32_t a, bool is_signed);
void emit_mod16(Symbol* x, int32_t a, bool is_signed);
// x += step / x -= step; with keep the old value is left in W:FSR1.
void emit_inc16(Symbol* x, int32_t a, int32_t step, bool keep);
void emit_dec16(Symbol* x, int32_t a, int32_t step, bool keep);
// The 16-bit value whose low byte INDF0 designates; keep leaves the new
// (pre) or old (post) value in W:FSR1.
void emit_preinc16_ind(int32_t step, bool keep);
void emit_postinc16_ind(int32_t step, bool keep);
void emit_predec16_ind(int32_t step, bool keep);
void emit_postdec16_ind(int32_t step, bool keep);
// The complement of the 16-bit value INDF0 designates, in place.
void emit_not16_ind();
// W:FSR1 = the automatic 16-bit variable v (byte a on).
void emit_load16_auto(Symbol* v, int32_t a);
void emit_inc32(Symbol* x, int32_t a);
void emit_dec32(Symbol* x, int32_t a);
// d = x op y, 32 bits.
void emit_add32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e);
void emit_sub32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e);
void emit_and32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e);
void emit_or32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e);
void emit_xor32(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e);
void emit_copy32(Symbol* d, int32_t a, Symbol* y, int32_t b);
void emit_load_const32(Symbol* d, int32_t a, int32_t k);
// The byte in W widened into d (or W:FSR1 when d is null); in_place: the
// byte is already at d+a.
void emit_extend8to16(Symbol* d, int32_t a, bool is_signed, bool in_place);
void emit_extend8to32(Symbol* d, int32_t a, bool is_signed);
void emit_extend16to32(Symbol* d, int32_t a, Symbol* y, int32_t b, bool is_signed);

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

// 16-bit tests; kid 1, where it is not a location or a constant, is in W
// (low byte) and FSR1 (high byte). op: the comparison's opcode (I_LT16U ...).
void emit_test_sign16(Symbol* x, int32_t a);
// x null: the value is in W and FSR1.
void emit_test_nonzero16(Symbol* x, int32_t a);
void emit_test_equal16(Symbol* x, int32_t a);
void emit_test_relational16_const(int op, Symbol* x, int32_t a, int32_t k);
void emit_test_relational16(int op, Symbol* x, int32_t a);
void emit_test_relational16_loc(int op, Symbol* x, int32_t a, Symbol* y, int32_t b);

// 24-bit tests (program-memory pointers). op: I_LT24 ...
void emit_test_nonzero24(Symbol* x, int32_t a);
void emit_test_equal24(Symbol* x, int32_t a, Symbol* y, int32_t b);
void emit_test_relational24(int op, Symbol* x, int32_t a, Symbol* y, int32_t b);

// A one-bit field: its byte, bit number, and whether it is read under a
// logical not.
struct BitOperand {
    Symbol* symbol;
    int32_t offset;
    int bit;
    bool negated;
};
// Two one-bit fields tested together: both set (nbool: the next
// instruction is skipped when both hold) or either set (bool: the next
// instruction runs when either holds).
void emit_test_two_bits(const BitOperand& a, const BitOperand& b, bool both);

// ---- Calls, returns and switch dispatch (emit_calls.cpp) ----------------------------
//
// type: the result's size in bytes, 0 for none; d+a receives a result of 3
// or 4 bytes (null for the others, which stay in W or W:FSR1).

// The function's call context: its exit label (where a return goes when
// the function has a frame), the bytes pushed for the call in progress and
// the compare chain's previous case.
void calls_begin_function(Symbol* exit_label);
void calls_end_function();
// Bytes pushed onto the software stack since the last call: stack-relative
// addresses subtract them.
int32_t pending_stack_bytes();
void emit_call_near(Symbol* f, Symbol* d, int32_t a, int type);
void emit_call_far(Symbol* f, Symbol* d, int32_t a, int type);
// The program address at p+b, or in W:FSR1 when p is null.
void emit_call_indirect(Symbol* p, int32_t b, Symbol* d, int32_t a, int type);
// An argument for parameter entry `param` at position k: in W (8 bits), at
// y+b or in W:FSR1 when y is null (16 bits), at y+b (24 and 32 bits). A
// first argument bound for PROD is held in temporary bytes owned by `hold`
// until the next call is emitted, when `hold` is given.
void emit_arg8(const Symbol* param, int32_t k, PcodeNode* hold = nullptr);
void emit_arg16(const Symbol* param, int32_t k, Symbol* y, int32_t b, PcodeNode* hold = nullptr);
void emit_arg_wide(const Symbol* param, Symbol* y, int32_t b, int size);
// The pointer entry `entry` of function f (whose static parameters a call
// through a pointer pushes): the pushed arguments are copied from the
// software stack into f's parameter copies, and f is jumped to with PROD
// and the stack as the caller left them. A whole function of its own.
void emit_pointer_entry(Symbol* entry, Symbol* f);
void emit_return();
void emit_return_const8(int32_t k);
void emit_return_wide(Symbol* y, int32_t b, int size);
// The dispatch of an I_SWITCH8 (the value in W) and one I_CASE8.
void emit_switch8(const PcodeNode* node);
void emit_case8(int32_t k, Symbol* target, bool jump_table);
// An operand of inline assembly that names a C variable: a parameter passed
// through a copy becomes the copy; an automatic variable, which has no fixed
// address, is an error.
void inline_operand_home(Operand& operand);

// ---- Bit fields (emit_bitfields.cpp) -------------------------------------------------
//
// The field is bits n .. n + w - 1 of the byte at x+a.

void emit_bit_setclear(Symbol* x, int32_t a, int n, bool set);
void emit_bit_toggle(Symbol* x, int32_t a, int n);
// The value in W into the field; with keep_value W then holds the field's
// new value (sign extended for a signed field).
void emit_bitfield_store(Symbol* x, int32_t a, int n, int w, bool keep_value, bool is_signed);
// The field's value into W, its sign extended for a signed field.
void emit_bitfield_load(Symbol* x, int32_t a, int n, int w, bool is_signed);
// Bit n of x+a = bit m of y+e, or its complement.
void emit_bit_copy(Symbol* x, int32_t a, int n, Symbol* y, int32_t e, int m, bool negate);

// ---- Data-memory pointers (emit_pointers.cpp) ---------------------------------------
//
// A near pointer is one byte; a far pointer two: the address within a bank,
// then the bank number. The pointer rules leave FSR0 pointing at the object
// and, for far pointers, BSR set from the bank number (no bank is assumed
// selected afterwards). A null destination d or source y means W (near) or
// W:FSR1 (far, 16-bit values).

// FSR0 and BSR from the far pointer in W:FSR1, or at p+a.
void emit_far_pointer_w();
void emit_far_pointer_loc(Symbol* p, int32_t a);
// FSR0 from the near pointer at p+a.
void emit_near_pointer_loc(Symbol* p, int32_t a);
// The byte in W (keep: it stays in W) or W:FSR1 stored through the far
// pointer at p+a.
void emit_store8_far(Symbol* p, int32_t a, bool keep);
void emit_store16_far(Symbol* p, int32_t a, bool keep);
// The n-byte constant (1 or 2) stored through the far pointer in W:FSR1 /
// the near pointer in W.
void emit_store_const_far(int32_t k, int n);
void emit_store_const_near(int32_t k, int n);
// The byte at y+b stored through the near pointer at p+a.
void emit_store8_near_loc(Symbol* p, int32_t a, Symbol* y, int32_t b);
// The 16-bit value at y+b (y null: W:FSR1) stored through the near pointer
// at p+a.
void emit_store16_near(Symbol* p, int32_t a, Symbol* y, int32_t b);
// The far / near pointer to byte b of variable v, into d+a (d null: W:FSR1 /
// W).
void emit_address_far(Symbol* d, int32_t a, Symbol* v, int32_t b);
void emit_address_near(Symbol* d, int32_t a, Symbol* v, int32_t b);
// Reads through FSR0: 16 bits into W:FSR1 or d+a; 24 bits into d+a (far:
// BSR holds the pointer's bank).
void emit_read16_ind();
void emit_read16_ind_loc(Symbol* d, int32_t a);
void emit_read24_ind(Symbol* d, int32_t a, bool far);
// d+a = the four bytes at FSR0 (an automatic variable's), read before any
// bank is selected.
void emit_read32_ind(Symbol* d, int32_t a);
// Far-pointer arithmetic, within the pointer's bank: W:FSR1 = the pointer at
// p+a plus (minus) the byte in W; W += the byte at x+b (the pointer in
// W:FSR1).
void emit_far_add8_w(Symbol* p, int32_t a, bool subtract);
void emit_far_add8_loc(Symbol* x, int32_t b);

// ---- Program-memory data and pointers (emit_rom.cpp) --------------------------------
//
// A 16-bit program-memory pointer is a word address; a 24-bit one the word
// address and a selector byte (bit 7: the high byte of the word). Reads and
// writes go through TBLPTR and the table latch. A null destination d means
// W (8 bits) or W:FSR1 (16 bits); d = TBLPTR loads the table pointer.

// TBLPTR from the 16-bit pointer in W:FSR1, or at p+a (nothing when p is
// TBLPTR itself).
void emit_rom_pointer_w();
void emit_rom_pointer_loc(Symbol* p, int32_t a);
// The 16-bit / 24-bit pointer to byte b of program-memory variable v.
void emit_address_rom16(Symbol* d, int32_t a, Symbol* v, int32_t b);
void emit_address_rom24(Symbol* d, int32_t a, Symbol* v, int32_t b);
// d+a = the 16-bit pointer in W:FSR1 as a 24-bit one (the low half).
void emit_rom16_to_rom24(Symbol* d, int32_t a);
// d+a = a 16-bit constant as a 24-bit pointer.
void emit_load_const24(Symbol* d, int32_t a, int32_t k);
// x+a = the 24-bit value at y+b; x automatic, in data or in program memory.
void emit_copy24(Symbol* x, int32_t a, Symbol* y, int32_t b);
// The n bytes (1 to 4) of program-memory variable v from byte b.
void emit_read_rom_variable(Symbol* d, int32_t a, Symbol* v, int32_t b, int n);
// Reads from TBLPTR: half h of the word; 16 and 24 bits starting in the low
// half, or in the high half when odd.
void emit_read8_rom(Symbol* d, int32_t a, int half);
void emit_read16_rom(Symbol* d, int32_t a, bool odd);
void emit_read24_rom(Symbol* d, int32_t a, bool odd);
// The byte the 24-bit pointer at p+b designates, TBLPTR loaded from it and
// p's bank selected.
void emit_read8_rom24(Symbol* d, int32_t a, Symbol* p, int32_t b);
// Writes at TBLPTR: W:FSR1; the 24-bit value at y+b.
void emit_write16_rom();
void emit_write24_rom(Symbol* y, int32_t b);
// The byte in W written where the 24-bit pointer at p+b designates.
void emit_write8_rom24(Symbol* p, int32_t b);
// 16-bit pointers, in words: W:FSR1 = x+a + W:FSR1; W:FSR1 + K; d+a (or
// W:FSR1) = y+b + the byte in W.
void emit_add16rom_w(Symbol* x, int32_t a);
void emit_add16rom_const_w(int32_t k);
// W:FSR1 = y+b − W:FSR1.
void emit_sub16rom_w(Symbol* y, int32_t b);
void emit_add16rom_8(Symbol* d, int32_t a, Symbol* y, int32_t b, bool is_signed);
// The word address of byte b of v plus W:FSR1 / plus the byte in W.
void emit_address_rom16_plus(Symbol* d, int32_t a, Symbol* v, int32_t b);
void emit_address_rom16_plus8(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed);
// 24-bit pointers, in bytes: d+a = x+b plus (minus) the count in W:FSR1 /
// the unsigned byte in W; in place when d+a is x+b.
void emit_add24_w(Symbol* d, int32_t a, Symbol* x, int32_t b, bool subtract, bool is_signed);
void emit_add24_8(Symbol* d, int32_t a, Symbol* x, int32_t b, bool subtract);
// The byte distance x+b − y+e into d+a or W:FSR1.
void emit_diff24(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e);
// One byte forward / back.
void emit_inc24(Symbol* x, int32_t a, int32_t step);
void emit_dec24(Symbol* x, int32_t a, int32_t step);
// The same for a pointer whose byte 0 FSR0 addresses (on the software
// stack); FSR1 reaches its other bytes.
void emit_inc24_ind(int32_t step);
void emit_dec24_ind(int32_t step);
// The 24-bit pointer to byte b of v plus the count in W:FSR1 / in W.
void emit_address24_plus(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed);
void emit_address24_plus8(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed);
// The byte of program-memory object v at byte b plus the count in W:FSR1 /
// in W, into d+a or W.
void emit_read8_indexed(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed);
void emit_read8_indexed8(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed);

// ---- Block copies (emit_blocks.cpp) -------------------------------------------------
//
// n bytes of a structure, first to last.

// From the static object y+b to the static object x+a (both in data memory).
void emit_copy_block_direct(Symbol* x, int32_t a, Symbol* y, int32_t b, int32_t n);
// From where the pointer at q+e points to where the pointer at p+a points:
// two near pointers, or two far ones.
void emit_copy_block_indirect(Symbol* p, int32_t a, Symbol* q, int32_t e, int32_t n, bool far);
