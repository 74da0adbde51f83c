// The instruction list: entries and counters, bank selection and its
// states, system globals, operand resolution and the /S listing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codegen/genlayer.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

// A stand-in for the type model's Symbol: this layer only ever sees a
// Symbol through the accessors installed with genSetSymbolOps.
struct TestSym {
    // Defaults give a near symbol with an unknown SFR bank, so a test that passes only a name gets
    // a symbol for which genBankSelect emits nothing (NearObjectNeedsNoBankSelection); bank_known
    // is a flag, 0 meaning the linker decides the bank.
    explicit TestSym(std::string n = "", uint8_t r = NEAR_RANGE, int32_t known = 0, int32_t b = 0,
                     uint8_t type = SFR_BANK)
        : name(std::move(n)), range(r), bank_known(known), bank(b), bank_type(type) {}
    // Returned by the name accessor; in ResolvesCompilerLabelsAndRelativePositions a "##label_"
    // name is rewritten to a position in the function, while a name like "again" is kept as
    // written.
    std::string name;
    uint8_t range = NEAR_RANGE;
    int32_t bank_known = 0;
    int32_t bank = 0;
    uint8_t bank_type = SFR_BANK;
    // Written back through set_offset; genLabel stores the label's instruction position here, e.g.
    // 2 for a label placed after two instructions in EntriesCountersAndOffsets.
    int32_t offset = 0;
    // Filled only by declare_global, so only declared globals carry a spec; SystemGlobalsAndMain
    // and FixedGlobalTakesItsAttributes read the attributes back from it.
    GenGlobalSpec desc;  // how it was declared
};

// These casts only round-trip: every Symbol* the GenLayer tests give the layer comes from S or
// from declare_global, so casting back yields the same TestSym object.
TestSym* T(Symbol* s) { return reinterpret_cast<TestSym*>(s); }
const TestSym* T(const Symbol* s) { return reinterpret_cast<const TestSym*>(s); }
Symbol* S(TestSym& t) { return reinterpret_cast<Symbol*>(&t); }

// The global scope of the tests, in declaration order.
std::vector<std::unique_ptr<TestSym>> globals;

// Builds the accessor table over TestSym, which the fixture installs with genSetSymbolOps before
// any entry is made, so every symbol query of the layer reads or writes a TestSym field.
GenSymbolOps test_ops() {
    GenSymbolOps o;
    o.name = [](const Symbol* s) { return T(s)->name.c_str(); };
    o.range = [](const Symbol* s) { return T(s)->range; };
    o.bank_known = [](const Symbol* s) { return T(s)->bank_known; };
    o.bank = [](const Symbol* s) { return T(s)->bank; };
    o.bank_type = [](const Symbol* s) { return T(s)->bank_type; };
    o.offset = [](const Symbol* s) { return T(s)->offset; };
    o.set_offset = [](Symbol* s, int32_t v) { T(s)->offset = v; };
    // The layer's way of creating globals: the new TestSym is appended to globals, which owns it,
    // and the pointer stays valid as the vector grows because only the unique_ptr moves, not the
    // object.
    o.declare_global = [](const GenGlobalSpec& desc) {
        auto t = std::make_unique<TestSym>();
        t->name = desc.name;
        t->desc = desc;
        t->range = desc.range;
        t->bank_known = desc.bank_known;
        t->bank = desc.bank;
        t->bank_type = desc.bank_type;
        globals.push_back(std::move(t));
        return S(*globals.back());
    };
    // Linear search in declaration order, so a name declared twice finds its first declaration;
    // nullptr when no global has the name, the case UnresolvedSystemGlobalIsFatal exercises.
    o.find_global = [](const char* name) -> Symbol* {
        for (auto& g : globals)
            if (g->name == name) return S(*g);
        return nullptr;
    };
    return o;
}

class GenLayer : public testing::Test {
protected:
    void SetUp() override {
        reset_diagnostics_for_test();
        genResetForTest();
        genSetSymbolOps(test_ops());
        globals.clear();
        set_current_line(1);
        genNewInstructionList();
    }
    // Reinstalls the type model's accessors so later suites with real Symbols are not read through
    // lambdas that cast them to TestSym.
    void TearDown() override {
        genResetForTest();
        genSetSymbolOps(genTypeModelSymbolOps());
        reset_diagnostics_for_test();
    }

    // Collects every entry, labels and other non-instruction entries included, which is why
    // KnownBanksSelectedOnceAndAgainAfterLabel finds the label at index 2.
    std::vector<MachineInstruction*> entries() {
        std::vector<MachineInstruction*> out;
        for (MachineInstruction& e : *genInstructionList()) out.push_back(&e);
        return out;
    }

    // Resolves with the listing on and returns the listing text.
    std::string listing(Symbol* function) {
        // The listing is printed to stdout during resolution, so it is captured around
        // genResolveOperands; without the option nothing is printed (NoListingWithoutTheOption).
        set_assembly_listing(true);
        testing::internal::CaptureStdout();
        genResolveOperands(function);
        return testing::internal::GetCapturedStdout();
    }
};

// Offsets count instructions only: movlw is 0, nop 1, and the label, variable and block-begin
// entries all sit at 2 without advancing, as does return; block end and function end are at 3.
TEST_F(GenLayer, EntriesCountersAndOffsets) {
    TestSym f{"f"}, lab{"##label_1"}, var{"s"};
    set_current_line(7);
    MachineInstruction* begin = genFunctionBegin(S(f));
    MachineInstruction* a = genInstruction(OP_MOVLW, "load");
    genLiteralOperand(a, 0, 5);
    set_current_line(8);
    MachineInstruction* b = genInstruction(OP_NOP, nullptr);
    MachineInstruction* l = genLabel(S(lab));
    MachineInstruction* v = genVariableEntry(S(var));
    MachineInstruction* bb = genBlockBegin();
    MachineInstruction* c = genInstruction(OP_RETURN, nullptr);
    MachineInstruction* be = genBlockEnd();
    // genInstructionCount counts instructions since the function began (movlw, nop, return), and
    // genFunctionEnd sets it back to 0.
    EXPECT_EQ(genInstructionCount(), 3);
    MachineInstruction* end = genFunctionEnd(42);
    EXPECT_EQ(genInstructionCount(), 0);
    EXPECT_EQ(genLastInstruction(), end);

    EXPECT_EQ(begin->kind, FUNCTION_BEGIN_ENTRY);
    EXPECT_EQ(begin->symbol, S(f));
    EXPECT_EQ(begin->offset, 0);
    // no_optimize is set on function begin and end, variable and block-begin entries, but not on
    // instructions or labels.
    EXPECT_EQ(begin->no_optimize, 1);
    EXPECT_EQ(begin->lineno, 7);
    EXPECT_EQ(a->kind, INSTRUCTION_ENTRY);
    EXPECT_EQ(a->offset, 0);
    EXPECT_EQ(a->no_optimize, 0);
    EXPECT_EQ(*a->comment, "load");
    EXPECT_EQ(a->operand[0].type, LITERAL_OPERAND);
    EXPECT_EQ(a->operand[0].data.literal, 5);
    EXPECT_EQ(a->operand[1].type, NO_OPERAND);
    EXPECT_FALSE(b->comment.has_value());
    EXPECT_EQ(b->offset, 1);
    EXPECT_EQ(b->lineno, 8);
    EXPECT_EQ(l->kind, LABEL_ENTRY);
    EXPECT_EQ(l->offset, 2);
    EXPECT_EQ(l->no_optimize, 0);
    EXPECT_EQ(lab.offset, 2);  // the label Symbol learns its position
    EXPECT_EQ(v->kind, VARIABLE_ENTRY);
    EXPECT_EQ(v->offset, 2);
    EXPECT_EQ(v->no_optimize, 1);
    EXPECT_EQ(bb->kind, BLOCK_BEGIN_ENTRY);
    EXPECT_EQ(bb->no_optimize, 1);
    EXPECT_EQ(c->offset, 2);
    EXPECT_EQ(be->kind, BLOCK_END_ENTRY);
    EXPECT_EQ(be->offset, 3);
    EXPECT_EQ(end->kind, FUNCTION_END_ENTRY);
    EXPECT_EQ(end->number, 42);
    EXPECT_EQ(end->offset, 3);
    EXPECT_EQ(end->no_optimize, 1);
    // Nine entries: function begin, movlw, nop, label, variable, block begin, return, block end,
    // function end.
    EXPECT_EQ(genInstructionList()->count, 9);
}

TEST_F(GenLayer, NewListReplacesTheOldOneAndFreeLeavesNone) {
    genInstruction(OP_NOP, nullptr);
    genNewInstructionList();
    EXPECT_EQ(genInstructionList()->count, 0);
    genFreeInstructionList();
    EXPECT_EQ(genInstructionList(), nullptr);
    EXPECT_EQ(genLastInstruction(), nullptr);
}

// Writing a variable into a slot that held a literal switches its type and leaves the literal
// field 0, so a slot never keeps a stale value from its previous use.
TEST_F(GenLayer, OperandSlotsAreOverwritten) {
    TestSym x{"x"};
    MachineInstruction* e = genInstruction(OP_MOVFP, nullptr);
    genLiteralOperand(e, 1, 9);
    genVariableOperand(e, 1, S(x), 3, RELOCT_P);
    EXPECT_EQ(e->operand[1].type, VARIABLE_OPERAND);
    EXPECT_EQ(e->operand[1].data.literal, 0);
    EXPECT_EQ(e->operand[1].data.variable.symbol, S(x));
    EXPECT_EQ(e->operand[1].data.variable.offset, 3);
    EXPECT_EQ(e->operand[1].data.variable.reloc, RELOCT_P);
}

// A near object yields 0, emits no entry and leaves the tracked SFR bank at 3.
TEST_F(GenLayer, NearObjectNeedsNoBankSelection) {
    TestSym n{"n", NEAR_RANGE};
    genSetCurrentSFRbank(3);
    EXPECT_EQ(genBankSelect(S(n)), 0);
    EXPECT_EQ(genInstructionList()->count, 0);
    EXPECT_EQ(genGetCurrentSFRbank(), 3);
}

// With bank_known 0 a BANKSEL is emitted on every call, even a repeat, with RELOCT_HIGH at offset
// 0; since the bank it selects is not known, both tracked banks become -1.
TEST_F(GenLayer, UnknownBankAlwaysGivesBanksel) {
    TestSym x{"x", FAR_RANGE, 0};
    genSetCurrentSFRbank(1);
    genSetCurrentGPRbank(2);
    EXPECT_EQ(genBankSelect(S(x)), 1);
    EXPECT_EQ(genBankSelect(S(x)), 1);
    auto list = entries();
    ASSERT_EQ(list.size(), 2u);
    for (MachineInstruction* e : list) {
        EXPECT_EQ(e->opcode, OP_BANKSEL);
        EXPECT_EQ(e->operand[0].type, VARIABLE_OPERAND);
        EXPECT_EQ(e->operand[0].data.variable.symbol, S(x));
        EXPECT_EQ(e->operand[0].data.variable.offset, 0);
        EXPECT_EQ(e->operand[0].data.variable.reloc, RELOCT_HIGH);
    }
    EXPECT_EQ(list[1]->offset, 1);  // banksel takes a word
    EXPECT_EQ(genGetCurrentSFRbank(), -1);
    EXPECT_EQ(genGetCurrentGPRbank(), -1);
}

// Level 3 makes each suppressed repeat print a debug message, hence two messages for the two
// repeats; an SFR bank is selected with MOVLB and a GPR bank with MOVLR, each with the bank as
// literal.
TEST_F(GenLayer, KnownBanksSelectedOnceAndAgainAfterLabel) {
    set_warning_level(3);
    TestSym sfr{"s", FAR_RANGE, 1, 1, SFR_BANK};
    TestSym gpr{"g", FAR_RANGE, 1, 2, GPR_BANK};
    testing::internal::CaptureStdout();
    EXPECT_EQ(genBankSelect(S(sfr)), 1);
    EXPECT_EQ(genBankSelect(S(sfr)), 0);
    EXPECT_EQ(genBankSelect(S(gpr)), 1);
    EXPECT_EQ(genBankSelect(S(gpr)), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(get_message_count(), 2);
    EXPECT_NE(out.find("debug: suppressing bank select"), std::string::npos);
    EXPECT_EQ(genGetCurrentSFRbank(), 1);
    EXPECT_EQ(genGetCurrentGPRbank(), 2);
    // Placing a label makes both states indeterminate (done by its emitter).
    TestSym lab{"L"};
    genLabel(S(lab));
    genSetCurrentSFRbank(-1);
    genSetCurrentGPRbank(-1);
    // With both states set to -1 after the label, the same symbols are selected again, giving five
    // entries: movlb, movlr, label, movlb, movlr.
    EXPECT_EQ(genBankSelect(S(sfr)), 1);
    EXPECT_EQ(genBankSelect(S(gpr)), 1);
    auto list = entries();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->opcode, OP_MOVLB);
    EXPECT_EQ(list[0]->operand[0].type, LITERAL_OPERAND);
    EXPECT_EQ(list[0]->operand[0].data.literal, 1);
    EXPECT_EQ(list[1]->opcode, OP_MOVLR);
    EXPECT_EQ(list[1]->operand[0].data.literal, 2);
    EXPECT_EQ(list[2]->kind, LABEL_ENTRY);
    EXPECT_EQ(list[3]->opcode, OP_MOVLB);
    EXPECT_EQ(list[4]->opcode, OP_MOVLR);
}

// CALL and LCALL make both banks indeterminate, GOTO leaves them, and genFunctionBegin resets
// them, so the first far access in a function always selects.
TEST_F(GenLayer, BankStatesIndeterminateAtFunctionBeginAndAfterCalls) {
    TestSym f{"f"}, sfr{"s", FAR_RANGE, 1, 1, SFR_BANK};
    for (uint8_t op : {OP_CALL, OP_LCALL}) {
        genSetCurrentSFRbank(1);
        genSetCurrentGPRbank(2);
        genInstruction(op, nullptr);
        EXPECT_EQ(genGetCurrentSFRbank(), -1) << mgMnemonic(op);
        EXPECT_EQ(genGetCurrentGPRbank(), -1) << mgMnemonic(op);
    }
    genSetCurrentSFRbank(1);
    genSetCurrentGPRbank(2);
    genInstruction(OP_GOTO, nullptr);
    EXPECT_EQ(genGetCurrentSFRbank(), 1);
    genFunctionBegin(S(f));
    EXPECT_EQ(genGetCurrentSFRbank(), -1);
    EXPECT_EQ(genGetCurrentGPRbank(), -1);
    EXPECT_EQ(genBankSelect(S(sfr)), 1);  // the first access selects
}

// A known far bank whose type is neither SFR nor GPR fails the layer's check, which prints the
// checked expression to stderr and throws AbandonCompilation.
TEST_F(GenLayer, BankOfUnknownTypeFailsTheCheck) {
    TestSym odd{"o", FAR_RANGE, 1, 1, 7};
    testing::internal::CaptureStderr();
    EXPECT_THROW(genBankSelect(S(odd)), AbandonCompilation);
    std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 only matches at the start, so this asserts the message begins with the
    // quoted check.
    EXPECT_EQ(err.rfind("Error: '(sym->bank_type==SFR_BANK&&sym->bank==genGetCurrentSFRbank()) "
                        "||(sym->bank_type==GPR_BANK&&sym->bank==genGetCurrentGPRbank())' at genlayer:", 0),
              0u)
        << err;
}

// Traced: the label sits at 12, so "goto ##label_3" becomes func+12; "call $-2" at 2 becomes
// func+0; "call ##label_3+1" becomes func+13; "high($+11)" at 13 becomes func+24 keeping
// RELOCT_HIGH; a user label and a non-branch use of a compiler label keep their symbols.
TEST_F(GenLayer, ResolvesCompilerLabelsAndRelativePositions) {
    TestSym f{"func"}, lab{"##label_3"}, user{"again"};
    genFunctionBegin(S(f));
    MachineInstruction* g1 = genInstruction(OP_GOTO, nullptr);  // 0: goto ##label_3
    genVariableOperand(g1, 0, S(lab), 0, RELOCT_GOTO);
    MachineInstruction* g2 = genInstruction(OP_GOTO, nullptr);  // 1: goto again
    genVariableOperand(g2, 0, S(user), 0, RELOCT_GOTO);
    MachineInstruction* c = genInstruction(OP_CALL, nullptr);   // 2: call $-2
    genVariableOperand(c, 0, nullptr, -2, RELOCT_CALL);
    MachineInstruction* m = genInstruction(OP_MOVLW, nullptr);  // 3: movlw high(##label_3): not a branch
    genVariableOperand(m, 0, S(lab), 0, RELOCT_HIGH);
    for (int i = 4; i < 12; ++i) genInstruction(OP_NOP, nullptr);
    genLabel(S(lab));                                           // at 12
    MachineInstruction* cl = genInstruction(OP_CALL, nullptr);  // 12: call ##label_3 + 1
    genVariableOperand(cl, 0, S(lab), 1, RELOCT_CALL);
    MachineInstruction* h = genInstruction(OP_MOVLW, nullptr);  // 13: movlw high($ + 11)
    genVariableOperand(h, 0, nullptr, 11, RELOCT_HIGH);
    genFunctionEnd(0);
    genResolveOperands(S(f));
    EXPECT_EQ(g1->operand[0].data.variable.symbol, S(f));
    EXPECT_EQ(g1->operand[0].data.variable.offset, 12);
    EXPECT_EQ(g2->operand[0].data.variable.symbol, S(user));
    EXPECT_EQ(g2->operand[0].data.variable.offset, 0);
    EXPECT_EQ(c->operand[0].data.variable.symbol, S(f));
    EXPECT_EQ(c->operand[0].data.variable.offset, 0);
    EXPECT_EQ(m->operand[0].data.variable.symbol, S(lab));
    EXPECT_EQ(cl->operand[0].data.variable.symbol, S(f));
    EXPECT_EQ(cl->operand[0].data.variable.offset, 13);
    EXPECT_EQ(h->operand[0].data.variable.symbol, S(f));
    EXPECT_EQ(h->operand[0].data.variable.offset, 24);
    EXPECT_EQ(h->operand[0].data.variable.reloc, RELOCT_HIGH);
}

// Each line is the position and source line, each four wide, the mnemonic padded to six (banksel,
// seven letters, overflows), then tab-separated operands and "; comment"; literals print as
// lowercase hex.
TEST_F(GenLayer, ListingLineFormats) {
    TestSym f{"func"}, lab{"##label_2"}, user{"loop"}, x{"x"}, wreg{"WREG"}, t{"table"}, st{"_stack"};
    genFunctionBegin(S(f));
    for (int i = 0; i < 5; ++i) genInstruction(OP_NOP, nullptr);      // 0-4
    set_current_line(10);
    MachineInstruction* e = genInstruction(OP_MOVFP, nullptr);          // 5
    genVariableOperand(e, 0, S(x), 1, RELOCT_FILEREG);
    genVariableOperand(e, 1, S(wreg), 0, RELOCT_P);
    set_current_line(1234);
    e = genInstruction(OP_MOVLW, "Switch/case jump table");             // 6
    genLiteralOperand(e, 0, 0x1F);
    e = genInstruction(OP_GOTO, nullptr);                               // 7
    genVariableOperand(e, 0, S(lab), 0, RELOCT_GOTO);
    e = genInstruction(OP_GOTO, nullptr);                               // 8
    genVariableOperand(e, 0, S(user), 0, RELOCT_GOTO);
    e = genInstruction(OP_MOVLW, nullptr);                              // 9
    genVariableOperand(e, 0, S(t), 0, RELOCT_HIGH);
    e = genInstruction(OP_MOVLW, nullptr);                              // 10
    genVariableOperand(e, 0, S(t), 4, RELOCT_HIGH);
    e = genInstruction(OP_ADDWF, nullptr);                              // 11
    genVariableOperand(e, 0, S(st), 0, RELOCT_LOW);
    genLiteralOperand(e, 1, 1);
    e = genInstruction(OP_TABLRD, nullptr);                             // 12
    genLiteralOperand(e, 0, 0);
    genLiteralOperand(e, 1, 1);
    genVariableOperand(e, 2, S(x), 2, RELOCT_FILEREG);
    e = genInstruction(OP_TABLRD, nullptr);                             // 13
    genLiteralOperand(e, 0, 1);
    genLiteralOperand(e, 1, 0);
    genVariableOperand(e, 2, S(x), 0, RELOCT_FILEREG);
    e = genInstruction(OP_RETURN, "bye");                               // 14
    genLabel(S(lab));
    genLabel(S(user));
    e = genInstruction(OP_CALL, nullptr);                               // 15: call $-1
    genVariableOperand(e, 0, nullptr, -1, RELOCT_CALL);
    e = genInstruction(OP_BANKSEL, nullptr);                            // 16
    genVariableOperand(e, 0, S(x), 0, RELOCT_HIGH);
    genFunctionEnd(0);
    // Traced: goto ##label_2 at 7 lists as func+15 because the label is placed before entry 15,
    // and call $-1 at 15 lists as func+14; an offset past high() prints after it, and a variable
    // at offset 0 prints bare while a goto target prints "+ 0".
    std::string out = listing(S(f));
    const char* expected =
        "   0(   1):\tnop   \t\t\t\n"
        "   1(   1):\tnop   \t\t\t\n"
        "   2(   1):\tnop   \t\t\t\n"
        "   3(   1):\tnop   \t\t\t\n"
        "   4(   1):\tnop   \t\t\t\n"
        "   5(  10):\tmovfp \tx + 1,\tWREG\t\n"
        "   6(1234):\tmovlw \t0x1f\t\t\t; Switch/case jump table\n"
        "   7(1234):\tgoto  \tfunc + 15\t\t\n"
        "   8(1234):\tgoto  \tloop + 0\t\t\n"
        "   9(1234):\tmovlw \thigh( table )\t\t\n"
        "  10(1234):\tmovlw \thigh( table ) + 4\t\t\n"
        "  11(1234):\taddwf \t_stack,\t0x1\t\n"
        "  12(1234):\ttablrd\t0x0,\t0x1,\tx + 2\n"
        "  13(1234):\ttablrd\t0x1,\t0x0,\tx\n"
        "  14(1234):\treturn\t\t\t\t; bye\n"
        "  15(1234):\tcall  \tfunc + 14\t\t\n"
        "  16(1234):\tbanksel\thigh( x )\t\t\n";
    EXPECT_EQ(out, expected);
}

TEST_F(GenLayer, NoListingWithoutTheOption) {
    TestSym f{"f"};
    genInstruction(OP_NOP, nullptr);
    testing::internal::CaptureStdout();
    genResolveOperands(S(f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Twenty registers then main, in that order, so WREG is at index 10; TBLPTR and PROD are 16-bit
// unsigned and six registers are volatile.
TEST_F(GenLayer, SystemGlobalsAndMain) {
    genDeclareSystemGlobals();
    const char* names[] = {"INDF0", "FSR0",    "PCL",     "PCLATH", "ALUSTA", "T0STA", "CPUSTA",
                           "INTSTA", "INDF1",  "FSR1",    "WREG",   "TMR0L",  "TMR0H", "TBLPTR",
                           "TBLPTRL", "TBLPTRH", "BSR",   "PROD",   "PRODL",  "PRODH", "main"};
    ASSERT_EQ(globals.size(), 21u);
    for (size_t i = 0; i < 21; ++i) EXPECT_EQ(globals[i]->name, names[i]);
    for (size_t i = 0; i < 20; ++i) {
        const GenGlobalSpec& s = globals[i]->desc;
        EXPECT_EQ(s.storage_class, EXTERN_CLASS);
        EXPECT_EQ(s.location, RAM_LOCATION);
        EXPECT_EQ(s.range, NEAR_RANGE);
        EXPECT_EQ(s.bank_known, 1);
        EXPECT_EQ(s.bank, 0);
        EXPECT_EQ(s.bank_type, SFR_BANK);
        EXPECT_FALSE(s.is_function);
        bool wide = globals[i]->name == "TBLPTR" || globals[i]->name == "PROD";
        EXPECT_EQ(s.basetype, wide ? UNSIGNED_TYPE : UNSIGNED_CHAR_TYPE) << globals[i]->name;
        bool vol = globals[i]->name == "PCL" || globals[i]->name == "ALUSTA" || globals[i]->name == "CPUSTA" ||
                   globals[i]->name == "INTSTA" || globals[i]->name == "TMR0L" || globals[i]->name == "TMR0H";
        EXPECT_EQ(s.qualifier, vol ? VOLATILE_SQUAL : NO_SQUAL) << globals[i]->name;
    }
    const GenGlobalSpec& m = globals[20]->desc;
    EXPECT_TRUE(m.is_function);
    EXPECT_EQ(m.basetype, VOID_TYPE);
    EXPECT_EQ(m.storage_class, EXTERN_CLASS);
    EXPECT_EQ(m.location, RAM_LOCATION);
    EXPECT_EQ(m.range, NEAR_RANGE);           // the default data range
    EXPECT_EQ(m.function_range, NEAR_RANGE);  // the default program range
    EXPECT_EQ(genSystemGlobal("WREG"), S(*globals[10]));
}

// A fixed global is extern and takes the range and type it is given, here far.
TEST_F(GenLayer, FixedGlobalTakesItsAttributes) {
    Symbol* s = genDeclareFixedGlobal("AARGB0", UNSIGNED_CHAR_TYPE, NO_SQUAL, FAR_RANGE, RAM_LOCATION);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(T(s)->desc.storage_class, EXTERN_CLASS);
    EXPECT_EQ(T(s)->desc.range, FAR_RANGE);
    EXPECT_EQ(T(s)->desc.basetype, UNSIGNED_CHAR_TYPE);
}

// A name that no global has is internal error 999 and abandons compilation.
TEST_F(GenLayer, UnresolvedSystemGlobalIsFatal) {
    testing::internal::CaptureStdout();
    EXPECT_THROW(genSystemGlobal("NOPE"), AbandonCompilation);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(": 999: -internal- system global 'NOPE' not resolved\n"), std::string::npos) << out;
}

// declare_global returning nullptr is reported as out of memory, error 100, and abandons
// compilation.
TEST_F(GenLayer, SymbolThatCannotBeMadeIsOutOfMemory) {
    GenSymbolOps o = test_ops();
    o.declare_global = [](const GenGlobalSpec&) -> Symbol* { return nullptr; };
    genSetSymbolOps(o);
    testing::internal::CaptureStdout();
    EXPECT_THROW(genDeclareFunction("main"), AbandonCompilation);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("100: -internal- Out of memory"), std::string::npos);
}

}  // namespace

// The default accessors: the type model's Symbols and the file scope.
#include "semantic/defaults.h"
#include "semantic/ilayer.h"
#include "semantic/types.h"

namespace {

// Unlike GenLayer, symbols here are the type model's and globals go into a real file scope, which
// must exist before declaration and is released afterwards.
class GenLayerTypeModel : public testing::Test {
protected:
    void SetUp() override {
        reset_diagnostics_for_test();
        genResetForTest();
        genSetSymbolOps(genTypeModelSymbolOps());
        create_file_scope();
        genNewInstructionList();
    }
    void TearDown() override {
        genResetForTest();
        release_scopes();
        reset_diagnostics_for_test();
    }
};

// main is declared as a prototyped function declarator in ROM; WREG is near, so selecting it emits
// nothing.
TEST_F(GenLayerTypeModel, SystemGlobalsAreFileScopeSymbols) {
    genDeclareSystemGlobals();
    Symbol* wreg = genSystemGlobal("WREG");
    ASSERT_NE(wreg, nullptr);
    EXPECT_EQ(wreg, lookup_file("WREG"));
    EXPECT_EQ(wreg->storage_class, EXTERN_CLASS);
    EXPECT_EQ(wreg->basetype, UNSIGNED_CHAR_TYPE);
    EXPECT_EQ(wreg->range, NEAR_RANGE);
    EXPECT_EQ(wreg->location, RAM_LOCATION);
    EXPECT_EQ(wreg->bank_known, 1);
    EXPECT_EQ(wreg->bank_type, SFR_BANK);
    EXPECT_EQ(genSystemGlobal("ALUSTA")->qualifier, VOLATILE_SQUAL);
    EXPECT_EQ(genSystemGlobal("PROD")->basetype, UNSIGNED_TYPE);
    Symbol* m = genSystemGlobal("main");
    EXPECT_EQ(m->basetype, VOID_TYPE);
    ASSERT_TRUE(m->declarator_list);
    ASSERT_EQ(m->declarator_list->count, 1);
    const Declarator& d = *m->declarator_list->first();
    EXPECT_EQ(d.type, FUNCTION_DECLARATOR);
    EXPECT_EQ(d.prototyped, 1);
    EXPECT_EQ(d.location, ROM_LOCATION);
    EXPECT_EQ(genBankSelect(wreg), 0);  // near: nothing to select
    EXPECT_EQ(genInstructionList()->count, 0);
}

// far_x starts with an unknown bank and gets BANKSEL, which leaves no bank tracked; once it is
// given known GPR bank 3, MOVLR is emitted, and the label after these two instructions learns
// offset 2.
TEST_F(GenLayerTypeModel, LabelsAndBanksOfRealSymbols) {
    Symbol* x = genDeclareFixedGlobal("far_x", UNSIGNED_CHAR_TYPE, NO_SQUAL, FAR_RANGE, RAM_LOCATION);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(genBankSelect(x), 1);
    EXPECT_EQ(genLastInstruction()->opcode, OP_BANKSEL);
    x->bank_known = 1;
    x->bank = 3;
    x->bank_type = GPR_BANK;
    EXPECT_EQ(genBankSelect(x), 1);
    EXPECT_EQ(genLastInstruction()->opcode, OP_MOVLR);
    Symbol label;
    set_name(label.name, "##label_9");
    genLabel(&label);
    EXPECT_EQ(label.offset, 2);
}

// The defaults are restored before any assertion, so a failing ASSERT cannot leave them changed
// for later tests.
TEST_F(GenLayerTypeModel, LibrarySymbolsInTableOrder) {
    // The medium model: near data, far program memory.
    const range ram = get_ram_range_default(), rom = get_rom_range_default();
    set_ram_range_default(NEAR_RANGE);
    set_rom_range_default(FAR_RANGE);
    genDeclareLibrarySymbols();
    set_ram_range_default(ram);
    set_rom_range_default(rom);
    // Seventy-two symbols, in table order; REMB0 comes out far although the data default here is
    // near, while routines such as FXM1616U take the near data default and the far program
    // default.
    ASSERT_EQ(file_symbols()->count, 72);
    EXPECT_STREQ((*file_symbols()->first())->name.c_str(), "ACCB7");
    EXPECT_STREQ((*file_symbols()->last())->name.c_str(), "FXD3232S");
    Symbol* d = lookup_file("REMB0");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->storage_class, EXTERN_CLASS);
    EXPECT_EQ(d->basetype, UNSIGNED_CHAR_TYPE);
    EXPECT_EQ(d->range, FAR_RANGE);
    EXPECT_EQ(d->declared_only, 1);
    EXPECT_FALSE(d->declarator_list);
    Symbol* r = lookup_file("FXM1616U");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->basetype, VOID_TYPE);
    EXPECT_EQ(r->range, NEAR_RANGE);
    EXPECT_TRUE(is_function(r));
    EXPECT_EQ(function_range(r), FAR_RANGE);
    EXPECT_EQ(r->declarator_list->first()->prototyped, 1);
    EXPECT_EQ(r->declarator_list->first()->arguments, nullptr);
    EXPECT_EQ(get_symbol_location(r), ROM_LOCATION);
}

}  // namespace
