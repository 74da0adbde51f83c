// Intel HEX files of program memory (see hex.h).
#include "sim/hex.h"

#include <algorithm>
#include <cstdio>

#include "sim/cpu.h"

namespace qxsim {

namespace {

// Data records are cut at 16 bytes, so one record line carries at most 32 hexadecimal digits of
// data.
constexpr uint32_t RECORD_BYTES = 16;
// The size of program memory in bytes, at two bytes per word; read_hex refuses any data byte at or
// past it.
constexpr uint32_t PROGRAM_BYTES = 2u * PROGRAM_WORDS;

// Writes one record: colon, byte count, the low 16 bits of the address, type, data bytes, checksum
// and newline. The checksum makes the bytes of the record sum to 0 modulo 256. For the end-of-file
// record (count 0, address 0, type 1) the sum is 1 and the checksum 0xFF, giving ":00000001FF".
// Higher address bits must already have been announced with a type 04 record.
void append_record(std::string& out, uint32_t address, uint8_t type, const std::vector<uint8_t>& bytes) {
    char text[16];
    unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8 & 0xFF) + (address & 0xFF) + type;
    std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(bytes.size()) & 0xFF,
                  static_cast<unsigned>(address & 0xFFFF), static_cast<unsigned>(type));
    out += text;
    for (uint8_t b : bytes) {
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(b));
        out += text;
        sum += b;
    }
    std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    out += text;
}

// Accepts upper and lower case; -1 marks any other character so the caller can refuse the record.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string write_hex(const std::vector<uint16_t>& program, std::vector<std::pair<uint32_t, uint32_t>> ranges) {
    // Ranges that overlap or touch become one.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<uint32_t, uint32_t>> merged;
    for (auto range : ranges) {
        // Empty or reversed ranges are dropped. Because the merge test below uses <=, ranges that
        // only touch also join: [0,4), [4,8) and [10,10) become [0,8).
        if (range.second <= range.first) continue;
        if (!merged.empty() && range.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, range.second);
        else merged.push_back(range);
    }
    std::string out;
    // Starting at 0 means no type 04 record precedes bytes below 0x10000, that is, words below
    // 0x8000.
    uint32_t upper = 0;  // the upper half of the byte address last announced
    for (auto [begin, end] : merged) {
        // Clipping the end to the vector's size keeps program[b / 2] in bounds; a range wholly
        // past it writes nothing.
        end = std::min<uint32_t>(end, static_cast<uint32_t>(program.size()));
        for (uint32_t byte = 2 * begin; byte < 2 * end;) {
            if (byte >> 16 != upper) {
                upper = byte >> 16;
                append_record(out, 0, 4, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
            }
            // A record ends at 16 bytes, at the range's end or at the next 64K-byte boundary,
            // whichever comes first. From byte 0xFFF8 with more to write, it stops at 0x10000; the
            // next pass then announces upper half 1.
            uint32_t stop = std::min({byte + RECORD_BYTES, 2 * end, (upper + 1) << 16});
            std::vector<uint8_t> bytes;
            for (uint32_t b = byte; b < stop; ++b)
                bytes.push_back(static_cast<uint8_t>(b % 2 == 0 ? program[b / 2] : program[b / 2] >> 8));
            append_record(out, byte, 0, bytes);
            byte = stop;
        }
    }
    // The end-of-file record is written even when no range holds any word.
    append_record(out, 0, 1, {});
    return out;
}

bool read_hex(const std::string& text, std::vector<uint16_t>& program, std::string& error) {
    // Every word is cleared first, so words that no record names read as 0.
    program.assign(PROGRAM_WORDS, 0);
    // The latest type 02 or 04 record sets the base, and every later data record's address is
    // added to it.
    uint32_t base = 0;
    size_t line_start = 0;
    bool ended = false;
    for (int line = 1; line_start < text.size(); ++line) {
        size_t line_end = text.find('\n', line_start);
        if (line_end == std::string::npos) line_end = text.size();
        std::string record = text.substr(line_start, line_end - line_start);
        line_start = line_end + 1;
        if (!record.empty() && record.back() == '\r') record.pop_back();
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(line) + ": " + what;
            return false;
        };
        // Blank lines are skipped but still counted, so error line numbers match the text.
        if (record.empty()) continue;
        if (ended) return fail("a record after the end-of-file record");
        // A record is a colon followed by an even number of digits, so its length is odd. Eleven
        // characters is the shortest: count, two address bytes, type and checksum.
        if (record[0] != ':' || record.size() % 2 == 0 || record.size() < 11)
            return fail("not a HEX record");
        std::vector<uint8_t> bytes;
        for (size_t i = 1; i + 1 < record.size(); i += 2) {
            int high = hex_digit(record[i]), low = hex_digit(record[i + 1]);
            if (high < 0 || low < 0) return fail("not a hexadecimal digit");
            bytes.push_back(static_cast<uint8_t>(high << 4 | low));
        }
        size_t count = bytes[0];
        // The five bytes besides the data are the count, two address bytes, the type and the
        // checksum.
        if (bytes.size() != count + 5) return fail("the byte count does not match the record's length");
        unsigned sum = 0;
        for (uint8_t b : bytes) sum += b;
        // With a two's complement checksum, the record's bytes including the checksum sum to 0
        // modulo 256.
        if ((sum & 0xFF) != 0) return fail("bad checksum");
        uint32_t address = static_cast<uint32_t>(bytes[1] << 8 | bytes[2]);
        switch (bytes[3]) {
        case 0:
            for (size_t i = 0; i < count; ++i) {
                // For example, base 0x10000, address 0x0010 and i 0 give byte 0x10010, which is
                // the low half of word 0x8008.
                uint32_t at = base + address + static_cast<uint32_t>(i);
                if (at >= PROGRAM_BYTES) return fail("data beyond program memory");
                uint16_t& word = program[at / 2];
                // Only the addressed half changes and the other half is kept, so the two halves of
                // a word may come from different records.
                word = at % 2 == 0 ? static_cast<uint16_t>((word & 0xFF00) | bytes[4 + i])
                                   : static_cast<uint16_t>((word & 0x00FF) | bytes[4 + i] << 8);
            }
            break;
        case 1: ended = true; break;
        case 2:
        case 4:
            if (count != 2) return fail("an address record needs two bytes");
            // A type 04 record gives bits 16-31 and a type 02 record gives a segment shifted left
            // by 4. So 04 with 0x0001 and 02 with 0x1000 both set base 0x10000.
            base = static_cast<uint32_t>(bytes[4] << 8 | bytes[5]) << (bytes[3] == 4 ? 16 : 4);
            break;
        case 3:
        case 5: break;  // start addresses: execution always starts at word 0
        default: return fail("unknown record type " + std::to_string(bytes[3]));
        }
    }
    // Well-formed records still fail without the end record; this error has no line prefix.
    if (!ended) {
        error = "no end-of-file record";
        return false;
    }
    return true;
}

}  // namespace qxsim
