// The arithmetic library's traps: each routine on its operand bytes, with
// negative operands, division by zero and the most negative quotient.
#include <gtest/gtest.h>

#include "sim/runtime.h"
#include "sim_program.h"

using namespace qxsim;
using simtest::enc;

namespace {

// Base of the operand block in data memory; each name below sits at a fixed offset from it, so
// AARGB0 at offset 20 is address 0x34.
constexpr uint16_t OPERANDS = 0x20;
// Positions in the operand block (the declaration order of the names).
constexpr uint16_t AARGB3 = OPERANDS + 17, AARGB2 = OPERANDS + 18, AARGB1 = OPERANDS + 19, AARGB0 = OPERANDS + 20;
// In each group the 0 byte holds the most significant byte and has the highest address, so BARGB0
// at offset 25 is above BARGB1 at 24.
constexpr uint16_t BARGB1 = OPERANDS + 24, BARGB0 = OPERANDS + 25;
constexpr uint16_t REMB1 = OPERANDS + 35, REMB0 = OPERANDS + 36;

// Finds a routine's index by comparing its name with each library name in turn, returning -1 when
// no name matches.
int routine(const char* name) {
    for (int i = 0; i < ARITH_ROUTINE_COUNT; ++i)
        if (std::string(arith_routine_name(i)) == name) return i;
    return -1;
}

// The operand name table is indexed by offset within the block, so AARGB0 - OPERANDS = 20 must
// name AARGB0.
TEST(SimRuntime, OperandNamesMatchTheProtocolPositions) {
    EXPECT_STREQ(arith_operand_name(AARGB0 - OPERANDS), "AARGB0");
    EXPECT_STREQ(arith_operand_name(AARGB3 - OPERANDS), "AARGB3");
    EXPECT_STREQ(arith_operand_name(BARGB0 - OPERANDS), "BARGB0");
    EXPECT_STREQ(arith_operand_name(BARGB1 - OPERANDS), "BARGB1");
    EXPECT_STREQ(arith_operand_name(REMB0 - OPERANDS), "REMB0");
    EXPECT_STREQ(arith_operand_name(REMB1 - OPERANDS), "REMB1");
}

TEST(SimRuntime, SixteenBitTraps) {
    struct Row {
        const char* routine;
        uint16_t a, b;
        uint16_t high, low;  // product AARGB0:1 and AARGB2:3, or quotient and remainder
    };
    // Worked rows: 0xFFFF * 0xFFFF = 0xFFFE0001, split as high 0xFFFE and low 0x0001; signed -2 *
    // 3 = -6 gives 0xFFFFFFFA; -32768 * -32768 = 0x40000000. Signed division rounds toward zero
    // and the remainder takes the dividend's sign. Division by zero gives an all-ones quotient and
    // leaves the dividend as remainder, and -32768 / -1 wraps back to 0x8000.
    const Row rows[] = {
        {"FXM1616U", 0xFFFF, 0xFFFF, 0xFFFE, 0x0001},
        {"FXM1616U", 300, 200, 0x0000, 60000},
        {"FXM1616S", 0xFFFF, 0xFFFF, 0x0000, 0x0001},            // -1 * -1
        {"FXM1616S", 0xFFFE, 3, 0xFFFF, 0xFFFA},                 // -2 * 3
        {"FXM1616S", 0x8000, 0x8000, 0x4000, 0x0000},            // -32768 * -32768
        {"FXD1616U", 1000, 7, 142, 6},
        {"FXD1616U", 0xFFFF, 0x0100, 0x00FF, 0x00FF},
        {"FXD1616U", 0x1234, 0, 0xFFFF, 0x1234},                 // by zero
        {"FXD1616S", 0xFFF9, 2, 0xFFFD, 0xFFFF},                 // -7 / 2 = -3 rem -1
        {"FXD1616S", 7, 0xFFFE, 0xFFFD, 0x0001},                 // 7 / -2 = -3 rem 1
        {"FXD1616S", 0xFFF9, 0xFFFE, 0x0003, 0xFFFF},            // -7 / -2 = 3 rem -1
        {"FXD1616S", 0x8000, 0xFFFF, 0x8000, 0x0000},            // -32768 / -1
        {"FXD1616S", 0xFFFB, 0, 0xFFFF, 0xFFFB},                 // -5 / 0
    };
    for (const Row& row : rows) {
        // A fresh Cpu for each row keeps earlier results out of the untouched bytes checked as
        // zero below.
        Cpu cpu;
        cpu.set_data(AARGB0, static_cast<uint8_t>(row.a >> 8));
        cpu.set_data(AARGB1, static_cast<uint8_t>(row.a));
        cpu.set_data(BARGB0, static_cast<uint8_t>(row.b >> 8));
        cpu.set_data(BARGB1, static_cast<uint8_t>(row.b));
        // W is seeded with a marker so the final check can show the trap leaves it alone.
        cpu.set_data(REG_WREG, 0x5A);
        ArithmeticLayout layout{0x100, OPERANDS};
        int index = routine(row.routine);
        // ASSERT ends the test here, so a routine that is not found or fails never reaches the
        // result checks.
        ASSERT_TRUE(arithmetic_trap(cpu, layout, index)) << row.routine;
        std::string what = std::string(row.routine) + " " + std::to_string(row.a) + ", " + std::to_string(row.b);
        EXPECT_EQ(cpu.data(AARGB0) << 8 | cpu.data(AARGB1), row.high) << what;
        // The third letter tells multiply from divide: multiply spreads its 32-bit product over
        // AARGB0 to AARGB3 and leaves REMB zero, while divide puts the remainder in REMB and
        // leaves AARGB2:3 zero.
        if (row.routine[2] == 'M') {
            EXPECT_EQ(cpu.data(AARGB2) << 8 | cpu.data(AARGB3), row.low) << what;
            EXPECT_EQ(cpu.data(REMB0) << 8 | cpu.data(REMB1), 0) << what;
        } else {
            EXPECT_EQ(cpu.data(REMB0) << 8 | cpu.data(REMB1), row.low) << what;
            EXPECT_EQ(cpu.data(AARGB2) << 8 | cpu.data(AARGB3), 0) << what;
        }
        // the divisor and W are left as they were
        EXPECT_EQ(cpu.data(BARGB0) << 8 | cpu.data(BARGB1), row.b) << what;
        EXPECT_EQ(cpu.w(), 0x5A) << what;
    }
}

TEST(SimRuntime, EightBitDivisionTraps) {
    struct Row {
        const char* routine;
        uint8_t a, b, quotient, remainder;
    };
    // 0xF9 is -7, so -7 / 2 gives 0xFD (-3) remainder 0xFF (-1); 100 / 0xF6 (-10) gives 0xF6
    // (-10).
    const Row rows[] = {
        {"FXD0808U", 200, 7, 28, 4},
        {"FXD0808U", 0x55, 0, 0xFF, 0x55},
        {"FXD0808S", 0xF9, 2, 0xFD, 0xFF},   // -7 / 2 = -3 rem -1
        {"FXD0808S", 0x80, 0xFF, 0x80, 0},   // -128 / -1
        {"FXD0808S", 100, 0xF6, 0xF6, 0},    // 100 / -10
        {"FXD0808S", 0x85, 0, 0xFF, 0x85},   // by zero
    };
    for (const Row& row : rows) {
        Cpu cpu;
        cpu.set_data(AARGB0, row.a);
        cpu.set_data(BARGB0, row.b);
        // AARGB1 holds a marker to show the eight-bit routines change only the single quotient
        // byte.
        cpu.set_data(AARGB1, 0x77);
        ArithmeticLayout layout{0x100, OPERANDS};
        ASSERT_TRUE(arithmetic_trap(cpu, layout, routine(row.routine))) << row.routine;
        EXPECT_EQ(cpu.data(AARGB0), row.quotient) << row.routine << " " << int(row.a) << ", " << int(row.b);
        EXPECT_EQ(cpu.data(REMB0), row.remainder) << row.routine << " " << int(row.a) << ", " << int(row.b);
        EXPECT_EQ(cpu.data(AARGB1), 0x77);
        EXPECT_EQ(cpu.data(BARGB0), row.b);
    }
}

// These routines have names and indices but no trap behind them, so the trap returns false and
// records an Error stop with a message naming the routine.
TEST(SimRuntime, RoutinesNotProvidedStopTheRun) {
    for (const char* name : {"FXM0808U", "FXM0808S", "FXM3232U", "FXM3232S", "FXD3232U", "FXD3232S"}) {
        Cpu cpu;
        ArithmeticLayout layout{0x100, OPERANDS};
        EXPECT_FALSE(arithmetic_trap(cpu, layout, routine(name))) << name;
        EXPECT_EQ(cpu.stop_kind(), StopKind::Error);
        EXPECT_EQ(cpu.message(), std::string("arithmetic routine ") + name + " is not provided by the run harness");
    }
}

TEST(SimRuntime, TrapRoutineRunsAndReturns) {
    // The routine block at 0x100: FXD1616U is routine 6, at 0x10C.
    Cpu cpu;
    ArithmeticLayout layout{0x100, OPERANDS};
    // Each routine gets a two-word slot at 0x100 + 2i: the trap word, marked so executing it calls
    // the handler, followed by a RETURN.
    for (int i = 0; i < ARITH_ROUTINE_COUNT; ++i) {
        cpu.set_word(static_cast<uint16_t>(0x100 + 2 * i), arith_trap_word(i));
        cpu.mark_trap(static_cast<uint16_t>(0x100 + 2 * i));
        cpu.set_word(static_cast<uint16_t>(0x101 + 2 * i), enc(OP_RETURN));
    }
    // PCLATH supplies the high byte 0x01 and LCALL the low byte 0x0C, reaching FXD1616U's slot at
    // 0x10C.
    simtest::load(cpu, {enc(OP_MOVLW, {0x01}), enc(OP_MOVWF, {REG_PCLATH}), enc(OP_LCALL, {0x0C}), enc(OP_STOP)});
    cpu.set_trap_handler(arithmetic_trap_handler, &layout);
    cpu.set_data(AARGB1, 100);
    cpu.set_data(BARGB1, 9);
    // 100 / 9 gives 11 remainder 1; the six instructions are MOVLW, MOVWF, LCALL, the trap word,
    // RETURN and STOP.
    ASSERT_EQ(cpu.run(100), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.data(AARGB1), 11);
    EXPECT_EQ(cpu.data(REMB1), 1);
    EXPECT_EQ(cpu.instructions(), 6u);
}

TEST(SimRuntime, StartupCallsMainThroughPclath) {
    std::array<uint16_t, STARTUP_WORDS> words = startup_words(0x1234);
    // Main at 0x1234 is reached by loading its high byte 0x12 into PCLATH through W and passing
    // the low byte 0x34 to LCALL, after both bank selects are set to 0.
    const uint16_t expected[] = {enc(OP_MOVLB, {0}), enc(OP_MOVLR, {0}), enc(OP_MOVLW, {0x12}),
                                 enc(OP_MOVWF, {REG_PCLATH}), enc(OP_LCALL, {0x34}), enc(OP_STOP)};
    for (int i = 0; i < STARTUP_WORDS; ++i) EXPECT_EQ(words[i], expected[i]) << i;
}

}  // namespace
