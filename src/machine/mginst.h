// Instruction encoding: one QX program word per machine instruction.
//
// One constant table gives, for every opcode, the word pattern of its opcode
// bits, the mask of those bits, and which operand field each of its (up to
// three) operands fills. Encoding writes the pattern and inserts literal
// operands; decoding finds the one opcode whose pattern the word matches
// under its mask (no two patterns overlap). The functions are pure: they work
// on the word they are given and keep no state.
//
// Every entry point takes the selected processor's core kind; only the QX
// core (2) is encoded. Misuse (another core, an opcode without an encoding,
// an operand the opcode does not have, a word that matches no opcode) is a
// consistency failure of module "mginst".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Opcode numbers of the instruction list (index into the mnemonic table).
enum MgOpcode : uint8_t {
    OP_STOP = 0, OP_ADDLW, OP_ADDWF, OP_ADDWFC, OP_ANDLW, OP_ANDWF, OP_BCF, OP_BSF, OP_BTFSC, OP_BTFSS,
    OP_BTG = 10, OP_CALL, OP_CLRF, OP_CLRWDT, OP_COMF, OP_CPFSEQ, OP_CPFSGT, OP_CPFSLT, OP_DAW, OP_DECF,
    OP_DECFSZ = 20, OP_DCFSNZ, OP_GOTO, OP_INCF, OP_INCFSZ, OP_INFSNZ, OP_IORLW, OP_IORWF, OP_LCALL, OP_MOVFP,
    OP_MOVLB = 30, OP_MOVLR, OP_MOVLW, OP_MOVPF, OP_MOVWF, OP_MULLW, OP_MULWF, OP_NEGW, OP_NOP, OP_RETFIE,
    OP_RETLW = 40, OP_RETURN, OP_RLCF, OP_RLNCF, OP_RRCF, OP_RRNCF, OP_SETF, OP_SLEEP, OP_SUBLW, OP_SUBWF,
    OP_SUBWFB = 50, OP_SWAPF, OP_TABLRD, OP_TABLWT, OP_TLRD, OP_TLWT, OP_TSTFSZ, OP_XORLW, OP_XORWF, OP_PAUSE,
    OP_MOVF = 60, OP_RLF, OP_RRF, OP_CLRW, OP_OPTION, OP_TRIS, OP_LOG, OP_BANKSEL, OP_PAGESEL,
};

constexpr int MG_OPCODE_COUNT = 69;

// Operand fields of a program word.
enum class MgField : uint8_t {
    None,
    F,    // 8-bit register address, bits 7..0
    K8,   // 8-bit literal, bits 7..0
    D,    // destination/option bit, bit 8
    B,    // bit number, bits 10..8
    P,    // 5-bit peripheral register, bits 12..8
    T,    // table-latch selector, bit 9
    K13,  // 13-bit program address, bits 12..0
    K4,   // 4-bit bank, bits 3..0 (movlb)
    K4H,  // 4-bit bank, bits 7..4 (movlr)
};

struct MgEncoding {
    const char* mnemonic;  // lower case, as the listing prints it
    bool encodable;        // false: no QX word (other cores, banksel, pagesel)
    uint16_t pattern;
    uint16_t mask;
    MgField operand[3];
};

// The table row of an opcode (any number below MG_OPCODE_COUNT).
const MgEncoding& mgEncoding(uint8_t opcode);
// The rows themselves, indexed by opcode, for code that reads them per
// instruction and checks the opcode itself. Constant data: readable before
// any static initialiser has run.
extern const MgEncoding (&mg_encoding_table)[MG_OPCODE_COUNT];
// The lower-case mnemonic, or "?" for a number outside the table.
const char* mgMnemonic(uint8_t opcode);

// Writes the opcode's pattern into `word` (the whole word for masks of
// 0xFFFF, the bits under the mask otherwise) and returns the result.
uint16_t mgEncodeOpcode(uint16_t word, uint8_t opcode, uint8_t core_kind);
// Insert `value`, cut to the field's width, into the field of the given
// operand of the word's opcode (found from the word itself).
uint16_t mgEncodeOperand1(uint16_t word, int32_t value, uint8_t core_kind);
uint16_t mgEncodeOperand2(uint16_t word, int32_t value, uint8_t core_kind);
uint16_t mgEncodeOperand3(uint16_t word, int32_t value, uint8_t core_kind);
// The opcode whose pattern the word matches.
uint8_t mgDecodeOpcode(uint16_t word, uint8_t core_kind);

// The word of one instruction entry, in the object layer's order: the
// opcode's pattern, then each literal operand (cut to 16 bits) into its
// field; symbolic operands leave their fields 0 for the relocations. banksel
// and pagesel give 0x0000 (the linker replaces the word through the
// relocation that the object layer attaches).
struct MachineInstruction;
uint16_t mgEncodeInstruction(const MachineInstruction& entry, uint8_t core_kind);

// Non-failing forms for tools that inspect words of unknown origin.
std::optional<uint8_t> mgFindOpcode(uint16_t word);
// The value of a field as stored in the word.
uint32_t mgFieldValue(uint16_t word, MgField field);
// The text of a word, such as "movfp 0x20, 0xa": the mnemonic and each
// operand field's value in hex, in operand order; "dw 0x%04x" for a word
// that matches no opcode.
std::string mgDisassemble(uint16_t word);
