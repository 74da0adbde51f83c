// The labeller's per-function map of leaf records: found by every field of
// the key, missing for keys that differ in any one field, kept across
// growth, and emptied by clear.
#include "codegen/leaf_labels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const SelectorState* record(int i) { return reinterpret_cast<const SelectorState*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }
const Symbol* symbol(int i) { return reinterpret_cast<const Symbol*>(static_cast<uintptr_t>(0x9000 + 64 * i)); }

LeafKey key_of(int i) {
    LeafKey k;
    k.symbol = symbol(i % 7);
    k.offset = i / 7;
    k.op = static_cast<int16_t>(10 + i % 3);
    return k;
}

TEST(LeafLabelsTest, EveryFieldTellsKeysApart) {
    LeafLabels map;
    LeafKey base;
    base.symbol = symbol(1);
    base.param = symbol(2);
    base.offset = 4;
    base.const_value = 200;
    base.jump_table = 1;
    base.bit_offset = 3;
    base.bit_width = 2;
    base.op = 42;
    map.insert(base, record(1));
    EXPECT_EQ(map.find(base), record(1));

    std::vector<LeafKey> others(8, base);
    others[0].symbol = symbol(3);
    others[1].param = nullptr;
    others[2].offset = 5;
    others[3].const_value = -56;  // the same low byte, another value
    others[4].jump_table = 0;
    others[5].bit_offset = 4;
    others[6].bit_width = 1;
    others[7].op = 43;
    for (const LeafKey& k : others) EXPECT_EQ(map.find(k), nullptr);
}

TEST(LeafLabelsTest, GrowsAndClears) {
    LeafLabels map;
    EXPECT_EQ(map.find(key_of(0)), nullptr);  // empty, no slots yet
    for (int i = 0; i < 1000; ++i) map.insert(key_of(i), record(i));
    EXPECT_EQ(map.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(map.find(key_of(i)), record(i)) << i;
    EXPECT_EQ(map.find(key_of(1000)), nullptr);

    map.clear();
    EXPECT_EQ(map.size(), 0u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(map.find(key_of(i)), nullptr) << i;
    map.insert(key_of(5), record(77));
    EXPECT_EQ(map.find(key_of(5)), record(77));
    EXPECT_EQ(map.find(key_of(6)), nullptr);
}

}  // namespace
