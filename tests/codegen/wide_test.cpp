// The 32-bit operations on hand-built trees. The front end refuses `long`,
// so only four-byte structure copies reach them from C; these trees
// exercise the rest as the selector compiles them: constants, widening of
// bytes and ints, addition in place, increments that keep the old value,
// and the copy to an automatic variable that is refused. Each test compiles
// one statement and compares the listing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../semantic/semantic_fixture.h"
#include "codegen/codegen.h"
#include "codegen/genlayer.h"
#include "codegen/selector.h"
#include "semantic/pcode.h"
#include "semantic/ilayer.h"
#include "support/cerror.h"

using namespace semantic_test;

namespace {

// Fixture that compiles one 32-bit statement at a time; SetUp and TearDown both call
// genResetForTest, so each test starts with the generator reset and leaves it reset.
class WideTest : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        set_warning_level(2);  // no message for each variable leaf
        create_file_scope();
        // ASSERT_EQ is fatal inside SetUp, so if codegen_begin does not return 0 the test body is
        // skipped rather than run on a half-started generator.
        ASSERT_EQ(codegen_begin(), 0);
        genResetForTest();
        // The instruction list is opened after the reset, and the statement compiled by listing()
        // is emitted into it, which is why every expected listing numbers its instructions from 0.
        genNewInstructionList();
    }
    void TearDown() override {
        // The generator is reset before the base fixture tears down, the reverse of SetUp's order.
        genResetForTest();
        SemanticTest::TearDown();
    }
    // The returned pointer stays valid for the whole test because symbols_ owns the Symbol;
    // storage defaults to static, and every symbol is a near RAM variable.
    Symbol* variable(const char* name, uint8_t basetype, uint8_t storage = STATIC_CLASS) {
        auto s = std::make_unique<Symbol>();
        set_name(s->name, name);
        s->basetype = basetype;
        s->storage_class = storage;
        s->location = RAM_LOCATION;
        s->range = NEAR_RANGE;
        symbols_.push_back(std::move(s));
        return symbols_.back().get();
    }
    static PcodeNode* op(int opcode, PcodeNode* a = nullptr, PcodeNode* b = nullptr) {
        return pcode_new(opcode, a, b, 7);
    }
    static PcodeNode* var(Symbol* s) { return pcode_new_variable(s, 7); }

    // The listing of one statement compiled on its own, after anything it
    // reported.
    std::string listing(PcodeNode* tree) {
        // A list holding just this one statement.
        List<PcodeNode*> statements;
        *statements.append() = tree;
        // Capture starts before selection, so anything select_function prints comes ahead of the
        // listing in the returned string.
        testing::internal::CaptureStdout();
        select_function(statements);
        // The listing is switched on only after selection and before operands are resolved.
        set_assembly_listing(true);
        // A fresh void symbol named "f" stands as the enclosing function; it is kept in symbols_
        // like any other, so a second call would add another "f".
        genResolveOperands(variable("f", VOID_TYPE));
        return testing::internal::GetCapturedStdout();
    }

    // Owns every Symbol the helpers hand out; the trees only hold raw pointers into it.
    std::vector<std::unique_ptr<Symbol>> symbols_;
};

// The constant's bytes, low first, are 0x00, 0x00, 0xFF, 0x00, so l and l + 1 are cleared, l + 2
// is set and l + 3 is cleared, with no use of W.
TEST_F(WideTest, ConstantBytesOfZeroAndFFAreClearedAndSet) {
    Symbol* l = variable("l", LONG_TYPE);
    PcodeNode* k = pcode_new_constant(LONG_TYPE, 0x00FF0000, 7);
    EXPECT_EQ(listing(op(I_MOV32, var(l), k)),
              "   0(   7):\tclrf  \tl,\t0x1\t\t; load 32-bit constant\n"
              "   1(   7):\tclrf  \tl + 1,\t0x1\t\t; load 32-bit constant\n"
              "   2(   7):\tsetf  \tl + 2,\t0x1\t\t; load 32-bit constant\n"
              "   3(   7):\tclrf  \tl + 3,\t0x1\t\t; load 32-bit constant\n");
}

// Bytes 0x34, 0x00, 0xFF, 0x12 mix both forms: 0x34 and 0x12 are loaded with movlw and stored with
// movwf, while 0x00 and 0xFF still get clrf and setf.
TEST_F(WideTest, OtherConstantBytesGoThroughW) {
    Symbol* l = variable("l", LONG_TYPE);
    PcodeNode* k = pcode_new_constant(LONG_TYPE, 0x12FF0034, 7);
    EXPECT_EQ(listing(op(I_MOV32, var(l), k)),
              "   0(   7):\tmovlw \t0x34\t\t\t; load 32-bit constant\n"
              "   1(   7):\tmovwf \tl\t\t\n"
              "   2(   7):\tclrf  \tl + 1,\t0x1\t\t; load 32-bit constant\n"
              "   3(   7):\tsetf  \tl + 2,\t0x1\t\t; load 32-bit constant\n"
              "   4(   7):\tmovlw \t0x12\t\t\n"
              "   5(   7):\tmovwf \tl + 3\t\t\n");
}

// The byte is copied to the temporary, W is cleared and set to 0xFF only when bit 7 of that byte
// is set, and W fills the top three bytes; c = 0x80 gives 0x80, 0xFF, 0xFF, 0xFF. The temporary is
// then copied to l through W, FSR1, PRODL and PRODH.
TEST_F(WideTest, SignedByteWidensThroughItsSignBit) {
    Symbol* l = variable("l", LONG_TYPE);
    Symbol* c = variable("c", CHAR_TYPE);
    EXPECT_EQ(listing(op(I_MOV32, var(l), op(I_I8STOI32S, var(c)))),
              "   0(   7):\tmovfp \tc,\tWREG\t\n"
              "   1(   7):\tmovwf \tt_tmpvar\t\t\n"
              "   2(   7):\tclrf  \tWREG,\t0x1\t\n"
              "   3(   7):\tbtfsc \tt_tmpvar,\t0x7\t\n"
              "   4(   7):\tsetf  \tWREG,\t0x1\t\n"
              "   5(   7):\tmovwf \tt_tmpvar + 1\t\t\n"
              "   6(   7):\tmovwf \tt_tmpvar + 2\t\t\n"
              "   7(   7):\tmovwf \tt_tmpvar + 3\t\t\n"
              "   8(   7):\tmovfp \tt_tmpvar,\tWREG\t\t; 32-bit assignment\n"
              "   9(   7):\tmovfp \tt_tmpvar + 1,\tFSR1\t\n"
              "  10(   7):\tmovfp \tt_tmpvar + 2,\tPRODL\t\n"
              "  11(   7):\tmovfp \tt_tmpvar + 3,\tPRODH\t\n"
              "  12(   7):\tmovwf \tl\t\t\n"
              "  13(   7):\tmovpf \tFSR1,\tl + 1\t\n"
              "  14(   7):\tmovpf \tPRODL,\tl + 2\t\n"
              "  15(   7):\tmovpf \tPRODH,\tl + 3\t\n");
}

// The widened value needs four bytes of its own: the int's two bytes are
// read, never the two bytes after them written.
TEST_F(WideTest, IntWidensIntoFourBytesOfItsOwn) {
    // Both bytes of i land in the temporary, and the sign test reads bit 7 of t_tmpvar + 1, the
    // int's high byte, before W fills t_tmpvar + 2 and + 3.
    Symbol* l = variable("l", LONG_TYPE);
    Symbol* i = variable("i", INT_TYPE);
    const std::string out = listing(op(I_MOV32, var(l), op(I_I16STOI32S, var(i))));
    EXPECT_EQ(out,
              "   0(   7):\tmovfp \ti,\tWREG\t\n"
              "   1(   7):\tmovfp \ti + 1,\tFSR0\t\n"
              "   2(   7):\tmovwf \tt_tmpvar\t\t\n"
              "   3(   7):\tmovpf \tFSR0,\tt_tmpvar + 1\t\n"
              "   4(   7):\tclrf  \tWREG,\t0x1\t\n"
              "   5(   7):\tbtfsc \tt_tmpvar + 1,\t0x7\t\n"
              "   6(   7):\tsetf  \tWREG,\t0x1\t\n"
              "   7(   7):\tmovwf \tt_tmpvar + 2\t\t\n"
              "   8(   7):\tmovwf \tt_tmpvar + 3\t\t\n"
              "   9(   7):\tmovfp \tt_tmpvar,\tWREG\t\t; 32-bit assignment\n"
              "  10(   7):\tmovfp \tt_tmpvar + 1,\tFSR1\t\n"
              "  11(   7):\tmovfp \tt_tmpvar + 2,\tPRODL\t\n"
              "  12(   7):\tmovfp \tt_tmpvar + 3,\tPRODH\t\n"
              "  13(   7):\tmovwf \tl\t\t\n"
              "  14(   7):\tmovpf \tFSR1,\tl + 1\t\n"
              "  15(   7):\tmovpf \tPRODL,\tl + 2\t\n"
              "  16(   7):\tmovpf \tPRODH,\tl + 3\t\n");
    // The listing must never name i + 2 or i + 3, the bytes beyond the two-byte int.
    EXPECT_EQ(out.find("i + 2"), std::string::npos);
    EXPECT_EQ(out.find("i + 3"), std::string::npos);
}

// With the destination the same variable as the left operand, each of m's bytes is added straight
// into l with destination 0x1 (the file register). The low byte uses addwf and the other three use
// addwfc, so the carry ripples up.
TEST_F(WideTest, AdditionInPlaceCarriesThroughFourBytes) {
    Symbol* l = variable("l", LONG_TYPE);
    Symbol* m = variable("m", LONG_TYPE);
    EXPECT_EQ(listing(op(I_MOV32, var(l), op(I_ADD32S, var(l), var(m)))),
              "   0(   7):\tmovfp \tm,\tWREG\t\t; 32-bit add\n"
              "   1(   7):\taddwf \tl,\t0x1\t\n"
              "   2(   7):\tmovfp \tm + 1,\tWREG\t\t; 32-bit add\n"
              "   3(   7):\taddwfc\tl + 1,\t0x1\t\n"
              "   4(   7):\tmovfp \tm + 2,\tWREG\t\t; 32-bit add\n"
              "   5(   7):\taddwfc\tl + 2,\t0x1\t\n"
              "   6(   7):\tmovfp \tm + 3,\tWREG\t\t; 32-bit add\n"
              "   7(   7):\taddwfc\tl + 3,\t0x1\t\n");
}

// Destination 0x0 leaves each difference in W, from subtracting m's byte in W from l's byte, and
// movwf stores it into n. subwfb on the upper bytes carries the borrow from the byte below.
TEST_F(WideTest, SubtractionIntoAnotherVariable) {
    Symbol* l = variable("l", LONG_TYPE);
    Symbol* m = variable("m", LONG_TYPE);
    Symbol* n = variable("n", LONG_TYPE);
    EXPECT_EQ(listing(op(I_MOV32, var(n), op(I_SUB32U, var(l), var(m)))),
              "   0(   7):\tmovfp \tm,\tWREG\t\t; 32-bit subtract\n"
              "   1(   7):\tsubwf \tl,\t0x0\t\n"
              "   2(   7):\tmovwf \tn\t\t\n"
              "   3(   7):\tmovfp \tm + 1,\tWREG\t\t; 32-bit subtract\n"
              "   4(   7):\tsubwfb\tl + 1,\t0x0\t\n"
              "   5(   7):\tmovwf \tn + 1\t\t\n"
              "   6(   7):\tmovfp \tm + 2,\tWREG\t\t; 32-bit subtract\n"
              "   7(   7):\tsubwfb\tl + 2,\t0x0\t\n"
              "   8(   7):\tmovwf \tn + 2\t\t\n"
              "   9(   7):\tmovfp \tm + 3,\tWREG\t\t; 32-bit subtract\n"
              "  10(   7):\tsubwfb\tl + 3,\t0x0\t\n"
              "  11(   7):\tmovwf \tn + 3\t\t\n");
}

// The old value of l is saved in the temporary first, then l is increased in place and the saved
// value is copied to m. With step 1, W holds 0x1 for the low byte and 0x0 for bytes 1 and 2; byte
// 3 reuses the 0x0 still in W, hence no fourth movlw.
TEST_F(WideTest, PostIncrementKeepsTheOldValue) {
    Symbol* l = variable("l", LONG_TYPE);
    Symbol* m = variable("m", LONG_TYPE);
    PcodeNode* inc = op(I_PSTINC32S, var(l));
    // The step sets the increment amount, which is loaded with movlw for the low byte.
    inc->step = 1;
    EXPECT_EQ(listing(op(I_MOV32, var(m), inc)),
              "   0(   7):\tmovfp \tl,\tWREG\t\t; 32-bit assignment\n"
              "   1(   7):\tmovfp \tl + 1,\tFSR1\t\n"
              "   2(   7):\tmovfp \tl + 2,\tPRODL\t\n"
              "   3(   7):\tmovfp \tl + 3,\tPRODH\t\n"
              "   4(   7):\tmovwf \tt_tmpvar\t\t\n"
              "   5(   7):\tmovpf \tFSR1,\tt_tmpvar + 1\t\n"
              "   6(   7):\tmovpf \tPRODL,\tt_tmpvar + 2\t\n"
              "   7(   7):\tmovpf \tPRODH,\tt_tmpvar + 3\t\n"
              "   8(   7):\tmovlw \t0x1\t\t\n"
              "   9(   7):\taddwf \tl,\t0x1\t\n"
              "  10(   7):\tmovlw \t0x0\t\t\n"
              "  11(   7):\taddwfc\tl + 1,\t0x1\t\n"
              "  12(   7):\tmovlw \t0x0\t\t\n"
              "  13(   7):\taddwfc\tl + 2,\t0x1\t\n"
              "  14(   7):\taddwfc\tl + 3,\t0x1\t\n"
              "  15(   7):\tmovfp \tt_tmpvar,\tWREG\t\t; 32-bit assignment\n"
              "  16(   7):\tmovfp \tt_tmpvar + 1,\tFSR1\t\n"
              "  17(   7):\tmovfp \tt_tmpvar + 2,\tPRODL\t\n"
              "  18(   7):\tmovfp \tt_tmpvar + 3,\tPRODH\t\n"
              "  19(   7):\tmovwf \tm\t\t\n"
              "  20(   7):\tmovpf \tFSR1,\tm + 1\t\n"
              "  21(   7):\tmovpf \tPRODL,\tm + 2\t\n"
              "  22(   7):\tmovpf \tPRODH,\tm + 3\t\n");
}

// As a bare statement the old value is not saved: only the in-place subtract of 1 with borrow is
// emitted, again reusing W's 0x0 for the top byte.
TEST_F(WideTest, DecrementAsAStatement) {
    Symbol* l = variable("l", LONG_TYPE);
    PcodeNode* dec = op(I_PREDEC32U, var(l));
    dec->step = 1;
    EXPECT_EQ(listing(dec),
              "   0(   7):\tmovlw \t0x1\t\t\n"
              "   1(   7):\tsubwf \tl,\t0x1\t\n"
              "   2(   7):\tmovlw \t0x0\t\t\n"
              "   3(   7):\tsubwfb\tl + 1,\t0x1\t\n"
              "   4(   7):\tmovlw \t0x0\t\t\n"
              "   5(   7):\tsubwfb\tl + 2,\t0x1\t\n"
              "   6(   7):\tsubwfb\tl + 3,\t0x1\t\n");
}

// Two bytes at a time: FSR0 needs W for the address, so each pair waits in
// PRODL and FSR1.
TEST_F(WideTest, CopyToAnAutomaticVariableGoesThroughFsr0InPairs) {
    // An automatic variable is reached through FSR0 from the address in _stack: the first pair
    // goes at _stack itself and the second at _stack + 2, computed with addlw.
    Symbol* a = variable("a", LONG_TYPE, AUTO_CLASS);
    Symbol* m = variable("m", LONG_TYPE);
    // The count is taken before compiling so the last check can show the copy reported no error.
    const int errors = get_error_count();
    EXPECT_EQ(listing(op(I_MOV32, var(a), var(m))),
              "   0(   7):\tmovfp \tm,\tPRODL\t\n"
              "   1(   7):\tmovfp \tm + 1,\tFSR1\t\n"
              "   2(   7):\tbanksel\thigh( _stack )\t\t\n"
              "   3(   7):\tmovfp \t_stack,\tFSR0\t\n"
              "   4(   7):\tmovpf \tPRODL,\tINDF0\t\n"
              "   5(   7):\tincf  \tFSR0,\t0x1\t\n"
              "   6(   7):\tmovpf \tFSR1,\tINDF0\t\n"
              "   7(   7):\tmovfp \tm + 2,\tPRODL\t\n"
              "   8(   7):\tmovfp \tm + 3,\tFSR1\t\n"
              "   9(   7):\tbanksel\thigh( _stack )\t\t\n"
              "  10(   7):\tmovfp \t_stack,\tWREG\t\n"
              "  11(   7):\taddlw \t0x2\t\t\n"
              "  12(   7):\tmovfp \tWREG,\tFSR0\t\n"
              "  13(   7):\tmovpf \tPRODL,\tINDF0\t\n"
              "  14(   7):\tincf  \tFSR0,\t0x1\t\n"
              "  15(   7):\tmovpf \tFSR1,\tINDF0\t\n");
    EXPECT_EQ(get_error_count(), errors);
}

}  // namespace
