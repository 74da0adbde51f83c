// Relocation kinds: which field of an instruction (or which byte of data)
// the linker fills in from a symbol's address.
//
// An instruction operand that names a symbol carries one of these kinds; the
// object layer writes the value unchanged as the relocation type of the
// object file.
#pragma once

#include <cstdint>

constexpr uint16_t RELOCT_CALL = 1;      // program address of a call target
constexpr uint16_t RELOCT_GOTO = 2;      // program address of a goto target
constexpr uint16_t RELOCT_HIGH = 3;      // high byte of the address, as an 8-bit literal
constexpr uint16_t RELOCT_LOW = 4;       // low byte of the address, in the 8-bit field
constexpr uint16_t RELOCT_P = 5;         // 5-bit peripheral field of movfp/movpf
constexpr uint16_t RELOCT_BANKSEL = 6;   // bank selection (the linker replaces the word)
constexpr uint16_t RELOCT_PAGESEL = 7;   // page selection for a program address
constexpr uint16_t RELOCT_FILEREG = 10;  // data-memory address in the 8-bit file field
constexpr uint16_t RELOCT_MOVLR = 12;    // movlr operand written in inline assembly
constexpr uint16_t RELOCT_MOVLB = 13;    // movlb operand written in inline assembly

// The kind's name for listings and dumps ("CALL", "GOTO", ... or null).
const char* relocKindName(uint16_t kind);
