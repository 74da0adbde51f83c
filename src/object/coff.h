// The in-memory COFF object file: records, names, auxiliary entries, layout.
//
// A QX object file is a little-endian COFF variant with a processor type in
// its optional header and long section names. This header is the one model
// of that file shared by everything that makes or reads objects: the object
// builder (tools, tests) fills a `Coff`, `coffLayout` computes the file
// offsets and completes the headers, `coffWrite` (coff_write.cpp) writes it
// field by field, and `coffRead` (coff_read.h) parses a file back into the
// same records for the object viewer, the linker, the simulator and the
// tests. The compiler's object layer uses the same records and layout but
// keeps their bulk out of memory until the end (spilled_coff.h); what it
// writes is byte for byte what a `Coff` with the same contents gives.
//
// File layout, in this order: file header (20 bytes), optional header (16),
// section headers (40 each), raw data of each section, relocation entries
// (12 each), line-number entries (16 each), symbol table (18 per entry,
// auxiliary entries included), string table (a u32 total length counting
// itself, then NUL-terminated strings; offsets count from its first byte, so
// the first string is at 4).
//
// Ownership: a `Coff` owns everything in it through std containers; records
// are plain values. The vectors are the truth for the counts: `coffLayout`
// copies their sizes into `f_nscns`, `f_nsyms`, `s_nreloc` and `s_nlnno`.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/reloc.h"

// ---- File header (20 bytes) -----------------------------------------------

constexpr uint16_t COFF_MAGIC = 0x1234;
constexpr uint32_t COFF_FILE_HEADER_SIZE = 20;
constexpr uint32_t COFF_OPT_HEADER_SIZE = 16;
constexpr uint32_t COFF_SECTION_HEADER_SIZE = 40;
constexpr uint32_t COFF_RELOC_SIZE = 12;
constexpr uint32_t COFF_LINENO_SIZE = 16;
constexpr uint32_t COFF_SYMBOL_SIZE = 18;

struct CoffFileHeader {
    uint16_t f_magic = 0;
    uint16_t f_nscns = 0;
    uint32_t f_timdat = 0;  // seconds since 1970 (SOURCE_DATE_EPOCH when set)
    uint32_t f_symptr = 0;  // file offset of the symbol table; 0 without symbols
    uint32_t f_nsyms = 0;   // entries, auxiliary entries included
    uint16_t f_opthdr = 0;  // 16
    uint16_t f_flags = 0;
};

// ---- Optional header (16 bytes) -------------------------------------------

struct CoffOptHeader {
    uint16_t magic = 0;
    uint16_t vstamp = 0;
    uint32_t proc_type = 0;  // the model's processor type, zero-extended
    uint32_t rom_width_bits = 0;
    uint32_t ram_width_bits = 0;
};

// ---- Section header (40 bytes) --------------------------------------------

// Section kind bits; exactly one of the first four is set.
constexpr uint32_t STYP_TEXT = 0x0020;     // code: program memory, 16-bit words
constexpr uint32_t STYP_DATA = 0x0040;     // initialised data (data memory)
constexpr uint32_t STYP_BSS = 0x0080;      // uninitialised data: no raw data
constexpr uint32_t STYP_DATA_ROM = 0x0100; // data in program memory (bytes)
constexpr uint32_t STYP_ABS = 0x1000;      // absolute: placed at s_paddr
constexpr uint32_t STYP_SHARED = 0x2000;
constexpr uint32_t STYP_OVERLAY = 0x4000;

struct CoffSectionHeader {
    // The name NUL-padded when at most 6 characters; otherwise 4 zero bytes
    // and the u32 (little-endian) string-table offset of the name.
    std::array<uint8_t, 8> s_name{};
    uint32_t s_paddr = 0;   // address of an absolute section
    uint32_t s_vaddr = 0;
    uint32_t s_size = 0;    // bytes (code: 2 per program word)
    uint32_t s_scnptr = 0;  // file offset of the raw data, 0 when none
    uint32_t s_relptr = 0;  // file offset of the relocations, 0 when none
    uint32_t s_lnnoptr = 0; // file offset of the line numbers, 0 when none
    uint16_t s_nreloc = 0;
    uint16_t s_nlnno = 0;
    uint32_t s_flags = 0;
};

// ---- Relocation entry (12 bytes) ------------------------------------------

// Relocation kinds (RELOCT_...) are those of machine/reloc.h.
struct CoffReloc {
    uint32_t r_vaddr = 0;   // byte offset in the section's raw data (2 per word in code)
    uint32_t r_symndx = 0;  // symbol-table index
    int16_t r_offset = 0;   // constant added to the symbol's address
    uint16_t r_type = 0;    // relocation kind
};

// ---- Line-number entry (16 bytes) -----------------------------------------

struct CoffLineno {
    uint32_t l_srcndx = 0;  // index of the source file's ".file" entry
    uint16_t l_lnno = 0;    // source line
    uint32_t l_paddr = 0;   // program-word address (not doubled)
    uint16_t l_flags = 0;   // 1
    uint32_t l_fcnndx = 0;  // index of the function's entry
};

// ---- Symbol-table entry (18 bytes) ----------------------------------------

// Storage classes.
constexpr uint8_t C_NULL = 0;
constexpr uint8_t C_AUTO = 1;
constexpr uint8_t C_EXT = 2;
constexpr uint8_t C_STAT = 3;
constexpr uint8_t C_REG = 4;
constexpr uint8_t C_LABEL = 6;
constexpr uint8_t C_MOS = 8;
constexpr uint8_t C_ARG = 9;
constexpr uint8_t C_STRTAG = 10;
constexpr uint8_t C_MOU = 11;
constexpr uint8_t C_UNTAG = 12;
constexpr uint8_t C_TPDEF = 13;
constexpr uint8_t C_ENTAG = 15;
constexpr uint8_t C_MOE = 16;
constexpr uint8_t C_BLOCK = 100;  // ".bb", ".eb"
constexpr uint8_t C_FCN = 101;    // ".bf", ".ef"
constexpr uint8_t C_EOS = 102;    // ".eos"
constexpr uint8_t C_FILE = 103;   // ".file"
constexpr uint8_t C_EOF = 107;    // ".eof"
constexpr uint8_t C_LIST = 108;   // ".list", ".nolist"

// Section numbers with a special meaning.
constexpr int16_t N_UNDEF = 0;
constexpr int16_t N_ABS = -1;
constexpr int16_t N_DEBUG = -2;

// Base types (bits 3..0 of n_type).
constexpr uint16_t T_NULL = 0;
constexpr uint16_t T_CHAR = 2;
constexpr uint16_t T_SHORT = 3;
constexpr uint16_t T_INT = 4;
constexpr uint16_t T_LONG = 5;
constexpr uint16_t T_FLOAT = 6;
constexpr uint16_t T_DOUBLE = 7;
constexpr uint16_t T_STRUCT = 8;
constexpr uint16_t T_UNION = 9;
constexpr uint16_t T_ENUM = 10;
constexpr uint16_t T_MOE = 11;
constexpr uint16_t T_UCHAR = 12;
constexpr uint16_t T_USHORT = 13;
constexpr uint16_t T_UINT = 14;
constexpr uint16_t T_ULONG = 15;

// Derived types: pairs of bits from bits 5..4 upwards, the first pair
// describing the object itself; six pairs fit.
constexpr uint16_t DT_NON = 0;
constexpr uint16_t DT_PTR = 1;
constexpr uint16_t DT_FCN = 2;
constexpr uint16_t DT_ARY = 3;
constexpr int COFF_DERIVED_PAIRS = 6;

inline uint16_t coffBaseType(uint16_t n_type) { return n_type & 0xF; }
// The derived type of pair `i` (0 = the object itself).
inline uint16_t coffDerivedType(uint16_t n_type, int i) { return (n_type >> (4 + 2 * i)) & 3; }

struct CoffSymbol {
    // The name NUL-padded when at most 7 characters; otherwise 4 zero bytes
    // and the u32 (little-endian) string-table offset. The empty name is
    // 0x00 0x01 and six zeros.
    std::array<uint8_t, 8> n_name{};
    uint32_t n_value = 0;
    int16_t n_scnum = 0;   // 1-based section; 0 undefined, -1 absolute, -2 debugging
    uint16_t n_type = 0;
    uint8_t n_sclass = 0;
    uint8_t n_numaux = 0;  // 0 or 1
};

// Byte offsets of the symbol fields in an entry's 18 bytes.
constexpr int SYMBOL_N_NAME = 0;
constexpr int SYMBOL_N_VALUE = 8;
constexpr int SYMBOL_N_SCNUM = 12;
constexpr int SYMBOL_N_TYPE = 14;
constexpr int SYMBOL_N_SCLASS = 16;
constexpr int SYMBOL_N_NUMAUX = 17;

// Kinds of auxiliary entry, decided from the symbol that owns it.
enum class CoffAuxKind : uint8_t {
    None,
    File,            // 0: x_offset u32 (string offset of the path); 4: x_incline u32
    EndOfStruct,     // 0: x_tagndx u32; 6: x_size u16
    Array,           // 0: x_tagndx u32; 4: x_lnno u16; 6: x_size u16; 8: x_dimen 4 x u16
    Function,        // 0: x_tagndx u32; 4: x_size u32; 8: x_lnnoptr u32; 12: x_endndx u32
    BeginBlock,      // ".bf"/".bb" - 4: x_lnno u16; 12: x_endndx u32
    EndBlock,        // ".ef"/".eb" - 4: x_lnno u16
    Tag,             // 6: x_size u16; 12: x_endndx u32
    Variable,        // 0: x_tagndx u32; 6: x_size u16
};

const char* coffAuxKindName(CoffAuxKind kind);

// Byte offsets of the auxiliary fields.
constexpr int AUX_X_OFFSET = 0;
constexpr int AUX_X_INCLINE = 4;
constexpr int AUX_X_TAGNDX = 0;
constexpr int AUX_X_LNNO = 4;
constexpr int AUX_X_FSIZE = 4;    // function size (u32)
constexpr int AUX_X_SIZE = 6;     // u16
constexpr int AUX_X_LNNOPTR = 8;
constexpr int AUX_X_DIMEN = 8;    // 4 x u16
constexpr int AUX_X_ENDNDX = 12;

// An auxiliary entry: its 18 bytes as they stand in the file (little-endian),
// read and written through the field accessors.
struct CoffAux {
    std::array<uint8_t, 18> bytes{};

    uint16_t u16(int offset) const;
    uint32_t u32(int offset) const;
    void set_u16(int offset, uint16_t value);
    void set_u32(int offset, uint32_t value);
};

// One 18-byte slot of the symbol table: a symbol entry, or the auxiliary
// entry of the symbol before it (`is_aux`).
struct CoffEntry {
    bool is_aux = false;
    CoffSymbol sym;  // meaningful when !is_aux
    CoffAux aux;     // meaningful when is_aux
};

// ---- Sections and the whole object ----------------------------------------

struct CoffSection {
    CoffSectionHeader header;
    std::vector<CoffReloc> relocs;
    std::vector<CoffLineno> linenos;
    // Raw data as it stands in the file: code sections hold their words as
    // little-endian pairs, the other kinds their bytes; s_size bytes are
    // written (uninitialised data has none).
    std::vector<uint8_t> raw;
};

struct Coff {
    std::string file_name;  // where coffWrite writes
    CoffFileHeader file_header;
    CoffOptHeader opt_header;
    std::vector<CoffSection> sections;  // section numbers count from 1
    std::vector<CoffEntry> symbols;     // f_nsyms entries
    // The whole string-table block, beginning with its u32 length; empty
    // until the first string is added (and then not written).
    std::vector<uint8_t> string_table;
};

// A new, all-zero Coff; on exhausted memory prints "Out of memory. \n" on
// the standard output and returns null. Free with coffFree.
Coff* coffNew();
void coffFree(Coff* coff);

// ---- Names -----------------------------------------------------------------

// Appends `text` and its NUL to the string table (creating the table with
// its length word first) and returns its offset.
uint32_t coffAddString(Coff& coff, const std::string& text);
// The NUL-terminated string at `offset`; empty when the offset lies outside.
std::string coffStringAt(const Coff& coff, uint32_t offset);

// Fills an 8-byte name field: the name NUL-padded when it has at most
// `inline_max` characters, the empty name as 0x00 0x01 and six zeros, a
// longer one as four zero bytes and the string-table offset that
// `add_string(name)` returns (it adds the name to the table).
template <typename AddString>
void coffEncodeName(std::array<uint8_t, 8>& field, std::string_view name, size_t inline_max, AddString&& add_string) {
    field.fill(0);
    if (name.empty()) {
        field[1] = 1;  // the first four bytes must not all be zero
    } else if (name.size() <= inline_max) {
        std::copy(name.begin(), name.end(), field.begin());
    } else {
        uint32_t offset = add_string(name);
        for (int i = 0; i < 4; ++i) field[4 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
}

// Stores a name under the 7-character rule (symbols) or 6-character rule
// (sections); longer names go to the string table.
void coffSetSymbolName(Coff& coff, CoffSymbol& sym, const std::string& name);
void coffSetSectionName(Coff& coff, CoffSectionHeader& header, const std::string& name);
std::string coffSymbolName(const Coff& coff, const CoffSymbol& sym);
std::string coffSectionName(const Coff& coff, const CoffSectionHeader& header);

// ---- Raw data --------------------------------------------------------------

void coffAppendWord(CoffSection& section, uint16_t word);
uint16_t coffWordAt(const CoffSection& section, uint32_t index);  // index in words

// ---- Auxiliary entries -----------------------------------------------------

// The kind of auxiliary entry that `sym` owns (by its class, type and name).
CoffAuxKind coffAuxKind(const CoffSymbol& sym);

// ---- Layout and writing ----------------------------------------------------

// Completes the headers: time stamp, counts, the file offsets of every part,
// the function auxiliary entries' x_lnnoptr (fixupAuxFcns) and the magic.
void coffLayout(Coff& coff);
// The offsets part of the layout, for any object whose counts are known:
// from f_nscns, f_nsyms and each section's s_size, s_nreloc and s_nlnno,
// sets f_symptr and each section's s_scnptr, s_relptr and s_lnnoptr.
void coffPlaceParts(CoffFileHeader& fh, const std::vector<CoffSectionHeader*>& sections);
// Sets each Function auxiliary entry's x_lnnoptr to the file offset of the
// first line-number entry of its section whose l_fcnndx is the function's
// index. Only entries that have an auxiliary entry and a section number
// between 1 and the section count are followed.
void fixupAuxFcns(Coff& coff);

// The parts of an object file, in the order in which they are written.
enum class CoffPart : uint8_t {
    FileHeader,
    OptHeader,
    SectionHeader,
    RawData,
    Relocations,
    LineNumbers,
    SymbolTable,
    StringTable,
};
// The message (a printf format taking the file name) for a part that could
// not be written.
const char* coffPartFailure(CoffPart part);
// Writes one piece of a part; false when it could not be written.
bool coffWriteBytes(std::FILE* f, const uint8_t* data, size_t size);
// Ends a part: flushes it, so a failure is caught at the part that caused
// it; false when that failed.
bool coffEndPart(std::FILE* f);
// Creates `name` and has `write_parts` write the object onto it; it returns
// the part that failed, or nothing. On failure prints that part's message
// (or that the file could not be created), removes the partial file and
// returns 0; 1 on success.
int coffWriteFile(const std::string& name, const std::function<std::optional<CoffPart>(std::FILE*)>& write_parts);

// Writes the laid-out object to coff.file_name. On failure prints the
// message of the part being written (or that the file could not be
// created), removes the partial file and returns 0; 1 on success.
int coffWrite(const Coff& coff);
// The same onto an open stream (not closed here): 1, or 0 after printing the
// failed part's message with coff.file_name. Tests use it on bounded streams.
int coffWriteStream(const Coff& coff, std::FILE* f);
