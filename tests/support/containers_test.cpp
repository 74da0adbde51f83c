// List and HashTable: the edge cases their users rely on.
#include <gtest/gtest.h>

#include <string>

#include "support/hashtable.h"
#include "support/list.h"

namespace {

struct Item {
    int value;
};

// Range-for walks from head to tail, so the vector shows the list's order.
std::vector<int> values(const List<Item>& list) {
    std::vector<int> out;
    for (const Item& i : list) out.push_back(i.value);
    return out;
}

// append returns a zero-filled element whose address stays the same through 99 more appends; count
// is a public field.
TEST(List, NewElementsAreZeroFilledAndKeepTheirAddress) {
    List<Item> list;
    Item* a = list.append();
    EXPECT_EQ(a->value, 0);
    a->value = 1;
    for (int i = 2; i <= 100; ++i) list.append()->value = i;
    EXPECT_EQ(list.first(), a);
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(list.count, 100);
    EXPECT_EQ(list.last()->value, 100);
}

// pop on an empty list leaves it as is; after the only element is popped both ends are null, and
// the next append makes it both head and tail.
TEST(List, PopOnEmptyDoesNothingAndAppendAfterLastPopMakesOneElement) {
    List<Item> list;
    list.pop();
    EXPECT_EQ(list.count, 0);
    list.push()->value = 7;
    list.pop();
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    Item* n = list.append();
    n->value = 9;
    EXPECT_EQ(list.first(), n);
    EXPECT_EQ(list.last(), n);
    EXPECT_EQ(list.count, 1);
}

// push adds at the head, so the values run 3, 2, 1, the first push ends up last, and pop removes
// the head.
TEST(List, PushMakesAStack) {
    List<Item> list;
    list.push()->value = 1;
    list.push()->value = 2;
    list.push()->value = 3;
    EXPECT_EQ(values(list), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.last()->value, 1);
    list.pop();
    EXPECT_EQ(list.first()->value, 2);
}

TEST(List, InsertAfterLastBecomesTailAndForeignElementIsRefused) {
    List<Item> list;
    list.append()->value = 1;
    Item* last = list.append();
    last->value = 2;
    // Inserting after the tail moves the tail, so the next append lands after 3.
    list.insert_after(last)->value = 3;
    EXPECT_EQ(list.last()->value, 3);
    list.append()->value = 4;
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3, 4}));

    // A null position inserts at the head, like push.
    list.insert_after(nullptr)->value = 0;  // no element: a push
    EXPECT_EQ(list.first()->value, 0);

    Item stranger{};
    // An element not in the list is refused with nullptr and nothing is added.
    EXPECT_EQ(list.insert_after(&stranger), nullptr);
    EXPECT_EQ(list.count, 5);
}

TEST(List, RemoveFixesHeadTailAndCount) {
    List<Item> list;
    Item* only = list.append();
    // Removing the only element clears head and tail.
    list.remove(only);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);

    Item* a = list.append();
    a->value = 1;
    Item* b = list.append();
    b->value = 2;
    Item* c = list.append();
    c->value = 3;
    // Removing the tail moves it back to b, so the next append links after b.
    list.remove(c);
    EXPECT_EQ(list.last(), b);
    list.append()->value = 4;
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 4}));
    list.remove(a);
    EXPECT_EQ(list.first(), b);
    Item stranger{};
    // An element not in the list is ignored and the count stays at 2.
    list.remove(&stranger);
    EXPECT_EQ(list.count, 2);
}

TEST(List, RemoveIfDropsEveryMatchAndKeepsTheOthersInPlace) {
    List<Item> list;
    auto odd = [](const Item& i) { return i.value % 2 != 0; };
    EXPECT_EQ(list.remove_if(odd), 0);
    for (int v : {1, 2, 3, 4, 5, 6, 7}) list.append()->value = v;
    // Takes the fourth element (value 4) before the removal, to show survivors keep their
    // addresses.
    Item* four = List<Item>::next(List<Item>::next(List<Item>::next(list.first())));
    // 1, 3, 5 and 7 are the head, the middle and the tail: 4 removals.
    EXPECT_EQ(list.remove_if(odd), 4);  // head, middle and tail
    EXPECT_EQ(values(list), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.first()->value, 2);
    EXPECT_EQ(list.last()->value, 6);
    EXPECT_EQ(List<Item>::next(list.first()), four);  // not moved
    list.append()->value = 8;
    EXPECT_EQ(values(list), (std::vector<int>{2, 4, 6, 8}));
    // After every element goes, head, tail and count are reset and a later append builds a fresh
    // list.
    EXPECT_EQ(list.remove_if([](const Item&) { return true; }), 4);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    list.append()->value = 9;
    EXPECT_EQ(values(list), (std::vector<int>{9}));
}

TEST(List, FindReturnsFirstMatchInOrderAndNextWalks) {
    List<Item> list;
    for (int v : {5, 6, 6, 7}) list.append()->value = v;
    // The match returns 0 on equality, like a compare function, and find takes the first of the
    // two 6s, whose successor is the other one.
    auto match = [](const Item& i, int key) { return i.value == key ? 0 : 1; };
    Item* six = list.find(6, match);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(List<Item>::next(six)->value, 6);
    EXPECT_NE(List<Item>::next(six), six);
    EXPECT_EQ(list.find(8, match), nullptr);
    // The tail's successor is null, which ends a walk by next.
    EXPECT_EQ(List<Item>::next(list.last()), nullptr);
}

TEST(ElfHash, KnownValues) {
    // Each byte is added after a 4-bit shift: "A" is 0x41, and "AB" is (0x41 << 4) + 0x42 = 0x452.
    EXPECT_EQ(elf_hash("", 0), 0u);
    EXPECT_EQ(elf_hash("A", 1), 0x41u);
    EXPECT_EQ(elf_hash("AB", 2), 0x452u);
    // Long keys fold the top nibble back in and stay below 2^28.
    std::string long_key(200, '\xff');
    EXPECT_LT(elf_hash(long_key.data(), long_key.size()), 1u << 28);
}

struct Named {
    std::string name;
    int value;
};

// The hash covers the whole key while matches compares at most KeySize characters; store copies
// the key into the record.
template <std::size_t KeySize>
struct NameTraits {
    using Key = std::string;
    static uint32_t hash(const Key& k) { return elf_hash_string(k); }
    static bool matches(const Key& k, const Named& r) { return names_equal_n(k, r.name, KeySize); }
    static void store(Named& r, const Key& k) { r.name = k; }
};

TEST(HashTable, SecondInsertHidesFirstUntilDeleted) {
    // A second insert does not replace the first: the newer record hides it, erase removes the
    // newer one and returns 0, and the older one shows again.
    HashTable<Named, NameTraits<65>> table(128);
    table.insert("x")->value = 1;
    table.insert("x")->value = 2;
    EXPECT_EQ(table.find("x")->value, 2);
    EXPECT_EQ(table.erase("x"), 0);
    EXPECT_EQ(table.find("x")->value, 1);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.erase("x"), 0);
    EXPECT_EQ(table.find("x"), nullptr);
}

TEST(HashTable, DeleteOfAbsentKeyReturnsMinusOne) {
    HashTable<Named, NameTraits<65>> table(128);
    table.insert("a")->value = 1;
    // An absent key gives -1 and leaves the table unchanged.
    EXPECT_EQ(table.erase("b"), -1);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find("a")->value, 1);
}

TEST(HashTable, DeleteInTheMiddleOfAChainKeepsTheRest) {
    // One bucket: every record shares a chain.
    HashTable<Named, NameTraits<65>> table(1);
    for (int i = 0; i < 5; ++i) table.insert("k" + std::to_string(i))->value = i;
    EXPECT_EQ(table.erase("k2"), 0);
    // k4 was inserted last and sits at the front, so new records go to the front of their chain.
    EXPECT_EQ(table.erase("k4"), 0);  // front of the chain
    EXPECT_EQ(table.erase("k0"), 0);  // end of the chain
    EXPECT_EQ(table.find("k1")->value, 1);
    EXPECT_EQ(table.find("k3")->value, 3);
    std::vector<int> seen;
    table.for_each([&](Named& r) { seen.push_back(r.value); });
    // Only k3 and k1 remain, newest first.
    EXPECT_EQ(seen, (std::vector<int>{3, 1}));
}

TEST(HashTable, WalkVisitsBucketsInIndexOrder) {
    HashTable<Named, NameTraits<65>> table(512);
    // "A" hashes to 65, "B" to 66, "AB" to 0x452 % 512 = 82.
    table.insert("AB")->value = 3;
    table.insert("B")->value = 2;
    table.insert("A")->value = 1;
    std::vector<int> seen;
    table.for_each([&](Named& r) { seen.push_back(r.value); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(HashTable, GrowingKeepsTheNominalWalkOrderAndHiding) {
    // Far more records than buckets: the table grows behind the scenes, but
    // finds, hiding and the walk order stay those of four fixed chains.
    HashTable<Named, NameTraits<65>> table(4);
    struct Put {
        std::string key;
        int value;
    };
    std::vector<Put> live;  // in insertion order
    for (int i = 0; i < 600; ++i) {
        // Keys n0 to n449; i from 450 to 599 reuses n0 to n149, so those keys hold two records
        // each.
        std::string key = "n" + std::to_string(i % 450);  // the last 150 hide earlier ones
        table.insert(key)->value = i;
        live.push_back({key, i});
    }
    for (int i = 0; i < 450; i += 7) {
        std::string key = "n" + std::to_string(i);
        // Every seventh key is erased once; erase takes the newest record, mirrored by removing
        // the latest matching entry from live.
        ASSERT_EQ(table.erase(key), 0);
        for (auto it = live.rbegin(); it != live.rend(); ++it)  // the latest record goes
            if (it->key == key) {
                // std::next(it).base() turns the reverse iterator into a forward iterator to the
                // same element, as vector::erase needs.
                live.erase(std::next(it).base());
                break;
            }
    }
    EXPECT_EQ(table.size(), live.size());
    // n3 holds 3 and 453; 3 is not a multiple of 7, so both stay and 453 hides 3.
    EXPECT_EQ(table.find("n3")->value, 453);  // hides 3
    // n7 held 7 and 457; erasing 7 removed the newer 457.
    EXPECT_EQ(table.find("n7")->value, 7);    // 457 was erased
    EXPECT_EQ(table.find("n448"), nullptr);  // 448 = 7 * 64: its only record was erased
    EXPECT_EQ(table.find("n449")->value, 449);
    // i % 450 never reaches 450, so n450 was never inserted.
    EXPECT_EQ(table.find("n450"), nullptr);

    std::vector<int> expected;
    // The expected walk is bucket 0 to 3 of the nominal four buckets, and within a bucket newest
    // first, the same order in which records hide each other.
    for (std::size_t bucket = 0; bucket < 4; ++bucket)
        for (auto it = live.rbegin(); it != live.rend(); ++it)
            if (elf_hash_string(it->key) % 4 == bucket) expected.push_back(it->value);
    std::vector<int> seen;
    table.for_each([&](Named& r) { seen.push_back(r.value); });
    EXPECT_EQ(seen, expected);
}

TEST(HashTable, BoundedNameCompareUsesKeySize) {
    HashTable<Named, NameTraits<4>> table(8);
    table.insert("abcd")->value = 1;
    // Same first four characters, but a different hash: another bucket.
    EXPECT_TRUE(names_equal_n("abcdX", "abcdY", 4));
    EXPECT_FALSE(names_equal_n("abc", "abcd", 4));
    EXPECT_EQ(table.find("abcd")->value, 1);
}

struct NumberRecord {
    uint32_t key;
};

TEST(HashTable, NumberKeysHashTheirLittleEndianBytes) {
    // The key's four bytes are hashed low byte first: 0x41, then three zero bytes each shifting it
    // by 4, giving 0x41 << 12.
    EXPECT_EQ(NumberKeyTraits<NumberRecord>::hash(0x41), 0x41u << 12);
    HashTable<NumberRecord, NumberKeyTraits<NumberRecord>> table(32);
    table.insert(2001);
    // A repeated number key adds a second record rather than replacing the first, so the size is
    // 2.
    table.insert(2001);
    EXPECT_NE(table.find(2001), nullptr);
    EXPECT_EQ(table.find(2002), nullptr);
    EXPECT_EQ(table.size(), 2u);
}

}  // namespace
