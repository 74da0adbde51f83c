// The assembly optimizer on instruction lists built by hand: branches and
// their targets, basic blocks, deleteMarked's renumbering, the branch and
// unreachable-code passes, and the register-content pass with every way an
// instruction can change W or BSR.
//
// Lists are built as code generation builds them (genInstruction and the
// operand setters on the current list) and resolved with genResolveOperands
// before the optimizer runs; results are compared as a compact text of the
// list, one entry a line: "POSITION mnemonic operands" for instructions,
// "NAME@POSITION:" for labels, "[begin]" and "[end@POSITION]" for the
// function's bounds, "*" after user-assembly (no_optimize) instructions.
// The optimizer's map from Symbols to numbers is tested on its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codegen/genlayer.h"
#include "codegen/optasm.h"
#include "codegen/optasm_internal.h"
#include "machine/mgproc.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

// A stand-in for the type model's Symbol, seen only through the accessors.
struct TestSym {
    std::string name;
    uint8_t range = NEAR_RANGE;
    int32_t bank_known = 0;
    int32_t bank = 0;
    uint8_t bank_type = SFR_BANK;
    int32_t offset = 0;
    bool label = false;
};

TestSym* T(Symbol* s) { return reinterpret_cast<TestSym*>(s); }
const TestSym* T(const Symbol* s) { return reinterpret_cast<const TestSym*>(s); }
Symbol* S(TestSym& t) { return reinterpret_cast<Symbol*>(&t); }

std::vector<std::unique_ptr<TestSym>> globals;

GenSymbolOps test_ops() {
    GenSymbolOps o;
    o.name = [](const Symbol* s) { return T(s)->name.c_str(); };
    o.range = [](const Symbol* s) { return T(s)->range; };
    o.bank_known = [](const Symbol* s) { return T(s)->bank_known; };
    o.bank = [](const Symbol* s) { return T(s)->bank; };
    o.bank_type = [](const Symbol* s) { return T(s)->bank_type; };
    o.offset = [](const Symbol* s) { return T(s)->offset; };
    o.set_offset = [](Symbol* s, int32_t v) { T(s)->offset = v; };
    o.declare_global = [](const GenGlobalSpec& desc) {
        auto t = std::make_unique<TestSym>();
        t->name = desc.name;
        t->range = desc.range;
        t->bank_known = desc.bank_known;
        t->bank = desc.bank;
        t->bank_type = desc.bank_type;
        globals.push_back(std::move(t));
        return S(*globals.back());
    };
    o.find_global = [](const char* name) -> Symbol* {
        for (auto& g : globals)
            if (g->name == name) return S(*g);
        return nullptr;
    };
    return o;
}

OptSymbolOps test_opt_ops() {
    OptSymbolOps o;
    o.is_label = [](const Symbol* s) { return T(s)->label; };
    return o;
}

class OptAsm : public testing::Test {
protected:
    void SetUp() override {
        reset_diagnostics_for_test();
        genResetForTest();
        genSetSymbolOps(test_ops());
        optSetSymbolOps(test_opt_ops());
        globals.clear();
        genDeclareSystemGlobals();
        set_branch_optimization(false);
        set_unreachable_code_removal(false);
        setProcessor(default_processor_id);
        set_current_line(1);
        genNewInstructionList();
        genFunctionBegin(S(f));
    }
    void TearDown() override {
        genResetForTest();
        genSetSymbolOps(genTypeModelSymbolOps());
        optSetSymbolOps(optTypeModelSymbolOps());
        set_branch_optimization(false);
        set_unreachable_code_removal(false);
        setProcessor(default_processor_id);
        reset_diagnostics_for_test();
    }

    static Symbol* R(const char* name) { return genSystemGlobal(name); }

    // movlw k, addlw k ...
    MachineInstruction* lit(uint8_t opcode, int32_t k) {
        MachineInstruction* e = genInstruction(opcode, nullptr);
        genLiteralOperand(e, 0, k);
        return e;
    }
    // An instruction on a register given by symbol, with the d, s or bit
    // operand when it is not negative.
    MachineInstruction* reg(uint8_t opcode, Symbol* file, int32_t second = -1, int32_t offset = 0) {
        MachineInstruction* e = genInstruction(opcode, nullptr);
        genVariableOperand(e, 0, file, offset, RELOCT_FILEREG);
        if (second >= 0) genLiteralOperand(e, 1, second);
        return e;
    }
    // The same on a register given by number.
    MachineInstruction* num(uint8_t opcode, int32_t address, int32_t second = -1) {
        MachineInstruction* e = genInstruction(opcode, nullptr);
        genLiteralOperand(e, 0, address);
        if (second >= 0) genLiteralOperand(e, 1, second);
        return e;
    }
    MachineInstruction* movfp(Symbol* file, Symbol* peripheral) {
        MachineInstruction* e = genInstruction(OP_MOVFP, nullptr);
        genVariableOperand(e, 0, file, 0, RELOCT_FILEREG);
        genVariableOperand(e, 1, peripheral, 0, RELOCT_P);
        return e;
    }
    MachineInstruction* movpf(Symbol* peripheral, Symbol* file) {
        MachineInstruction* e = genInstruction(OP_MOVPF, nullptr);
        genVariableOperand(e, 0, peripheral, 0, RELOCT_P);
        genVariableOperand(e, 1, file, 0, RELOCT_FILEREG);
        return e;
    }
    MachineInstruction* banksel(Symbol* s, int32_t offset = 0) {
        MachineInstruction* e = genInstruction(OP_BANKSEL, nullptr);
        genVariableOperand(e, 0, s, offset, RELOCT_HIGH);
        return e;
    }
    // goto/call to this instruction plus n ($+n), or to a symbol.
    MachineInstruction* relative(uint8_t opcode, int32_t n) {
        MachineInstruction* e = genInstruction(opcode, nullptr);
        genVariableOperand(e, 0, nullptr, n, opcode == OP_CALL ? RELOCT_CALL : RELOCT_GOTO);
        return e;
    }
    MachineInstruction* to(uint8_t opcode, Symbol* s, int32_t offset = 0) {
        MachineInstruction* e = genInstruction(opcode, nullptr);
        genVariableOperand(e, 0, s, offset, opcode == OP_CALL ? RELOCT_CALL : RELOCT_GOTO);
        return e;
    }
    MachineInstruction* op(uint8_t opcode) { return genInstruction(opcode, nullptr); }
    MachineInstruction* user(MachineInstruction* e) {
        e->no_optimize = 1;
        return e;
    }

    // Ends the function, resolves and optimizes.
    std::string optimized() {
        genFunctionEnd(0);
        genResolveOperands(S(f));
        optimizeAsm(S(f));
        return text();
    }

    static std::string operand_text(const Operand& o) {
        if (o.type == LITERAL_OPERAND) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(o.data.literal));
            return buffer;
        }
        if (o.type != VARIABLE_OPERAND) return "";
        std::string s = o.data.variable.symbol ? T(o.data.variable.symbol)->name : "$";
        if (o.data.variable.offset != 0) s += "+" + std::to_string(o.data.variable.offset);
        return s;
    }

    static std::string text() {
        std::string out;
        for (const MachineInstruction& e : *genInstructionList()) {
            switch (e.kind) {
            case INSTRUCTION_ENTRY: {
                out += std::to_string(e.offset) + " " + mgMnemonic(e.opcode);
                const char* separator = " ";
                for (const Operand& o : e.operand) {
                    if (o.type == NO_OPERAND) continue;
                    out += separator + operand_text(o);
                    separator = ",";
                }
                if (e.no_optimize) out += " *";
                break;
            }
            case LABEL_ENTRY: out += T(e.symbol)->name + "@" + std::to_string(e.offset) + ":"; break;
            case FUNCTION_BEGIN_ENTRY: out += "[begin]"; break;
            case FUNCTION_END_ENTRY: out += "[end@" + std::to_string(e.offset) + "]"; break;
            default: out += "[other@" + std::to_string(e.offset) + "]"; break;
            }
            out += "\n";
        }
        return out;
    }

    TestSym f{"f"};
    TestSym g{"g"};
    TestSym x{"x"};
    TestSym y{"y"};
    // Far data of a bank the linker chooses.
    TestSym far1{"far1", FAR_RANGE, 0};
    TestSym far2{"far2", FAR_RANGE, 0};
    // Far data of GPR bank 2, placed by a pragma.
    TestSym fixed{"fixed", FAR_RANGE, 1, 2, GPR_BANK};
    TestSym L1{"##label_1"}, L2{"##label_2"}, L3{"##label_3"}, L4{"##label_4"};
    TestSym loop{"loop"};  // a label the user wrote
};

// ---- Branches and their targets -------------------------------------------------

TEST_F(OptAsm, WhatIsABranch) {
    const uint8_t skips[] = {OP_BTFSC, OP_BTFSS, OP_CPFSEQ, OP_CPFSGT, OP_CPFSLT,
                             OP_DECFSZ, OP_DCFSNZ, OP_INCFSZ, OP_INFSNZ, OP_TSTFSZ};
    for (uint8_t s : skips) {
        MachineInstruction* e = reg(s, S(x), 1);
        EXPECT_TRUE(is_instruction_branch(*e)) << mgMnemonic(s);
        EXPECT_TRUE(is_conditional_branch(*e)) << mgMnemonic(s);
    }
    for (uint8_t b : {OP_CALL, OP_LCALL}) {
        EXPECT_TRUE(is_instruction_branch(*to(b, S(g))));
        EXPECT_TRUE(is_conditional_branch(*genLastInstruction()));
    }
    for (uint8_t b : {OP_GOTO, OP_RETURN, OP_RETFIE, OP_RETLW}) {
        MachineInstruction* e = b == OP_GOTO ? to(b, S(g)) : b == OP_RETLW ? lit(b, 1) : op(b);
        EXPECT_TRUE(is_instruction_branch(*e)) << mgMnemonic(b);
        EXPECT_FALSE(is_conditional_branch(*e)) << mgMnemonic(b);
    }
    // Writes of PCL, by name or number, through any operand, jump.
    MachineInstruction* pcl_writes[] = {
        reg(OP_MOVWF, R("PCL")),     num(OP_MOVWF, 2),           reg(OP_ADDWF, R("PCL"), 1),
        movfp(S(x), R("PCL")),       movpf(R("WREG"), R("PCL")), reg(OP_CLRF, R("PCL"), 1),
        reg(OP_INCFSZ, R("PCL"), 1), reg(OP_MOVWF, R("PCLATH"), -1, -1),
    };
    for (MachineInstruction* e : pcl_writes) {
        EXPECT_TRUE(is_instruction_branch(*e)) << text();
        EXPECT_FALSE(is_conditional_branch(*e)) << text();
    }
    // Reading PCL, or writing W from it, does not.
    EXPECT_FALSE(is_instruction_branch(*reg(OP_ADDWF, R("PCL"), 0)));
    EXPECT_FALSE(is_instruction_branch(*movfp(R("PCL"), R("WREG"))));
    EXPECT_FALSE(is_instruction_branch(*reg(OP_MOVWF, S(x))));
    EXPECT_FALSE(is_instruction_branch(*lit(OP_MOVLW, 2)));
    EXPECT_FALSE(is_instruction_branch(*genLabel(S(L1))));
}

TEST_F(OptAsm, BranchTargets) {
    MachineInstruction* skip = reg(OP_BTFSC, S(x), 3);  // 0
    MachineInstruction* far = to(OP_LCALL, S(g));       // 1
    MachineInstruction* back = relative(OP_GOTO, -2);   // 2: to 0
    MachineInstruction* ahead = to(OP_GOTO, S(L1));     // 3: to 6
    MachineInstruction* user_label = to(OP_GOTO, S(loop), 1);  // 4: to 9
    MachineInstruction* out = to(OP_GOTO, S(g));        // 5
    genLabel(S(L1));
    MachineInstruction* call_out = to(OP_CALL, S(g));   // 6
    MachineInstruction* absolute = num(OP_GOTO, 0x100);  // 7
    genLabel(S(loop));
    MachineInstruction* ret = op(OP_RETURN);            // 8
    MachineInstruction* jump = reg(OP_MOVWF, R("PCL"));  // 9
    MachineInstruction* self = relative(OP_CALL, 0);    // 10: to itself
    genFunctionEnd(0);
    genResolveOperands(S(f));
    InstructionList& list = *genInstructionList();
    EXPECT_EQ(branchTarget(S(f), list, *skip), 2);
    EXPECT_EQ(branchTarget(S(f), list, *far), 1);
    EXPECT_EQ(branchTarget(S(f), list, *back), -2);
    EXPECT_EQ(branchTarget(S(f), list, *ahead), 3);
    EXPECT_EQ(branchTarget(S(f), list, *user_label), 5);
    EXPECT_EQ(branchTarget(S(f), list, *out), 0);
    EXPECT_EQ(branchTarget(S(f), list, *call_out), 1);
    EXPECT_EQ(branchTarget(S(f), list, *absolute), 0);
    EXPECT_EQ(branchTarget(S(f), list, *ret), 0);
    EXPECT_EQ(branchTarget(S(f), list, *jump), 0);
    EXPECT_EQ(branchTarget(S(f), list, *self), 0);

    // Only a branch has a target.
    MachineInstruction plain;
    plain.opcode = OP_NOP;
    testing::internal::CaptureStderr();
    EXPECT_THROW(branchTarget(S(f), list, plain), AbandonCompilation);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'is_instruction_branch(ins)' at optasm"), std::string::npos);
}

TEST_F(OptAsm, GotoToALabelNeverPlacedIsFatal) {
    TestSym lost{"lost"};
    lost.label = true;
    to(OP_GOTO, S(lost));
    op(OP_RETURN);
    genFunctionEnd(0);
    genResolveOperands(S(f));
    testing::internal::CaptureStdout();
    EXPECT_THROW(optimizeAsm(S(f)), AbandonCompilation);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("999: -internal- unable to resolve label"), std::string::npos);
}

// ---- Basic blocks --------------------------------------------------------------------

TEST_F(OptAsm, BasicBlocksAndTheirSuccessors) {
    lit(OP_MOVLW, 1);                     // 0  block 0
    reg(OP_TSTFSZ, S(x));                 // 1  skip: 2 and 3 follow
    to(OP_GOTO, S(L1));                   // 2  block 1: to 6
    reg(OP_INCF, S(y), 1);                // 3  block 2
    genLabel(S(L2));                      //    (not a target: stays in block 2)
    reg(OP_DECF, S(y), 1);                // 4
    op(OP_RETURN);                        // 5
    genLabel(S(L1));                      //    belongs to block 2, before the leader
    to(OP_CALL, S(g));                    // 6  block 3: call, then 7
    to(OP_GOTO, S(L1));                   // 7  block 4: back to 6
    op(OP_NOP);                           // 8  block 5: nothing reaches it
    genFunctionEnd(0);
    genResolveOperands(S(f));
    std::vector<BasicBlock> blocks = buildBasicBlocks(S(f), *genInstructionList());
    ASSERT_EQ(blocks.size(), 6u);
    auto shape = [](const BasicBlock& b) {
        std::string s;
        for (const MachineInstruction* e : b.entries)
            s += e->kind == INSTRUCTION_ENTRY ? std::to_string(e->offset) + " " : e->kind == LABEL_ENTRY ? "L " : "- ";
        return s;
    };
    EXPECT_EQ(shape(blocks[0]), "- 0 1 ");  // the function's begin entry leads block 0
    EXPECT_EQ(shape(blocks[1]), "2 ");
    EXPECT_EQ(shape(blocks[2]), "3 L 4 5 L ");
    EXPECT_EQ(shape(blocks[3]), "6 ");
    EXPECT_EQ(shape(blocks[4]), "7 ");
    EXPECT_EQ(shape(blocks[5]), "8 - ");
    EXPECT_EQ(blocks[0].successors, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(blocks[1].successors, (std::vector<int32_t>{3}));
    EXPECT_TRUE(blocks[2].successors.empty());
    EXPECT_EQ(blocks[3].successors, (std::vector<int32_t>{4}));
    EXPECT_EQ(blocks[4].successors, (std::vector<int32_t>{3}));
    EXPECT_TRUE(blocks[5].successors.empty());
    for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].number, static_cast<int32_t>(i));
}

TEST_F(OptAsm, PositionsOutOfOrderFailTheCheck) {
    op(OP_NOP);
    op(OP_NOP)->offset = 5;
    testing::internal::CaptureStderr();
    EXPECT_THROW(buildBasicBlocks(S(f), *genInstructionList()), AbandonCompilation);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'i == ins->offset' at optasm"), std::string::npos);
}

// ---- deleteMarked --------------------------------------------------------------------

// Deleting the instruction at position 0: a branch to position 0 keeps
// naming position 0 (now the instruction that moved there); branches
// behind it move down, as do the labels behind it and their symbols.
TEST_F(OptAsm, DeletingThePositionZeroKeepsATargetAtZero) {
    lit(OP_MOVLW, 1)->remove = 1;  // 0
    relative(OP_GOTO, -1);         // 1: to 0
    relative(OP_GOTO, 1);          // 2: to 3
    genLabel(S(loop));
    op(OP_NOP);                    // 3
    to(OP_GOTO, S(loop), 1);       // 4: to 4
    genFunctionEnd(0);
    genResolveOperands(S(f));
    deleteMarked(S(f), *genInstructionList());
    EXPECT_EQ(text(),
              "[begin]\n"
              "0 goto f\n"
              "1 goto f+2\n"
              "loop@2:\n"
              "2 nop\n"
              "3 goto loop+1\n"
              "[end@4]\n");
    EXPECT_EQ(loop.offset, 2);
    EXPECT_EQ(genInstructionList()->count, 7);
}

// A label right in front of the deleted instruction keeps its position,
// and so does a branch to the deleted instruction; a branch relative to
// that label moves down by the deletion between them.
TEST_F(OptAsm, DeletingTheInstructionAtALabelKeepsTheLabel) {
    op(OP_NOP);                              // 0
    genLabel(S(loop));
    lit(OP_MOVLW, 1)->remove = 1;            // 1
    to(OP_GOTO, S(loop), 1);                 // 2: to 2
    relative(OP_GOTO, -2);                   // 3: to 1, the deleted one
    relative(OP_GOTO, 1);                    // 4: to 5
    genLabel(S(L1));
    MachineInstruction* high = lit(OP_MOVLW, 0);  // 5: high(f + 7)
    genVariableOperand(high, 0, nullptr, 2, RELOCT_HIGH);
    lit(OP_MOVLW, 2)->remove = 1;            // 6
    user(lit(OP_MOVLW, 3))->remove = 1;      // 7: user assembly stays
    op(OP_RETURN);                           // 8
    genFunctionEnd(0);
    genResolveOperands(S(f));
    deleteMarked(S(f), *genInstructionList());
    EXPECT_EQ(text(),
              "[begin]\n"
              "0 nop\n"
              "loop@1:\n"
              "1 goto loop\n"
              "2 goto f+1\n"
              "3 goto f+4\n"
              "##label_1@4:\n"
              "4 movlw f+5\n"
              "5 movlw 0x3 *\n"
              "6 return\n"
              "[end@7]\n");
    EXPECT_EQ(loop.offset, 1);
    EXPECT_EQ(L1.offset, 4);
}

// ---- Register contents ------------------------------------------------------------------

TEST_F(OptAsm, RepeatedBankselOfTheSameObjectGoesUnlessALabelComesBetween) {
    banksel(S(far1));      // 0
    reg(OP_MOVWF, S(far1));  // 1
    banksel(S(far1));      // 2: deleted
    reg(OP_INCF, S(far1), 1);  // 3
    banksel(S(far1), 1);   // 4: another byte may lie in another bank
    banksel(S(far2));      // 5
    banksel(S(far1));      // 6: far2's selection came between
    relative(OP_GOTO, 3);  // 7: to 10
    genLabel(S(L1));
    banksel(S(far1));      // 8
    genLabel(S(L2));
    banksel(S(far1));      // 9: a label even no branch names ends what is known
    genLabel(S(L3));
    banksel(S(far1));      // 10: a branch target
    op(OP_RETURN);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 banksel far1\n"
              "1 movwf far1\n"
              "2 incf far1,0x1\n"
              "3 banksel far1+1\n"
              "4 banksel far2\n"
              "5 banksel far1\n"
              "6 goto f+9\n"
              "##label_1@7:\n"
              "7 banksel far1\n"
              "##label_2@8:\n"
              "8 banksel far1\n"
              "##label_3@9:\n"
              "9 banksel far1\n"
              "10 return\n"
              "[end@11]\n");
}

TEST_F(OptAsm, RepeatedLoadsOfW) {
    lit(OP_MOVLW, 5);       // stays
    reg(OP_MOVWF, S(x));
    lit(OP_MOVLW, 5);       // deleted
    lit(OP_ADDLW, 1);       // W = 6
    lit(OP_MOVLW, 6);       // deleted
    lit(OP_ANDLW, 0x0C);    // W = 4
    lit(OP_IORLW, 0x21);    // W = 0x25
    lit(OP_XORLW, 0x0F);    // W = 0x2A
    lit(OP_MOVLW, 0x2A);    // deleted
    lit(OP_MOVLW, 0x12A);   // the field holds 0x2A: deleted
    reg(OP_CLRF, S(x), 0);  // W = 0 too
    lit(OP_MOVLW, 0);       // deleted
    reg(OP_SETF, S(y), 1);  // y only
    lit(OP_MOVLW, 0);       // deleted
    reg(OP_CLRF, R("WREG"), 1);  // W is 0 already: deleted
    reg(OP_SETF, R("WREG"), 1);  // W = 0xFF
    lit(OP_MOVLW, 0xFF);    // deleted
    op(OP_RETURN);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 movlw 0x5\n"
              "1 movwf x\n"
              "2 addlw 0x1\n"
              "3 andlw 0xc\n"
              "4 iorlw 0x21\n"
              "5 xorlw 0xf\n"
              "6 clrf x,0x0\n"
              "7 setf y,0x1\n"
              "8 setf WREG,0x1\n"
              "9 return\n"
              "[end@10]\n");
}

TEST_F(OptAsm, BitsOfBsrAndW) {
    lit(OP_MOVLR, 1);            // BSR high nibble 1
    reg(OP_BSF, R("BSR"), 4);    // known to be 1: deleted
    reg(OP_BCF, R("BSR"), 5);    // known to be 0: deleted
    reg(OP_BSF, R("BSR"), 7);    // changes it
    lit(OP_MOVLR, 9);            // 0x90 is known: deleted
    lit(OP_MOVLB, 3);            // low nibble 3
    lit(OP_MOVLB, 0x13);         // the field holds 3: deleted
    reg(OP_CLRF, R("BSR"), 1);   // BSR = 0
    lit(OP_MOVLB, 0);            // deleted
    lit(OP_MOVLR, 0);            // deleted
    reg(OP_BCF, R("WREG"), 0);   // W partly known: bit 0 clear
    reg(OP_BCF, R("WREG"), 8);   // the field holds bit 0: deleted
    lit(OP_MOVLW, 0);            // not all of W is known: stays
    reg(OP_BCF, R("WREG"), 0);   // deleted
    op(OP_RETURN);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 movlr 0x1\n"
              "1 bsf BSR,0x7\n"
              "2 movlb 0x3\n"
              "3 clrf BSR,0x1\n"
              "4 bcf WREG,0x0\n"
              "5 movlw 0x0\n"
              "6 return\n"
              "[end@7]\n");
}

// clrf BSR with s = 0 also clears W: it stays unless W was 0 as well.
TEST_F(OptAsm, ClearingBsrAndW) {
    reg(OP_CLRF, R("BSR"), 1);  // 0
    reg(OP_CLRF, R("BSR"), 0);  // stays: W was not known
    reg(OP_CLRF, R("BSR"), 0);  // deleted: both are 0
    lit(OP_MOVLW, 0);           // deleted
    op(OP_RETURN);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 clrf BSR,0x1\n"
              "1 clrf BSR,0x0\n"
              "2 return\n"
              "[end@3]\n");
}

// sublw forgets W (its result is k - W, and the carry of the flags comes
// from that too); so does a literal operation on a W that is only partly
// known (addlw carries between bits).
TEST_F(OptAsm, SublwAndLiteralOperationsOnAPartlyKnownW) {
    lit(OP_MOVLW, 5);
    lit(OP_SUBLW, 3);
    lit(OP_MOVLW, 2);            // stays
    movfp(S(x), R("WREG"));
    reg(OP_BSF, R("WREG"), 0);   // bit 0 of W known to be 1
    lit(OP_ADDLW, 1);            // flips bit 0
    reg(OP_BSF, R("WREG"), 0);   // stays
    reg(OP_BSF, R("WREG"), 0);   // deleted
    lit(OP_ANDLW, 0xFE);
    reg(OP_BSF, R("WREG"), 0);   // stays
    op(OP_RETURN);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 movlw 0x5\n"
              "1 sublw 0x3\n"
              "2 movlw 0x2\n"
              "3 movfp x,WREG\n"
              "4 bsf WREG,0x0\n"
              "5 addlw 0x1\n"
              "6 bsf WREG,0x0\n"
              "7 andlw 0xfe\n"
              "8 bsf WREG,0x0\n"
              "9 return\n"
              "[end@10]\n");
}

// Every way an instruction can change W: each is followed by a load of the
// value W held before, which must stay.
TEST_F(OptAsm, EverythingThatWritesWForgetsIt) {
    Symbol* w = R("WREG");
    std::vector<std::function<void()>> writers = {
        [&] { movfp(S(x), w); },
        [&] { movpf(R("PRODL"), w); },
        [&] { reg(OP_ADDWF, S(x), 0); },         // destination W
        [&] { genInstruction(OP_ADDWF, nullptr); genVariableOperand(genLastInstruction(), 0, S(x), 0, RELOCT_FILEREG); },  // no d: 0
        [&] { reg(OP_SWAPF, w, 1); },
        [&] { num(OP_ADDWF, 0x0A, 1); },         // WREG by number
        [&] { num(OP_RLNCF, 0x10A, 1); },        // the field holds 0x0A
        [&] { reg(OP_INCF, R("FSR1"), 1, 1); },  // FSR1 + 1 is WREG
        [&] { reg(OP_MOVWF, R("INDF0")); },      // FSR0 may point at WREG
        [&] { num(OP_CLRF, 8, 1); },             // INDF1
        [&] { reg(OP_COMF, S(x), 1, 0); genLastInstruction()->operand[0].data.variable.reloc = RELOCT_HIGH; },
        [&] { genInstruction(OP_TABLRD, nullptr); genLiteralOperand(genLastInstruction(), 0, 0);
              genLiteralOperand(genLastInstruction(), 1, 1); genVariableOperand(genLastInstruction(), 2, w, 0, RELOCT_FILEREG); },
        [&] { genInstruction(OP_TLRD, nullptr); genLiteralOperand(genLastInstruction(), 0, 1);
              genVariableOperand(genLastInstruction(), 1, w, 0, RELOCT_FILEREG); },
        [&] { reg(OP_DAW, S(x), 1); },
        [&] { reg(OP_NEGW, S(x), 0); },
        [&] { reg(OP_BTG, w, 3); },
        [&] { lit(OP_ADDLW, 1); genLastInstruction()->operand[0].type = VARIABLE_OPERAND; },
        [&] { op(OP_MOVF); },                    // no QX instruction: anything
    };
    int value = 0;
    for (auto& write : writers) {
        lit(OP_MOVLW, ++value);
        write();
        lit(OP_MOVLW, value);
    }
    op(OP_RETURN);
    optimized();
    int loads = 0;
    for (const MachineInstruction& e : *genInstructionList())
        if (e.kind == INSTRUCTION_ENTRY && e.opcode == OP_MOVLW) ++loads;
    EXPECT_EQ(loads, static_cast<int>(2 * writers.size())) << text();
}

// And what leaves W alone keeps it known.
TEST_F(OptAsm, WhatLeavesWAloneKeepsItKnown) {
    lit(OP_MOVLW, 7);
    reg(OP_MOVWF, S(x));
    reg(OP_MOVWF, R("WREG"));
    reg(OP_ADDWF, S(x), 1);
    reg(OP_CLRF, S(y), 1);
    movfp(S(x), R("PRODL"));
    movpf(R("WREG"), S(y));
    reg(OP_MULWF, S(x));
    reg(OP_INCF, R("FSR0"), 1);
    reg(OP_INCF, R("TBLPTR"), 1, 1);
    reg(OP_BSF, S(x), 3);
    lit(OP_MOVLB, 1);
    op(OP_NOP);
    lit(OP_MOVLW, 7);  // deleted
    op(OP_RETURN);
    std::string out = optimized();
    EXPECT_EQ(out.find("movlw 0x7"), out.rfind("movlw 0x7")) << out;
    EXPECT_EQ(genInstructionList()->count, 16);
}

TEST_F(OptAsm, EverythingThatWritesBsrForgetsIt) {
    Symbol* bsr = R("BSR");
    std::vector<std::function<void()>> writers = {
        [&] { reg(OP_MOVWF, bsr); },
        [&] { movfp(S(x), bsr); },
        [&] { movpf(R("WREG"), bsr); },
        [&] { reg(OP_INCF, bsr, 1); },
        [&] { num(OP_DECF, 0x0F, 1); },
        [&] { reg(OP_INCF, R("TBLPTR"), 1, 2); },  // TBLPTR + 2 is BSR
        [&] { reg(OP_BTG, bsr, 4); },
        [&] { reg(OP_MOVWF, R("INDF1")); },
        [&] { lit(OP_MOVLR, 0); genLastInstruction()->operand[0].type = VARIABLE_OPERAND; },
        [&] { banksel(S(fixed)); },  // the linker decides what it selects
        [&] { op(OP_MOVF); },
    };
    int bank = 0;
    for (auto& write : writers) {
        lit(OP_MOVLB, ++bank);
        write();
        lit(OP_MOVLB, bank);
    }
    op(OP_RETURN);
    optimized();
    int selections = 0;
    for (const MachineInstruction& e : *genInstructionList())
        if (e.kind == INSTRUCTION_ENTRY && e.opcode == OP_MOVLB) ++selections;
    EXPECT_EQ(selections, static_cast<int>(2 * writers.size())) << text();
}

// Nothing is carried across a call, a skip or a jump, or into user
// assembly's deletions; a local that is merely named WREG is data.
TEST_F(OptAsm, NothingCarriedAcrossBranches) {
    TestSym local_w{"WREG"};
    lit(OP_MOVLW, 1);          // 0
    to(OP_CALL, S(g));         // 1
    lit(OP_MOVLW, 1);          // 2: after a call
    reg(OP_TSTFSZ, S(x));      // 3
    lit(OP_MOVLW, 1);          // 4: guarded by the skip
    lit(OP_MOVLW, 1);          // 5: the skip's target
    user(lit(OP_MOVLW, 1));    // 6: user assembly stays
    reg(OP_SETF, S(local_w), 1);  // 7
    lit(OP_MOVLW, 0xFF);       // 8
    reg(OP_MOVWF, R("PCL"));   // 9: a jump
    lit(OP_MOVLW, 0xFF);       // 10
    num(OP_MOVWF, 2);          // 11: a jump, by number
    lit(OP_MOVLW, 0xFF);       // 12
    lit(OP_MOVLW, 0xFF);       // 13: deleted
    op(OP_RETURN);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 movlw 0x1\n"
              "1 call g\n"
              "2 movlw 0x1\n"
              "3 tstfsz x\n"
              "4 movlw 0x1\n"
              "5 movlw 0x1\n"
              "6 movlw 0x1 *\n"
              "7 setf WREG,0x1\n"
              "8 movlw 0xff\n"
              "9 movwf PCL\n"
              "10 movlw 0xff\n"
              "11 movwf 0x2\n"
              "12 movlw 0xff\n"
              "13 return\n"
              "[end@14]\n");
}

TEST_F(OptAsm, Qx100DeletesGprBankSelections) {
    setProcessor(QX100_ID);
    lit(OP_MOVLR, 1);               // deleted
    reg(OP_MOVWF, S(x));
    banksel(S(fixed));              // deleted: a GPR bank the compiler knows
    lit(OP_MOVLB, 1);               // stays
    banksel(S(far1));               // stays: the linker decides
    user(lit(OP_MOVLR, 2));         // user assembly stays
    reg(OP_TSTFSZ, S(x));
    lit(OP_MOVLR, 3);               // stays: the skip guards it
    reg(OP_MOVWF, S(x));
    op(OP_RETURN);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 movwf x\n"
              "1 movlb 0x1\n"
              "2 banksel far1\n"
              "3 movlr 0x2 *\n"
              "4 tstfsz x\n"
              "5 movlr 0x3\n"
              "6 movwf x\n"
              "7 return\n"
              "[end@8]\n");
}

// What the optimizer learns of a symbol holds for one function only: the
// same Symbol may name data in one function and W in the next.
TEST_F(OptAsm, RegistersAreRecognisedAfreshInEachFunction) {
    Symbol* w = R("WREG");
    TestSym& wreg = *T(w);
    wreg.name = "wreg_data";
    lit(OP_MOVLW, 1);
    reg(OP_INCF, w, 1);  // data: W still holds 1
    lit(OP_MOVLW, 1);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 movlw 0x1\n"
              "1 incf wreg_data,0x1\n"
              "[end@2]\n");

    wreg.name = "WREG";
    genNewInstructionList();
    genFunctionBegin(S(g));
    lit(OP_MOVLW, 1);
    reg(OP_INCF, w, 1);  // W itself
    lit(OP_MOVLW, 1);
    genFunctionEnd(0);
    genResolveOperands(S(g));
    optimizeAsm(S(g));
    EXPECT_EQ(text(),
              "[begin]\n"
              "0 movlw 0x1\n"
              "1 incf WREG,0x1\n"
              "2 movlw 0x1\n"
              "[end@3]\n");
}

// An instruction marked before the optimizer runs goes with the rest.
TEST_F(OptAsm, InstructionsMarkedBeforehandGo) {
    op(OP_NOP);
    lit(OP_MOVLW, 1)->remove = 1;
    op(OP_RETURN);
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 nop\n"
              "1 return\n"
              "[end@2]\n");
}

TEST_F(OptAsm, AFunctionOfOneEntryIsLeftAlone) {
    genNewInstructionList();
    lit(OP_MOVLW, 1)->remove = 1;
    optimizeAsm(S(f));
    EXPECT_EQ(genInstructionList()->count, 1);
}

// ---- Branch threading (/Ob) --------------------------------------------------------------

// A goto to a goto, to a return and to a retlw, and a bit test that jumps
// over one instruction.
class OptAsmThreading : public OptAsm {
protected:
    void build() {
        to(OP_GOTO, S(L1));      // 0
        to(OP_GOTO, S(L3));      // 1
        to(OP_GOTO, S(L4));      // 2
        genLabel(S(L1));
        to(OP_GOTO, S(L2));      // 3
        genLabel(S(L3));
        op(OP_RETURN);           // 4
        genLabel(S(L4));
        lit(OP_RETLW, 9);        // 5
        genLabel(S(L2));
        reg(OP_BTFSC, S(x), 1);  // 6
        relative(OP_GOTO, 2);    // 7
        reg(OP_INCF, S(y), 1);   // 8
        op(OP_RETURN);           // 9
    }
};

TEST_F(OptAsmThreading, OffByDefault) {
    build();
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 goto f+3\n"
              "1 goto f+4\n"
              "2 goto f+5\n"
              "##label_1@3:\n"
              "3 goto f+6\n"
              "##label_3@4:\n"
              "4 return\n"
              "##label_4@5:\n"
              "5 retlw 0x9\n"
              "##label_2@6:\n"
              "6 btfsc x,0x1\n"
              "7 goto f+9\n"
              "8 incf y,0x1\n"
              "9 return\n"
              "[end@10]\n");
}

TEST_F(OptAsmThreading, GotosAndBitTests) {
    set_branch_optimization(true);
    build();
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 goto f+6\n"
              "1 return\n"
              "2 retlw 0x9\n"
              "##label_1@3:\n"
              "3 goto f+6\n"
              "##label_3@4:\n"
              "4 return\n"
              "##label_4@5:\n"
              "5 retlw 0x9\n"
              "##label_2@6:\n"
              "6 btfss x,0x1\n"
              "7 incf y,0x1\n"
              "8 return\n"
              "[end@9]\n");
}

// The bit test keeps its goto where taking it out would change what runs:
// when something jumps to the goto, when a label stands in front of it,
// when a skip guards the test, and in user assembly.
TEST_F(OptAsm, BitTestKeepsItsGotoWhereItMatters) {
    set_branch_optimization(true);
    reg(OP_BTFSC, S(x), 1);   // 0
    relative(OP_GOTO, 2);     // 1: the target of 9
    op(OP_NOP);               // 2
    reg(OP_BTFSS, S(x), 2);   // 3
    genLabel(S(L1));
    relative(OP_GOTO, 2);     // 4
    op(OP_NOP);               // 5
    reg(OP_TSTFSZ, S(y));     // 6
    reg(OP_BTFSC, S(x), 3);   // 7: guarded
    relative(OP_GOTO, 2);     // 8
    relative(OP_CALL, -8);    // 9: to 1
    user(reg(OP_BTFSC, S(x), 4));  // 10
    relative(OP_GOTO, 2);     // 11
    op(OP_NOP);               // 12
    reg(OP_BTFSC, S(x), 5);   // 13
    user(relative(OP_GOTO, 2));  // 14
    op(OP_NOP);               // 15
    reg(OP_BTFSS, S(x), 6);   // 16
    relative(OP_GOTO, 3);     // 17: over two
    op(OP_NOP);
    op(OP_NOP);
    op(OP_NOP);
    op(OP_RETURN);
    genFunctionEnd(0);
    genResolveOperands(S(f));
    const std::string before = text();
    optimizeAsm(S(f));
    EXPECT_EQ(text(), before);
}

// ---- Unreachable code (/Ou) ----------------------------------------------------------------

TEST_F(OptAsm, UnreachableBlocksGo) {
    set_unreachable_code_removal(true);
    reg(OP_TSTFSZ, S(x));     // 0
    to(OP_GOTO, S(L2));       // 1: to 9
    lit(OP_MOVLW, 1);         // 2
    op(OP_RETURN);            // 3
    lit(OP_MOVLW, 2);         // 4: dead
    genLabel(S(L1));          //    a label no branch names
    reg(OP_MOVWF, S(x));      // 5: dead
    to(OP_GOTO, S(L3));       // 6: dead, and the only way to 7
    genLabel(S(L3));
    reg(OP_INCF, S(x), 1);    // 7: dead one round later
    op(OP_RETURN);            // 8
    genLabel(S(L2));
    reg(OP_DECF, S(x), 1);    // 9
    relative(OP_GOTO, 2);     // 10: to 12
    op(OP_NOP);               // 11: dead
    user(op(OP_NOP));         // 12: user assembly
    op(OP_RETURN);            // 13
    user(op(OP_NOP));         // 14: dead but user assembly
    op(OP_NOP);               // 15: dead
    op(OP_RETURN);            // 16: dead
    genLabel(S(loop));        //    a label the user wrote: its block stays
    op(OP_NOP);               // 17
    op(OP_RETURN);            // 18
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "0 tstfsz x\n"
              "1 goto f+4\n"
              "2 movlw 0x1\n"
              "3 return\n"
              "##label_1@4:\n"
              "##label_3@4:\n"
              "##label_2@4:\n"
              "4 decf x,0x1\n"
              "5 goto f+6\n"
              "6 nop *\n"
              "7 return\n"
              "8 nop *\n"
              "loop@9:\n"
              "9 nop\n"
              "10 return\n"
              "[end@11]\n");
    EXPECT_EQ(L2.offset, 4);
    EXPECT_EQ(loop.offset, 9);
}

TEST_F(OptAsm, TheFirstBlockAlwaysStays) {
    set_unreachable_code_removal(true);
    genLabel(S(L1));
    lit(OP_MOVLW, 1);         // 0
    to(OP_GOTO, S(L1));       // 1
    op(OP_NOP);               // 2: dead
    EXPECT_EQ(optimized(),
              "[begin]\n"
              "##label_1@0:\n"
              "0 movlw 0x1\n"
              "1 goto f\n"
              "[end@2]\n");
}

// ---- The map from Symbols to numbers ------------------------------------------------------

// Keys are addresses; neighbouring bytes share their hash's input (the low
// three bits are dropped), so runs of them collide and probe.
const Symbol* key(std::vector<char>& storage, size_t i) { return reinterpret_cast<const Symbol*>(&storage[i]); }

TEST(OptAsmSymbolMap, SetsFindsAndReplaces) {
    std::vector<char> storage(64);
    optasm::SymbolMap map;
    EXPECT_EQ(map.find(key(storage, 0)), nullptr);
    map.set(key(storage, 0), 7);
    map.set(key(storage, 1), -3);
    map.set(key(storage, 0), 9);
    ASSERT_NE(map.find(key(storage, 0)), nullptr);
    EXPECT_EQ(*map.find(key(storage, 0)), 9);
    EXPECT_EQ(*map.find(key(storage, 1)), -3);
    EXPECT_EQ(map.find(key(storage, 2)), nullptr);
    EXPECT_EQ(map.size(), 2u);
}

TEST(OptAsmSymbolMap, GrowsAndKeepsEveryKey) {
    std::vector<char> storage(5000);
    optasm::SymbolMap map;
    for (size_t i = 0; i < storage.size(); i += 3) map.set(key(storage, i), static_cast<int32_t>(i));
    EXPECT_EQ(map.size(), (storage.size() + 2) / 3);
    for (size_t i = 0; i < storage.size(); ++i) {
        const int32_t* found = map.find(key(storage, i));
        if (i % 3 == 0) {
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(*found, static_cast<int32_t>(i));
        } else {
            EXPECT_EQ(found, nullptr) << i;
        }
    }
}

TEST(OptAsmSymbolMap, ClearForgetsEverything) {
    std::vector<char> storage(300);
    optasm::SymbolMap map;
    for (size_t i = 0; i < 200; ++i) map.set(key(storage, i), 1);
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    for (size_t i = 0; i < 200; ++i) EXPECT_EQ(map.find(key(storage, i)), nullptr) << i;
    // Filled again, past the size it had: old entries stay gone.
    for (size_t i = 100; i < 300; ++i) map.set(key(storage, i), 2);
    EXPECT_EQ(map.size(), 200u);
    for (size_t i = 0; i < 300; ++i) {
        const int32_t* found = map.find(key(storage, i));
        if (i < 100) {
            EXPECT_EQ(found, nullptr) << i;
        } else {
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(*found, 2);
        }
    }
}

}  // namespace
