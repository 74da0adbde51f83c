// Little-endian field encoding shared by the COFF writer and reader.
//
// Every record of the object file is written and read one field at a time
// through these helpers, so the file's byte order never depends on the
// host's structure layout or endianness.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "object/coff.h"

namespace coff_bytes {

inline void put_u8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
inline void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// On a little-endian host a field is the host's own representation, and
// the helpers copy it whole; elsewhere they place the bytes one by one.
inline uint16_t get_u16(const uint8_t* at) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}
inline uint32_t get_u32(const uint8_t* at) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

inline void set_u16(uint8_t* at, uint16_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &v, sizeof v);
        return;
    }
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
inline void set_u32(uint8_t* at, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &v, sizeof v);
        return;
    }
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Encoders: each fills exactly the record's size in bytes at `at`.
void encode_reloc(uint8_t* at, const CoffReloc& r);
void encode_lineno(uint8_t* at, const CoffLineno& l);
void encode_symbol(uint8_t* at, const CoffSymbol& s);
void encode_entry(uint8_t* at, const CoffEntry& e);

// Serialisers: each appends exactly the record's size in bytes.
void put_file_header(std::vector<uint8_t>& out, const CoffFileHeader& h);
void put_opt_header(std::vector<uint8_t>& out, const CoffOptHeader& h);
void put_section_header(std::vector<uint8_t>& out, const CoffSectionHeader& h);
void put_reloc(std::vector<uint8_t>& out, const CoffReloc& r);
void put_lineno(std::vector<uint8_t>& out, const CoffLineno& l);
void put_entry(std::vector<uint8_t>& out, const CoffEntry& e);

// Parsers: each reads exactly the record's size from `at`.
CoffFileHeader get_file_header(const uint8_t* at);
CoffOptHeader get_opt_header(const uint8_t* at);
CoffSectionHeader get_section_header(const uint8_t* at);
CoffReloc get_reloc(const uint8_t* at);
CoffLineno get_lineno(const uint8_t* at);
CoffSymbol get_symbol(const uint8_t* at);
CoffAux get_aux(const uint8_t* at);

}  // namespace coff_bytes
