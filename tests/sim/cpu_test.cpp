// The simulated core: instruction effects and flags, skips, the program
// counter, banking, indirect access, table access, the return stack and the
// run's ways of ending. Programs are encoded with the project's encoder and
// loaded straight into program memory.
#include <gtest/gtest.h>

#include <string>

#include "sim/cpu.h"
#include "sim_program.h"

using namespace qxsim;
using simtest::enc;
using simtest::load;

namespace {

constexpr uint8_t F = 0x20;  // a general register in bank 0

// One instruction on W, the byte at 0x20 and the four flags (ALUSTA bits
// 3..0, FS bits at their reset value), then `stop`.
struct AluRow {
    const char* what;
    uint16_t word;
    uint8_t w, f, flags_in;
    uint8_t w_out, f_out, flags_out;
};

TEST(SimCpu, EachInstructionEffectAndFlags) {
    const AluRow rows[] = {
        // additions: C carry out of bit 7, DC out of bit 3, OV signed overflow
        {"addwf to f", enc(OP_ADDWF, {F, 1}), 0x0F, 0x01, 0x0, 0x0F, 0x10, FLAG_DC},
        {"addwf to W, all flags", enc(OP_ADDWF, {F, 0}), 0x80, 0x80, 0x0, 0x00, 0x80, FLAG_C | FLAG_Z | FLAG_OV},
        {"addwf signed overflow", enc(OP_ADDWF, {F, 1}), 0x7F, 0x01, 0x0, 0x7F, 0x80, FLAG_DC | FLAG_OV},
        {"addwfc adds C", enc(OP_ADDWFC, {F, 1}), 0xFF, 0x00, FLAG_C, 0xFF, 0x00, FLAG_C | FLAG_DC | FLAG_Z},
        {"addwfc without C", enc(OP_ADDWFC, {F, 1}), 0x01, 0x01, 0x0, 0x01, 0x02, 0x0},
        {"addlw", enc(OP_ADDLW, {0x01}), 0xFF, 0x00, 0x0, 0x00, 0x00, FLAG_C | FLAG_DC | FLAG_Z},
        // subtractions: C and DC mean no borrow
        {"subwf no borrow", enc(OP_SUBWF, {F, 1}), 0x03, 0x05, 0x0, 0x03, 0x02, FLAG_C | FLAG_DC},
        {"subwf borrow to W", enc(OP_SUBWF, {F, 0}), 0x05, 0x03, FLAG_C, 0xFE, 0x03, 0x0},
        {"subwf signed overflow", enc(OP_SUBWF, {F, 1}), 0x01, 0x80, 0x0, 0x01, 0x7F, FLAG_C | FLAG_OV},
        {"subwfb borrow in", enc(OP_SUBWFB, {F, 1}), 0x03, 0x05, 0x0, 0x03, 0x01, FLAG_C | FLAG_DC},
        {"subwfb no borrow in", enc(OP_SUBWFB, {F, 1}), 0x03, 0x03, FLAG_C, 0x03, 0x00, FLAG_C | FLAG_DC | FLAG_Z},
        {"sublw k - W", enc(OP_SUBLW, {0x10}), 0x01, 0x00, 0x0, 0x0F, 0x00, FLAG_C},
        {"negw f only", enc(OP_NEGW, {F, 1}), 0x01, 0x00, 0x0, 0x01, 0xFF, 0x0},
        {"negw also W", enc(OP_NEGW, {F, 0}), 0x80, 0x00, 0x0, 0x80, 0x80, FLAG_DC | FLAG_OV},
        {"negw of 0", enc(OP_NEGW, {F, 1}), 0x00, 0x55, 0x0, 0x00, 0x00, FLAG_C | FLAG_DC | FLAG_Z},
        // logic: only Z, the other flags unchanged
        {"andwf", enc(OP_ANDWF, {F, 1}), 0x0F, 0xF0, FLAG_C | FLAG_OV, 0x0F, 0x00, FLAG_C | FLAG_OV | FLAG_Z},
        {"iorwf to W", enc(OP_IORWF, {F, 0}), 0x05, 0x50, FLAG_Z, 0x55, 0x50, 0x0},
        {"xorwf", enc(OP_XORWF, {F, 1}), 0xFF, 0xFF, 0x0, 0xFF, 0x00, FLAG_Z},
        {"andlw", enc(OP_ANDLW, {0x00}), 0xFF, 0x00, FLAG_DC, 0x00, 0x00, FLAG_DC | FLAG_Z},
        {"iorlw", enc(OP_IORLW, {0x80}), 0x01, 0x00, FLAG_Z, 0x81, 0x00, 0x0},
        {"xorlw", enc(OP_XORLW, {0xFF}), 0x0F, 0x00, 0x0, 0xF0, 0x00, 0x0},
        {"comf to f", enc(OP_COMF, {F, 1}), 0x00, 0xFF, 0x0, 0x00, 0x00, FLAG_Z},
        {"comf to W", enc(OP_COMF, {F, 0}), 0x00, 0x0F, FLAG_Z, 0xF0, 0x0F, 0x0},
        // increment and decrement set all four flags
        {"incf wraps", enc(OP_INCF, {F, 1}), 0x00, 0xFF, 0x0, 0x00, 0x00, FLAG_C | FLAG_DC | FLAG_Z},
        {"incf overflow", enc(OP_INCF, {F, 1}), 0x00, 0x7F, 0x0, 0x00, 0x80, FLAG_DC | FLAG_OV},
        {"decf wraps", enc(OP_DECF, {F, 1}), 0x00, 0x00, FLAG_Z, 0x00, 0xFF, 0x0},
        {"decf overflow", enc(OP_DECF, {F, 1}), 0x00, 0x80, 0x0, 0x00, 0x7F, FLAG_C | FLAG_OV},
        {"decf to W", enc(OP_DECF, {F, 0}), 0x33, 0x01, 0x0, 0x00, 0x01, FLAG_C | FLAG_DC | FLAG_Z},
        // rotates: through C, or not touching it
        {"rlcf", enc(OP_RLCF, {F, 1}), 0x00, 0x81, FLAG_Z, 0x00, 0x02, FLAG_Z | FLAG_C},
        {"rlcf C in", enc(OP_RLCF, {F, 1}), 0x00, 0x00, FLAG_C, 0x00, 0x01, 0x0},
        {"rrcf", enc(OP_RRCF, {F, 1}), 0x00, 0x01, FLAG_C, 0x00, 0x80, FLAG_C},
        {"rrcf to W", enc(OP_RRCF, {F, 0}), 0x00, 0x02, 0x0, 0x01, 0x02, 0x0},
        {"rlncf", enc(OP_RLNCF, {F, 1}), 0x00, 0x81, 0x0, 0x00, 0x03, 0x0},
        {"rrncf", enc(OP_RRNCF, {F, 1}), 0x00, 0x01, FLAG_C, 0x00, 0x80, FLAG_C},
        {"swapf to W", enc(OP_SWAPF, {F, 0}), 0x00, 0x12, 0x0, 0x21, 0x12, 0x0},
        // decimal adjust of W into f
        {"daw low nibble", enc(OP_DAW, {F, 1}), 0x0A, 0x00, 0x0, 0x0A, 0x10, 0x0},
        {"daw both, C kept", enc(OP_DAW, {F, 0}), 0x32, 0x00, FLAG_C | FLAG_DC, 0x98, 0x98, FLAG_C | FLAG_DC},
        {"daw carries out", enc(OP_DAW, {F, 1}), 0xA0, 0x55, 0x0, 0xA0, 0x00, FLAG_C},
        // clear, set and moves
        {"clrf f only", enc(OP_CLRF, {F, 1}), 0x55, 0x77, FLAG_Z, 0x55, 0x00, FLAG_Z},
        {"clrf also W", enc(OP_CLRF, {F, 0}), 0x55, 0x77, 0x0, 0x00, 0x00, 0x0},
        {"setf also W", enc(OP_SETF, {F, 0}), 0x00, 0x00, 0x0, 0xFF, 0xFF, 0x0},
        {"setf f only", enc(OP_SETF, {F, 1}), 0x12, 0x00, 0x0, 0x12, 0xFF, 0x0},
        {"movwf", enc(OP_MOVWF, {F}), 0x42, 0x00, 0x0, 0x42, 0x42, 0x0},
        {"movlw", enc(OP_MOVLW, {0x99}), 0x00, 0x00, FLAG_Z, 0x99, 0x00, FLAG_Z},
        {"movfp sets no flag", enc(OP_MOVFP, {F, REG_WREG}), 0x11, 0x00, 0x0, 0x00, 0x00, 0x0},
        {"movpf sets Z", enc(OP_MOVPF, {REG_WREG, F}), 0x00, 0x33, 0x0, 0x00, 0x00, FLAG_Z},
        {"movpf clears Z", enc(OP_MOVPF, {REG_WREG, F}), 0x80, 0x00, FLAG_Z, 0x80, 0x80, 0x0},
        // bits
        {"bcf", enc(OP_BCF, {F, 7}), 0x00, 0xFF, 0x0, 0x00, 0x7F, 0x0},
        {"bsf", enc(OP_BSF, {F, 0}), 0x00, 0x00, 0x0, 0x00, 0x01, 0x0},
        {"btg", enc(OP_BTG, {F, 3}), 0x00, 0x08, 0x0, 0x00, 0x00, 0x0},
        {"nop", enc(OP_NOP), 0x12, 0x34, FLAG_OV, 0x12, 0x34, FLAG_OV},
        {"clrwdt", enc(OP_CLRWDT), 0x12, 0x34, 0x0, 0x12, 0x34, 0x0},
    };
    for (const AluRow& row : rows) {
        Cpu cpu;
        load(cpu, {row.word, enc(OP_STOP)});
        cpu.set_data(REG_WREG, row.w);
        cpu.set_data(F, row.f);
        cpu.set_data(REG_ALUSTA, static_cast<uint8_t>(ALUSTA_RESET | row.flags_in));
        ASSERT_EQ(cpu.run(100), StopKind::Stop) << row.what << ": " << cpu.message();
        EXPECT_EQ(cpu.w(), row.w_out) << row.what;
        EXPECT_EQ(cpu.data(F), row.f_out) << row.what;
        EXPECT_EQ(cpu.data(REG_ALUSTA), ALUSTA_RESET | row.flags_out) << row.what;
        EXPECT_EQ(cpu.instructions(), 2u) << row.what;
    }
}

// daw over its whole input space: every W with every C and DC, written to f
// only (s = 1) and to f and W (s = 0). The expected value follows the rule
// as stated: both tests on the original W, 0x06 for a low nibble above 9 or
// DC, 0x60 for W above 0x99 or C; C ends set when 0x60 was added, the sum
// carried out, or it was already set. Z and OV are given varying values and
// must come out untouched, like DC.
TEST(SimCpu, DawEveryWCarryAndDigitCarry) {
    int cases = 0;
    for (unsigned w = 0; w < 256; ++w) {
        for (bool c_in : {false, true}) {
            for (bool dc_in : {false, true}) {
                unsigned low_digit = w % 16;
                unsigned correction = 0;
                bool adds_60 = false;
                if (low_digit > 9 || dc_in) correction += 0x06;
                if (w > 0x99 || c_in) {
                    correction += 0x60;
                    adds_60 = true;
                }
                unsigned sum = w + correction;
                uint8_t expected = static_cast<uint8_t>(sum % 256);
                bool expected_c = adds_60 || sum >= 256 || c_in;

                uint8_t others = static_cast<uint8_t>(((w & 1) ? FLAG_Z : 0) | ((w & 2) ? FLAG_OV : 0));
                uint8_t flags_in = static_cast<uint8_t>(others | (c_in ? FLAG_C : 0) | (dc_in ? FLAG_DC : 0));
                uint8_t flags_out = static_cast<uint8_t>(others | (expected_c ? FLAG_C : 0) | (dc_in ? FLAG_DC : 0));

                for (int s : {1, 0}) {
                    Cpu cpu;
                    load(cpu, {enc(OP_DAW, {F, s}), enc(OP_STOP)});
                    cpu.set_data(REG_WREG, static_cast<uint8_t>(w));
                    cpu.set_data(F, static_cast<uint8_t>(~w));
                    cpu.set_data(REG_ALUSTA, static_cast<uint8_t>(ALUSTA_RESET | flags_in));
                    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
                    std::string what = "W=" + std::to_string(w) + " C=" + std::to_string(c_in) +
                                       " DC=" + std::to_string(dc_in) + " s=" + std::to_string(s);
                    EXPECT_EQ(cpu.data(F), expected) << what;
                    EXPECT_EQ(cpu.w(), s == 0 ? expected : w) << what;
                    EXPECT_EQ(cpu.data(REG_ALUSTA), ALUSTA_RESET | flags_out) << what;
                }
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, 1024);
}

// addwfc of two packed-decimal bytes followed by daw gives their decimal sum:
// the last two digits in W and the hundreds in C, for every pair from 00 to
// 99 and either carry in. The result is checked against decimal arithmetic.
TEST(SimCpu, DawAfterPackedDecimalAddition) {
    auto packed = [](unsigned n) { return static_cast<uint8_t>((n / 10) * 16 + n % 10); };
    for (unsigned a = 0; a < 100; ++a) {
        for (unsigned b = 0; b < 100; ++b) {
            for (unsigned carry : {0u, 1u}) {
                Cpu cpu;
                load(cpu, {enc(OP_MOVLW, {packed(a)}), enc(OP_ADDWFC, {F, 0}), enc(OP_DAW, {REG_WREG, 1}),
                           enc(OP_STOP)});
                cpu.set_data(F, packed(b));
                cpu.set_data(REG_ALUSTA, static_cast<uint8_t>(ALUSTA_RESET | (carry ? FLAG_C : 0)));
                ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
                unsigned total = a + b + carry;
                EXPECT_EQ(cpu.w(), packed(total % 100)) << a << " + " << b << " + " << carry;
                EXPECT_EQ((cpu.data(REG_ALUSTA) & FLAG_C) != 0, total >= 100) << a << " + " << b << " + " << carry;
            }
        }
    }

    // 99 + 61 = 160: W above 0x99 after the binary sum, C clear.
    Cpu cpu;
    load(cpu, {enc(OP_MOVLW, {0x99}), enc(OP_ADDLW, {0x61}), enc(OP_DAW, {REG_WREG, 1}), enc(OP_STOP)});
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.w(), 0x60);
    EXPECT_NE(cpu.data(REG_ALUSTA) & FLAG_C, 0);
}

TEST(SimCpu, MultiplyIntoProd) {
    Cpu cpu;
    load(cpu, {enc(OP_MOVLW, {0xFF}), enc(OP_MULLW, {0xFF}), enc(OP_MOVPF, {REG_PRODL, 0x21}),
               enc(OP_MOVPF, {REG_PRODH, 0x22}), enc(OP_MOVLW, {0x10}), enc(OP_MOVWF, {F}), enc(OP_MULWF, {F}),
               enc(OP_STOP)});
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.data(0x21), 0x01);
    EXPECT_EQ(cpu.data(0x22), 0xFE);
    EXPECT_EQ(cpu.data(REG_PRODL), 0x00);
    EXPECT_EQ(cpu.data(REG_PRODH), 0x01);
}

TEST(SimCpu, ProcessorWithoutMultiplierStopsAtMultiply) {
    for (uint16_t multiply : {enc(OP_MULLW, {3}), enc(OP_MULWF, {F})}) {
        Cpu cpu;
        cpu.set_multiplier(false);
        load(cpu, {enc(OP_MOVLW, {2}), multiply, enc(OP_STOP)});
        EXPECT_EQ(cpu.run(100), StopKind::Error);
        EXPECT_EQ(cpu.stop_address(), 0x11);
        EXPECT_NE(cpu.message().find("multipl"), std::string::npos) << cpu.message();
    }
}

// Each skip instruction is followed by "incf 0x21, f": 0x21 ends 0 when the
// skip was taken. The skipped word still counts as fetched.
TEST(SimCpu, Skips) {
    struct Row {
        const char* what;
        uint16_t word;
        uint8_t w, f;
        bool skips;
        uint8_t f_out;
    };
    const Row rows[] = {
        {"incfsz to 0", enc(OP_INCFSZ, {F, 1}), 0, 0xFF, true, 0x00},
        {"incfsz not 0", enc(OP_INCFSZ, {F, 1}), 0, 0x00, false, 0x01},
        {"decfsz to 0", enc(OP_DECFSZ, {F, 1}), 0, 0x01, true, 0x00},
        {"decfsz to W", enc(OP_DECFSZ, {F, 0}), 0, 0x02, false, 0x02},
        {"infsnz to 0", enc(OP_INFSNZ, {F, 1}), 0, 0xFF, false, 0x00},
        {"infsnz not 0", enc(OP_INFSNZ, {F, 1}), 0, 0x00, true, 0x01},
        {"dcfsnz to 0", enc(OP_DCFSNZ, {F, 1}), 0, 0x01, false, 0x00},
        {"dcfsnz not 0", enc(OP_DCFSNZ, {F, 1}), 0, 0x05, true, 0x04},
        {"btfsc clear", enc(OP_BTFSC, {F, 3}), 0, 0xF7, true, 0xF7},
        {"btfsc set", enc(OP_BTFSC, {F, 3}), 0, 0x08, false, 0x08},
        {"btfss set", enc(OP_BTFSS, {F, 7}), 0, 0x80, true, 0x80},
        {"btfss clear", enc(OP_BTFSS, {F, 7}), 0, 0x7F, false, 0x7F},
        {"cpfseq equal", enc(OP_CPFSEQ, {F}), 0x42, 0x42, true, 0x42},
        {"cpfseq differ", enc(OP_CPFSEQ, {F}), 0x42, 0x43, false, 0x43},
        {"cpfsgt unsigned", enc(OP_CPFSGT, {F}), 0x7F, 0x80, true, 0x80},
        {"cpfsgt equal", enc(OP_CPFSGT, {F}), 0x80, 0x80, false, 0x80},
        {"cpfslt unsigned", enc(OP_CPFSLT, {F}), 0x80, 0x7F, true, 0x7F},
        {"cpfslt greater", enc(OP_CPFSLT, {F}), 0x01, 0x02, false, 0x02},
        {"tstfsz zero", enc(OP_TSTFSZ, {F}), 0, 0x00, true, 0x00},
        {"tstfsz not zero", enc(OP_TSTFSZ, {F}), 0, 0x01, false, 0x01},
    };
    for (const Row& row : rows) {
        Cpu cpu;
        load(cpu, {row.word, enc(OP_INCF, {0x21, 1}), enc(OP_STOP)});
        cpu.set_data(REG_WREG, row.w);
        cpu.set_data(F, row.f);
        ASSERT_EQ(cpu.run(100), StopKind::Stop) << row.what << ": " << cpu.message();
        EXPECT_EQ(cpu.data(0x21), row.skips ? 0 : 1) << row.what;
        EXPECT_EQ(cpu.data(F), row.f_out) << row.what;
        EXPECT_EQ(cpu.data(REG_ALUSTA), ALUSTA_RESET) << row.what;
        EXPECT_EQ(cpu.instructions(), 3u) << row.what;
    }
}

TEST(SimCpu, ComputedJumpThroughPcl) {
    // addwf PCL at 0x13 reads PCL as 0x14 (PC already holds the next
    // address) and jumps to PCLATH:0x16.
    Cpu cpu;
    load(cpu, {enc(OP_CLRF, {REG_PCLATH, 1}), enc(OP_MOVLW, {2}), enc(OP_NOP), enc(OP_ADDWF, {REG_PCL, 1}),
               enc(OP_RETLW, {0x0A}), enc(OP_STOP), enc(OP_MOVLW, {0x0B}), enc(OP_STOP)});
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.w(), 0x0B);
    EXPECT_EQ(cpu.stop_address(), 0x17);

    // movwf PCL jumps to PCLATH * 256 + W; movfp into PCL and reads of PCL.
    Cpu far;
    load(far, {enc(OP_MOVLW, {0x03}), enc(OP_MOVWF, {REG_PCLATH}), enc(OP_MOVLW, {0x40}), enc(OP_MOVWF, {REG_PCL})});
    far.set_word(0x340, enc(OP_MOVPF, {REG_PCL, F}));
    far.set_word(0x341, enc(OP_MOVLW, {0x50}));
    far.set_word(0x342, enc(OP_MOVWF, {0x21}));
    far.set_word(0x343, enc(OP_MOVFP, {0x21, REG_PCL}));
    far.set_word(0x350, enc(OP_STOP));
    ASSERT_EQ(far.run(100), StopKind::Stop) << far.message();
    EXPECT_EQ(far.data(F), 0x41);
    EXPECT_EQ(far.stop_address(), 0x350);
}

TEST(SimCpu, GotoAndCallKeepThePageAndSetPclath) {
    Cpu cpu;
    load(cpu, {enc(OP_GOTO, {0x0100})}, 0x2010);
    cpu.set_word(0x2100, enc(OP_CALL, {0x0200}));
    cpu.set_word(0x2101, enc(OP_STOP));
    cpu.set_word(0x2200, enc(OP_MOVPF, {REG_PCLATH, F}));
    cpu.set_word(0x2201, enc(OP_RETURN));
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.stop_address(), 0x2101);
    EXPECT_EQ(cpu.data(F), 0x22);
    EXPECT_EQ(cpu.data(REG_PCLATH), 0x22);  // return leaves PCLATH alone
    EXPECT_EQ(cpu.stack_depth(), 0);
}

TEST(SimCpu, LcallThroughPclathAndReturns) {
    Cpu cpu;
    load(cpu, {enc(OP_MOVLW, {0x05}), enc(OP_MOVWF, {REG_PCLATH}), enc(OP_LCALL, {0x40}), enc(OP_MOVWF, {F}),
               enc(OP_LCALL, {0x50}), enc(OP_STOP)});
    cpu.set_word(0x540, enc(OP_RETLW, {0x77}));
    cpu.set_word(0x550, enc(OP_INCF, {F, 1}));
    cpu.set_word(0x551, enc(OP_RETFIE));
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.data(F), 0x78);
    EXPECT_EQ(cpu.w(), 0x77);
    EXPECT_EQ(cpu.stack_depth(), 0);
}

TEST(SimCpu, ReturnStackHoldsSixteenEntries) {
    // A chain of calls 0x10 -> 0x11 -> ... : the 17th call overflows.
    Cpu cpu;
    std::vector<uint16_t> chain;
    for (int i = 0; i < 20; ++i) chain.push_back(enc(OP_CALL, {0x11 + i}));
    load(cpu, chain);
    EXPECT_EQ(cpu.run(100), StopKind::Error);
    EXPECT_EQ(cpu.stack_depth(), 16);
    EXPECT_EQ(cpu.stop_address(), 0x10 + 16);
    EXPECT_EQ(cpu.message(), "return stack overflow");

    Cpu lcalls;
    std::vector<uint16_t> lchain;
    for (int i = 0; i < 20; ++i) lchain.push_back(enc(OP_LCALL, {0x11 + i}));
    load(lcalls, lchain);
    EXPECT_EQ(lcalls.run(100), StopKind::Error);
    EXPECT_EQ(lcalls.stack_depth(), 16);

    for (uint16_t ret : {enc(OP_RETURN), enc(OP_RETLW, {1}), enc(OP_RETFIE)}) {
        Cpu empty;
        load(empty, {ret});
        EXPECT_EQ(empty.run(100), StopKind::Error);
        EXPECT_EQ(empty.message(), "return with an empty return stack");
    }
}

TEST(SimCpu, BankedAndUnbankedAddresses) {
    Cpu cpu;
    load(cpu, {enc(OP_MOVLR, {1}), enc(OP_MOVLB, {2}), enc(OP_MOVLW, {5}),
               enc(OP_MOVWF, {0x20}),   // GPR bank 1
               enc(OP_MOVWF, {0x10}),   // SFR bank 2
               enc(OP_MOVWF, {0x1A}),   // unbanked
               enc(OP_MOVWF, {REG_PRODL}),
               enc(OP_MOVLW, {0x30}), enc(OP_MOVWF, {REG_BSR}),  // writing BSR moves the banks
               enc(OP_MOVLW, {6}), enc(OP_MOVWF, {0x21}), enc(OP_MOVWF, {0x11}), enc(OP_STOP)});
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.data(0x120), 5);
    EXPECT_EQ(cpu.data(0x020), 0);
    EXPECT_EQ(cpu.data(0x210), 5);
    EXPECT_EQ(cpu.data(0x01A), 5);
    EXPECT_EQ(cpu.data(REG_PRODL), 5);
    EXPECT_EQ(cpu.data(0x321), 6);
    EXPECT_EQ(cpu.data(0x011), 6);
}

TEST(SimCpu, IndirectAccessInEachFsMode) {
    // FSR0 starts at 0x20; `movwf INDF0` twice, then the address FSR0 holds.
    struct Row {
        uint8_t alusta;
        uint8_t second_address, fsr0_after;
    };
    const Row rows[] = {
        {0x00, 0x1F, 0x1E},  // 00 decrement
        {0x10, 0x21, 0x22},  // 01 increment
        {0x20, 0x20, 0x20},  // 10 unchanged
        {0x30, 0x20, 0x20},  // 11 unchanged
    };
    for (const Row& row : rows) {
        Cpu cpu;
        load(cpu, {enc(OP_MOVLW, {row.alusta}), enc(OP_MOVWF, {REG_ALUSTA}), enc(OP_MOVLW, {0x20}),
                   enc(OP_MOVWF, {REG_FSR0}), enc(OP_MOVLW, {0x11}), enc(OP_MOVWF, {REG_INDF0}), enc(OP_MOVLW, {0x22}),
                   enc(OP_MOVWF, {REG_INDF0}), enc(OP_STOP)});
        ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
        EXPECT_EQ(cpu.data(row.second_address), 0x22) << int(row.alusta);
        if (row.second_address != 0x20) {
            EXPECT_EQ(cpu.data(0x20), 0x11) << int(row.alusta);
        }
        EXPECT_EQ(cpu.data(REG_FSR0), row.fsr0_after) << int(row.alusta);
    }
    // FSR1 follows FS3:FS2 (bits 7..6): 01 increment, while FS1:FS0 = 00
    // would decrement FSR0.
    Cpu second;
    load(second, {enc(OP_MOVLW, {0x40}), enc(OP_MOVWF, {REG_ALUSTA}), enc(OP_MOVLW, {0x30}), enc(OP_MOVWF, {REG_FSR1}),
                  enc(OP_MOVLW, {0x99}), enc(OP_MOVWF, {REG_INDF1}), enc(OP_STOP)});
    ASSERT_EQ(second.run(100), StopKind::Stop);
    EXPECT_EQ(second.data(0x30), 0x99);
    EXPECT_EQ(second.data(REG_FSR1), 0x31);
}

TEST(SimCpu, IndirectReadModifyWriteStepsOnceAndCopiesBetweenPointers) {
    Cpu cpu;
    // ALUSTA 0x50: FSR0 and FSR1 both increment.
    load(cpu, {enc(OP_MOVLW, {0x50}), enc(OP_MOVWF, {REG_ALUSTA}), enc(OP_MOVLW, {0x20}), enc(OP_MOVWF, {REG_FSR0}),
               enc(OP_INCF, {REG_INDF0, 1}),                       // 0x20 += 1, FSR0 -> 0x21
               enc(OP_MOVLW, {0x40}), enc(OP_MOVWF, {REG_FSR1}),
               enc(OP_MOVFP, {REG_INDF0, REG_INDF1}),             // [0x40] = [0x21], both step
               enc(OP_MOVFP, {REG_INDF0, REG_INDF1}),             // [0x41] = [0x22]
               enc(OP_STOP)});
    cpu.set_data(0x20, 0x07);
    cpu.set_data(0x21, 0xA1);
    cpu.set_data(0x22, 0xA2);
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.data(0x20), 0x08);
    EXPECT_EQ(cpu.data(0x40), 0xA1);
    EXPECT_EQ(cpu.data(0x41), 0xA2);
    EXPECT_EQ(cpu.data(REG_FSR0), 0x23);
    EXPECT_EQ(cpu.data(REG_FSR1), 0x42);
}

TEST(SimCpu, IndirectAccessAcrossBanksAndToTheIndirectRegisters) {
    Cpu cpu;
    // FSR0 = 0x30 with GPR bank 2 selected: the access lands at 0x230.
    load(cpu, {enc(OP_MOVLR, {2}), enc(OP_MOVLW, {0x30}), enc(OP_MOVWF, {REG_FSR0}), enc(OP_MOVLW, {0x5A}),
               enc(OP_MOVWF, {REG_INDF0}),
               // FSR1 = 0x00 (INDF0 itself): reads 0, writes nothing
               enc(OP_CLRF, {REG_FSR1, 1}), enc(OP_MOVWF, {REG_INDF1}), enc(OP_MOVPF, {REG_INDF1, 0x21}),
               // FSR1 = 0x08 (INDF1 itself) likewise
               enc(OP_MOVLW, {0x08}), enc(OP_MOVWF, {REG_FSR1}), enc(OP_MOVLW, {0x33}), enc(OP_MOVWF, {REG_INDF1}),
               enc(OP_MOVPF, {REG_INDF1, 0x22}), enc(OP_STOP)});
    cpu.set_data(0x221, 0xEE);
    cpu.set_data(0x222, 0xEE);
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.data(0x230), 0x5A);
    EXPECT_EQ(cpu.data(0x030), 0x00);
    EXPECT_EQ(cpu.data(0x221), 0x00);  // movpf INDF1 (address 0) stored 0
    EXPECT_EQ(cpu.data(0x222), 0x00);
    EXPECT_EQ(cpu.data(REG_INDF0), 0x00);
    EXPECT_EQ(cpu.data(REG_INDF1), 0x00);
}

TEST(SimCpu, TableReadsAndWrites) {
    Cpu cpu;
    load(cpu, {enc(OP_MOVLW, {0x01}), enc(OP_MOVWF, {REG_TBLPTRH}), enc(OP_CLRF, {REG_TBLPTRL, 1}),
               enc(OP_TABLRD, {0, 1, 0x23}),  // old latch low (0) to 0x23; latch = [0x100]; ptr 0x101
               enc(OP_TLRD, {1, 0x20}), enc(OP_TLRD, {0, 0x21}),
               enc(OP_TABLRD, {1, 0, 0x22}),  // latch high (0xBE) to 0x22; latch = [0x101]; ptr stays
               enc(OP_MOVLW, {0x12}), enc(OP_MOVWF, {0x24}), enc(OP_TLWT, {1, 0x24}),
               enc(OP_MOVLW, {0x34}), enc(OP_MOVWF, {0x24}),
               enc(OP_TABLWT, {0, 1, 0x24}),  // [0x101] = 0x1234, ptr 0x102
               enc(OP_MOVLW, {0xB0}), enc(OP_MOVWF, {0x24}), enc(OP_TLWT, {1, 0x24}),
               enc(OP_MOVLW, {0x77}), enc(OP_MOVWF, {0x24}),
               enc(OP_TABLWT, {0, 0, 0x24}),  // [0x102] = 0xB077 (movlw 0x77), ptr stays
               enc(OP_MOVLW, {0}), enc(OP_GOTO, {0x102})});
    cpu.set_word(0x100, 0xBEEF);
    cpu.set_word(0x101, 0x5555);
    cpu.set_word(0x103, enc(OP_STOP));
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.data(0x23), 0x00);
    EXPECT_EQ(cpu.data(0x20), 0xBE);
    EXPECT_EQ(cpu.data(0x21), 0xEF);
    EXPECT_EQ(cpu.data(0x22), 0xBE);
    EXPECT_EQ(cpu.word(0x101), 0x1234);
    EXPECT_EQ(cpu.word(0x102), 0xB077);
    EXPECT_EQ(cpu.data(REG_TBLPTRL), 0x02);
    EXPECT_EQ(cpu.data(REG_TBLPTRH), 0x01);
    EXPECT_EQ(cpu.w(), 0x77);  // the written word was executed as movlw 0x77
}

TEST(SimCpu, FlagsAreWrittenAfterAnAlustaDestination) {
    // 0xF0 + 0x10 = 0x00 with carry: ALUSTA gets the result, then the flags.
    Cpu cpu;
    load(cpu, {enc(OP_MOVLW, {0x10}), enc(OP_ADDWF, {REG_ALUSTA, 1}), enc(OP_STOP)});
    ASSERT_EQ(cpu.run(100), StopKind::Stop);
    EXPECT_EQ(cpu.data(REG_ALUSTA), FLAG_C | FLAG_Z);
    // A move into ALUSTA sets no flag: the value stays.
    Cpu move;
    load(move, {enc(OP_MOVLW, {0x5A}), enc(OP_MOVWF, {REG_ALUSTA}), enc(OP_STOP)});
    ASSERT_EQ(move.run(100), StopKind::Stop);
    EXPECT_EQ(move.data(REG_ALUSTA), 0x5A);
}

TEST(SimCpu, WregIsMemoryMapped) {
    Cpu cpu;
    load(cpu, {enc(OP_MOVLW, {0x41}), enc(OP_INCF, {REG_WREG, 1}), enc(OP_MOVPF, {REG_WREG, F}), enc(OP_STOP)});
    ASSERT_EQ(cpu.run(100), StopKind::Stop);
    EXPECT_EQ(cpu.w(), 0x42);
    EXPECT_EQ(cpu.data(F), 0x42);
}

TEST(SimCpu, LogWritesW) {
    Cpu cpu;
    load(cpu, {enc(OP_MOVLW, {'H'}), enc(OP_LOG), enc(OP_MOVLW, {'i'}), enc(OP_LOG), enc(OP_MOVLW, {0}), enc(OP_LOG),
               enc(OP_STOP)});
    ASSERT_EQ(cpu.run(100), StopKind::Stop);
    EXPECT_EQ(cpu.log_text(), std::string("Hi\0", 3));
}

TEST(SimCpu, WaysOfEnding) {
    struct Row {
        uint16_t word;
        StopKind kind;
        const char* message;
    };
    const Row rows[] = {
        {enc(OP_STOP), StopKind::Stop, ""},
        {enc(OP_SLEEP), StopKind::Error, "sleep executed: nothing can wake the processor"},
        {enc(OP_PAUSE), StopKind::Error, "breakpoint (pause)"},
        {0x0006, StopKind::Error, "invalid instruction word 0x0006"},
        {0x3500, StopKind::Error, "invalid instruction word 0x3500"},
        {0xBDFF, StopKind::Error, "invalid instruction word 0xbdff"},
    };
    for (const Row& row : rows) {
        Cpu cpu;
        load(cpu, {enc(OP_NOP), row.word, enc(OP_STOP)});
        EXPECT_EQ(cpu.run(100), row.kind) << row.message;
        EXPECT_EQ(cpu.message(), row.message);
        EXPECT_EQ(cpu.stop_address(), 0x11) << row.message;
        EXPECT_EQ(cpu.instructions(), 2u) << row.message;
    }
}

TEST(SimCpu, InstructionLimitCountsEveryFetch) {
    Cpu cpu;
    load(cpu, {enc(OP_GOTO, {0x10})});
    EXPECT_EQ(cpu.run(1000), StopKind::Limit);
    EXPECT_EQ(cpu.instructions(), 1000u);
    EXPECT_EQ(cpu.message(), "instruction limit of 1000 reached");

    // A program of exactly the limit stops normally; one more is too many.
    Cpu exact;
    load(exact, {enc(OP_NOP), enc(OP_NOP), enc(OP_STOP)});
    EXPECT_EQ(exact.run(3), StopKind::Stop);
    Cpu over;
    load(over, {enc(OP_NOP), enc(OP_NOP), enc(OP_STOP)});
    EXPECT_EQ(over.run(2), StopKind::Limit);
}

TEST(SimCpu, TrapsCallTheHandler) {
    struct Seen {
        int calls = 0;
        uint16_t address = 0;
    } seen;
    auto handler = [](Cpu& cpu, uint16_t address, void* context) {
        auto* s = static_cast<Seen*>(context);
        ++s->calls;
        s->address = address;
        cpu.set_data(0x20, 0x99);
        return true;
    };
    Cpu cpu;
    load(cpu, {enc(OP_CALL, {0x40}), enc(OP_STOP)});
    cpu.set_word(0x40, 0x00F0);
    cpu.mark_trap(0x40);
    cpu.set_word(0x41, enc(OP_RETURN));
    cpu.set_trap_handler(handler, &seen);
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.address, 0x40);
    EXPECT_EQ(cpu.data(0x20), 0x99);

    // The same word without the mark is not an instruction.
    Cpu plain;
    load(plain, {enc(OP_CALL, {0x40}), enc(OP_STOP)});
    plain.set_word(0x40, 0x00F0);
    EXPECT_EQ(plain.run(100), StopKind::Error);
}

}  // namespace

namespace {

// The predecoding tables agree with the encoder's own matching for every
// possible word (and every pattern the encoder writes decodes back).
TEST(SimDecode, AgreesWithTheEncoderOnEveryWord) {
    for (uint32_t word = 0; word < 0x10000; ++word) {
        std::optional<uint8_t> expected = mgFindOpcode(static_cast<uint16_t>(word));
        uint8_t decoded = decode(static_cast<uint16_t>(word));
        if (expected) {
            ASSERT_EQ(decoded, *expected) << std::hex << word;
        } else {
            ASSERT_EQ(decoded, OP_INVALID_WORD) << std::hex << word;
        }
    }
    EXPECT_EQ(decode(0x0008), OP_LOG);
    EXPECT_EQ(decode(0x000E), OP_PAUSE);
    EXPECT_EQ(decode(0x00F0), OP_INVALID_WORD);
    EXPECT_EQ(disassemble(enc(OP_TABLRD, {1, 0, 0x21})), "tablrd 0x1, 0x0, 0x21");
}

}  // namespace
