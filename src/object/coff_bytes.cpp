// Field-by-field little-endian encoding of the COFF records (see coff_bytes.h).
#include "object/coff_bytes.h"

#include <algorithm>

namespace coff_bytes {

// Fields go out in declaration order, 2+2+4+4+4+2+2 = 20 bytes, matching COFF_FILE_HEADER_SIZE.
void put_file_header(std::vector<uint8_t>& out, const CoffFileHeader& h) {
    put_u16(out, h.f_magic);
    put_u16(out, h.f_nscns);
    put_u32(out, h.f_timdat);
    put_u32(out, h.f_symptr);
    put_u32(out, h.f_nsyms);
    put_u16(out, h.f_opthdr);
    put_u16(out, h.f_flags);
}

// 2+2+4+4+4 = 16 bytes, matching COFF_OPT_HEADER_SIZE.
void put_opt_header(std::vector<uint8_t>& out, const CoffOptHeader& h) {
    put_u16(out, h.magic);
    put_u16(out, h.vstamp);
    put_u32(out, h.proc_type);
    put_u32(out, h.rom_width_bits);
    put_u32(out, h.ram_width_bits);
}

// The name field is copied as stored, inline text or a zero word plus an offset. Then come six
// u32s, two u16s and a u32, 40 bytes in all.
void put_section_header(std::vector<uint8_t>& out, const CoffSectionHeader& h) {
    out.insert(out.end(), h.s_name.begin(), h.s_name.end());
    put_u32(out, h.s_paddr);
    put_u32(out, h.s_vaddr);
    put_u32(out, h.s_size);
    put_u32(out, h.s_scnptr);
    put_u32(out, h.s_relptr);
    put_u32(out, h.s_lnnoptr);
    put_u16(out, h.s_nreloc);
    put_u16(out, h.s_nlnno);
    put_u32(out, h.s_flags);
}

// 4+4+2+2 = 12 bytes. The signed r_offset keeps its two's-complement bits, so -2 is written as
// 0xFFFE.
void encode_reloc(uint8_t* at, const CoffReloc& r) {
    set_u32(at, r.r_vaddr);
    set_u32(at + 4, r.r_symndx);
    set_u16(at + 8, static_cast<uint16_t>(r.r_offset));
    set_u16(at + 10, r.r_type);
}

// 16 bytes, with l_paddr at offset 6, which is not a multiple of 4; set_u32 writes through memcpy
// or single bytes, so no alignment is assumed.
void encode_lineno(uint8_t* at, const CoffLineno& l) {
    set_u32(at, l.l_srcndx);
    set_u16(at + 4, l.l_lnno);
    set_u32(at + 6, l.l_paddr);
    set_u16(at + 10, l.l_flags);
    set_u32(at + 12, l.l_fcnndx);
}

// The negative section numbers go out as u16, e.g. N_ABS as 0xFFFF.
void encode_symbol(uint8_t* at, const CoffSymbol& s) {
    std::copy(s.n_name.begin(), s.n_name.end(), at);
    set_u32(at + 8, s.n_value);
    set_u16(at + 12, static_cast<uint16_t>(s.n_scnum));
    set_u16(at + 14, s.n_type);
    at[16] = s.n_sclass;
    at[17] = s.n_numaux;
}

// An auxiliary slot is already held in file form, so its 18 bytes are copied unchanged.
void encode_entry(uint8_t* at, const CoffEntry& e) {
    if (e.is_aux)
        std::copy(e.aux.bytes.begin(), e.aux.bytes.end(), at);
    else
        encode_symbol(at, e.sym);
}

namespace {

// Room for `size` more bytes at the end of `out`.
uint8_t* grow(std::vector<uint8_t>& out, size_t size) {
    size_t at = out.size();
    // The pointer is taken after resize, since growing can move the buffer. The new bytes are zero
    // until the encoder fills them.
    out.resize(at + size);
    return out.data() + at;
}

}  // namespace

void put_reloc(std::vector<uint8_t>& out, const CoffReloc& r) { encode_reloc(grow(out, COFF_RELOC_SIZE), r); }

void put_lineno(std::vector<uint8_t>& out, const CoffLineno& l) { encode_lineno(grow(out, COFF_LINENO_SIZE), l); }

void put_entry(std::vector<uint8_t>& out, const CoffEntry& e) { encode_entry(grow(out, COFF_SYMBOL_SIZE), e); }

// Reads the same offsets that put_file_header writes; `at` must hold 20 bytes.
CoffFileHeader get_file_header(const uint8_t* at) {
    CoffFileHeader h;
    h.f_magic = get_u16(at);
    h.f_nscns = get_u16(at + 2);
    h.f_timdat = get_u32(at + 4);
    h.f_symptr = get_u32(at + 8);
    h.f_nsyms = get_u32(at + 12);
    h.f_opthdr = get_u16(at + 16);
    h.f_flags = get_u16(at + 18);
    return h;
}

CoffOptHeader get_opt_header(const uint8_t* at) {
    CoffOptHeader h;
    h.magic = get_u16(at);
    h.vstamp = get_u16(at + 2);
    h.proc_type = get_u32(at + 4);
    h.rom_width_bits = get_u32(at + 8);
    h.ram_width_bits = get_u32(at + 12);
    return h;
}

CoffSectionHeader get_section_header(const uint8_t* at) {
    CoffSectionHeader h;
    std::copy(at, at + 8, h.s_name.begin());
    h.s_paddr = get_u32(at + 8);
    h.s_vaddr = get_u32(at + 12);
    h.s_size = get_u32(at + 16);
    h.s_scnptr = get_u32(at + 20);
    h.s_relptr = get_u32(at + 24);
    h.s_lnnoptr = get_u32(at + 28);
    h.s_nreloc = get_u16(at + 32);
    h.s_nlnno = get_u16(at + 34);
    h.s_flags = get_u32(at + 36);
    return h;
}

CoffReloc get_reloc(const uint8_t* at) {
    CoffReloc r;
    r.r_vaddr = get_u32(at);
    r.r_symndx = get_u32(at + 4);
    // The cast restores the sign written by encode_reloc.
    r.r_offset = static_cast<int16_t>(get_u16(at + 8));
    r.r_type = get_u16(at + 10);
    return r;
}

CoffLineno get_lineno(const uint8_t* at) {
    CoffLineno l;
    l.l_srcndx = get_u32(at);
    l.l_lnno = get_u16(at + 4);
    l.l_paddr = get_u32(at + 6);
    l.l_flags = get_u16(at + 10);
    l.l_fcnndx = get_u32(at + 12);
    return l;
}

CoffSymbol get_symbol(const uint8_t* at) {
    CoffSymbol s;
    std::copy(at, at + 8, s.n_name.begin());
    s.n_value = get_u32(at + 8);
    // Restores the negative section numbers, e.g. 0xFFFF back to -1.
    s.n_scnum = static_cast<int16_t>(get_u16(at + 12));
    s.n_type = get_u16(at + 14);
    s.n_sclass = at[16];
    s.n_numaux = at[17];
    return s;
}

// Auxiliary bytes stay raw; their meaning depends on the owning symbol, through coffAuxKind.
CoffAux get_aux(const uint8_t* at) {
    CoffAux a;
    std::copy(at, at + 18, a.bytes.begin());
    return a;
}

}  // namespace coff_bytes
