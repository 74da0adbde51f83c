// The inline assembler: the mnemonic table, each operand form read from
// source text through the lexer, the words the encoder makes of the
// entries, expression folding, high/low, labels and `$`, and the
// diagnostics of faulty blocks.
#include "parser/inline_asm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../semantic/statement_fixture.h"
#include "../support/temp_file.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "source/input.h"
#include "source/preprocessor.h"
#include "source/scanner.h"

using namespace semantic_test;

namespace {

// The core number handed to mgEncodeInstruction when OperandFormsEncode turns each entry into its
// word.
constexpr uint8_t qx_core = 2;

// StatementTest with a file scope and the inline assembler in place; TearDown undoes SetUp's work
// before the base teardown, so fresh() can give each table row the same starting state.
class InlineAsm : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        create_file_scope();
        install_inline_assembler();
    }
    void TearDown() override {
        preprocessor_cleanup();
        close_input_sources();
        // Clears the block reader, so no later test starts with the one this test used.
        set_assembly_block_reader(nullptr);
        StatementTest::TearDown();
    }

    // Declares an external unsigned char (or function) at file scope.
    Symbol* global(const char* name) {
        // Declared as unsigned char, so the tests that use it as a file register or call target
        // work on a plain data symbol.
        var(name, basic(UNSIGNED_CHAR_TYPE));
        return lookup_file(name);
    }

    // Reads `text` (which holds one block) inside the function f; the
    // diagnostics land in `diagnostics`.
    std::vector<MachineInstruction*> read(const std::string& text, bool in_function = true) {
        // Inside a function, begin opens f and finish closes it, which fills diagnostics; outside,
        // capture() collects output and shown() hands it over after the block.
        Symbol* f = in_function ? begin(VOID_TYPE) : nullptr;
        if (!in_function) capture();
        // The scratch file is rewritten on every call, so each read sees only this block's text.
        std::ofstream(path_, std::ios::binary) << text;
        set_current_file_name("t.c");
        EXPECT_TRUE(open_main_source(path_));
        preprocessor_start({});
        int token = yylex();
        // The whole block arrives as one ASM_BEGIN token whose value carries the entry list.
        EXPECT_EQ(token, ASM_BEGIN);
        block_.reset(yylval.assembly);
        // After reset, block_ owns the list; clearing yylval.assembly leaves no second pointer to
        // it.
        yylval.assembly = nullptr;
        // The token after the block shows where the lexer resumed after _endasm.
        after_ = yylex();
        if (in_function) finish(f);
        else diagnostics = shown();
        std::vector<MachineInstruction*> entries;
        // With no block, the list comes back empty.
        if (block_)
            for (MachineInstruction& e : *block_) entries.push_back(&e);
        return entries;
    }

    // A clean state for the next row of a table.
    void fresh() {
        // Table tests call this before every row, the first included; gtest's own SetUp and
        // TearDown still run around the whole test.
        TearDown();
        SetUp();
    }

    ScratchFile scratch_{"quarn-asm"};
    // Declared after scratch_, so the scratch file already exists when its path is taken.
    std::string path_ = scratch_.path();
    // Holds the last block read, keeping the entry pointers that read returned alive until the
    // next read.
    std::unique_ptr<List<MachineInstruction>> block_;
    int after_ = 0;  // the token after the block
};

// Checks a symbolic operand.
void expect_symbolic(const Operand& op, const Symbol* s, int32_t offset, int32_t reloc) {
    // A symbolic operand names its symbol, a constant offset and the relocation kind the mnemonic
    // gave it; a null symbol stands for `$`.
    EXPECT_EQ(op.type, VARIABLE_OPERAND);
    EXPECT_EQ(op.data.variable.symbol, s);
    EXPECT_EQ(op.data.variable.offset, offset);
    EXPECT_EQ(op.data.variable.reloc, reloc);
}

TEST(AsmMnemonicTable, EveryMnemonicTokenHasItsOpcodeAndNothingElseIsAMnemonic) {
    struct Row {
        int token;
        uint8_t opcode;
        AsmForm form;
    };
    const Row rows[] = {
        {ASM_STOP, OP_STOP, AsmForm::None},       {ASM_CLRWDT, OP_CLRWDT, AsmForm::None},
        {ASM_LOG, OP_LOG, AsmForm::None},         {ASM_PAUSE, OP_PAUSE, AsmForm::None},
        {ASM_MOVWF, OP_MOVWF, AsmForm::K},        {ASM_TSTFSZ, OP_TSTFSZ, AsmForm::K},
        {ASM_NEGW, OP_NEGW, AsmForm::FD},         {ASM_SETF, OP_SETF, AsmForm::FD},
        {ASM_DCFSNZ, OP_DCFSNZ, AsmForm::FD},     {ASM_BTG, OP_BTG, AsmForm::FB},
        {ASM_CALL, OP_CALL, AsmForm::Call},       {ASM_GOTO, OP_GOTO, AsmForm::Goto},
        {ASM_LCALL, OP_LCALL, AsmForm::LCall},    {ASM_MOVFP, OP_MOVFP, AsmForm::FP},
        {ASM_MOVPF, OP_MOVPF, AsmForm::PF},       {ASM_MOVLB, OP_MOVLB, AsmForm::Bank},
        {ASM_MOVLR, OP_MOVLR, AsmForm::RegisterBank}, {ASM_TABLWT, OP_TABLWT, AsmForm::TIF},
        {ASM_TLRD, OP_TLRD, AsmForm::TF},         {ASM_BANKSEL, OP_BANKSEL, AsmForm::Name},
        {ASM_PAGESEL, OP_PAGESEL, AsmForm::Name},
    };
    for (const Row& r : rows) {
        const AsmMnemonic* m = asm_mnemonic(r.token);
        ASSERT_NE(m, nullptr) << r.token;
        EXPECT_EQ(m->opcode, r.opcode) << r.token;
        EXPECT_EQ(m->form, r.form) << r.token;
    }
    // Every keyword token names the mnemonic of the same spelling.
    int count = 0;
    // Scans tokens 800 to 899: each one that yields a mnemonic must report that same token, and 63
    // of them must do so.
    for (int t = 800; t < 900; ++t) {
        const AsmMnemonic* m = asm_mnemonic(t);
        if (!m) continue;
        ++count;
        EXPECT_EQ(m->token, t);
    }
    EXPECT_EQ(count, 63);
    // The operators, block markers, identifiers and `$` are read inside blocks but are not
    // mnemonics.
    for (int t : {int(ASM_HIGH), int(ASM_LOW), int(ASM_WORD), int(ASM_END), int(ASM_BEGIN), int(IDENTIFIER), int('$')})
        EXPECT_EQ(asm_mnemonic(t), nullptr) << t;
}

TEST_F(InlineAsm, StatementsNeedNoSeparatorsAndEntriesAreMarked) {
    Symbol* port = global("PORT");
    auto e = read("_asm movlw 5 movwf PORT\n nop _endasm x");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(after_, IDENTIFIER);
    EXPECT_EQ(e[0]->opcode, OP_MOVLW);
    EXPECT_EQ(e[0]->operand[0].type, LITERAL_OPERAND);
    EXPECT_EQ(e[0]->operand[0].data.literal, 5);
    EXPECT_EQ(e[1]->opcode, OP_MOVWF);
    expect_symbolic(e[1]->operand[0], port, 0, RELOCT_FILEREG);
    EXPECT_EQ(e[2]->opcode, OP_NOP);
    EXPECT_EQ(e[2]->lineno, 2);
    for (MachineInstruction* m : e) {
        EXPECT_EQ(m->kind, INSTRUCTION_ENTRY);
        EXPECT_EQ(m->comment, std::optional<std::string>("USER ASSEMBLY"));
        EXPECT_EQ(m->no_optimize, 1);
    }
    EXPECT_EQ(diagnostics, "");
}

// Literal operands of each form, checked through the words the encoder
// makes of the entries.
TEST_F(InlineAsm, OperandFormsEncode) {
    struct Row {
        const char* text;
        uint16_t word;
    };
    // In the bit forms the bit number lands in the high byte: bsf 0x21,3 gives 0x83, so bit 9
    // giving 0x81 is 0x80 | (9 & 7); a destination of 2 encodes as 0 does.
    const Row rows[] = {
        {"movlw 0x5A", 0xB05A},   {"addlw 1", 0xB101},      {"retlw 'A'", 0xB641},
        {"addwf 0x20", 0x0F20},   {"addwf 0x20,0", 0x0E20}, {"addwf 0x20,2", 0x0E20},
        {"bsf 0x21,3", 0x8321},   {"bsf 0x21,9", 0x8121},   {"bcf 0x21,7", 0x8F21},
        {"movlb 3", 0xB803},      {"movlr 2", 0xBA20},      {"movfp 0x30,0x1f", 0x7F30},
        {"movpf 0x0a,0x30", 0x4A30}, {"tablrd 1,0,0x20", 0xAA20}, {"tlwt 1,0x20", 0xA620},
        {"nop", 0x0000},          {"return", 0x0002},       {"goto 0x123", 0xC123},
    };
    for (const Row& r : rows) {
        fresh();
        auto e = read(std::string("_asm ") + r.text + " _endasm");
        ASSERT_EQ(e.size(), 1u) << r.text;
        EXPECT_EQ(diagnostics, "") << r.text;
        // The disassembly in the message makes a wrong word readable at once.
        EXPECT_EQ(mgEncodeInstruction(*e[0], qx_core), r.word) << r.text << ": " << mgDisassemble(r.word);
    }
}

TEST_F(InlineAsm, ConstantsFoldAtTheirOwnWidths) {
    struct Row {
        const char* operand;
        int32_t value;
    };
    // 200+100 is 300, wrapped at 8 bits to 300 - 256 = 44, while 300+300 stays 600; high 0x1234
    // folds to 0x12 but low 0x1234 keeps the whole value.
    const Row rows[] = {
        {"~2*3", ~6},             // unary applies to the whole product
        {"1+2*3", 7},             {"(1+2)*3", 9},   {"1<<3|1", 9},
        {"0x1234 & 0xff", 0x34},  {"6^3", 5},       {"100+100", -56},  // char wraps at 8 bits
        {"200+100", 44},          {"300+300", 600}, {"-1", -1},        {"7%4", 3},
        {"high 0x1234", 0x12},    {"low 0x1234", 0x1234},
    };
    for (const Row& r : rows) {
        fresh();
        auto e = read(std::string("_asm movlw ") + r.operand + " _endasm");
        ASSERT_EQ(e.size(), 1u) << r.operand;
        EXPECT_EQ(e[0]->operand[0].type, LITERAL_OPERAND) << r.operand;
        EXPECT_EQ(e[0]->operand[0].data.literal, r.value) << r.operand;
        EXPECT_EQ(diagnostics, "") << r.operand;
    }
}

TEST_F(InlineAsm, SymbolsWithOffsetsAndRelocationKinds) {
    Symbol* x = global("x");
    Symbol* table = global("table");
    // 1+x and x+1 both give offset 1; lcall gives a file register operand, and movlb and movlr
    // give kinds 13 and 12.
    auto e = read("_asm movlw x+1 movlw 1+x movlw x-2 movlw high table movlw low table+3 "
                  "call x goto x lcall x movfp x,x movpf x,x movlb x movlr x _endasm");
    ASSERT_EQ(e.size(), 12u);
    expect_symbolic(e[0]->operand[0], x, 1, RELOCT_FILEREG);
    expect_symbolic(e[1]->operand[0], x, 1, RELOCT_FILEREG);
    expect_symbolic(e[2]->operand[0], x, -2, RELOCT_FILEREG);
    expect_symbolic(e[3]->operand[0], table, 0, RELOCT_HIGH);
    expect_symbolic(e[4]->operand[0], table, 3, RELOCT_LOW);
    expect_symbolic(e[5]->operand[0], x, 0, RELOCT_CALL);
    expect_symbolic(e[6]->operand[0], x, 0, RELOCT_GOTO);
    expect_symbolic(e[7]->operand[0], x, 0, RELOCT_FILEREG);
    expect_symbolic(e[8]->operand[0], x, 0, RELOCT_FILEREG);
    expect_symbolic(e[8]->operand[1], x, 0, RELOCT_P);
    expect_symbolic(e[9]->operand[0], x, 0, RELOCT_P);
    expect_symbolic(e[9]->operand[1], x, 0, RELOCT_FILEREG);
    expect_symbolic(e[10]->operand[0], x, 0, 13);
    expect_symbolic(e[11]->operand[0], x, 0, 12);
    EXPECT_EQ(diagnostics, "");
}

TEST_F(InlineAsm, LabelsAndPositions) {
    // x is not declared here, and banksel leaves its slot empty.
    auto e = read("_asm loop: goto loop goto $-1 goto $ call later banksel x _endasm");
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0]->kind, LABEL_ENTRY);
    Symbol* loop = e[0]->symbol;
    ASSERT_NE(loop, nullptr);
    EXPECT_STREQ(loop->name.c_str(), "loop");
    EXPECT_EQ(loop->type, LABEL_SYMBOL);
    EXPECT_EQ(loop->asm_label, 1);
    EXPECT_EQ(e[0]->comment, std::optional<std::string>("USER ASSEMBLY"));
    expect_symbolic(e[1]->operand[0], loop, 0, RELOCT_GOTO);
    // `$` has no symbol: `$-1` is an offset of -1 from the entry's own position.
    expect_symbolic(e[2]->operand[0], nullptr, -1, RELOCT_GOTO);
    expect_symbolic(e[3]->operand[0], nullptr, 0, RELOCT_GOTO);
    // A target nothing places is unresolved at the end of the function.
    EXPECT_EQ(e[4]->operand[0].type, VARIABLE_OPERAND);
    EXPECT_STREQ(e[4]->operand[0].data.variable.symbol->name.c_str(), "later");
    // numbers() lists the diagnostic numbers in the order they were shown.
    EXPECT_EQ(numbers(), (std::vector<int>{1041, 1105}));
    EXPECT_TRUE(shows("unresolved label 'later'")) << diagnostics;
    EXPECT_EQ(e[5]->operand[0].type, NO_OPERAND);
}

TEST_F(InlineAsm, FaultyOperandsReportAndLeaveTheSlotEmpty) {
    struct Row {
        const char* text;
        std::vector<int> numbers;
        const char* free_text;
    };
    // Each row gives the numbers expected, 0 for a message without one, and optional text; the
    // trailing z checks that every faulty block still ends at _endasm.
    const Row rows[] = {
        {"bsf x", {1059}, nullptr},
        {"bsf x,y", {1056}, nullptr},
        {"addwf x,y", {1055}, nullptr},
        {"movlw x+y", {1041}, nullptr},
        {"movlw 1-x", {1041}, "Not sure if we can do this one"},
        {"goto 3-$", {1041}, "Not sure if we can do this one"},
        {"movlw nothere", {0}, "Undefined symbol 'nothere'"},
        {"call high x", {1028}, nullptr},
        {"movlw (3", {1014}, nullptr},
        {"movlw ,", {1041, 1065}, nullptr},
        {"foo movlw 5", {1065, 1065}, nullptr},
        {"pagesel 5", {1041}, nullptr},
        {"banksel nothere", {1041}, nullptr},
        {"pagesel", {1041}, nullptr},  // the closing word right after it still ends the block
        {"movfp x,$", {1041}, nullptr},
        {"addwf x,$", {1055}, nullptr},
        {"tablrd 1,1,$+1", {1041}, nullptr},
        {"high x", {1065, 1065}, nullptr},
    };
    for (const Row& r : rows) {
        fresh();
        global("x");
        global("y");
        auto e = read(std::string("_asm ") + r.text + " _endasm z");
        EXPECT_EQ(numbers(), r.numbers) << r.text << "\n" << diagnostics;
        if (r.free_text) {
            EXPECT_TRUE(shows(r.free_text)) << r.text << "\n" << diagnostics;
        }
        EXPECT_EQ(after_, IDENTIFIER) << r.text;
    }
}

TEST_F(InlineAsm, OperandSlotsAfterErrors) {
    global("x");
    global("y");
    // A failed operand leaves its slot as NO_OPERAND, but an undefined symbol still yields the
    // literal 0.
    auto e = read("_asm bsf x,y movlw 1-x movlw nothere _endasm");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]->operand[1].type, NO_OPERAND);
    EXPECT_EQ(e[1]->operand[0].type, NO_OPERAND);
    EXPECT_EQ(e[2]->operand[0].type, LITERAL_OPERAND);
    EXPECT_EQ(e[2]->operand[0].data.literal, 0);
}

// Hostile nesting ends in the error limit, not in a stack overflow.
TEST_F(InlineAsm, DeepNestingEndsTheOperandInsteadOfTheStack) {
    // 100000 open parentheses: yylex must throw AbandonCompilation at 25 errors, the first of them
    // 1014.
    std::string text = "_asm movlw " + std::string(100000, '(') + "1 _endasm";
    Symbol* f = begin(VOID_TYPE);
    (void)f;
    std::ofstream(path_, std::ios::binary) << text;
    ASSERT_TRUE(open_main_source(path_));
    preprocessor_start({});
    EXPECT_THROW(yylex(), AbandonCompilation);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("1014: ')' expected"), std::string::npos);
    EXPECT_EQ(get_error_count(), 25);
}

TEST_F(InlineAsm, OutsideAFunctionNoLabelIsMade) {
    // Outside a function the label is dropped and only goto and nop remain; neither here nor there
    // enters the label table.
    auto e = read("_asm here: goto there nop _endasm", false);
    EXPECT_NE(diagnostics.find("1036: inline assembly must be within a function body"), std::string::npos)
        << diagnostics;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->opcode, OP_GOTO);
    EXPECT_EQ(lookup_label("here"), nullptr);
    EXPECT_EQ(lookup_label("there"), nullptr);
}

}  // namespace
