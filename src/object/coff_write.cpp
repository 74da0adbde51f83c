// Writing a laid-out Coff to its file.
//
// Each part of the file (file header, optional header, each section header,
// raw data, relocations, line numbers, symbol table, string table) is
// encoded field by field into a buffer and written and flushed on its own,
// so a failure is caught at the part that caused it and reported with that
// part's message. A file that could not be written completely is removed:
// a truncated object must never look like a good one to the linker.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "object/coff.h"
#include "object/coff_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool write_part(std::FILE* f, const Bytes& bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
    return std::fflush(f) == 0;
}

// Writes every part; returns the message of the part that failed, or null.
const char* write_parts(const Coff& coff, std::FILE* f) {
    using namespace coff_bytes;
    Bytes out;
    put_file_header(out, coff.file_header);
    if (!write_part(f, out)) return "File '%s' could not write COFF file header. \n";
    out.clear();
    put_opt_header(out, coff.opt_header);
    if (!write_part(f, out)) return "File '%s' could not write COFF optional file header. \n";
    for (const CoffSection& s : coff.sections) {
        out.clear();
        put_section_header(out, s.header);
        if (!write_part(f, out)) return "File '%s' could not write COFF section header. \n";
    }
    for (const CoffSection& s : coff.sections) {
        if (s.header.s_scnptr == 0 || s.header.s_size == 0) continue;
        // s_size bytes, whatever the raw vector holds: short data is padded
        // with zeros rather than read past its end.
        out.assign(s.header.s_size, 0);
        std::copy_n(s.raw.begin(), std::min<size_t>(s.raw.size(), s.header.s_size), out.begin());
        if (!write_part(f, out)) return "File '%s' could not write COFF raw data. \n";
    }
    for (const CoffSection& s : coff.sections) {
        if (s.header.s_nreloc == 0) continue;
        out.clear();
        for (const CoffReloc& r : s.relocs) put_reloc(out, r);
        if (!write_part(f, out)) return "File '%s' could not write COFF relocation entries. \n";
    }
    for (const CoffSection& s : coff.sections) {
        if (s.header.s_nlnno == 0) continue;
        out.clear();
        for (const CoffLineno& l : s.linenos) put_lineno(out, l);
        if (!write_part(f, out)) return "File '%s' could not write COFF line numbers. \n";
    }
    if (coff.file_header.f_nsyms != 0) {
        out.clear();
        for (const CoffEntry& e : coff.symbols) put_entry(out, e);
        if (!write_part(f, out)) return "File '%s' could not write COFF symbol table. \n";
    }
    if (coff.string_table.size() >= 4 && get_u32(coff.string_table.data()) != 0) {
        if (!write_part(f, coff.string_table)) return "File '%s' could not write COFF string table. \n";
    }
    return nullptr;
}

// Removes what was written, but only a regular file (never a device such as
// /dev/full that the name may denote).
void remove_partial(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec)) std::filesystem::remove(name, ec);
}

}  // namespace

int coffWriteStream(const Coff& coff, std::FILE* f) {
    const char* failure = write_parts(coff, f);
    if (!failure) return 1;
    std::printf(failure, coff.file_name.c_str());
    return 0;
}

int coffWrite(const Coff& coff) {
    std::FILE* f = std::fopen(coff.file_name.c_str(), "wb");
    if (!f) {
        std::printf("File '%s' could not create COFF file. \n", coff.file_name.c_str());
        return 0;
    }
    // Every part is flushed as it is written, so closing has nothing left
    // to fail on; its result is checked all the same.
    int ok = coffWriteStream(coff, f);
    if (std::fclose(f) != 0 && ok) {
        std::printf("File '%s' could not write COFF string table. \n", coff.file_name.c_str());
        ok = 0;
    }
    if (!ok) remove_partial(coff.file_name);
    return ok;
}
