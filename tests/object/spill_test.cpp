// Spill buffers: what stays buffered and what is spilled, chunk boundaries
// (whole records with extend, full chunks with append), truncation across
// chunks, changing buffered bytes, parking, several streams in one file, and
// failures of the file (at the spill, or found only when reading back).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <numeric>
#include <vector>

#include "object/spill.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Piece {
    size_t size;
    uint64_t position;
};

// The contents as copyOut hands them over, and the pieces it used.
Bytes contents(const SpillBuffer& b, std::vector<Piece>* pieces = nullptr) {
    Bytes out;
    bool ok = b.copyOut([&](uint8_t* data, size_t size, uint64_t position) {
        EXPECT_EQ(position, out.size());
        if (pieces) pieces->push_back(Piece{size, position});
        out.insert(out.end(), data, data + size);
        return true;
    });
    EXPECT_TRUE(ok);
    return out;
}

Bytes counting(size_t size, uint8_t first = 0) {
    Bytes b(size);
    std::iota(b.begin(), b.end(), first);
    return b;
}

TEST(SpillBuffer, StaysInMemoryUntilTheCapacityIsPassed) {
    SpillFile file;
    SpillBuffer b(file, 16);
    Bytes data = counting(16);
    b.append(data.data(), data.size());
    EXPECT_EQ(b.size(), 16u);
    EXPECT_EQ(b.chunkCount(), 0u);
    EXPECT_FALSE(file.opened());  // a small object never makes a temporary file
    EXPECT_EQ(contents(b), data);

    uint8_t more = 99;
    b.append(&more, 1);
    EXPECT_EQ(b.chunkCount(), 1u);
    EXPECT_TRUE(file.opened());
    EXPECT_EQ(file.size(), 16u);
    data.push_back(99);
    std::vector<Piece> pieces;
    EXPECT_EQ(contents(b, &pieces), data);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size, 16u);
    EXPECT_EQ(pieces[1].position, 16u);
    EXPECT_FALSE(b.failed());
}

TEST(SpillBuffer, ExtendKeepsRecordsWholeAndAppendFillsChunks) {
    SpillFile file;
    SpillBuffer records(file, 32);  // two 12-byte records a chunk, 8 bytes unused
    Bytes expected;
    for (uint8_t r = 0; r < 7; ++r) {
        uint8_t* at = records.extend(12);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(at[i], 0);  // zero-filled
        for (int i = 0; i < 12; ++i) at[i] = static_cast<uint8_t>(r * 16 + i);
        for (int i = 0; i < 12; ++i) expected.push_back(static_cast<uint8_t>(r * 16 + i));
    }
    std::vector<Piece> pieces;
    EXPECT_EQ(contents(records, &pieces), expected);
    ASSERT_EQ(pieces.size(), 4u);  // 2 + 2 + 2 spilled, 1 buffered
    for (const Piece& p : pieces) {
        EXPECT_EQ(p.size % 12, 0u);
        EXPECT_EQ(p.position % 12, 0u);
    }

    SpillBuffer bytes(file, 8);
    Bytes data = counting(20);
    bytes.append(data.data(), data.size());
    pieces.clear();
    EXPECT_EQ(contents(bytes, &pieces), data);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size, 8u);
    EXPECT_EQ(pieces[1].size, 8u);
    EXPECT_EQ(pieces[2].size, 4u);

    // More than the capacity at once makes one chunk of its own.
    SpillBuffer big(file, 8);
    big.append(data.data(), 3);
    uint8_t* at = big.extend(20);
    std::copy(data.begin(), data.end(), at);
    uint8_t last = 7;
    big.append(&last, 1);
    pieces.clear();
    Bytes got = contents(big, &pieces);
    ASSERT_EQ(got.size(), 24u);
    EXPECT_EQ(Bytes(got.begin() + 3, got.begin() + 23), data);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1].size, 20u);
}

TEST(SpillBuffer, ZerosAcrossChunks) {
    SpillFile file;
    SpillBuffer b(file, 8);
    uint8_t one = 1;
    b.append(&one, 1);
    b.appendZeros(19);
    b.append(&one, 1);
    Bytes expected(21, 0);
    expected[0] = expected[20] = 1;
    EXPECT_EQ(contents(b), expected);
    EXPECT_EQ(b.chunkCount(), 2u);
}

TEST(SpillBuffer, TruncateReachesIntoSpilledChunks) {
    SpillFile file;
    SpillBuffer b(file, 8);
    Bytes data = counting(30);
    b.append(data.data(), data.size());  // chunks 8, 8, 8; 6 buffered
    b.truncate(4);                       // from the buffer only
    EXPECT_EQ(contents(b), Bytes(data.begin(), data.begin() + 26));
    b.truncate(13);                      // the buffer's 2, then 8 and 3 spilled
    EXPECT_EQ(b.size(), 13u);
    EXPECT_EQ(b.chunkCount(), 2u);
    EXPECT_EQ(contents(b), Bytes(data.begin(), data.begin() + 13));
    Bytes more = counting(10, 100);
    b.append(more.data(), more.size());
    Bytes expected(data.begin(), data.begin() + 13);
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(contents(b), expected);
    b.truncate(1000);  // more than there is: empty
    EXPECT_EQ(b.size(), 0u);
    EXPECT_TRUE(contents(b).empty());
}

TEST(SpillBuffer, OnlyBufferedBytesCanBeChanged) {
    SpillFile file;
    SpillBuffer b(file, 8);
    Bytes data = counting(12);
    b.append(data.data(), data.size());  // 0..7 spilled, 8..11 buffered
    EXPECT_EQ(b.buffered(7), nullptr);
    EXPECT_EQ(b.buffered(12), nullptr);
    uint8_t* at = b.buffered(9);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(*at, 9);
    *at = 200;
    data[9] = 200;
    EXPECT_EQ(contents(b), data);
    // The sink works on a copy: changing it leaves the stream as it was.
    EXPECT_TRUE(b.copyOut([](uint8_t* d, size_t size, uint64_t) {
        std::fill(d, d + size, 0);
        return true;
    }));
    EXPECT_EQ(contents(b), data);
}

TEST(SpillBuffer, ParkedAndInterleavedStreamsKeepTheirOrder) {
    SpillFile file;
    SpillBuffer a(file, 8), b(file, 8);
    Bytes expect_a, expect_b;
    for (uint8_t i = 0; i < 40; ++i) {
        uint8_t va = i, vb = static_cast<uint8_t>(200 - i);
        a.append(&va, 1);
        expect_a.push_back(va);
        if (i % 3 == 0) {
            b.append(&vb, 1);
            expect_b.push_back(vb);
        }
        if (i % 10 == 9) b.park();
    }
    a.park();
    EXPECT_EQ(a.buffered(a.size() - 1), nullptr);  // all spilled
    uint8_t last = 77;
    a.append(&last, 1);  // a parked stream takes appends again
    expect_a.push_back(last);
    EXPECT_EQ(contents(a), expect_a);
    EXPECT_EQ(contents(b), expect_b);
}

TEST(SpillBuffer, SinkRefusalStopsTheCopy) {
    SpillFile file;
    SpillBuffer b(file, 4);
    Bytes data = counting(10);
    b.append(data.data(), data.size());
    int calls = 0;
    EXPECT_FALSE(b.copyOut([&calls](uint8_t*, size_t, uint64_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(SpillBuffer, FailedSpillLosesTheBytesButKeepsCounting) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    std::FILE* full = std::fopen("/dev/full", "w+");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);  // the write itself fails
    SpillFile file(full);
    SpillBuffer b(file, 8), untouched(file, 8);
    uint8_t one = 1;
    untouched.append(&one, 1);
    Bytes data = counting(20);
    b.append(data.data(), data.size());
    EXPECT_TRUE(file.failed());
    EXPECT_TRUE(b.lost());
    EXPECT_FALSE(untouched.lost());
    EXPECT_EQ(b.size(), 20u);  // positions stay right
    EXPECT_EQ(b.chunkCount(), 0u);
    EXPECT_FALSE(b.copyOut([](uint8_t*, size_t, uint64_t) { return true; }));
    EXPECT_FALSE(untouched.copyOut([](uint8_t*, size_t, uint64_t) { return true; }));
}

TEST(SpillBuffer, WriteThatFailsLateIsFoundWhenReadingBack) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    // A buffered stream accepts the spill and fails only when it hands the
    // bytes to the device, which the read back's seek does.
    std::FILE* full = std::fopen("/dev/full", "w+");
    ASSERT_NE(full, nullptr);
    SpillFile file(full);
    SpillBuffer b(file, 8);
    Bytes data = counting(12);
    b.append(data.data(), data.size());
    EXPECT_EQ(b.chunkCount(), 1u);
    EXPECT_FALSE(b.lost());
    EXPECT_FALSE(b.copyOut([](uint8_t*, size_t, uint64_t) { return true; }));
    EXPECT_TRUE(file.failed());
}

TEST(SpillFile, NoFileIsAFailedFile) {
    SpillFile file(nullptr);
    SpillBuffer b(file, 2);
    Bytes data = counting(3);
    b.append(data.data(), data.size());
    EXPECT_TRUE(b.lost());
    EXPECT_TRUE(file.failed());
}

}  // namespace
