// The object layer: everything that goes into the object file, collected
// while the compilation runs and written at the end.
//
// Callers describe the program in the compiler's terms: source files
// entered and left, section selections, function walks over a finished
// instruction list, variables with their initial values, structure tags and
// typedefs. The layer turns them into COFF sections with raw data,
// relocations and line numbers, and symbol-table entries appended in the
// order of the calls (an entry's index is its position, auxiliary entries
// counted). Instructions are encoded as they arrive; a relocation naming a
// symbol that has no entry yet is kept as a forward reference and patched
// when the entry is made, and references still open at the end become
// external entries. The object's bulk is kept in a temporary file rather
// than in memory until it is written (see spilled_coff.h).
//
// There is one process-wide instance, made by objInit and released by
// objFree. Until objInit (and after objFree) every call does nothing, so the
// front end can run without an object file (-E, unit tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/instruction.h"
#include "machine/mgproc.h"
#include "machine/sections.h"
#include "support/list.h"

struct Symbol;
struct SueDef;
struct InitItem;

// Member kinds of objSueMember.
enum SueMemberKind : int {
    ENUM_MEMBER = 0,
    UNION_MEMBER = 1,
    STRUCT_MEMBER = 2,
};

// ---- Start and end ------------------------------------------------------------

// Starts the layer for an object written to `object_path`; the default
// section names end in the part of that path after the last '/' (or '\\').
// The object's bulk is spilled in chunks of `spill_chunk_bytes` (0: the
// default size; tests make them small). Returns 1, or 0 when the layer
// cannot be started.
int objInit(const std::string& object_path, uint8_t core_kind, ProcessorId id, size_t spill_chunk_bytes = 0);
bool objActive();
// Adds the external entries for references never defined, builds the file
// and writes it. Returns true when the file was written; on failure the
// writer has printed why and no partial file is left.
bool objFinish();
void objFree();

// ---- Source files and listing control -------------------------------------

// A source file begins (the main source with line 0, an included file with
// the line of its include directive) / the current source file ends.
void objFile(const std::string& path, int32_t line);
void objEndOfFile();
// The number of source files still open.
int objOpenFileCount();
void objListing(bool on, int32_t line);

// ---- Sections ------------------------------------------------------------------

// Makes the named section of `kind` (machine/sections.h; the kind's default
// when `name` is null or empty) the current section of its kind, creating
// it on first use with the given attributes. Returns 1, or 0 with the number
// of the message that explains the refusal in `message` (1081-1085); the
// caller reports it.
int objSection(const char* name, int kind, bool shared, bool overlay, bool has_address, uint32_t address,
               int& message);

// ---- Functions -------------------------------------------------------------------

// Walks a finished instruction list: function begin/end, blocks, labels,
// static variables defined in the function and instructions.
void objWalkInstructionList(InstructionList& list);

void objFunctionBegin(Symbol* function);
void objFunctionEnd();
void objBlockBegin();
void objBlockEnd();
void objLabel(Symbol* label);
// Encodes one instruction into the current code section; 1 when a word was
// produced, 0 outside a function.
int objInstruction(const MachineInstruction& entry);
bool objInsideFunction();

// ---- Data and types ------------------------------------------------------------

// Defines a variable: global and static variables get their data in the
// current section of their kind; automatic ones only a debugging entry.
void objVariable(Symbol* variable, const List<InitItem>* init_data);
void objSUEdef(SueDef* tag);
void objTypedef(Symbol* typedef_symbol);
void objSueMember(Symbol* member, int kind);
// Gives the entry at `entry` (the entry of `s`) its array or variable
// auxiliary entry when its type asks for one.
void addAuxArrOrVar(Symbol* s, uint32_t entry);
