// One entry of an instruction list: the record code generation, the inline
// assembler, the optimizer and the object layer all pass around.
//
// An entry is either a real QX instruction (an opcode from mginst.h and up
// to three operands in the order of the assembly syntax) or a structural
// entry that marks a place in the function: a label, the function's begin
// and end, a block's begin and end, or a static variable defined inside the
// function. Operands are a literal or a symbol plus an offset and the
// relocation kind (reloc.h) the object layer writes for it.
//
// The record is a pure description of the target's code: it names Symbols
// only through pointers and knows nothing of who builds or reads it, so
// every layer above the machine description may include it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/list.h"

struct Symbol;

enum OperandType : uint8_t {
    NO_OPERAND = 0,
    LITERAL_OPERAND = 1,
    VARIABLE_OPERAND = 2,
};

struct Operand {
    uint8_t type = NO_OPERAND;
    struct {
        int32_t literal = 0;  // LITERAL_OPERAND: constant, bit number, flag ...
        struct {
            Symbol* symbol = nullptr;  // null: the current function (a position)
            int32_t offset = 0;        // added to the symbol's address
            int32_t reloc = 0;         // relocation kind (machine/reloc.h)
        } variable;
    } data;
};

enum EntryKind : uint8_t {
    INSTRUCTION_ENTRY = 0,
    LABEL_ENTRY = 1,
    FUNCTION_BEGIN_ENTRY = 2,
    FUNCTION_END_ENTRY = 3,
    VARIABLE_ENTRY = 4,
    BLOCK_BEGIN_ENTRY = 5,
    BLOCK_END_ENTRY = 6,
};

struct MachineInstruction {
    uint8_t kind = INSTRUCTION_ENTRY;
    uint8_t opcode = 0;                // instructions only
    // Payload of the structural entries: the label, function or variable
    // Symbol (kinds 1, 2, 4), or a number (kind 3).
    Symbol* symbol = nullptr;
    int32_t number = 0;
    Operand operand[3];                // in the order of the assembly syntax
    int32_t lineno = 0;                // source line when the entry was made
    std::optional<std::string> comment;  // shown after "; " in the listing
    // Instructions: word position in the function; others: the position of
    // the next instruction.
    int32_t offset = 0;
    int32_t no_optimize = 0;  // 1: the optimizer must not delete or change it
    int32_t remove = 0;       // set by the optimizer: to be deleted
};

using InstructionList = List<MachineInstruction>;

// Operand slot `slot` (0-2) of the entry becomes a literal, or a symbol plus
// an offset with its relocation kind (a null symbol: a position in the
// current function). Named like the instruction list's other builders, which
// code generation and the inline assembler use side by side.
void genLiteralOperand(MachineInstruction* entry, int slot, int32_t value);
void genVariableOperand(MachineInstruction* entry, int slot, Symbol* symbol, int32_t offset, int32_t reloc);
