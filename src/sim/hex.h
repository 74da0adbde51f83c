// Intel HEX files of program memory.
//
// A HEX file holds the bytes of program memory at byte addresses: word w is
// bytes 2w (its low half) and 2w+1 (its high half). Data records carry at
// most 16 bytes and never cross a 64K-byte boundary; an extended linear
// address record (type 04) gives the upper 16 bits of the byte address
// whenever they change, so words from 0x8000 on are preceded by one. The
// file ends with the end-of-file record. Every record carries the two's
// complement checksum of its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qxsim {

// The HEX text of the words of `program` in each [begin, end) word range
// (ranges in any order; overlapping ranges are written once).
std::string write_hex(const std::vector<uint16_t>& program, std::vector<std::pair<uint32_t, uint32_t>> ranges);

// Reads HEX text into 65536 words of program memory (words no record
// touches stay 0). On a malformed record returns false with "line N: ..."
// in `error`.
bool read_hex(const std::string& text, std::vector<uint16_t>& program, std::string& error);

}  // namespace qxsim
