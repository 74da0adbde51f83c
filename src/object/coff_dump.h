// A readable, line-oriented dump of a QX object (the object viewer's output).
//
// Every item stands on its own line in a fixed format, so tests can assert
// on the text: the file and optional headers (with the processor's name),
// each section (name, flags spelled out, address, size, file offsets) with
// its raw data (code as one word per line with its disassembly, data as
// rows of bytes), relocations (with symbol names and kinds by name) and line
// numbers; the symbol table with every auxiliary entry decoded by kind; and
// the string table.
#pragma once

#include <string>

#include "object/coff.h"

// The full dump.
std::string coffDump(const Coff& coff);
// Only the code: for each code section a "section NAME" line, then one
// four-digit hex word per line.
std::string coffDumpWords(const Coff& coff);

// Pieces of the dump, shared with other tools.
std::string coffSectionFlagsText(uint32_t flags);  // "code absolute shared"
std::string coffTypeText(uint16_t n_type);         // "function returning int"
const char* coffClassName(uint8_t sclass);         // "EXT", "FILE", ... or null
