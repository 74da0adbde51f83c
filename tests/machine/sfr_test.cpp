// The special-function register table: names are unique, every register
// lies below the general-purpose area in bank 0, and each 16-bit pair
// starts at its low byte with the high byte right after it.
#include "machine/sfr.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every name may be inserted only once, so a duplicate fails the insert. Each register must sit
// below 0x20 in bank 0 and be one or two bytes. The table holds 20 names in all.
TEST(SpecialRegisters, NamesAreUniqueAndAddressesCoreRegisters) {
    std::set<std::string> names;
    for (const SpecialRegister& r : special_registers) {
        EXPECT_TRUE(names.insert(r.name).second) << r.name;
        EXPECT_LT(r.address, 0x20) << r.name;
        EXPECT_EQ(r.bank, 0) << r.name;
        EXPECT_TRUE(r.bytes == 1 || r.bytes == 2) << r.name;
    }
    EXPECT_EQ(names.size(), 20u);
}

// For each pair, the two-byte entry shares its address with the L register, and the H register
// sits one address above. Exactly two two-byte entries exist, so TBLPTR and PROD are the only
// pairs.
TEST(SpecialRegisters, PairsSpanTheirLowAndHighBytes) {
    const std::pair<const char*, const char*> pairs[] = {{"TBLPTR", "TBLPTRL"}, {"PROD", "PRODL"}};
    for (const auto& [pair, low] : pairs) {
        const SpecialRegister* p = find_special_register(pair);
        const SpecialRegister* l = find_special_register(low);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(p->bytes, 2);
        EXPECT_EQ(p->address, l->address);
        std::string high = std::string(pair) + "H";
        const SpecialRegister* h = find_special_register(high);
        ASSERT_NE(h, nullptr) << high;
        EXPECT_EQ(h->address, l->address + 1);
    }
    int pairs_found = 0;
    for (const SpecialRegister& r : special_registers) pairs_found += r.bytes == 2;
    EXPECT_EQ(pairs_found, 2);
}

// special_register_address works inside static_assert, so it is evaluated at compile time. An
// unknown name gives nullptr from find_special_register.
TEST(SpecialRegisters, LookupByName) {
    static_assert(special_register_address("WREG") == 0x0A);
    static_assert(special_register_address("BSR") == 0x0F);
    EXPECT_EQ(find_special_register("NOPE"), nullptr);
    EXPECT_TRUE(find_special_register("ALUSTA")->is_volatile);
    EXPECT_FALSE(find_special_register("FSR0")->is_volatile);
}

}  // namespace
