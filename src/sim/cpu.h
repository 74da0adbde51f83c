// The simulated QX core: memories, registers and the instruction loop.
//
// Program memory is 64K words with a parallel array of predecoded opcodes
// (one byte per word, refreshed when a table write changes a word), so the
// loop fetches the word, dispatches on its opcode through one switch and
// takes the operand fields straight from the word. Data memory is 16 banks
// of 256 bytes held as one 4096-byte array; a register address `f` maps to
// a byte by the bank-select register, and the unbanked registers live at
// their plain address in bank 0. W, ALUSTA and the other core registers are
// ordinary bytes of that array, so memory-mapped access to them needs no
// special case; only INDF0/INDF1 (indirect access), PCL (reads give the
// program counter, writes jump) and BSR (which moves the bank bases) go
// through the slow path, found by one table lookup per access.
//
// A run ends at `stop`, at an error (the message says what and where) or at
// the instruction limit. Traps (words the run harness marks with OP_TRAP_WORD)
// call back into the harness, which implements the arithmetic library.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/sfr.h"
#include "sim/isa.h"

namespace qxsim {

// Core special registers (machine/sfr.h: addresses in bank 0; all unbanked).
constexpr uint8_t REG_INDF0 = special_register_address("INDF0");
constexpr uint8_t REG_FSR0 = special_register_address("FSR0");
constexpr uint8_t REG_PCL = special_register_address("PCL");
constexpr uint8_t REG_PCLATH = special_register_address("PCLATH");
constexpr uint8_t REG_ALUSTA = special_register_address("ALUSTA");
constexpr uint8_t REG_T0STA = special_register_address("T0STA");
constexpr uint8_t REG_CPUSTA = special_register_address("CPUSTA");
constexpr uint8_t REG_INTSTA = special_register_address("INTSTA");
constexpr uint8_t REG_INDF1 = special_register_address("INDF1");
constexpr uint8_t REG_FSR1 = special_register_address("FSR1");
constexpr uint8_t REG_WREG = special_register_address("WREG");
constexpr uint8_t REG_TMR0L = special_register_address("TMR0L");
constexpr uint8_t REG_TMR0H = special_register_address("TMR0H");
constexpr uint8_t REG_TBLPTRL = special_register_address("TBLPTRL");
constexpr uint8_t REG_TBLPTRH = special_register_address("TBLPTRH");
constexpr uint8_t REG_BSR = special_register_address("BSR");
constexpr uint8_t REG_PRODL = special_register_address("PRODL");
constexpr uint8_t REG_PRODH = special_register_address("PRODH");

// ALUSTA bits.
constexpr uint8_t FLAG_C = 0x01;
constexpr uint8_t FLAG_DC = 0x02;
constexpr uint8_t FLAG_Z = 0x04;
constexpr uint8_t FLAG_OV = 0x08;
constexpr uint8_t ALUSTA_RESET = 0xF0;

constexpr int PROGRAM_WORDS = 65536;
constexpr int DATA_BYTES = 16 * 256;
constexpr int RETURN_STACK_DEPTH = 16;

enum class StopKind : uint8_t {
    Running,  // not stopped (yet)
    Stop,     // the program executed `stop`
    Error,    // a simulation error; see message()
    Limit,    // the instruction limit was reached
};

class Cpu;
// Called for an OP_TRAP_WORD word at `address`; returns false (after calling
// cpu.fail) to stop the run.
using TrapHandler = bool (*)(Cpu& cpu, uint16_t address, void* context);

class Cpu {
public:
    Cpu();

    // Reset: data memory and registers 0 (ALUSTA 0xF0), PC 0, empty return
    // stack, TBLAT 0, counters 0. Program memory is kept.
    void reset();

    // Program memory. set_word decodes the word; mark_trap makes the word at
    // `address` a trap (its value is kept for table reads).
    void set_word(uint16_t address, uint16_t word);
    uint16_t word(uint16_t address) const { return program_[address]; }
    void mark_trap(uint16_t address);

    // Data memory by full address (bank * 256 + f), without side effects.
    uint8_t data(uint16_t address) const { return data_[address & (DATA_BYTES - 1)]; }
    void set_data(uint16_t address, uint8_t value) { data_[address & (DATA_BYTES - 1)] = value; }
    const uint8_t* data_memory() const { return data_.data(); }

    uint8_t w() const { return data_[REG_WREG]; }
    uint16_t pc() const { return pc_; }
    void set_pc(uint16_t pc) { pc_ = pc; }
    uint16_t tblat() const { return tblat_; }
    int stack_depth() const { return sp_; }

    void set_multiplier(bool present) { has_multiplier_ = present; }
    // Where `log` writes (default stdout); null collects into log_text().
    void set_log_stream(std::FILE* stream) { log_stream_ = stream; }
    const std::string& log_text() const { return log_text_; }
    // Trace: one line per executed instruction on `stream` (null: off).
    void set_trace(std::FILE* stream) { trace_ = stream; }
    void set_trap_handler(TrapHandler handler, void* context) {
        trap_handler_ = handler;
        trap_context_ = context;
    }

    // Runs until stop, error or until `limit` instructions in all have been
    // fetched (counting from reset).
    StopKind run(uint64_t limit);
    StopKind stop_kind() const { return stop_; }
    const std::string& message() const { return message_; }
    uint64_t instructions() const { return count_; }
    // Address of the instruction that stopped the run.
    uint16_t stop_address() const { return stop_pc_; }

    // Stops the run with an error (used by trap handlers too).
    void fail(const std::string& message);

private:
    template <bool Trace> StopKind loop(uint64_t limit);
    void trace_line(uint16_t address, uint16_t word);

    // Register access through the bank mapping and the special registers.
    uint16_t map(uint8_t f) const {
        if (f >= 0x20) return static_cast<uint16_t>(gpr_base_ + f);
        if ((f & 0xF8) == 0x10) return static_cast<uint16_t>(sfr_base_ + f);
        return f;
    }
    uint8_t read(uint8_t f) {
        if (special_[f]) return read_special(f);
        return data_[map(f)];
    }
    void write(uint8_t f, uint8_t value) {
        if (special_[f]) {
            write_special(f, value);
            return;
        }
        data_[map(f)] = value;
    }
    uint8_t read_special(uint8_t f);
    void write_special(uint8_t f, uint8_t value);
    void step_fsrs();
    void set_bases() {
        uint8_t bsr = data_[REG_BSR];
        sfr_base_ = static_cast<uint16_t>((bsr & 0x0F) << 8);
        gpr_base_ = static_cast<uint16_t>((bsr >> 4) << 8);
    }

    uint16_t tblptr() const { return static_cast<uint16_t>(data_[REG_TBLPTRH] << 8 | data_[REG_TBLPTRL]); }
    void set_tblptr(uint16_t pointer) {
        data_[REG_TBLPTRL] = static_cast<uint8_t>(pointer);
        data_[REG_TBLPTRH] = static_cast<uint8_t>(pointer >> 8);
    }
    // The latch half that bit 9 (t) of the word selects: 1 high, 0 low.
    void set_tblat_half(uint16_t word, uint8_t value) {
        tblat_ = word & 0x200 ? static_cast<uint16_t>((tblat_ & 0x00FF) | value << 8)
                              : static_cast<uint16_t>((tblat_ & 0xFF00) | value);
    }

    uint8_t& wreg() { return data_[REG_WREG]; }
    uint8_t& alusta() { return data_[REG_ALUSTA]; }
    void set_flags(uint8_t mask, uint8_t flags) {
        alusta() = static_cast<uint8_t>((alusta() & ~mask) | flags);
    }
    void set_z(uint8_t result) { set_flags(FLAG_Z, result == 0 ? FLAG_Z : 0); }
    // a + b + carry_in with C, DC, Z and OV; subtraction passes ~b and the
    // inverted borrow.
    uint8_t add(uint8_t a, uint8_t b, unsigned carry_in);
    // The destination of a d-form instruction: f (d = 1) or W (d = 0).
    void put(uint16_t word, uint8_t value) {
        if (word & 0x100)
            write(static_cast<uint8_t>(word), value);
        else
            wreg() = value;
    }
    // The same for a result whose flags are already set: they are written
    // again after the result, so that an ALUSTA destination ends with them.
    void put_arith(uint16_t word, uint8_t result) {
        uint8_t flags = alusta() & 0x0F;
        put(word, result);
        set_flags(0x0F, flags);
    }
    // The s-form (clrf, setf, negw, daw): f, and W too when s = 0.
    void put_both(uint16_t word, uint8_t value) {
        write(static_cast<uint8_t>(word), value);
        if (!(word & 0x100)) wreg() = value;
    }

    std::vector<uint16_t> program_;
    std::vector<uint8_t> ops_;
    std::array<uint8_t, DATA_BYTES> data_{};
    std::array<uint8_t, 256> special_{};
    std::array<uint16_t, RETURN_STACK_DEPTH> stack_{};
    int sp_ = 0;
    uint16_t pc_ = 0;
    uint16_t tblat_ = 0;
    uint16_t sfr_base_ = 0;
    uint16_t gpr_base_ = 0;
    uint8_t indf_used_ = 0;  // bit 0: INDF0, bit 1: INDF1 used by this instruction
    bool has_multiplier_ = true;
    uint64_t count_ = 0;
    StopKind stop_ = StopKind::Running;
    uint16_t stop_pc_ = 0;
    std::string message_;
    std::FILE* log_stream_ = stdout;
    std::string log_text_;
    std::FILE* trace_ = nullptr;
    TrapHandler trap_handler_ = nullptr;
    void* trap_context_ = nullptr;
};

}  // namespace qxsim
