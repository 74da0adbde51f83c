// The machine instruction list of the function being compiled, bank
// tracking, the system globals, operand resolution and the /S listing.
//
// Code generation appends MachineInstruction entries (machine/instruction.h)
// to one process-wide list: real QX instructions and structural entries
// (labels, function and block begin/end, static variables defined inside
// the function). After instruction selection, genResolveOperands turns
// references to compiler labels and to positions inside the function into
// references to the function plus a word offset, and prints the listing when
// /S asked for it. The optimizer then rewrites the list and the object layer
// walks it.
//
// Bank tracking: the SFR and GPR bank the generated code has selected, as far
// as the generator knows (-1: indeterminate). genBankSelect appends the
// selection an access to a banked object needs. Both states also become
// indeterminate where a function begins (genFunctionBegin) and after every
// call (genInstruction of call, lcall), since the callee may change the bank
// select register.
//
// Symbols belong to the type model; this layer reads and declares them only
// through GenSymbolOps, a small table of accessors. The default table works
// on the type model's Symbols and the file scope (genlayer_symbols.cpp);
// unit tests install their own with genSetSymbolOps.
#pragma once

#include <cstdint>

#include "machine/instruction.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/attributes.h"
#include "support/list.h"

struct Symbol;

// ---- Settings ---------------------------------------------------------------

void set_assembly_listing(bool on);
bool get_assembly_listing();

// ---- What this layer needs of a Symbol ---------------------------------------

// The attributes of a global this layer declares.
struct GenGlobalSpec {
    const char* name = nullptr;
    uint8_t storage_class = EXTERN_CLASS;
    uint8_t basetype = NO_TYPE;
    uint8_t qualifier = NO_SQUAL;
    uint8_t range = NO_RANGE;
    uint8_t location = NO_LOCATION;
    int32_t bank_known = 0;
    int32_t bank = 0;
    uint8_t bank_type = SFR_BANK;
    // A function: one FUNCTION_DECLARATOR, prototyped without arguments,
    // qualifier NO_SQUAL, range `function_range`, location ROM_LOCATION.
    bool is_function = false;
    uint8_t function_range = NO_RANGE;
};

struct GenSymbolOps {
    // Fields read: name, range, bank_known, bank, bank_type, offset.
    const char* (*name)(const Symbol*) = nullptr;
    uint8_t (*range)(const Symbol*) = nullptr;
    int32_t (*bank_known)(const Symbol*) = nullptr;
    int32_t (*bank)(const Symbol*) = nullptr;
    uint8_t (*bank_type)(const Symbol*) = nullptr;
    int32_t (*offset)(const Symbol*) = nullptr;
    // Field written: a label's offset (its position) when it is placed.
    void (*set_offset)(Symbol*, int32_t) = nullptr;
    // Scopes: a new Symbol in the global scope (null when it cannot be made),
    // and the global Symbol of a name (null when there is none).
    Symbol* (*declare_global)(const GenGlobalSpec&) = nullptr;
    Symbol* (*find_global)(const char* name) = nullptr;
};

void genSetSymbolOps(const GenSymbolOps& ops);
const GenSymbolOps& genSymbolOps();
// The accessors over the type model's Symbol and the scopes (the default).
GenSymbolOps genTypeModelSymbolOps();

// ---- The instruction list ----------------------------------------------------

void genNewInstructionList();
void genFreeInstructionList();
// A new instruction list for as long as the guard lives, freed however the
// work on it ends.
struct InstructionListGuard {
    InstructionListGuard() { genNewInstructionList(); }
    ~InstructionListGuard() { genFreeInstructionList(); }
    InstructionListGuard(const InstructionListGuard&) = delete;
    InstructionListGuard& operator=(const InstructionListGuard&) = delete;
};
InstructionList* genInstructionList();
MachineInstruction* genLastInstruction();
int32_t genInstructionCount();

// A new instruction at the end of the list; its operands are set with
// genLiteralOperand and genVariableOperand (machine/instruction.h).
MachineInstruction* genInstruction(uint8_t opcode, const char* comment);
MachineInstruction* genLabel(Symbol* label);
MachineInstruction* genVariableEntry(Symbol* variable);
MachineInstruction* genFunctionBegin(Symbol* function);
MachineInstruction* genFunctionEnd(int32_t number);
// Structural block entries (no_optimize 1, offset = the counter).
MachineInstruction* genBlockBegin();
MachineInstruction* genBlockEnd();

// ---- Bank state ----------------------------------------------------------------

int32_t genGetCurrentSFRbank();
int32_t genGetCurrentGPRbank();
void genSetCurrentSFRbank(int32_t bank);
void genSetCurrentGPRbank(int32_t bank);
// Appends the bank selection an access to `symbol` needs; 1 when it
// appended one, 0 when none was needed.
int genBankSelect(Symbol* symbol);

// ---- System globals ---------------------------------------------------------------

// The special-function registers the emitters name (machine/sfr.h, in its
// order, near in their SFR bank, pairs as unsigned int), then `main`.
void genDeclareSystemGlobals();
// The arithmetic library's operand bytes (far unsigned char) and routines
// (functions), in the order of machine/arith_library.h; declared at file
// scope before the parse.
void genDeclareLibrarySymbols();
Symbol* genDeclareFixedGlobal(const char* name, uint8_t basetype, uint8_t qualifier, uint8_t range, uint8_t location);
Symbol* genDeclareFunction(const char* name);
// The global of that name; fatal message 999 when there is none.
Symbol* genSystemGlobal(const char* name);

// ---- Resolution and listing ---------------------------------------------------

void genResolveOperands(Symbol* function);

// Resets the list, the counter and both bank states; for unit tests.
void genResetForTest();
