// Start-up code and the arithmetic library's traps (see runtime.h).
#include "sim/runtime.h"

#include <cstdio>
#include <iterator>

#include "machine/arith_library.h"


namespace qxsim {

namespace {

// The static_assert ties this table's length to ARITH_ROUTINE_COUNT, so the range check in
// arithmetic_trap also bounds every read of the names.
constexpr const auto& routine_names = arith_library_routines;
static_assert(std::size(routine_names) == ARITH_ROUTINE_COUNT);
// The enumerators must follow the table's order; indices 8 to 11 have no enumerator here and are
// never computed.
enum Routine { FXM0808U, FXM0808S, FXD0808U, FXD0808S, FXM1616U, FXM1616S, FXD1616U, FXD1616S };

constexpr const auto& operand_names = arith_library_data;
static_assert(std::size(operand_names) == ARITH_OPERAND_COUNT);

// Positions of the protocol's bytes in the operand block.
constexpr int AARGB3_AT = 17, AARGB2_AT = 18, AARGB1_AT = 19, AARGB0_AT = 20;
constexpr int BARGB1_AT = 24, BARGB0_AT = 25;
constexpr int REMB1_AT = 35, REMB0_AT = 36;

// Trap words lie in the range 0x00F0.. that decodes to no instruction.
constexpr uint16_t TRAP_WORD_BASE = 0x00F0;

// Reads and writes one operand byte at the block's base address plus its position, through the
// CPU's data memory. The 16-bit forms put the first position in the high byte, so AARGB0 = 0x12
// and AARGB1 = 0x34 read as 0x1234.
class OperandBytes {
public:
    OperandBytes(Cpu& cpu, uint16_t base) : cpu_(cpu), base_(base) {}
    uint8_t get(int at) const { return cpu_.data(static_cast<uint16_t>(base_ + at)); }
    void set(int at, uint8_t value) { cpu_.set_data(static_cast<uint16_t>(base_ + at), value); }
    uint16_t get16(int high_at, int low_at) const { return static_cast<uint16_t>(get(high_at) << 8 | get(low_at)); }
    void set16(int high_at, int low_at, uint16_t value) {
        set(high_at, static_cast<uint8_t>(value >> 8));
        set(low_at, static_cast<uint8_t>(value));
    }

private:
    Cpu& cpu_;
    uint16_t base_;
};

// Division with the library's edge cases: by zero the quotient is all ones
// and the remainder the dividend; the most negative value divided by -1
// gives itself with remainder 0; otherwise truncation toward zero with the
// remainder taking the dividend's sign.
template <typename Signed, typename Unsigned>
void divide(Unsigned a, Unsigned b, bool is_signed, Unsigned& quotient, Unsigned& remainder) {
    // Checked before either form divides, so neither reaches a division by zero; a 16-bit divide
    // by zero yields quotient 0xFFFF.
    if (b == 0) {
        quotient = static_cast<Unsigned>(~Unsigned{0});
        remainder = a;
        return;
    }
    if (!is_signed) {
        quotient = static_cast<Unsigned>(a / b);
        remainder = static_cast<Unsigned>(a % b);
        return;
    }
    // Going through Signed sign-extends the operands, and the int32_t keeps -MIN / -1 from
    // overflowing: for 8 bits, -128 / -1 gives 128, which truncates back to 0x80.
    int32_t sa = static_cast<Signed>(a), sb = static_cast<Signed>(b);
    quotient = static_cast<Unsigned>(sa / sb);  // -MIN / -1 wraps back to MIN
    remainder = static_cast<Unsigned>(sa % sb);
}

}  // namespace

// PCLATH is written before the call because lcall's operand holds only the low byte. For main at
// 0x0123 the fourth word moves 0x01 into PCLATH and the fifth calls 0x23.
std::array<uint16_t, STARTUP_WORDS> startup_words(uint16_t main_address) {
    return {
        encode_word(OP_MOVLB, 0),
        encode_word(OP_MOVLR, 0),
        encode_word(OP_MOVLW, main_address >> 8),
        encode_word(OP_MOVWF, REG_PCLATH),
        encode_word(OP_LCALL, main_address & 0xFF),
        encode_word(OP_STOP),
    };
}

const char* arith_routine_name(int index) { return routine_names[index]; }
const char* arith_operand_name(int index) { return operand_names[index]; }
// Only indices 2 through 7 qualify: the 8-bit multiplies and every routine past FXD1616S stop the
// run.
bool arith_routine_provided(int index) { return index <= FXD1616S && index != FXM0808U && index != FXM0808S; }
// Index 5 gives 0x00F5.
uint16_t arith_trap_word(int index) { return static_cast<uint16_t>(TRAP_WORD_BASE + index); }

bool arithmetic_trap(Cpu& cpu, const ArithmeticLayout& layout, int index) {
    // The bounds are tested before the name lookup, so an out-of-range index is reported as "?"
    // rather than read from the table.
    if (index < 0 || index >= ARITH_ROUTINE_COUNT || !arith_routine_provided(index)) {
        std::string name = index >= 0 && index < ARITH_ROUTINE_COUNT ? routine_names[index] : "?";
        cpu.fail("arithmetic routine " + name + " is not provided by the run harness");
        return false;
    }
    OperandBytes bytes(cpu, layout.operands);
    switch (index) {
    case FXD0808U:
    case FXD0808S: {
        uint8_t quotient, remainder;
        divide<int8_t, uint8_t>(bytes.get(AARGB0_AT), bytes.get(BARGB0_AT), index == FXD0808S, quotient,
                                remainder);
        bytes.set(AARGB0_AT, quotient);
        bytes.set(REMB0_AT, remainder);
        break;
    }
    case FXM1616U:
    case FXM1616S: {
        // The signed form sign-extends both operands before multiplying: 0xFFFF times 0x0002 gives
        // 0xFFFFFFFE, and unsigned it gives 0x0001FFFE. The high word goes to AARGB0:AARGB1 and
        // the low word to AARGB2:AARGB3.
        uint16_t a = bytes.get16(AARGB0_AT, AARGB1_AT), b = bytes.get16(BARGB0_AT, BARGB1_AT);
        uint32_t product = index == FXM1616S
                               ? static_cast<uint32_t>(int32_t{static_cast<int16_t>(a)} * static_cast<int16_t>(b))
                               : uint32_t{a} * b;
        bytes.set16(AARGB0_AT, AARGB1_AT, static_cast<uint16_t>(product >> 16));
        bytes.set16(AARGB2_AT, AARGB3_AT, static_cast<uint16_t>(product));
        break;
    }
    default: {  // FXD1616U, FXD1616S
        uint16_t quotient, remainder;
        divide<int16_t, uint16_t>(bytes.get16(AARGB0_AT, AARGB1_AT), bytes.get16(BARGB0_AT, BARGB1_AT),
                                  index == FXD1616S, quotient, remainder);
        bytes.set16(AARGB0_AT, AARGB1_AT, quotient);
        bytes.set16(REMB0_AT, REMB1_AT, remainder);
        break;
    }
    }
    return true;
}

bool arithmetic_trap_handler(Cpu& cpu, uint16_t address, void* layout) {
    const ArithmeticLayout& where = *static_cast<const ArithmeticLayout*>(layout);
    // Each routine takes two words, so a trap at routines + 6 selects index 3. An address below
    // the block gives a negative index, which arithmetic_trap rejects.
    return arithmetic_trap(cpu, where, (address - where.routines) / ARITH_ROUTINE_WORDS);
}

}  // namespace qxsim
