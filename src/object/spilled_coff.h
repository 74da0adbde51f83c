// A COFF object built for writing, its bulk spilled to a temporary file.
//
// The compiler's object layer appends to an object from the first function
// to the last, but can write it only at the end. The in-memory `Coff`
// (coff.h) would hold all of it until then, so memory would grow with the
// amount of code. A `SpilledCoff` keeps in memory only what stays small: the
// headers and, per section, three spill buffers (spill.h) for its raw data,
// relocations and line numbers, plus one for the symbol table and one for
// the string table. The records are encoded into the buffers as they
// arrive, in their file form, and `write` copies the chunks into their
// places; the result is byte for byte what coffLayout + coffWrite make of
// the same contents.
//
// What cannot be final when it is appended:
// - A relocation whose symbol has no entry yet carries a stand-in index
//   (`forwardReference`, a number with the top bit set); `resolve` records
//   the real index later, and `write` translates stand-ins while it copies.
//   The table holds one number per stand-in, not one per relocation.
// - Fields of symbol entries set later (`setU16`/`setU32`, by byte offset
//   in the 18-byte entry) are changed in place while the entry is still
//   buffered, and otherwise kept in a patch list that `write` applies while
//   it copies.
// - A function's x_lnnoptr is known only once the line numbers are placed:
//   `setLinePointer` records the section and position of its first line
//   number, and `write` turns that into a patch.
// Reading entries back is possible only while they are buffered
// (`bufferedEntry`), enough for the entry just appended.
//
// Nothing is written to the object file before everything could be kept:
// when spilling failed, `write` reports the part whose data was lost (with
// the writer's usual message) and makes no file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "object/coff.h"
#include "object/spill.h"

class SpilledCoff {
public:
    explicit SpilledCoff(std::string file_name, size_t chunk_bytes = SpillBuffer::default_capacity);
    // Spills into `file` (see SpillFile) instead of a temporary file.
    SpilledCoff(std::string file_name, std::unique_ptr<SpillFile> file, size_t chunk_bytes);
    SpilledCoff(const SpilledCoff&) = delete;
    SpilledCoff& operator=(const SpilledCoff&) = delete;

    const std::string& fileName() const { return file_name_; }
    CoffOptHeader opt_header;
    CoffFileHeader file_header;  // completed by write

    // ---- Sections (index 0 is section number 1) ----------------------------
    size_t addSection(const CoffSectionHeader& header);
    size_t sectionCount() const { return sections_.size(); }
    // s_size is the caller's to set; write sets the counts and offsets.
    CoffSectionHeader& header(size_t section) { return sections_[section].header; }
    const CoffSectionHeader& header(size_t section) const { return sections_[section].header; }
    // Raw data as it stands in the file (code words as little-endian pairs).
    SpillBuffer& raw(size_t section) { return sections_[section].raw; }
    void addReloc(size_t section, const CoffReloc& r);
    void addLineno(size_t section, const CoffLineno& l);
    uint64_t relocCount(size_t section) const { return sections_[section].relocs.size() / COFF_RELOC_SIZE; }
    uint64_t linenoCount(size_t section) const { return sections_[section].linenos.size() / COFF_LINENO_SIZE; }
    // Frees the section's buffers until it is appended to again.
    void park(size_t section);

    // ---- Forward references ---------------------------------------------------
    uint32_t forwardReference();
    void resolve(uint32_t stand_in, uint32_t index);
    static bool isStandIn(uint32_t symndx) { return (symndx & stand_in_bit) != 0; }

    // ---- Symbol table -----------------------------------------------------------
    uint32_t symbolCount() const { return static_cast<uint32_t>(symbols_.size() / COFF_SYMBOL_SIZE); }
    // Appends the entry and returns its index.
    uint32_t addEntry(const CoffEntry& e);
    // Sets a field of entry `index` at byte `offset` of its 18 bytes.
    void setU8(uint32_t index, int offset, uint8_t value) { setField(index, offset, 1, value); }
    void setU16(uint32_t index, int offset, uint16_t value) { setField(index, offset, 2, value); }
    void setU32(uint32_t index, int offset, uint32_t value) { setField(index, offset, 4, value); }
    // The symbol entry `index` while it is buffered.
    std::optional<CoffSymbol> bufferedEntry(uint32_t index);
    // The Function auxiliary entry `aux_index` gets as x_lnnoptr the file
    // offset of line number `position` of `section`.
    void setLinePointer(uint32_t aux_index, size_t section, uint64_t position);
    size_t patchCount() const { return patches_.size(); }

    // ---- Names --------------------------------------------------------------------
    // Appends `text` and its NUL to the string table; returns its offset.
    uint32_t addString(std::string_view text);
    void setSymbolName(CoffSymbol& sym, std::string_view name);
    void setSectionName(CoffSectionHeader& header, std::string_view name);

    // Lays the object out and writes it to the file name. On failure prints
    // the message of the part that failed (or that the file could not be
    // created), leaves no file and returns false.
    bool write();

private:
    static constexpr uint32_t stand_in_bit = 0x80000000u;

    struct Section {
        CoffSectionHeader header;
        SpillBuffer raw, relocs, linenos;
        Section(const CoffSectionHeader& h, SpillFile& file, size_t chunk)
            : header(h), raw(file, chunk), relocs(file, chunk), linenos(file, chunk) {}
    };
    struct Patch {
        uint64_t position;  // byte in the symbol table
        uint32_t value;
        uint8_t width;
    };
    struct LinePointer {
        uint32_t aux_index;
        uint32_t section;
        uint64_t position;
    };

    void setField(uint32_t index, int offset, int width, uint32_t value);
    void layout();
    std::optional<CoffPart> writeParts(std::FILE* f);

    std::string file_name_;
    std::unique_ptr<SpillFile> file_;
    size_t chunk_bytes_;
    std::vector<Section> sections_;
    SpillBuffer symbols_;
    SpillBuffer strings_;  // the string table after its length word
    std::vector<uint32_t> resolved_;  // per stand-in: the index, 0 until resolved
    std::vector<Patch> patches_;
    std::vector<LinePointer> line_pointers_;
};
