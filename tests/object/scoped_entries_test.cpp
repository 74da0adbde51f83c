// Nested scope levels: the deepest binding wins, popping a level brings
// back what it hid, replacing at the same level, bindings made at a
// shallower level than the key's deepest (slotted into the chain), missing
// keys, and reuse of a level number after a pop. A model (one std::map per
// level, searched deepest first) checks a long mixed sequence.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "object/scoped_entries.h"
#include "test_keys.h"

namespace {

TEST(ScopedEntries, DeepestBindingWinsAndPopBringsBackTheHiddenOne) {
    ScopedEntries t;
    std::vector<const void*> k = test_keys(3);
    EXPECT_FALSE(t.find(k[0]).has_value());
    t.record(k[0], 10, 0);
    t.record(k[1], 11, 0);
    t.record(k[0], 20, 1);
    t.record(k[0], 30, 2);
    EXPECT_EQ(t.find(k[0]), 30u);
    EXPECT_EQ(t.find(k[1]), 11u);
    EXPECT_FALSE(t.find(k[2]).has_value());
    t.pop(2);
    EXPECT_EQ(t.find(k[0]), 20u);
    t.record(k[0], 21, 1);  // replaces the level's number
    t.pop(1);
    EXPECT_EQ(t.find(k[0]), 10u);
    EXPECT_EQ(t.find(k[1]), 11u);

    // A level number is used again after its pop, starting empty.
    t.record(k[2], 40, 1);
    EXPECT_EQ(t.find(k[2]), 40u);
    t.pop(1);
    EXPECT_FALSE(t.find(k[2]).has_value());
    EXPECT_EQ(t.find(k[0]), 10u);
}

TEST(ScopedEntries, ABindingAtAShallowerLevelWaitsBehindTheDeeperOnes) {
    ScopedEntries t;
    std::vector<const void*> k = test_keys(1);
    t.record(k[0], 1, 0);
    t.record(k[0], 4, 4);
    t.record(k[0], 2, 2);  // behind level 4, in front of level 0
    EXPECT_EQ(t.find(k[0]), 4u);
    t.record(k[0], 3, 3);  // between 4 and 2
    t.record(k[0], 22, 2);  // replaces level 2's, still hidden
    EXPECT_EQ(t.find(k[0]), 4u);
    t.pop(4);
    EXPECT_EQ(t.find(k[0]), 3u);
    t.pop(3);
    EXPECT_EQ(t.find(k[0]), 22u);
    t.pop(2);
    EXPECT_EQ(t.find(k[0]), 1u);
    t.pop(1);  // nothing recorded there
    EXPECT_EQ(t.find(k[0]), 1u);
}

// Levels open and close like a function's blocks; each step records at
// the deepest level or (sometimes) at level 1, as labels are.
TEST(ScopedEntries, MatchesALevelByLevelModel) {
    ScopedEntries t;
    std::vector<std::map<const void*, uint32_t>> model(1);
    std::vector<const void*> k = test_keys(40);
    auto expected = [&](const void* key) -> std::optional<uint32_t> {
        for (size_t level = model.size(); level-- != 0;) {
            auto it = model[level].find(key);
            if (it != model[level].end()) return it->second;
        }
        return std::nullopt;
    };
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (uint32_t step = 0; step < 20000; ++step) {
        const uint32_t what = next(10);
        if (what < 2 && model.size() < 8) {
            model.emplace_back();
        } else if (what < 4 && model.size() > 1) {
            t.pop(static_cast<uint32_t>(model.size() - 1));
            model.pop_back();
        } else {
            const void* key = k[next(static_cast<uint32_t>(k.size()))];
            const uint32_t level = what == 9 && model.size() > 2 ? 1 : static_cast<uint32_t>(model.size() - 1);
            t.record(key, step, level);
            model[level][key] = step;
        }
        for (const void* key : k) ASSERT_EQ(t.find(key), expected(key)) << "step " << step;
    }
}

}  // namespace
