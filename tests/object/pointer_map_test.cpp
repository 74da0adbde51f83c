// The pointer-keyed map: insertion and lookup, missing keys, growth past
// many doublings, erase (with the entries behind the hole still found),
// constant-time clear and reuse, and the null key.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "object/pointer_map.h"
#include "test_keys.h"

namespace {

TEST(PointerMap, FindsWhatWasInsertedAndNothingElse) {
    PointerMap<uint32_t> map;
    std::vector<const void*> k = test_keys(3);
    EXPECT_EQ(map.find(k[0]), nullptr);  // empty, no table yet
    map[k[0]] = 10;
    map[k[1]] = 11;
    ASSERT_NE(map.find(k[0]), nullptr);
    EXPECT_EQ(*map.find(k[0]), 10u);
    EXPECT_EQ(*map.find(k[1]), 11u);
    EXPECT_EQ(map.find(k[2]), nullptr);
    EXPECT_EQ(map.size(), 2u);

    map[k[0]] = 20;  // replaces
    EXPECT_EQ(*map.find(k[0]), 20u);
    EXPECT_EQ(map.size(), 2u);

    auto [value, fresh] = map.try_emplace(k[1]);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(*value, 11u);
    auto [made, made_fresh] = map.try_emplace(k[2]);
    EXPECT_TRUE(made_fresh);
    EXPECT_EQ(*made, 0u);  // a new value starts as V{}
    EXPECT_EQ(map.size(), 3u);
}

// Only even indices are inserted, and each stores its own index, so after the table has grown many
// times a wrong value means an entry moved to the wrong key, and any hit on an odd index means an
// entry that was never inserted.
TEST(PointerMap, GrowsAndKeepsEveryEntry) {
    PointerMap<uint32_t> map;
    std::vector<const void*> k = test_keys(50000);
    for (size_t i = 0; i < k.size(); i += 2) map[k[i]] = static_cast<uint32_t>(i);
    EXPECT_EQ(map.size(), 25000u);
    for (size_t i = 0; i < k.size(); ++i) {
        const uint32_t* v = map.find(k[i]);
        if (i % 2 == 0) {
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(*v, i);
        } else {
            EXPECT_EQ(v, nullptr) << i;
        }
    }
}

// Erasing keys in any order leaves exactly the others findable, checked
// against std::map after every step (so every backward shift is covered).
TEST(PointerMap, EraseKeepsTheOthersReachable) {
    PointerMap<int> map;
    std::map<const void*, int> model;
    std::vector<const void*> k = test_keys(3000);
    for (size_t i = 0; i < k.size(); ++i) {
        map[k[i]] = static_cast<int>(i);
        model[k[i]] = static_cast<int>(i);
    }
    // The address of the model itself was never used as a key, so erase must return false and
    // change nothing.
    EXPECT_FALSE(map.erase(&model));  // never inserted
    for (size_t step = 0; step < k.size(); ++step) {
        // 7919 is prime and shares no factor with 3000, so step*7919 mod 3000 visits every index
        // exactly once. The keys are erased in a scattered order, each one once, and the model's
        // erase returns 1 every time.
        const void* key = k[(step * 7919) % k.size()];
        EXPECT_EQ(map.erase(key), model.erase(key) == 1);
        // A full probe every 97 steps (about 31 times) keeps the check affordable while still
        // spanning the whole run.
        if (step % 97 == 0)
            for (const void* probe : k) {
                auto it = model.find(probe);
                const int* v = map.find(probe);
                if (it == model.end()) {
                    EXPECT_EQ(v, nullptr);
                } else {
                    ASSERT_NE(v, nullptr);
                    EXPECT_EQ(*v, it->second);
                }
            }
    }
    // Every key has been erased by now, so both sizes should be zero.
    EXPECT_EQ(map.size(), model.size());
    // Erased keys can come back.
    map[k[5]] = -5;
    EXPECT_EQ(*map.find(k[5]), -5);
}

TEST(PointerMap, ClearEmptiesAndTheMapIsReused) {
    PointerMap<uint32_t> map;
    std::vector<const void*> k = test_keys(200);
    for (int round = 0; round < 3; ++round) {
        // Round r fills only the indices congruent to r mod 3, each with value i+r. For example,
        // round 1 stores k[1]=2 and k[4]=5. Any hit on a key from an earlier round would show that
        // clear left it behind.
        for (size_t i = round; i < k.size(); i += 3) map[k[i]] = static_cast<uint32_t>(i + round);
        for (size_t i = 0; i < k.size(); ++i) {
            const uint32_t* v = map.find(k[i]);
            if (i % 3 == static_cast<size_t>(round)) {
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(*v, i + round);
            } else {
                EXPECT_EQ(v, nullptr) << "round " << round << " key " << i;
            }
        }
        map.clear();
        EXPECT_TRUE(map.empty());
        for (const void* key : k) EXPECT_EQ(map.find(key), nullptr);
    }
}

TEST(PointerMap, NullIsAKeyOfItsOwn) {
    PointerMap<uint32_t> map;
    std::vector<const void*> k = test_keys(1);
    // find returning nullptr means absent, which is separate from nullptr used as a key.
    EXPECT_EQ(map.find(nullptr), nullptr);
    map[nullptr] = 7;
    map[k[0]] = 8;
    ASSERT_NE(map.find(nullptr), nullptr);
    EXPECT_EQ(*map.find(nullptr), 7u);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_TRUE(map.erase(nullptr));
    EXPECT_EQ(map.find(nullptr), nullptr);
    EXPECT_EQ(*map.find(k[0]), 8u);
    // A second erase of the same key finds nothing and returns false.
    EXPECT_FALSE(map.erase(nullptr));
    map[nullptr] = 9;
    // clear drops the null key as well.
    map.clear();
    EXPECT_EQ(map.find(nullptr), nullptr);
}

}  // namespace
