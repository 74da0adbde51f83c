// The in-memory COFF object: names, auxiliary entries and the layout pass.
//
// Names follow the file's two storage rules (7 characters inline for
// symbols, 6 for sections, longer ones in the string table). The layout pass
// takes the counts from the vectors, places the parts (coffPlaceParts: one
// walk over the sections with three running offsets - raw data,
// relocations, line numbers - after the fixed headers, shared with the
// compiler's spilled objects), then completes the function auxiliary entries
// from the line-number entries.
#include "object/coff.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "host/host.h"

namespace {

// Writes `v` little-endian, low byte first, into the four bytes at `at`; the caller must supply
// all four.
void put_u32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

// Reads the four bytes at `at` back as a little-endian value, the inverse of put_u32.
uint32_t get_u32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// Stores `name` inline when it has at most `inline_max` characters,
// otherwise as 4 zero bytes and its string-table offset.
void set_name(Coff& coff, std::array<uint8_t, 8>& field, const std::string& name, size_t inline_max) {
    // A name longer than `inline_max` is added to this object's string table, so each such call
    // appends a new copy even when the same text is already there.
    coffEncodeName(field, name, inline_max,
                   [&coff](std::string_view text) { return coffAddString(coff, std::string(text)); });
}

std::string get_name(const Coff& coff, const std::array<uint8_t, 8>& field) {
    // Four zero bytes mark a string-table name, whose offset is the u32 in bytes 4 to 7.
    if (field[0] == 0 && field[1] == 0 && field[2] == 0 && field[3] == 0)
        return coffStringAt(coff, get_u32(field.data() + 4));
    if (field[0] == 0) return std::string();  // the empty name (0x00 0x01 ...)
    // An inline name ends at its first NUL or after all 8 bytes, so a name that fills the field
    // without a NUL is still read whole.
    size_t n = 0;
    while (n < field.size() && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field.data()), n);
}

bool is_name(const CoffSymbol& sym, const char* a, const char* b) {
    // The ninth byte stays zero, so strcmp never reads past the 8 copied bytes. A name kept in the
    // string table starts with zero bytes and so never matches.
    char text[9] = {};
    std::memcpy(text, sym.n_name.data(), 8);
    return std::strcmp(text, a) == 0 || std::strcmp(text, b) == 0;
}

}  // namespace

uint16_t CoffAux::u16(int offset) const {
    // `offset` + 1 must lie inside the 18 bytes; the value is little-endian like every other
    // field.
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
uint32_t CoffAux::u32(int offset) const { return get_u32(bytes.data() + offset); }
void CoffAux::set_u16(int offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
void CoffAux::set_u32(int offset, uint32_t value) { put_u32(bytes.data() + offset, value); }

const char* coffAuxKindName(CoffAuxKind kind) {
    switch (kind) {
        case CoffAuxKind::None: return "none";
        case CoffAuxKind::File: return "file";
        case CoffAuxKind::EndOfStruct: return "end-of-struct";
        case CoffAuxKind::Array: return "array";
        case CoffAuxKind::Function: return "function";
        case CoffAuxKind::BeginBlock: return "begin-block";
        case CoffAuxKind::EndBlock: return "end-block";
        case CoffAuxKind::Tag: return "tag";
        case CoffAuxKind::Variable: return "variable";
    }
    // Reached only for a value outside the enumerators.
    return "none";
}

Coff* coffNew() {
    // With nothrow new, a failed allocation comes back as null instead of throwing, so callers
    // must check the result.
    Coff* coff = new (std::nothrow) Coff();
    if (!coff) std::printf("Out of memory. \n");
    return coff;
}

void coffFree(Coff* coff) { delete coff; }

uint32_t coffAddString(Coff& coff, const std::string& text) {
    std::vector<uint8_t>& table = coff.string_table;
    // The first string creates the 4-byte length word, which is why the first offset returned is
    // always 4.
    if (table.empty()) table.assign(4, 0);
    uint32_t offset = static_cast<uint32_t>(table.size());
    table.insert(table.end(), text.begin(), text.end());
    table.push_back(0);
    // The length word is rewritten after every append, so it always counts the whole table
    // including itself. For example, adding "longname" to an empty table returns offset 4 and sets
    // the length to 4 + 8 + 1 = 13.
    put_u32(table.data(), static_cast<uint32_t>(table.size()));
    return offset;
}

std::string coffStringAt(const Coff& coff, uint32_t offset) {
    const std::vector<uint8_t>& table = coff.string_table;
    // Offsets inside the length word or past the end give the empty string. A string missing its
    // NUL at the table's end is read up to that end.
    if (offset < 4 || offset >= table.size()) return std::string();
    size_t end = offset;
    while (end < table.size() && table[end] != 0) ++end;
    return std::string(reinterpret_cast<const char*>(table.data()) + offset, end - offset);
}

void coffSetSymbolName(Coff& coff, CoffSymbol& sym, const std::string& name) {
    // Symbols keep 7 characters inline; for example "counter1" (8 characters) goes to the string
    // table.
    set_name(coff, sym.n_name, name, 7);
}

void coffSetSectionName(Coff& coff, CoffSectionHeader& header, const std::string& name) {
    // Section names keep one fewer inline character than symbol names.
    set_name(coff, header.s_name, name, 6);
}

std::string coffSymbolName(const Coff& coff, const CoffSymbol& sym) { return get_name(coff, sym.n_name); }

std::string coffSectionName(const Coff& coff, const CoffSectionHeader& header) {
    return get_name(coff, header.s_name);
}

void coffAppendWord(CoffSection& section, uint16_t word) {
    // Low byte first, the order coffWordAt reads back.
    section.raw.push_back(static_cast<uint8_t>(word));
    section.raw.push_back(static_cast<uint8_t>(word >> 8));
}

uint16_t coffWordAt(const CoffSection& section, uint32_t index) {
    size_t at = static_cast<size_t>(index) * 2;
    // A word needs both of its bytes. With 5 raw bytes, index 2 starts at byte 4 and has no
    // partner, so it gives 0, the same as an index past the end.
    if (at + 1 >= section.raw.size()) return 0;
    return static_cast<uint16_t>(section.raw[at] | section.raw[at + 1] << 8);
}

CoffAuxKind coffAuxKind(const CoffSymbol& sym) {
    // The order of the tests decides the kind. Storage class comes first, then DT_ARY in any pair,
    // so a type with an array in a later pair is Array even when pair 0 is a function. After that
    // come a function in pair 0, the block names, tag classes and struct-like base types.
    if (sym.n_sclass == C_FILE) return CoffAuxKind::File;
    if (sym.n_sclass == C_EOS) return CoffAuxKind::EndOfStruct;
    for (int i = 0; i < COFF_DERIVED_PAIRS; ++i)
        if (coffDerivedType(sym.n_type, i) == DT_ARY) return CoffAuxKind::Array;
    if (coffDerivedType(sym.n_type, 0) == DT_FCN) return CoffAuxKind::Function;
    if (is_name(sym, ".bf", ".bb")) return CoffAuxKind::BeginBlock;
    if (is_name(sym, ".ef", ".eb")) return CoffAuxKind::EndBlock;
    if (sym.n_sclass == C_STRTAG || sym.n_sclass == C_UNTAG || sym.n_sclass == C_ENTAG) return CoffAuxKind::Tag;
    uint16_t base = coffBaseType(sym.n_type);
    if (base == T_STRUCT || base == T_UNION || base == T_ENUM) return CoffAuxKind::Variable;
    return CoffAuxKind::None;
}

void coffLayout(Coff& coff) {
    CoffFileHeader& fh = coff.file_header;
    fh.f_timdat = host::timestamp_seconds();
    fh.f_opthdr = static_cast<uint16_t>(COFF_OPT_HEADER_SIZE);
    // The counts must be set before coffPlaceParts, which reads f_nscns and f_nsyms and each
    // header's s_nreloc and s_nlnno.
    fh.f_nscns = static_cast<uint16_t>(coff.sections.size());
    fh.f_nsyms = static_cast<uint32_t>(coff.symbols.size());
    std::vector<CoffSectionHeader*> headers;
    headers.reserve(coff.sections.size());
    for (CoffSection& s : coff.sections) {
        s.header.s_nreloc = static_cast<uint16_t>(s.relocs.size());
        s.header.s_nlnno = static_cast<uint16_t>(s.linenos.size());
        headers.push_back(&s.header);
    }
    coffPlaceParts(fh, headers);
    // This must run after placement, because x_lnnoptr is built from the s_lnnoptr values just
    // computed.
    fixupAuxFcns(coff);
    fh.f_magic = COFF_MAGIC;
}

void coffPlaceParts(CoffFileHeader& fh, const std::vector<CoffSectionHeader*>& sections) {
    // The header count comes from f_nscns, not from `sections.size()`; two sections give 20 + 16 +
    // 2 * 40 = 116.
    uint32_t headers = COFF_FILE_HEADER_SIZE + COFF_OPT_HEADER_SIZE + COFF_SECTION_HEADER_SIZE * fh.f_nscns;
    uint32_t raw_end = headers;
    uint32_t reloc_total = 0, lineno_total = 0;
    for (const CoffSectionHeader* h : sections) {
        // First pass: uninitialised-data sections take no file space. The relocations and line
        // numbers of all sections are packed after all raw data.
        if (!(h->s_flags & STYP_BSS)) raw_end += h->s_size;
        reloc_total += h->s_nreloc;
        lineno_total += h->s_nlnno;
    }
    uint32_t reloc_end = raw_end + COFF_RELOC_SIZE * reloc_total;
    uint32_t lineno_end = reloc_end + COFF_LINENO_SIZE * lineno_total;
    // Take a code section of size 10 with 2 relocations and 3 line numbers, then a BSS section of
    // size 4. Raw data ends at 126, relocations at 126 + 24 = 150 and line numbers at 150 + 48 =
    // 198, which becomes the symbol table's offset.
    fh.f_symptr = fh.f_nsyms != 0 ? lineno_end : 0;

    uint32_t raw = headers, reloc = raw_end, lineno = reloc_end;
    for (CoffSectionHeader* h : sections) {
        bool bss = (h->s_flags & STYP_BSS) != 0;
        // Second pass: each section takes the running offsets, and a part with nothing in it gets
        // 0. In the example the code section gets 116, 126 and 150, and the BSS section gets 0, 0
        // and 0.
        h->s_scnptr = (h->s_size == 0 || bss) ? 0 : raw;
        h->s_relptr = h->s_nreloc == 0 ? 0 : reloc;
        h->s_lnnoptr = h->s_nlnno == 0 ? 0 : lineno;
        if (!bss) raw += h->s_size;
        reloc += COFF_RELOC_SIZE * h->s_nreloc;
        lineno += COFF_LINENO_SIZE * h->s_nlnno;
    }
}

void fixupAuxFcns(Coff& coff) {
    const size_t count = coff.symbols.size();
    // Per section, the first line-number entry of each function, found in
    // one pass (a function's entry points at its first line number).
    std::vector<std::unordered_map<uint32_t, uint32_t>> first_line(coff.sections.size());
    // emplace keeps the earliest run when one function's entries appear in several runs of a
    // section.
    for (size_t n = 0; n < coff.sections.size(); ++n) {
        const std::vector<CoffLineno>& lines = coff.sections[n].linenos;
        // Only the first entry of a run of one function's entries can be
        // its first one.
        for (size_t k = 0; k < lines.size(); ++k)
            if (k == 0 || lines[k].l_fcnndx != lines[k - 1].l_fcnndx)
                first_line[n].emplace(lines[k].l_fcnndx, static_cast<uint32_t>(k));
    }
    // Only the first auxiliary slot after a symbol is written. A function with no line-number
    // entry keeps whatever x_lnnoptr it had.
    for (size_t i = 0; i < count; ++i) {
        const CoffEntry& entry = coff.symbols[i];
        if (entry.is_aux || entry.sym.n_numaux == 0) continue;
        size_t aux_index = i + 1;
        i += entry.sym.n_numaux;  // step over the auxiliary entry
        // A symbol whose auxiliary slot would lie past the table's end stops the scan.
        if (aux_index >= count) break;
        if (coffAuxKind(entry.sym) != CoffAuxKind::Function) continue;
        int scnum = entry.sym.n_scnum;
        if (scnum < 1 || static_cast<size_t>(scnum) > coff.sections.size()) continue;
        const CoffSection& section = coff.sections[scnum - 1];
        const auto& firsts = first_line[scnum - 1];
        // aux_index - 1 is the function symbol's own index, the value that l_fcnndx holds.
        auto at = firsts.find(static_cast<uint32_t>(aux_index - 1));
        // For example, s_lnnoptr 150 and the function's first entry at position 2 give 150 + 16 *
        // 2 = 182.
        if (at != firsts.end())
            coff.symbols[aux_index].aux.set_u32(AUX_X_LNNOPTR, section.header.s_lnnoptr + COFF_LINENO_SIZE * at->second);
    }
}
