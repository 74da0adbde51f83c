// What the run harness adds to a program: the start-up code and the
// arithmetic library.
//
// The start-up sits at word 0: it clears BSR, loads PCLATH with main's high
// byte, calls main with `lcall` and stops. The arithmetic library is a block
// of two-word routines, one per routine name the compiler declares: a trap
// word (which the simulator hands to `arithmetic_trap`) and `return`. The
// trap computes on the operand bytes exactly as the code generator expects
// (operands in AARGB0:AARGB1 and BARGB0:BARGB1, B0 the high byte; product in
// AARGB0..AARGB3, quotient in AARGB0:AARGB1, remainder in REMB0:REMB1; the
// 8-bit forms in AARGB0, BARGB0, REMB0). The routines generated code never
// calls are present so that a call links, and stop the run when reached.
// The operand bytes are one block of bytes, one per declared name, placed
// first in bank 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/cpu.h"

namespace qxsim {

constexpr int STARTUP_WORDS = 6;
constexpr uint16_t CODE_START = 0x0010;  // first word after the start-up area
constexpr int ARITH_ROUTINE_COUNT = 12;
constexpr int ARITH_ROUTINE_WORDS = 2;
constexpr int ARITH_OPERAND_COUNT = 60;

// The start-up code for a main at word address `main_address`.
std::array<uint16_t, STARTUP_WORDS> startup_words(uint16_t main_address);

// Routine names in the block's order ("FXM0808U" ... "FXD3232S"), and
// operand-byte names in the block's order ("ACCB7" ... "RANDB3").
const char* arith_routine_name(int index);
const char* arith_operand_name(int index);
// True for the routines the harness computes (the others stop the run).
bool arith_routine_provided(int index);
// The word stored at a routine's trap (a word that decodes to nothing, so a
// table write that replaces it is never mistaken for a trap).
uint16_t arith_trap_word(int index);

// Where the library lives after linking.
struct ArithmeticLayout {
    uint16_t routines = 0;      // word address of routine 0
    uint16_t operands = 0;      // data address of operand byte 0
};

// Executes the trap of routine `index` on the CPU's operand bytes. Returns
// false after cpu.fail when the routine is not provided.
bool arithmetic_trap(Cpu& cpu, const ArithmeticLayout& layout, int index);
// A TrapHandler for Cpu::set_trap_handler; the context is the
// ArithmeticLayout, the routine is found from the trap's address.
bool arithmetic_trap_handler(Cpu& cpu, uint16_t address, void* layout);

}  // namespace qxsim
