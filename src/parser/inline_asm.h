// The inline assembler: "#asm" ... "#endasm" and "_asm" ... "_endasm".
//
// The lexer calls the block reader at the opening word with its assembler
// keyword group switched on; the reader pulls the block's tokens from the
// lexer up to the closing word and turns them into a list of instruction
// list entries, one INSTRUCTION_ENTRY per instruction and one LABEL_ENTRY
// per label definition, each marked so that the optimizer leaves it alone.
// The list travels to the parser as the value of the single ASM_BEGIN token.
//
// The reader resolves names in the scopes and declares labels of the
// function being defined, so it sits with the parser above the semantic
// layer; the lexer below knows it only through the hook that
// install_inline_assembler sets (set_assembly_block_reader).
//
// Operands are small expressions over constants, C symbols, labels and `$`
// (the instruction's own position). Constant parts are folded with the
// compile-time arithmetic of the C front end at the constants' own widths;
// what is left must be a symbol or label, optionally plus or minus a
// constant, and becomes a symbolic operand whose relocation kind depends on
// the instruction's form and on `high` / `low`.
//
// Labels defined in a block live in the function scope with the C labels:
// C code may jump to them and assembly may jump to C labels. A name that
// `call`, `goto` or `lcall` uses and nothing declares becomes a label of the
// function, reported as unresolved at the end of the function when neither C
// nor assembly places it.
//
// banksel and pagesel name a symbol and occupy one program word each, like
// every instruction, so positions and `$` stay word counts. The object file
// holds the word 0x0000 (a nop) with a bank-select or page-select
// relocation for the symbol, and the linker replaces the word. A QX goto or
// call reaches its whole 8K-word page, so an unreplaced page selection is
// harmless; qxrun's linker makes it a nop.
#pragma once

#include <cstdint>

#include "machine/instruction.h"
#include "source/tokens.h"
#include "support/list.h"

// The operand forms of the mnemonics.
enum class AsmForm : uint8_t {
    None,           // no operand
    K,              // file/literal
    FD,             // file/literal [, destination flag] (default 1)
    FB,             // file/literal, bit number
    Call,           // call target
    Goto,           // goto target
    LCall,          // file/literal read as a target
    FP,             // file/literal [, peripheral]
    PF,             // peripheral [, file/literal]
    Bank,           // movlb operand
    RegisterBank,   // movlr operand
    TIF,            // flag [, flag [, file/literal]]
    TF,             // flag [, file/literal]
    Name,           // a symbol's name (banksel, pagesel)
};

struct AsmMnemonic {
    int token;      // the assembler keyword's token
    uint8_t opcode; // instruction list opcode
    AsmForm form;
};

// The table row of a mnemonic token, or null for any other token (including
// `high` and `low`).
const AsmMnemonic* asm_mnemonic(int token);

// Reads one block from the lexer, the opening word already read, through
// the closing word. The caller owns the list.
List<MachineInstruction>* read_assembly_block();

// Makes the lexer hand every assembly block to read_assembly_block.
void install_inline_assembler();
