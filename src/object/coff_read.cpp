// Parsing a QX object file (see coff_read.h).
//
// The file is read whole into memory and walked with bounds checks: every
// block is located by its header fields and verified to lie inside the
// file before its records are decoded field by field.
#include "object/coff_read.h"

#include <cstdio>

#include "object/coff_bytes.h"

namespace {

using namespace coff_bytes;

// Bundles the input bytes, the name used in messages and the caller's error string, so each failed
// check is one call that sets the message and also yields false to return directly.
struct Reader {
    const std::vector<uint8_t>& bytes;
    const std::string& name;
    std::string& error;

    // Callers widen their 32-bit offsets and counts to 64 bits, so offset + length cannot wrap. A
    // zero length fits even at an offset equal to the file size.
    bool fits(uint64_t offset, uint64_t length) const { return offset + length <= bytes.size(); }

    // Used when the bytes are not this format at all (too short for the magic, wrong magic, wrong
    // optional-header size). damaged is used when the format matches but a block falls outside the
    // file.
    bool not_object(const std::string& why) {
        error = name + ": not a QX object file (" + why + ")";
        return false;
    }
    bool damaged(const std::string& why) {
        error = name + ": damaged QX object file (" + why + ")";
        return false;
    }
};

// Counts from 1, as n_scnum does, so index 0 reads "section 1".
std::string section_label(size_t index) { return "section " + std::to_string(index + 1); }

}  // namespace

bool coffParse(const std::vector<uint8_t>& bytes, const std::string& name, Coff& coff, std::string& error) {
    Reader r{bytes, name, error};
    // Resetting first keeps an earlier object's data out of this one. On failure the Coff keeps
    // whatever was filled before the failing check.
    coff = Coff();
    coff.file_name = name;
    // Two bytes are needed just to read the magic number, so a shorter file is reported as not an
    // object rather than as damaged.
    if (bytes.size() < 2) return r.not_object("too short for a file header");
    if (uint16_t magic = get_u16(bytes.data()); magic != COFF_MAGIC) {
        char text[64];
        std::snprintf(text, sizeof text, "bad magic number 0x%04x", magic);
        return r.not_object(text);
    }
    if (bytes.size() < COFF_FILE_HEADER_SIZE) return r.damaged("file header cut short");
    coff.file_header = get_file_header(bytes.data());
    const CoffFileHeader& fh = coff.file_header;
    if (fh.f_opthdr != COFF_OPT_HEADER_SIZE)
        return r.not_object("optional header size " + std::to_string(fh.f_opthdr) + ", expected 16");
    if (!r.fits(COFF_FILE_HEADER_SIZE, COFF_OPT_HEADER_SIZE)) return r.damaged("optional header cut short");
    coff.opt_header = get_opt_header(bytes.data() + COFF_FILE_HEADER_SIZE);

    const uint64_t headers_at = COFF_FILE_HEADER_SIZE + COFF_OPT_HEADER_SIZE;
    // A count of zero makes the length zero, and the check passes.
    if (!r.fits(headers_at, uint64_t{COFF_SECTION_HEADER_SIZE} * fh.f_nscns))
        return r.damaged("section headers lie outside the file");

    // These totals locate the string table only when there is no symbol table. In that case it is
    // assumed to follow the headers, raw data, relocations and line numbers packed back to back.
    uint64_t raw_total = 0, reloc_total = 0, lineno_total = 0;
    coff.sections.resize(fh.f_nscns);
    for (size_t i = 0; i < coff.sections.size(); ++i) {
        CoffSection& s = coff.sections[i];
        s.header = get_section_header(bytes.data() + headers_at + COFF_SECTION_HEADER_SIZE * i);
        const CoffSectionHeader& h = s.header;
        // Uninitialised data takes no bytes in the file, so its size is left out of the running
        // total.
        if (!(h.s_flags & STYP_BSS)) raw_total += h.s_size;
        reloc_total += h.s_nreloc;
        lineno_total += h.s_nlnno;
        // Raw data is copied only when the section has a file pointer, a non-zero size and is not
        // BSS. Otherwise raw stays empty.
        if (h.s_scnptr != 0 && h.s_size != 0 && !(h.s_flags & STYP_BSS)) {
            if (!r.fits(h.s_scnptr, h.s_size)) return r.damaged(section_label(i) + " raw data lies outside the file");
            s.raw.assign(bytes.begin() + h.s_scnptr, bytes.begin() + h.s_scnptr + h.s_size);
        }
        if (h.s_nreloc != 0) {
            if (!r.fits(h.s_relptr, uint64_t{COFF_RELOC_SIZE} * h.s_nreloc))
                return r.damaged(section_label(i) + " relocations lie outside the file");
            s.relocs.reserve(h.s_nreloc);
            for (uint32_t k = 0; k < h.s_nreloc; ++k)
                s.relocs.push_back(get_reloc(bytes.data() + h.s_relptr + COFF_RELOC_SIZE * k));
        }
        if (h.s_nlnno != 0) {
            if (!r.fits(h.s_lnnoptr, uint64_t{COFF_LINENO_SIZE} * h.s_nlnno))
                return r.damaged(section_label(i) + " line numbers lie outside the file");
            s.linenos.reserve(h.s_nlnno);
            for (uint32_t k = 0; k < h.s_nlnno; ++k)
                s.linenos.push_back(get_lineno(bytes.data() + h.s_lnnoptr + COFF_LINENO_SIZE * k));
        }
    }

    // The string table follows the symbol table, or the line numbers when
    // there are no symbols.
    uint64_t strings_at = headers_at + uint64_t{COFF_SECTION_HEADER_SIZE} * fh.f_nscns + raw_total +
                          COFF_RELOC_SIZE * reloc_total + COFF_LINENO_SIZE * lineno_total;
    if (fh.f_nsyms != 0) {
        if (!r.fits(fh.f_symptr, uint64_t{COFF_SYMBOL_SIZE} * fh.f_nsyms))
            return r.damaged("symbol table lies outside the file");
        coff.symbols.resize(fh.f_nsyms);
        // Counts the auxiliary entries still owed to the last primary symbol. With n_numaux 2 at
        // entry k, entries k+1 and k+2 are decoded as auxiliary and k+3 as the next symbol.
        uint32_t aux_left = 0;
        for (uint32_t k = 0; k < fh.f_nsyms; ++k) {
            const uint8_t* at = bytes.data() + fh.f_symptr + COFF_SYMBOL_SIZE * k;
            CoffEntry& e = coff.symbols[k];
            if (aux_left > 0) {
                e.is_aux = true;
                e.aux = get_aux(at);
                --aux_left;
            } else {
                e.sym = get_symbol(at);
                aux_left = e.sym.n_numaux;
            }
        }
        // A symbol whose n_numaux reaches past the table's end is refused rather than truncated.
        if (aux_left > 0) return r.damaged("the last symbol's auxiliary entry lies outside the symbol table");
        strings_at = uint64_t{fh.f_symptr} + uint64_t{COFF_SYMBOL_SIZE} * fh.f_nsyms;
    }
    // No bytes at the expected position means no string table, which is accepted, and string_table
    // stays empty.
    if (strings_at < bytes.size()) {
        if (!r.fits(strings_at, 4)) return r.damaged("string table length cut short");
        // The length counts its own four bytes, so the stored block includes the length field. A
        // length of 10 keeps 4 length bytes plus 6 string bytes, and 0 stores nothing.
        uint32_t length = get_u32(bytes.data() + strings_at);
        if (length != 0) {
            if (length < 4 || !r.fits(strings_at, length)) return r.damaged("string table lies outside the file");
            coff.string_table.assign(bytes.begin() + strings_at, bytes.begin() + strings_at + length);
        }
    }
    return true;
}

bool coffRead(const std::string& path, Coff& coff, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open file";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[16384];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
    // ferror separates a read error from end of file and must be asked before fclose.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = path + ": cannot read file";  // a directory, for example
        return false;
    }
    return coffParse(bytes, path, coff, error);
}
