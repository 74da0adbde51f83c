// The section bank state that the section pragmas leave for the
// declarations, and the banks it gives to static objects and that
// "varlocate" fixes: none of it shows in the object file, so the units are
// parsed here and the state and the symbols are read directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../semantic/semantic_fixture.h"
#include "codegen/codegen.h"
#include "driver/layers.h"
#include "machine/mgproc.h"
#include "object/objlayer.h"
#include "parser/parse.h"
#include "parser/pragma.h"
#include "source/input.h"
#include "source/preprocessor.h"

using namespace semantic_test;

namespace {

class PragmaTest : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        path_ = testing::TempDir() + "quarn-pragma-" + std::to_string(getpid()) + ".c";
    }
    void TearDown() override {
        preprocessor_cleanup();
        close_input_sources();
        objFree();
        remove_layer_hooks();
        std::remove(path_.c_str());
        std::remove((path_ + ".o").c_str());
        SemanticTest::TearDown();
    }
    // Parses `text` as a whole unit with the driver's hooks installed (the
    // pragma readers acting on the object layer, with the bank state reset);
    // returns the numbers of the diagnostics shown.
    std::vector<int> compile(const std::string& text, bool with_object_layer = false) {
        std::ofstream(path_, std::ios::binary) << text;
        set_current_file_name("t.c");
        EXPECT_TRUE(open_main_source(path_));
        preprocessor_start({});
        create_file_scope();
        install_layer_hooks(false);
        codegen_begin();
        if (with_object_layer) {
            EXPECT_EQ(objInit(path_ + ".o", procCoreKind(QX120_ID), QX120_ID), 1);
        }
        capture();
        parse();
        return reported();
    }
    void expect_bank(const char* name, int32_t bank_known, int32_t bank = 0, uint8_t bank_type = SFR_BANK) {
        Symbol* s = lookup_file(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->bank_known, bank_known) << name;
        if (!bank_known) return;
        EXPECT_EQ(s->bank, bank) << name;
        EXPECT_EQ(s->bank_type, bank_type) << name;
    }

    std::string path_;
};

struct BankRow {
    const char* pragmas;
    int32_t idata_bank;
    uint8_t idata_type;
    int32_t udata_bank;
    uint8_t udata_type;
};

TEST_F(PragmaTest, SectionPragmasSetTheBankOfTheirKind) {
    const BankRow rows[] = {
        {"", -1, SFR_BANK, -1, SFR_BANK},
        // An address gives bank (address >> 8) & 0xF; GPR from low byte 32.
        {"#pragma idata mydata = 0x1A0\n", 1, GPR_BANK, -1, SFR_BANK},
        {"#pragma idata d = 0x11F\n", 1, SFR_BANK, -1, SFR_BANK},
        {"#pragma idata d = 0x120\n", 1, GPR_BANK, -1, SFR_BANK},
        {"#pragma udata u = 0xF3FF\n", -1, SFR_BANK, 3, GPR_BANK},
        {"#pragma udata shared overlay u = 0x0240\n", -1, SFR_BANK, 2, GPR_BANK},
        // A bank type with the low byte of the constant.
        {"#pragma udata myvars sfr 2\n", -1, SFR_BANK, 2, SFR_BANK},
        {"#pragma idata v gpr 0x105\n", 5, GPR_BANK, -1, SFR_BANK},
        // A name alone makes the bank unknown and keeps the bank type.
        {"#pragma udata myvars gpr 2\n#pragma udata myvars\n", -1, SFR_BANK, -1, GPR_BANK},
        // The word alone (the default section, which the linker places)
        // makes the bank unknown like a name alone.
        {"#pragma udata u = 0x220\n#pragma udata\n", -1, SFR_BANK, -1, GPR_BANK},
        {"#pragma idata i = 0x120\n#pragma idata\n", -1, GPR_BANK, -1, SFR_BANK},
        // Code and program-memory sections leave the state alone.
        {"#pragma idata i = 0x120\n#pragma romdata tables = 0x800\n#pragma code c = 0x330\n", 1, GPR_BANK, -1,
         SFR_BANK},
        // A pragma that ends in an error changes nothing.
        {"#pragma udata u = 0x220\n#pragma udata u = 0x330 junk\n", -1, SFR_BANK, 2, GPR_BANK},
        {"#pragma udata u = 0x220\n#pragma udata u sfr\n", -1, SFR_BANK, 2, GPR_BANK},
        {"#pragma udata u = 0x220\n#pragma udata u gpr 3 4\n", -1, SFR_BANK, 2, GPR_BANK},
        {"#pragma code c sfr 1\n#pragma romdata r gpr 1\n", -1, SFR_BANK, -1, SFR_BANK},
    };
    for (const BankRow& row : rows) {
        SCOPED_TRACE(row.pragmas);
        TearDown();
        SetUp();
        compile(std::string(row.pragmas) + "char last;\n");
        EXPECT_EQ(idata_bank(), row.idata_bank);
        EXPECT_EQ(idata_bank_type(), row.idata_type);
        EXPECT_EQ(udata_bank(), row.udata_bank);
        EXPECT_EQ(udata_bank_type(), row.udata_type);
    }
}

TEST_F(PragmaTest, InstallingTheReadersResetsTheBankState) {
    compile("#pragma idata d = 0x120\n#pragma udata u sfr 4\nchar x;\n");
    ASSERT_EQ(idata_bank(), 1);
    ASSERT_EQ(udata_bank(), 4);
    install_pragma_handlers();
    EXPECT_EQ(idata_bank(), -1);
    EXPECT_EQ(idata_bank_type(), SFR_BANK);
    EXPECT_EQ(udata_bank(), -1);
    EXPECT_EQ(udata_bank_type(), SFR_BANK);
}

TEST_F(PragmaTest, TheBankChangesEvenWhenTheSectionIsRefused) {
    // x exists as initialized data, so the udata pragma is refused.
    EXPECT_EQ(compile("#pragma idata x\n#pragma udata x = 0x220\nchar y;\n", true), (std::vector<int>{1085}));
    EXPECT_EQ(udata_bank(), 2);
    EXPECT_EQ(udata_bank_type(), GPR_BANK);
}

TEST_F(PragmaTest, StaticObjectsInDataMemoryTakeTheBankOfTheirSection) {
    compile(
        "static char before;\n"
        "#pragma idata mydata = 0x1A0\n"
        "static char c = 1;\n"
        "static char n;\n"
        "#pragma udata v sfr 4\n"
        "static char s;\n"
        "char g;\n"
        "extern char declared;\n"
        "rom char r;\n"
        "char i = 3;\n");
    expect_bank("before", 0);
    expect_bank("c", 1, 1, GPR_BANK);   // initialized: the idata section's bank
    expect_bank("n", 0);                // no udata section fixes a bank yet
    expect_bank("s", 1, 4, SFR_BANK);
    expect_bank("g", 1, 4, SFR_BANK);   // a definition at file level
    expect_bank("declared", 0);         // only declared
    expect_bank("r", 0);                // program memory has no bank
    expect_bank("i", 1, 1, GPR_BANK);
}

TEST_F(PragmaTest, VarlocateFixesTheBankOfVisibleNames) {
    std::vector<int> numbers = compile(
        "char a, b, c, d;\n"
        "#pragma varlocate gpr 3 a, b\n"
        "#pragma varlocate sfr 0x102 c, _tmpvar, nothere\n"
        "#pragma varlocate gpr 1 d d\n");
    // The free-text warning has no number; d d is 1075 after d was fixed.
    EXPECT_EQ(numbers, (std::vector<int>{1075}));
    expect_bank("a", 1, 3, GPR_BANK);
    expect_bank("b", 1, 3, GPR_BANK);
    expect_bank("c", 1, 2, SFR_BANK);
    expect_bank("d", 1, 1, GPR_BANK);
    ASSERT_NE(tmp_area(), nullptr);
    EXPECT_EQ(tmp_area()->bank_known, 1);
    EXPECT_EQ(tmp_area()->bank, 2);
    EXPECT_EQ(tmp_area()->bank_type, SFR_BANK);
}

}  // namespace
