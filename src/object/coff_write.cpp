// Writing an object file.
//
// Each part of the file (file header, optional header, each section header,
// raw data, relocations, line numbers, symbol table, string table) is
// written and flushed on its own, so a failure is caught at the part that
// caused it and reported with that part's message. A file that could not be
// written completely is removed: a truncated object must never look like a
// good one to the linker. `coffWriteFile` is that frame (create, write the
// parts, close, report, remove); the in-memory Coff fills it here, record by
// record encoded into a buffer per part, and the compiler's spilled objects
// (spilled_coff.h) fill it by copying their chunks.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "object/coff.h"
#include "object/coff_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool write_part(std::FILE* f, const Bytes& bytes) {
    return coffWriteBytes(f, bytes.data(), bytes.size()) && coffEndPart(f);
}

// Writes every part; returns the part that failed, or nothing.
std::optional<CoffPart> write_parts(const Coff& coff, std::FILE* f) {
    using namespace coff_bytes;
    Bytes out;
    put_file_header(out, coff.file_header);
    if (!write_part(f, out)) return CoffPart::FileHeader;
    out.clear();
    put_opt_header(out, coff.opt_header);
    if (!write_part(f, out)) return CoffPart::OptHeader;
    for (const CoffSection& s : coff.sections) {
        out.clear();
        put_section_header(out, s.header);
        if (!write_part(f, out)) return CoffPart::SectionHeader;
    }
    for (const CoffSection& s : coff.sections) {
        if (s.header.s_scnptr == 0 || s.header.s_size == 0) continue;
        // s_size bytes, whatever the raw vector holds: short data is padded
        // with zeros rather than read past its end.
        bool ok;
        if (s.raw.size() >= s.header.s_size) {
            ok = coffWriteBytes(f, s.raw.data(), s.header.s_size) && coffEndPart(f);
        } else {
            out.assign(s.header.s_size, 0);
            std::copy(s.raw.begin(), s.raw.end(), out.begin());
            ok = write_part(f, out);
        }
        if (!ok) return CoffPart::RawData;
    }
    for (const CoffSection& s : coff.sections) {
        if (s.header.s_nreloc == 0) continue;
        out.clear();
        out.reserve(s.relocs.size() * COFF_RELOC_SIZE);
        for (const CoffReloc& r : s.relocs) put_reloc(out, r);
        if (!write_part(f, out)) return CoffPart::Relocations;
    }
    for (const CoffSection& s : coff.sections) {
        if (s.header.s_nlnno == 0) continue;
        out.clear();
        out.reserve(s.linenos.size() * COFF_LINENO_SIZE);
        for (const CoffLineno& l : s.linenos) put_lineno(out, l);
        if (!write_part(f, out)) return CoffPart::LineNumbers;
    }
    if (coff.file_header.f_nsyms != 0) {
        out.clear();
        out.reserve(coff.symbols.size() * COFF_SYMBOL_SIZE);
        for (const CoffEntry& e : coff.symbols) put_entry(out, e);
        if (!write_part(f, out)) return CoffPart::SymbolTable;
    }
    if (coff.string_table.size() >= 4 && get_u32(coff.string_table.data()) != 0) {
        if (!write_part(f, coff.string_table)) return CoffPart::StringTable;
    }
    return std::nullopt;
}

// Removes what was written, but only a regular file (never a device such as
// /dev/full that the name may denote).
void remove_partial(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec)) std::filesystem::remove(name, ec);
}

}  // namespace

const char* coffPartFailure(CoffPart part) {
    switch (part) {
    case CoffPart::FileHeader: return "File '%s' could not write COFF file header. \n";
    case CoffPart::OptHeader: return "File '%s' could not write COFF optional file header. \n";
    case CoffPart::SectionHeader: return "File '%s' could not write COFF section header. \n";
    case CoffPart::RawData: return "File '%s' could not write COFF raw data. \n";
    case CoffPart::Relocations: return "File '%s' could not write COFF relocation entries. \n";
    case CoffPart::LineNumbers: return "File '%s' could not write COFF line numbers. \n";
    case CoffPart::SymbolTable: return "File '%s' could not write COFF symbol table. \n";
    case CoffPart::StringTable: return "File '%s' could not write COFF string table. \n";
    }
    return "File '%s' could not write COFF file header. \n";
}

bool coffWriteBytes(std::FILE* f, const uint8_t* data, size_t size) {
    return size == 0 || std::fwrite(data, 1, size, f) == size;
}

bool coffEndPart(std::FILE* f) { return std::fflush(f) == 0; }

int coffWriteFile(const std::string& name, const std::function<std::optional<CoffPart>(std::FILE*)>& write_parts) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) {
        std::printf("File '%s' could not create COFF file. \n", name.c_str());
        return 0;
    }
    std::optional<CoffPart> failed = write_parts(f);
    // Every part is flushed as it is written, so closing has nothing left
    // to fail on; its result is checked all the same.
    if (std::fclose(f) != 0 && !failed) failed = CoffPart::StringTable;
    if (!failed) return 1;
    std::printf(coffPartFailure(*failed), name.c_str());
    remove_partial(name);
    return 0;
}

int coffWriteStream(const Coff& coff, std::FILE* f) {
    std::optional<CoffPart> failed = write_parts(coff, f);
    if (!failed) return 1;
    std::printf(coffPartFailure(*failed), coff.file_name.c_str());
    return 0;
}

int coffWrite(const Coff& coff) {
    return coffWriteFile(coff.file_name, [&coff](std::FILE* f) { return write_parts(coff, f); });
}
