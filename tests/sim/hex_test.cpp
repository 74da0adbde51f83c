// HEX files of program memory: exact records (low byte first, checksums,
// extended linear addresses past 64K bytes) and reading them back.
#include <gtest/gtest.h>

#include "sim/cpu.h"
#include "sim/hex.h"

using namespace qxsim;

namespace {

// Word 0x10 is byte address 0x20; three words give six data bytes 34 12 CD AB FF 00, and the
// checksum 0x1D makes all record bytes sum to 0 modulo 256. Ranges are in words, with the end
// excluded.
TEST(HexFile, WordsGoLowByteFirstWithTheirChecksum) {
    std::vector<uint16_t> program(PROGRAM_WORDS, 0);
    program[0x10] = 0x1234;
    program[0x11] = 0xABCD;
    program[0x12] = 0x00FF;
    program[0x40] = 0x7777;  // outside every range: not written
    EXPECT_EQ(write_hex(program, {{0x10, 0x13}}),
              ":060020003412CDABFF001D\n"
              ":00000001FF\n");
}

// Word w holds w in both bytes, so byte n of the output is n / 2; the merged range 0..12 is 24
// bytes, one full 16-byte record and an 8-byte one at byte 0x10.
TEST(HexFile, RecordsHoldSixteenBytesAndRangesMerge) {
    std::vector<uint16_t> program(PROGRAM_WORDS, 0);
    for (uint16_t w = 0; w < 12; ++w) program[w] = static_cast<uint16_t>(0x0101 * w);
    // overlapping ranges, given out of order, are written once
    EXPECT_EQ(write_hex(program, {{4, 12}, {0, 6}}),
              ":1000000000000101020203030404050506060707B8\n"
              ":08001000080809090A0A0B0B9C\n"
              ":00000001FF\n");
}

// Word 0x8000 is byte 0x10000, past a 16-bit record address, so a type-04 record sets the upper
// half to 0x0001; word 0xFFFF (byte 0x1FFFE) falls under that same upper half, so no second
// type-04 record is needed.
TEST(HexFile, ExtendedLinearAddressFromWord0x8000) {
    std::vector<uint16_t> program(PROGRAM_WORDS, 0);
    program[0x7FFF] = 0x1122;
    program[0x8000] = 0x3344;
    program[0xFFFF] = 0x5566;
    // a range across the 64K-byte boundary is split there
    EXPECT_EQ(write_hex(program, {{0x7FFF, 0x8001}, {0xFFFF, 0x10000}}),
              ":02FFFE002211CE\n"
              ":020000040001F9\n"
              ":02000000443387\n"
              ":02FFFE00665546\n"
              ":00000001FF\n");
    // read_hex gives the whole program memory with unwritten words at 0, so it can equal the
    // source vector.
    std::vector<uint16_t> back;
    std::string error;
    ASSERT_TRUE(read_hex(write_hex(program, {{0x7FFF, 0x8001}, {0xFFFF, 0x10000}}), back, error)) << error;
    EXPECT_EQ(back, program);
}

TEST(HexFile, ReadsBackEveryWord) {
    std::vector<uint16_t> program(PROGRAM_WORDS, 0);
    // A fixed linear congruential sequence makes the words repeatable; the ranges cover the start,
    // the 0x8000 boundary and the last words.
    uint32_t seed = 12345;
    std::vector<std::pair<uint32_t, uint32_t>> ranges = {{0, 300}, {0x7F00, 0x8200}, {0xFFF0, 0x10000}};
    for (auto [begin, end] : ranges)
        for (uint32_t w = begin; w < end; ++w) {
            seed = seed * 1103515245 + 12345;
            program[w] = static_cast<uint16_t>(seed >> 8);
        }
    std::vector<uint16_t> back;
    std::string error;
    ASSERT_TRUE(read_hex(write_hex(program, ranges), back, error)) << error;
    EXPECT_EQ(back, program);
}

TEST(HexFile, RefusesBrokenRecords) {
    std::vector<uint16_t> program;
    std::string error;
    // 88 is one more than the right checksum 87.
    EXPECT_FALSE(read_hex(":02000000443388\n:00000001FF\n", program, error));
    EXPECT_EQ(error, "line 1: bad checksum");
    EXPECT_FALSE(read_hex(":02000000443387\n", program, error));
    EXPECT_EQ(error, "no end-of-file record");
    EXPECT_FALSE(read_hex(":02000000443387\nhello\n:00000001FF\n", program, error));
    EXPECT_EQ(error, "line 2: not a HEX record");
    // A count of 3 with only two data bytes is reported as a length error, not as a checksum
    // error.
    EXPECT_FALSE(read_hex(":030000004433C3\n:00000001FF\n", program, error));
    EXPECT_EQ(error, "line 1: the byte count does not match the record's length");
    // An upper half of 0x0002 puts the data at byte 0x20000, word 0x10000, past the last word.
    EXPECT_FALSE(read_hex(":020000040002F8\n:02000000443387\n:00000001FF\n", program, error));
    EXPECT_EQ(error, "line 2: data beyond program memory");
    // CR LF line ends are accepted
    ASSERT_TRUE(read_hex(":02000000443387\r\n:00000001FF\r\n", program, error)) << error;
    EXPECT_EQ(program[0], 0x3344);
}

}  // namespace
