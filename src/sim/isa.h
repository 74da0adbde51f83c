// The QX instruction set as the simulator sees it: predecoding.
//
// The encoder's table (machine/mginst.h) says, per opcode, the pattern of its
// opcode bits and their mask; a word belongs to the one opcode whose pattern
// equals the word under the mask. Every mask covers the whole high byte
// except for the one-word instructions whose high byte is 0x00, so decoding
// is one lookup in a 256-entry table indexed by the high byte, and a second
// one indexed by the low byte when the high byte is 0x00. Both tables are
// built once from the encoder's table.
//
// Opcode numbers are the instruction list's (MgOpcode); the simulator adds
// two of its own: OP_INVALID_WORD for words that decode to nothing and
// OP_TRAP_WORD for the words the run harness marks as arithmetic-library
// traps (never produced by decoding).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "machine/mginst.h"

namespace qxsim {

constexpr uint8_t OP_INVALID_WORD = 100;
constexpr uint8_t OP_TRAP_WORD = 101;

// The opcode a program word belongs to, or OP_INVALID_WORD.
uint8_t decode(uint16_t word);

// The word of an instruction without operands, or with one literal
// operand, through the encoder.
uint16_t encode_word(uint8_t opcode);
uint16_t encode_word(uint8_t opcode, int32_t operand);
// The word of an instruction with its operands in assembly order
// ("tablrd 0, 1, WREG" is {0, 1, REG_WREG}).
uint16_t encode_instruction(uint8_t opcode, std::initializer_list<int32_t> operands);

// The instruction in assembly form, blanks instead of tabs ("movlw 0x5",
// "addwf 0x20, 0x1"); "dw 0xNNNN" for a word that decodes to nothing.
std::string disassemble(uint16_t word);

}  // namespace qxsim
