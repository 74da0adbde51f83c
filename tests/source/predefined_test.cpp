// Predefined macros: names, order and texts, with English month names.
#include <gtest/gtest.h>

#include "machine/mgproc.h"
#include "source/predefined.h"

namespace {

TEST(Predefined, NamesOrderAndTexts) {
    // Only the fields the macros print are set; day 5 must print zero-padded as "05" and month 0
    // as "Jan".
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    setProcessor(default_processor_id);
    // The memory model is read when the list is built, giving __COMPACT__, and is set back to
    // SMALL_MODEL right after.
    set_memory_model(COMPACT_MODEL);
    auto macros = predefined_macros(when);
    set_memory_model(SMALL_MODEL);
    std::vector<std::pair<std::string, std::string>> want = {
        {"__VERSION__", "v2.20"},         {"__QX120", "1"},  {"__TIME__", "\"07:08:09\""},
        {"__DATE__", "\"Jan 05 2026\""}, {"__STDC__", "1"}, {"__COMPACT__", "1"},
    };
    // Comparing the whole vector checks the order of the macros as well as their names and texts.
    EXPECT_EQ(macros, want);
}

}  // namespace
