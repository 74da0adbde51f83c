// The processor table: lookup rules and per-model values.
#include <gtest/gtest.h>

#include "machine/mgproc.h"
#include "support/cerror.h"

namespace {

// Names are written in mixed case to exercise case-insensitive lookup. Every model is core kind 2,
// and procName returns a name equal to the row's apart from case.
TEST(ProcessorTable, EveryModelLooksUpCaseInsensitively) {
    struct Row {
        const char* name;
        ProcessorId id;
        uint16_t type;
    };
    const Row rows[] = {{"QX100", 111, 0x5100}, {"qx101", 112, 0x5101}, {"Qx110", 113, 0x5110},
                        {"qX120", 114, 0x5120}, {"QX200", 115, 0x5200}, {"qx210", 116, 0x5210},
                        {"QX211", 117, 0x5211}, {"QX220", 118, 0x5220}, {"QX230", 119, 0x5230},
                        {"QX102", 120, 0x5102}, {"qx112", 121, 0x5112}};
    for (const Row& r : rows) {
        ProcessorId id = 0;
        ASSERT_EQ(procLookup(r.name, &id), 1) << r.name;
        EXPECT_EQ(id, r.id) << r.name;
        EXPECT_EQ(procCoffType(id), r.type) << r.name;
        EXPECT_EQ(procCoreKind(id), 2) << r.name;
        EXPECT_STRCASEEQ(procName(id), r.name);
    }
}

// A match returns 1. These near misses (a prefix, an extra digit, a blank inside or after, a
// letter O for a zero) return 0 and leave the preset 42 in id.
TEST(ProcessorTable, PrefixesAndNearMissesAreRejectedWithIdUntouched) {
    for (const char* name : {"QX12", "QX1200", "", "QX 120", "QX120 ", "qx12O"}) {
        ProcessorId id = 42;
        EXPECT_EQ(procLookup(name, &id), 0) << name;
        EXPECT_EQ(id, 42) << name;
    }
}

// Restores the default model at the end so tests run afterwards see the default again.
TEST(ProcessorTable, DefaultIsQx120AndSettingIsKept) {
    EXPECT_EQ(default_processor_id, 114);
    EXPECT_STREQ(procName(default_processor_id), "QX120");
    setProcessor(QX100_ID);
    EXPECT_EQ(getProcessor(), QX100_ID);
    setProcessor(default_processor_id);
}

// Id 7 lies outside the table, whose ids in the rows above start at 111. find(...) == 0 requires
// the message to begin with the text.
TEST(ProcessorTable, UnknownIdFailsTheConsistencyCheck) {
    testing::internal::CaptureStderr();
    EXPECT_THROW(procName(7), AbandonCompilation);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Error: '0' at mgproc:"), 0u);
}

}  // namespace
