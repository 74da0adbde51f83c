// Reading a QX object file back into the in-memory Coff model (coff.h).
//
// The reader checks everything it relies on before it touches it: the magic
// number, the optional-header size, and that every header, raw-data block,
// relocation and line-number array, the symbol table and the string table
// lie inside the file. Auxiliary entries are recognised by their owner's
// n_numaux and marked `is_aux`. A file that fails a check is refused with a
// one-line reason; nothing is guessed or repaired.
//
// After a successful read the Coff holds exactly what the file holds: the
// headers as stored (offsets, counts and time stamp included), each
// section's relocations, line numbers and s_size bytes of raw data (none for
// uninitialised data or when s_scnptr is 0), the symbol entries and the
// whole string-table block. `coffLayout` need not (and should not) be run on
// it before inspecting it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object/coff.h"

// Reads `path`. On failure returns false and sets `error` to a message that
// names the file, for example "x.c: not a QX object file (bad magic number
// 0x2f2f)" or "y.o: damaged QX object file (symbol table lies outside the
// file)".
bool coffRead(const std::string& path, Coff& coff, std::string& error);

// The same on bytes already in memory; `name` is used in the messages and
// stored as the Coff's file name.
bool coffParse(const std::vector<uint8_t>& bytes, const std::string& name, Coff& coff, std::string& error);
