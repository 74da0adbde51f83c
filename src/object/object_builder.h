// ObjectBuilder: a small, direct way to make QX object files.
//
// Tests and tools (the object viewer's cases, the simulator's programs) need
// object files with chosen contents without running the compiler. The
// builder fills a `Coff` (coff.h) one item at a time and writes it with
// coffLayout + coffWrite, so the files it makes are exactly what the
// compiler's writer produces. It checks nothing about meaning: symbols,
// relocations and line numbers are stored as given.
//
// Typical use:
//
//     ObjectBuilder b;                                  // processor QX120
//     int code = b.addSection(".code", STYP_TEXT);      // section number 1
//     int file = b.addFile("t.c");                       // ".file" + aux
//     int fn = b.addFunction("main", code, 0);           // entry + Function aux
//     b.addLineNumber(code, file, 3, b.wordCount(code), fn);
//     b.instruction(code, OP_MOVLW, {5});                // 0xB005
//     uint32_t at = b.instruction(code, OP_CALL);        // call, field left 0
//     int ext = b.addSymbol("helper", 0, N_UNDEF, DT_FCN << 4, C_EXT);
//     b.addRelocation(code, 2 * at, ext, 0, RELOCT_CALL);
//     b.instruction(code, OP_RETURN);
//     b.write("t.o");                                    // false: message printed
//
// Section numbers count from 1 (as in n_scnum); symbol indexes are positions
// in the symbol table counting auxiliary entries (as in r_symndx).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "machine/mginst.h"
#include "machine/mgproc.h"
#include "object/coff.h"

class ObjectBuilder {
public:
    explicit ObjectBuilder(ProcessorId processor = default_processor_id);

    // A new section; `flags` holds one kind bit (STYP_TEXT, STYP_DATA,
    // STYP_BSS, STYP_DATA_ROM) and optionally STYP_SHARED/STYP_OVERLAY.
    // With an address the section is absolute (STYP_ABS added).
    int addSection(const std::string& name, uint32_t flags);
    int addAbsoluteSection(const std::string& name, uint32_t flags, uint32_t address);

    // Raw data. A code word or an encoded instruction returns its word index
    // in the section; bytes return their byte offset. Uninitialised data
    // only grows in size (reserve).
    uint32_t word(int section, uint16_t value);
    // Encodes opcode and literal operands (in operand order) with the
    // instruction encoder; a symbolic operand's field is simply left 0 and
    // described by a relocation. banksel and pagesel give the word 0x0000.
    uint32_t instruction(int section, uint8_t opcode, std::initializer_list<int32_t> literals = {});
    uint32_t byte(int section, uint8_t value);
    void reserve(int section, uint32_t bytes);
    uint32_t wordCount(int section) const;

    void addRelocation(int section, uint32_t r_vaddr, uint32_t symndx, int16_t offset, uint16_t type);
    void addLineNumber(int section, uint32_t srcndx, uint16_t line, uint32_t paddr, uint32_t fcnndx);

    // Symbol entries; each returns the index of the entry made.
    int addSymbol(const std::string& name, uint32_t value, int16_t scnum, uint16_t type, uint8_t sclass);
    // An entry with one auxiliary entry (filled by the caller through aux()).
    int addSymbolWithAux(const std::string& name, uint32_t value, int16_t scnum, uint16_t type, uint8_t sclass);
    // ".file" (class 103, section -2) with its File auxiliary entry.
    int addFile(const std::string& path, uint32_t include_line = 0);
    // A global function (type: function returning nothing, class 2) with a
    // Function auxiliary entry; coffLayout fills its x_lnnoptr.
    int addFunction(const std::string& name, int section, uint32_t address);
    // The auxiliary entry that follows the entry `index`.
    CoffAux& aux(int index);

    Coff& coff() { return coff_; }
    // Lays out and writes the object to `path`; false (message printed by
    // the writer) on failure.
    bool write(const std::string& path);

private:
    CoffSection& section(int number);
    Coff coff_;
};
