// The object dump (see coff_dump.h). Written as plain appends of formatted
// lines into one string; names are taken through the model's name rules so
// long names show as their string-table text.
#include "object/coff_dump.h"

#include <cstdarg>
#include <cstdio>

#include "machine/mginst.h"
#include "machine/mgproc.h"
#include "machine/reloc.h"

namespace {

void line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 512-byte buffer, so a longer line is cut to 511 characters before the newline is
// added.
void line(std::string& out, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out += text;
    out += '\n';
}

const char* processor_name(uint32_t proc_type) {
    // Scans processor ids 111 to 121 and returns the name of the first whose COFF type matches.
    // Any other type shows as "unknown".
    for (ProcessorId id = 111; id <= 121; ++id)
        if (procCoffType(id) == proc_type) return procName(id);
    return "unknown";
}

std::string symbol_name_at(const Coff& coff, uint32_t index) {
    // An index past the table, or one that lands on an auxiliary slot, shows as "?".
    if (index >= coff.symbols.size() || coff.symbols[index].is_aux) return "?";
    return coffSymbolName(coff, coff.symbols[index].sym);
}

std::string section_number_text(const Coff& coff, int16_t scnum) {
    // The three special numbers are spelled out. An in-range number also shows its section's name,
    // and any other number shows "?".
    if (scnum == N_UNDEF) return "0 (undefined)";
    if (scnum == N_ABS) return "-1 (absolute)";
    if (scnum == N_DEBUG) return "-2 (debug)";
    if (scnum >= 1 && static_cast<size_t>(scnum) <= coff.sections.size())
        return std::to_string(scnum) + " (" + coffSectionName(coff, coff.sections[scnum - 1].header) + ")";
    return std::to_string(scnum) + " (?)";
}

void dump_headers(std::string& out, const Coff& coff) {
    const CoffFileHeader& f = coff.file_header;
    const CoffOptHeader& o = coff.opt_header;
    line(out, "file: %s", coff.file_name.c_str());
    line(out, "magic: 0x%04x", f.f_magic);
    line(out, "sections: %u", f.f_nscns);
    line(out, "timestamp: %u", f.f_timdat);
    line(out, "symbol-table-offset: %u", f.f_symptr);
    line(out, "symbols: %u", f.f_nsyms);
    line(out, "optional-header-size: %u", f.f_opthdr);
    line(out, "flags: 0x%04x", f.f_flags);
    line(out, "optional-magic: 0x%04x", o.magic);
    line(out, "version-stamp: %u", o.vstamp);
    line(out, "processor: %s (0x%04x)", processor_name(o.proc_type), o.proc_type);
    line(out, "rom-width-bits: %u", o.rom_width_bits);
    line(out, "ram-width-bits: %u", o.ram_width_bits);
}

void dump_section(std::string& out, const Coff& coff, size_t index) {
    const CoffSection& s = coff.sections[index];
    const CoffSectionHeader& h = s.header;
    out += '\n';
    line(out, "section %zu: %s", index + 1, coffSectionName(coff, h).c_str());
    line(out, "  flags: 0x%04x %s", h.s_flags, coffSectionFlagsText(h.s_flags).c_str());
    line(out, "  address: 0x%04x", h.s_paddr);
    line(out, "  virtual-address: 0x%04x", h.s_vaddr);
    line(out, "  size: %u", h.s_size);
    line(out, "  data-offset: %u", h.s_scnptr);
    line(out, "  relocations: %u at %u", h.s_nreloc, h.s_relptr);
    line(out, "  line-numbers: %u at %u", h.s_nlnno, h.s_lnnoptr);
    if (h.s_flags & STYP_TEXT) {
        // Code: one word per line at its program-word address.
        const uint32_t base = (h.s_flags & STYP_ABS) ? h.s_paddr : 0;
        // Absolute sections count words from s_paddr, others from 0. The loop stops before a lone
        // trailing byte, so 5 raw bytes give words 0 and 1 and then the odd-byte line.
        for (uint32_t w = 0; 2 * w + 1 < s.raw.size(); ++w) {
            uint16_t word = coffWordAt(s, w);
            line(out, "  word 0x%04x: 0x%04x  %s", base + w, word, mgDisassemble(word).c_str());
        }
        if (s.raw.size() % 2) line(out, "  odd byte: 0x%02x", s.raw.back());
    } else {
        // Other kinds print 8 bytes per row, labelled with the row's byte offset in hex; the last
        // row may be shorter.
        for (size_t at = 0; at < s.raw.size(); at += 8) {
            std::string row;
            char hex[8];
            for (size_t k = at; k < at + 8 && k < s.raw.size(); ++k) {
                std::snprintf(hex, sizeof hex, " %02x", s.raw[k]);
                row += hex;
            }
            line(out, "  bytes 0x%04zx:%s", at, row.c_str());
        }
    }
    for (const CoffReloc& r : s.relocs) {
        // relocKindName can give null for an unknown kind, which is printed as "?".
        const char* kind = relocKindName(r.r_type);
        line(out, "  reloc at 0x%04x: symbol %u (%s) offset %d type %u (%s)", r.r_vaddr, r.r_symndx,
             symbol_name_at(coff, r.r_symndx).c_str(), r.r_offset, r.r_type, kind ? kind : "?");
    }
    for (const CoffLineno& l : s.linenos) {
        // The function index is named through symbol_name_at, so a bad index shows "?".
        line(out, "  line %u at 0x%04x: file %u function %u (%s) flags %u", l.l_lnno, l.l_paddr, l.l_srcndx,
             l.l_fcnndx, symbol_name_at(coff, l.l_fcnndx).c_str(), l.l_flags);
    }
}

void dump_aux(std::string& out, const Coff& coff, size_t index, const CoffSymbol& owner, const CoffAux& a) {
    // The owning symbol decides how the 18 bytes are read. The None kind leaves the switch and
    // falls through to a raw hex dump of all 18 bytes.
    switch (coffAuxKind(owner)) {
        case CoffAuxKind::File:
            line(out, "  aux %zu: file name %s (string %u) include-line %u", index,
                 coffStringAt(coff, a.u32(AUX_X_OFFSET)).c_str(), a.u32(AUX_X_OFFSET), a.u32(AUX_X_INCLINE));
            return;
        case CoffAuxKind::EndOfStruct:
            line(out, "  aux %zu: end-of-struct tag %u size %u", index, a.u32(AUX_X_TAGNDX), a.u16(AUX_X_SIZE));
            return;
        case CoffAuxKind::Array:
            line(out, "  aux %zu: array tag %u line %u size %u dimensions %u %u %u %u", index, a.u32(AUX_X_TAGNDX),
                 a.u16(AUX_X_LNNO), a.u16(AUX_X_SIZE), a.u16(AUX_X_DIMEN), a.u16(AUX_X_DIMEN + 2),
                 a.u16(AUX_X_DIMEN + 4), a.u16(AUX_X_DIMEN + 6));
            return;
        case CoffAuxKind::Function:
            line(out, "  aux %zu: function tag %u size %u line-numbers-at %u end %u", index, a.u32(AUX_X_TAGNDX),
                 a.u32(AUX_X_FSIZE), a.u32(AUX_X_LNNOPTR), a.u32(AUX_X_ENDNDX));
            return;
        case CoffAuxKind::BeginBlock:
            line(out, "  aux %zu: begin line %u end %u", index, a.u16(AUX_X_LNNO), a.u32(AUX_X_ENDNDX));
            return;
        case CoffAuxKind::EndBlock:
            line(out, "  aux %zu: end line %u", index, a.u16(AUX_X_LNNO));
            return;
        case CoffAuxKind::Tag:
            line(out, "  aux %zu: tag size %u end %u", index, a.u16(AUX_X_SIZE), a.u32(AUX_X_ENDNDX));
            return;
        case CoffAuxKind::Variable:
            line(out, "  aux %zu: variable tag %u size %u", index, a.u32(AUX_X_TAGNDX), a.u16(AUX_X_SIZE));
            return;
        case CoffAuxKind::None: break;
    }
    std::string row;
    char hex[8];
    for (uint8_t b : a.bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        row += hex;
    }
    line(out, "  aux %zu: bytes%s", index, row.c_str());
}

void dump_symbols(std::string& out, const Coff& coff) {
    out += '\n';
    line(out, "symbol table: %zu entries", coff.symbols.size());
    // Holds the most recent plain symbol, so each auxiliary slot is decoded against the symbol
    // before it. An auxiliary slot that comes before any symbol is skipped.
    const CoffSymbol* owner = nullptr;
    for (size_t i = 0; i < coff.symbols.size(); ++i) {
        const CoffEntry& e = coff.symbols[i];
        if (e.is_aux) {
            if (owner) dump_aux(out, coff, i, *owner, e.aux);
            continue;
        }
        const CoffSymbol& s = e.sym;
        // Points into coff.symbols, which the dump never changes.
        owner = &s;
        const char* sclass = coffClassName(s.n_sclass);
        line(out, "symbol %zu: %s value 0x%x section %s type 0x%04x (%s) class %u (%s) aux %u", i,
             coffSymbolName(coff, s).c_str(), s.n_value, section_number_text(coff, s.n_scnum).c_str(), s.n_type,
             coffTypeText(s.n_type).c_str(), s.n_sclass, sclass ? sclass : "?", s.n_numaux);
    }
}

void dump_strings(std::string& out, const Coff& coff) {
    const std::vector<uint8_t>& t = coff.string_table;
    out += '\n';
    line(out, "string table: %zu bytes", t.size());
    // Walks the strings from offset 4, past the length word, stepping by each string's length plus
    // its NUL. A 13-byte table holding "longname" prints one string at 4 and stops at 13. An empty
    // string advances one byte.
    size_t at = 4;
    while (at < t.size()) {
        std::string text = coffStringAt(coff, static_cast<uint32_t>(at));
        line(out, "string %zu: %s", at, text.c_str());
        at += text.size() + 1;
    }
}

}  // namespace

std::string coffSectionFlagsText(uint32_t flags) {
    static constexpr struct {
        uint32_t bit;
        const char* name;
    } names[] = {{STYP_TEXT, "code"},       {STYP_DATA, "idata"},    {STYP_BSS, "udata"},
                 {STYP_DATA_ROM, "romdata"}, {STYP_ABS, "absolute"}, {STYP_SHARED, "shared"},
                 {STYP_OVERLAY, "overlay"}};
    std::string text;
    // `known` collects every listed bit, so leftover bits show as "other". For example 0x1021
    // gives "code absolute other 0x1", and 0 gives "none".
    uint32_t known = 0;
    for (const auto& n : names) {
        known |= n.bit;
        if (flags & n.bit) text += text.empty() ? n.name : std::string(" ") + n.name;
    }
    if (flags & ~known) {
        char rest[32];
        std::snprintf(rest, sizeof rest, "%sother 0x%x", text.empty() ? "" : " ", flags & ~known);
        text += rest;
    }
    return text.empty() ? "none" : text;
}

std::string coffTypeText(uint16_t n_type) {
    // Index 1 has no base-type name and shows as "?1".
    static constexpr const char* bases[16] = {"none", "?1",    "char",   "short", "int",   "long",
                                              "float", "double", "struct", "union", "enum", "enum-member",
                                              "unsigned-char", "unsigned-short", "unsigned-int", "unsigned-long"};
    std::string text;
    // Pairs are read outward from the object until the first DT_NON; setting i to
    // COFF_DERIVED_PAIRS ends the loop. For 0x24, pair 0 is 2 and pair 1 is 0, giving "function
    // returning int".
    for (int i = 0; i < COFF_DERIVED_PAIRS; ++i) {
        switch (coffDerivedType(n_type, i)) {
            case DT_PTR: text += "pointer to "; break;
            case DT_FCN: text += "function returning "; break;
            case DT_ARY: text += "array of "; break;
            default: i = COFF_DERIVED_PAIRS; break;
        }
    }
    return text + bases[coffBaseType(n_type)];
}

const char* coffClassName(uint8_t sclass) {
    switch (sclass) {
        case C_NULL: return "NULL";
        case C_AUTO: return "AUTO";
        case C_EXT: return "EXT";
        case C_STAT: return "STAT";
        case C_REG: return "REG";
        case C_LABEL: return "LABEL";
        case C_MOS: return "MOS";
        case C_ARG: return "ARG";
        case C_STRTAG: return "STRTAG";
        case C_MOU: return "MOU";
        case C_UNTAG: return "UNTAG";
        case C_TPDEF: return "TPDEF";
        case C_ENTAG: return "ENTAG";
        case C_MOE: return "MOE";
        case C_BLOCK: return "BLOCK";
        case C_FCN: return "FCN";
        case C_EOS: return "EOS";
        case C_FILE: return "FILE";
        case C_EOF: return "EOF";
        case C_LIST: return "LIST";
        // Unknown classes give null, which the symbol dump prints as "?".
        default: return nullptr;
    }
}

std::string coffDump(const Coff& coff) {
    std::string out;
    // The dump runs headers, then sections in number order, then symbols, then strings.
    dump_headers(out, coff);
    for (size_t i = 0; i < coff.sections.size(); ++i) dump_section(out, coff, i);
    dump_symbols(out, coff);
    dump_strings(out, coff);
    return out;
}

std::string coffDumpWords(const Coff& coff) {
    std::string out;
    for (const CoffSection& s : coff.sections) {
        // Only code sections are listed, one four-digit hex word per line; a trailing odd byte is
        // not shown.
        if (!(s.header.s_flags & STYP_TEXT)) continue;
        line(out, "section %s", coffSectionName(coff, s.header).c_str());
        for (uint32_t w = 0; 2 * w + 1 < s.raw.size(); ++w) line(out, "%04x", coffWordAt(s, w));
    }
    return out;
}
