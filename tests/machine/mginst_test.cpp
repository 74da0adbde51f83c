// The instruction encoder: every opcode's pattern, operand-field insertion
// with truncation, decoding, and the consistency failures.
#include <gtest/gtest.h>

#include <string>

#include "machine/mginst.h"
#include "support/cerror.h"

namespace {

// Core kind passed to every encoder call. The failure tests show kinds 0, 1 and 3 are refused.
constexpr uint8_t QX = 2;

// One opcode's number and mnemonic, and the word it encodes to when every operand field is zero.
struct PatternRow {
    uint8_t opcode;
    const char* mnemonic;
    uint16_t pattern;
};

// The patterns as the instruction set defines them (independent of the
// encoder's own table).
constexpr PatternRow patterns[] = {
    {0, "stop", 0x0001},    {1, "addlw", 0xB100},   {2, "addwf", 0x0E00},   {3, "addwfc", 0x1000},
    {4, "andlw", 0xB500},   {5, "andwf", 0x0A00},   {6, "bcf", 0x8800},     {7, "bsf", 0x8000},
    {8, "btfsc", 0x9800},   {9, "btfss", 0x9000},   {10, "btg", 0x3800},    {11, "call", 0xE000},
    {12, "clrf", 0x2800},   {13, "clrwdt", 0x0004}, {14, "comf", 0x1200},   {15, "cpfseq", 0x3100},
    {16, "cpfsgt", 0x3200}, {17, "cpfslt", 0x3000}, {18, "daw", 0x2E00},    {19, "decf", 0x0600},
    {20, "decfsz", 0x1600}, {21, "dcfsnz", 0x2600}, {22, "goto", 0xC000},   {23, "incf", 0x1400},
    {24, "incfsz", 0x1E00}, {25, "infsnz", 0x2400}, {26, "iorlw", 0xB300},  {27, "iorwf", 0x0800},
    {28, "lcall", 0xB700},  {29, "movfp", 0x6000},  {30, "movlb", 0xB800},  {31, "movlr", 0xBA00},
    {32, "movlw", 0xB000},  {33, "movpf", 0x4000},  {34, "movwf", 0x0100},  {35, "mullw", 0xBC00},
    {36, "mulwf", 0x3400},  {37, "negw", 0x2C00},   {38, "nop", 0x0000},    {39, "retfie", 0x0005},
    {40, "retlw", 0xB600},  {41, "return", 0x0002}, {42, "rlcf", 0x1A00},   {43, "rlncf", 0x2200},
    {44, "rrcf", 0x1800},   {45, "rrncf", 0x2000},  {46, "setf", 0x2A00},   {47, "sleep", 0x0003},
    {48, "sublw", 0xB200},  {49, "subwf", 0x0400},  {50, "subwfb", 0x0200}, {51, "swapf", 0x1C00},
    {52, "tablrd", 0xA800}, {53, "tablwt", 0xAC00}, {54, "tlrd", 0xA000},   {55, "tlwt", 0xA400},
    {56, "tstfsz", 0x3300}, {57, "xorlw", 0xB400},  {58, "xorwf", 0x0C00},  {59, "pause", 0x000E},
    {66, "log", 0x0008},
};

// Each row is checked three ways: encoding onto a zero word gives the pattern, the mnemonic
// matches, and decoding the pattern returns the opcode. Opcodes 60 to 65 and 67 to 69 are left out
// because they have no encoding.
TEST(Encoder, EveryOpcodeGivesItsPatternAndDecodesBack) {
    for (const PatternRow& r : patterns) {
        EXPECT_EQ(mgEncodeOpcode(0, r.opcode, QX), r.pattern) << r.mnemonic;
        EXPECT_STREQ(mgMnemonic(r.opcode), r.mnemonic);
        EXPECT_EQ(mgDecodeOpcode(r.pattern, QX), r.opcode) << r.mnemonic;
    }
}

// Opcode 60 + i is named names[i]. Of these, "log" (66) is the only one that also has a pattern in
// the table above.
TEST(Encoder, MnemonicsOfOpcodesWithoutEncoding) {
    const char* names[] = {"movf", "rlf", "rrf", "clrw", "option", "tris", "log", "banksel", "pagesel"};
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(mgMnemonic(static_cast<uint8_t>(60 + i)), names[i]);
}

// Movlw's mask covers only the high byte, so 0x00FF survives as 0xB0FF. Goto's mask covers the top
// three bits, so 0x1FFF stays under 0xC000, giving 0xDFFF.
TEST(Encoder, OpcodeKeepsOperandBitsUnderPartialMask) {
    // bits outside the mask stay; a whole-word pattern replaces everything
    EXPECT_EQ(mgEncodeOpcode(0x00FF, OP_MOVLW, QX), 0xB0FF);
    EXPECT_EQ(mgEncodeOpcode(0x1FFF, OP_GOTO, QX), 0xDFFF);
    EXPECT_EQ(mgEncodeOpcode(0x1234, OP_NOP, QX), 0x0000);
    EXPECT_EQ(mgEncodeOpcode(0xFFFF, OP_RETURN, QX), 0x0002);
}

// Starts from the opcode's pattern on a zero word and fills operand 1, 2, then 3 in order. Any
// literal beyond the third also goes to operand 3.
uint16_t encode(uint8_t opcode, std::initializer_list<int32_t> literals) {
    uint16_t w = mgEncodeOpcode(0, opcode, QX);
    int slot = 0;
    for (int32_t v : literals) {
        if (slot == 0) w = mgEncodeOperand1(w, v, QX);
        else if (slot == 1) w = mgEncodeOperand2(w, v, QX);
        else w = mgEncodeOperand3(w, v, QX);
        ++slot;
    }
    return w;
}

// Rows pair literals with the expected word; each field keeps only its low bits. For example,
// movlr 0x1F keeps 0xF and shifts it into bits 7..4, giving 0xBAF0. Addwf with d = 2 keeps bit 0,
// which is 0, giving 0x0E33. Movpf's 0x3F is cut to 0x1F at bits 12..8, giving 0x4000 | 0x1F00 |
// 0x44 = 0x5F44.
TEST(Encoder, OperandFieldsAndTruncation) {
    struct Row {
        uint8_t opcode;
        std::initializer_list<int32_t> literals;
        uint16_t word;
    } rows[] = {
        {OP_MOVFP, {0x20, 0x0A}, 0x6A20},     // f, p
        {OP_BSF, {0x10, 3}, 0x8310},          // f, b
        {OP_MOVLR, {2}, 0xBA20},              // k4h
        {OP_MOVLB, {1}, 0xB801},              // k4
        {OP_TABLRD, {1, 0, 0x21}, 0xAA21},    // t, i, f
        {OP_GOTO, {0x1234}, 0xD234},          // k13
        {OP_GOTO, {0x3FFF}, 0xDFFF},          // address cut to 13 bits
        {OP_MOVWF, {0x1FF}, 0x01FF},          // register address cut to 8 bits
        {OP_MOVLR, {0x1F}, 0xBAF0},           // only four bits, into 7..4
        {OP_MOVLB, {0x1F}, 0xB80F},
        {OP_ADDWF, {0x33, 1}, 0x0F33},        // f, d
        {OP_ADDWF, {0x33, 2}, 0x0E33},        // d takes bit 0 only
        {OP_BCF, {0x05, 9}, 0x8905},          // b cut to 3 bits
        {OP_MOVPF, {0x3F, 0x44}, 0x5F44},     // p cut to 5 bits, then f
        {OP_TLWT, {3, 0x80}, 0xA680},         // t cut to 1 bit
        {OP_CALL, {0x1FFF}, 0xFFFF},
        {OP_MOVLW, {-1}, 0xB0FF},             // negative values are cut too
        {OP_RETLW, {0x1234}, 0xB634},
        {OP_LCALL, {0x80}, 0xB780},
        {OP_CLRF, {0x10, 1}, 0x2910},         // s bit
        {OP_TABLWT, {0, 1, 0x10}, 0xAD10},
    };
    for (const Row& r : rows) EXPECT_EQ(encode(r.opcode, r.literals), r.word) << mgMnemonic(r.opcode);
}

// Insertion clears the field before writing. Movlr 0xF (0xBAF0) rewritten with 1 gives 0xBA10, not
// 0xBAF0 | 0x10. Bsf's bit 7 rewritten with 0 gives 0x80FF.
TEST(Encoder, InsertingReplacesAnEarlierValue) {
    uint16_t w = encode(OP_MOVLR, {0xF});
    EXPECT_EQ(mgEncodeOperand1(w, 1, QX), 0xBA10);
    w = encode(OP_BSF, {0xFF, 7});
    EXPECT_EQ(mgEncodeOperand2(w, 0, QX), 0x80FF);
}

TEST(Decoder, EveryWordDecodesToAtMostOneOpcode) {
    // Brute force over all words: a word belongs to an opcode exactly when
    // it matches that opcode's pattern under its mask, and never to two.
    int matched = 0;
    // All 65536 words are tried against every encodable opcode. mgFindOpcode must return the
    // single matching opcode, or nothing when none matches.
    for (uint32_t w = 0; w <= 0xFFFF; ++w) {
        int hits = 0, which = -1;
        for (int op = 0; op < MG_OPCODE_COUNT; ++op) {
            const MgEncoding& e = mgEncoding(static_cast<uint8_t>(op));
            if (e.encodable && (w & e.mask) == e.pattern) ++hits, which = op;
        }
        ASSERT_LE(hits, 1) << std::hex << w;
        std::optional<uint8_t> found = mgFindOpcode(static_cast<uint16_t>(w));
        if (hits == 1) {
            ++matched;
            ASSERT_TRUE(found.has_value()) << std::hex << w;
            ASSERT_EQ(*found, which) << std::hex << w;
        } else {
            ASSERT_FALSE(found.has_value()) << std::hex << w;
        }
    }
    // Guards against a table where nothing is encodable, which would pass the loop trivially.
    EXPECT_GT(matched, 0);
}

TEST(Decoder, WordsOfNoOpcode) {
    // These high bytes belong to no opcode; the low byte 0x12 is arbitrary. The second list holds
    // low words lying between the operand-free patterns.
    for (uint16_t high : {0x35, 0x36, 0x37, 0xB9, 0xBD, 0xBE, 0xBF})
        EXPECT_FALSE(mgFindOpcode(static_cast<uint16_t>(high << 8 | 0x12)).has_value()) << std::hex << high;
    for (uint16_t w : {0x0006, 0x0007, 0x0009, 0x000D, 0x000F, 0x0010, 0x00FF})
        EXPECT_FALSE(mgFindOpcode(w).has_value()) << std::hex << w;
    EXPECT_EQ(*mgFindOpcode(0xBB35), OP_MOVLR);  // movlr's mask leaves bit 8 free
}

// Fields print in lower-case hex with a 0x prefix, separated by ", ". A word of no opcode prints
// as "dw" with four hex digits.
TEST(Decoder, RoundTripOfFieldsThroughDisassembly) {
    EXPECT_EQ(mgDisassemble(0x6A20), "movfp 0x20, 0xa");
    EXPECT_EQ(mgDisassemble(0xAA21), "tablrd 0x1, 0x0, 0x21");
    EXPECT_EQ(mgDisassemble(0xD234), "goto 0x1234");
    EXPECT_EQ(mgDisassemble(0xBA20), "movlr 0x2");
    EXPECT_EQ(mgDisassemble(0x0002), "return");
    EXPECT_EQ(mgDisassemble(0x0006), "dw 0x0006");
    // 0x4F44 is a movpf word. Its P field is bits 12..8, here 0x0F.
    EXPECT_EQ(mgFieldValue(0x4F44, MgField::P), 0xFu);
}

// Runs `f`, expecting the consistency failure "0" of module mginst.
template <typename Fn>
void expect_failure(Fn f, const char* what) {
    // Stderr is captured around the call so the message can be checked. rfind(..., 0) == 0
    // requires the message to begin with the given text.
    testing::internal::CaptureStderr();
    EXPECT_THROW(f(), AbandonCompilation) << what;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Error: '0' at mginst:", 0), 0u) << what << ": " << err;
}

TEST(EncoderFailures, ConsistencyChecks) {
    // Any core kind other than 2 fails on encoding, operand insertion and decoding.
    expect_failure([] { mgEncodeOpcode(0, OP_MOVLW, 1); }, "core kind 1");
    expect_failure([] { mgEncodeOperand1(0xB000, 1, 3); }, "core kind 3 on an operand");
    expect_failure([] { mgDecodeOpcode(0xB000, 0); }, "core kind 0 on decoding");
    for (uint8_t op : {60, 61, 62, 63, 64, 65, 67, 68, 69, 200})
        expect_failure([op] { mgEncodeOpcode(0, op, QX); }, mgMnemonic(op));
    // Inserting an operand the opcode lacks fails. Nop has none, movwf has one, movfp has two, and
    // goto has one.
    expect_failure([] { mgEncodeOperand1(0x0000, 1, QX); }, "first operand of nop");
    expect_failure([] { mgEncodeOperand2(0x0100, 1, QX); }, "second operand of movwf");
    expect_failure([] { mgEncodeOperand3(0x6000, 1, QX); }, "third operand of movfp");
    expect_failure([] { mgEncodeOperand2(0xD000, 1, QX); }, "second operand of goto");
    expect_failure([] { mgDecodeOpcode(0x3512, QX); }, "word of no opcode");
    expect_failure([] { mgDecodeOpcode(0x0007, QX); }, "low word of no opcode");
}

}  // namespace

// Whole entries, as the object layer encodes them.
#include "machine/instruction.h"

namespace {

// In a whole entry, literal operands fill the fields in order. A variable operand leaves its field
// zero despite its offset, since a relocation supplies the value.
TEST(EncodeEntry, LiteralsInOrderSymbolsLeftZero) {
    MachineInstruction e;
    e.opcode = OP_TABLRD;
    e.operand[0].type = LITERAL_OPERAND;
    e.operand[0].data.literal = 1;
    e.operand[1].type = LITERAL_OPERAND;
    e.operand[1].data.literal = 0;
    e.operand[2].type = VARIABLE_OPERAND;  // filled by a relocation
    e.operand[2].data.variable.offset = 0x21;
    EXPECT_EQ(mgEncodeInstruction(e, QX), 0xAA00);
    e.operand[2].type = LITERAL_OPERAND;
    e.operand[2].data.literal = 0x21;
    EXPECT_EQ(mgEncodeInstruction(e, QX), 0xAA21);

    MachineInstruction g;
    g.opcode = OP_GOTO;
    g.operand[0].type = LITERAL_OPERAND;
    // 0x12345 becomes 0x2345 as 16 bits, then 0x0345 under the 13-bit field, giving 0xC345.
    g.operand[0].data.literal = 0x12345;  // cut to 16 bits, then to 13
    EXPECT_EQ(mgEncodeInstruction(g, QX), 0xC000 | (0x2345 & 0x1FFF));
}

// Banksel and pagesel encode as a zero word even with an operand. Movf has no encoding, and nop
// given an operand fails.
TEST(EncodeEntry, BankselAndPageselAreZeroWords) {
    for (uint8_t op : {OP_BANKSEL, OP_PAGESEL}) {
        MachineInstruction e;
        e.opcode = op;
        e.operand[0].type = VARIABLE_OPERAND;
        EXPECT_EQ(mgEncodeInstruction(e, QX), 0x0000) << mgMnemonic(op);
    }
    MachineInstruction e;
    e.opcode = OP_MOVF;
    expect_failure([&] { mgEncodeInstruction(e, QX); }, "movf has no encoding");
    e.opcode = OP_NOP;
    e.operand[0].type = LITERAL_OPERAND;
    expect_failure([&] { mgEncodeInstruction(e, QX); }, "nop with an operand");
}

}  // namespace
