// The instruction loop and the register semantics (see cpu.h).
//
// One instruction: fetch the word and its predecoded opcode, advance PC,
// count it, execute the switch case. A skip advances PC once more and counts
// the skipped word as fetched. An instruction that touched INDF0 or INDF1
// sets a bit, and the FSR steps are applied once after it. Errors set the
// stop state and end the loop; the loop is instantiated twice, with and
// without the trace, so the untraced loop carries no trace test.
#include "sim/cpu.h"

#include <cinttypes>

namespace qxsim {

namespace {

// Values of special_: 0 marks a plain register mapped through the banks, and any other value sends
// read and write to read_special or write_special.
constexpr uint8_t SPECIAL_INDIRECT = 1;  // INDF0, INDF1
constexpr uint8_t SPECIAL_PCL = 2;
constexpr uint8_t SPECIAL_BSR = 4;

inline uint8_t f_of(uint16_t word) { return static_cast<uint8_t>(word); }
// Bits 10..8 give the bit number as a one-bit mask: bit number 3 gives 0x08.
inline uint8_t bit_of(uint16_t word) { return static_cast<uint8_t>(1u << ((word >> 8) & 7)); }
// A 5-bit address, so the p operand of movfp and movpf reaches only register addresses 0x00 to
// 0x1F.
inline uint8_t p_of(uint16_t word) { return static_cast<uint8_t>((word >> 8) & 0x1F); }

}  // namespace

// special_ is filled once here; reset leaves it alone, as it leaves program memory.
Cpu::Cpu() : program_(PROGRAM_WORDS, 0), ops_(PROGRAM_WORDS, OP_NOP) {
    special_[REG_INDF0] = SPECIAL_INDIRECT;
    special_[REG_INDF1] = SPECIAL_INDIRECT;
    special_[REG_PCL] = SPECIAL_PCL;
    special_[REG_BSR] = SPECIAL_BSR;
    reset();
}

void Cpu::reset() {
    data_.fill(0);
    // ALUSTA 0xF0 makes both FS pairs 11, so INDF accesses leave FSR0 and FSR1 unchanged until the
    // program writes ALUSTA.
    data_[REG_ALUSTA] = ALUSTA_RESET;
    // BSR is 0 after the fill; the cached bank bases must follow every BSR change.
    set_bases();
    sp_ = 0;
    pc_ = 0;
    tblat_ = 0;
    indf_used_ = 0;
    count_ = 0;
    stop_ = StopKind::Running;
    stop_pc_ = 0;
    message_.clear();
    log_text_.clear();
}

void Cpu::set_word(uint16_t address, uint16_t word) {
    program_[address] = word;
    // The opcode is refreshed with the word, so a table write executes as its new instruction and
    // also replaces a trap mark at that address.
    ops_[address] = decode(word);
}

void Cpu::mark_trap(uint16_t address) { ops_[address] = OP_TRAP_WORD; }

// This only records the stop. Inside the loop, FAIL or a failing trap then goes to halted, and run
// returns at once while the Cpu is stopped.
void Cpu::fail(const std::string& message) {
    stop_ = StopKind::Error;
    message_ = message;
}

uint8_t Cpu::read_special(uint8_t f) {
    switch (special_[f]) {
    case SPECIAL_INDIRECT: {
        bool second = f == REG_INDF1;
        // Set even when the access is dropped below, so the FSR still steps.
        indf_used_ |= second ? 2 : 1;
        uint8_t address = data_[second ? REG_FSR1 : REG_FSR0];
        // An FSR pointing at INDF0 or INDF1 reads 0 instead of recursing into another indirect
        // access.
        if (special_[address] == SPECIAL_INDIRECT) return 0;
        // The FSR holds a register address, so it goes through the bank mapping and can reach PCL
        // or BSR through their own cases.
        return read(address);
    }
    // pc_ already points past the current instruction, so PCL reads the low byte of the next
    // address.
    case SPECIAL_PCL: return static_cast<uint8_t>(pc_);
    default: return data_[f];  // BSR reads plainly
    }
}

void Cpu::write_special(uint8_t f, uint8_t value) {
    switch (special_[f]) {
    case SPECIAL_INDIRECT: {
        bool second = f == REG_INDF1;
        indf_used_ |= second ? 2 : 1;
        uint8_t address = data_[second ? REG_FSR1 : REG_FSR0];
        if (special_[address] == SPECIAL_INDIRECT) return;
        write(address, value);
        return;
    }
    case SPECIAL_PCL:
        // A write to PCL jumps to PCLATH:value; the byte at PCL in data_ is not updated.
        pc_ = static_cast<uint16_t>(data_[REG_PCLATH] << 8 | value);
        return;
    default:
        // Only BSR reaches this case; without set_bases, later banked accesses would keep using
        // the old bank.
        data_[f] = value;
        set_bases();
        return;
    }
}

// FS1:FS0 (ALUSTA bits 5..4) and FS3:FS2 (bits 7..6): 00 decrement,
// 01 increment, 1x unchanged.
void Cpu::step_fsrs() {
    // ALUSTA 0x10 gives FS1:FS0 = 01 and FS3:FS2 = 00: a use of INDF0 increments FSR0, and a use
    // of INDF1 decrements FSR1, both wrapping within 8 bits.
    uint8_t status = data_[REG_ALUSTA];
    if (indf_used_ & 1) {
        unsigned mode = (status >> 4) & 3;
        if (mode == 0) --data_[REG_FSR0];
        else if (mode == 1) ++data_[REG_FSR0];
    }
    if (indf_used_ & 2) {
        unsigned mode = (status >> 6) & 3;
        if (mode == 0) --data_[REG_FSR1];
        else if (mode == 1) ++data_[REG_FSR1];
    }
    indf_used_ = 0;
}

uint8_t Cpu::add(uint8_t a, uint8_t b, unsigned carry_in) {
    // The sum is at most 0xFF + 0xFF + 1 = 0x1FF, so bit 8 of the sum is the carry.
    unsigned sum = a + b + carry_in;
    uint8_t result = static_cast<uint8_t>(sum);
    uint8_t flags = 0;
    if (sum > 0xFF) flags |= FLAG_C;
    if ((a & 0xF) + (b & 0xF) + carry_in > 0xF) flags |= FLAG_DC;
    if (result == 0) flags |= FLAG_Z;
    // OV is set when both operands share a sign bit and the result has the other one: 0x7F + 0x01
    // = 0x80 sets OV.
    if (~(a ^ b) & (a ^ result) & 0x80) flags |= FLAG_OV;
    set_flags(FLAG_C | FLAG_DC | FLAG_Z | FLAG_OV, flags);
    return result;
}

StopKind Cpu::run(uint64_t limit) {
    if (stop_ != StopKind::Running) return stop_;
    // The trace stream set at the time of the call picks the instantiation for the whole run.
    return trace_ != nullptr ? loop<true>(limit) : loop<false>(limit);
}

void Cpu::trace_line(uint16_t address, uint16_t word) {
    // A trap word keeps its value but is never executed, so it shows as trap.
    std::string text = ops_[address] == OP_TRAP_WORD ? std::string("trap") : disassemble(word);
    std::fprintf(trace_, "%04x  %04x  %-22s W=%02x ALUSTA=%02x BSR=%02x FSR0=%02x FSR1=%02x\n",
                 address, word, text.c_str(), data_[REG_WREG], data_[REG_ALUSTA], data_[REG_BSR],
                 data_[REG_FSR0], data_[REG_FSR1]);
}

template <bool Trace>
StopKind Cpu::loop(uint64_t limit) {
    // The macros keep each case to its semantics: HALT ends the run at the
    // current instruction, SKIP fetches the next word without executing it.
#define HALT(kind)        \
    do {                  \
        stop_ = (kind);   \
        goto halted;      \
    } while (0)
#define FAIL(text)     \
    do {               \
        fail(text);    \
        goto halted;   \
    } while (0)
// A skip can take count_ one past the limit; the >= test still stops the next iteration.
#define SKIP()   \
    do {         \
        ++pc_;   \
        ++count_; \
    } while (0)

    uint16_t at = pc_;
    uint16_t w = 0;
    for (;;) {
        // The limit is checked before the fetch, so stop_pc_ is the next instruction, not yet
        // executed, and no trace line is written.
        if (count_ >= limit) {
            at = pc_;
            w = program_[at];
            char text[64];
            std::snprintf(text, sizeof text, "instruction limit of %" PRIu64 " reached", limit);
            message_ = text;
            stop_ = StopKind::Limit;
            stop_pc_ = at;
            return stop_;
        }
        at = pc_;
        w = program_[at];
        // PC advances before execution, and both calls (for the pushed address) and PCL reads rely
        // on that; 0xFFFF wraps to 0.
        pc_ = static_cast<uint16_t>(at + 1);
        ++count_;
        switch (ops_[at]) {
        case OP_NOP:
        case OP_CLRWDT: break;
        case OP_MOVLW: wreg() = f_of(w); break;
        case OP_MOVWF: write(f_of(w), wreg()); break;
        // movfp copies f to the 5-bit address p with no flag change; movpf copies p to f and sets
        // Z.
        case OP_MOVFP: write(p_of(w), read(f_of(w))); break;
        case OP_MOVPF: {
            uint8_t value = read(p_of(w));
            write(f_of(w), value);
            set_z(value);
            break;
        }
        case OP_ADDLW: wreg() = add(wreg(), f_of(w), 0); break;
        // k - W is computed as k + ~W + 1: k = 5 and W = 3 give 0x102, so W = 0x02 and C = 1.
        case OP_SUBLW: wreg() = add(f_of(w), static_cast<uint8_t>(~wreg()), 1); break;
        case OP_ANDLW: wreg() &= f_of(w); set_z(wreg()); break;
        case OP_IORLW: wreg() |= f_of(w); set_z(wreg()); break;
        case OP_XORLW: wreg() ^= f_of(w); set_z(wreg()); break;
        // put_arith writes the add flags again after the store: with ALUSTA as the destination,
        // its high nibble comes from the result and its low nibble stays the flags.
        case OP_ADDWF: put_arith(w, add(read(f_of(w)), wreg(), 0)); break;
        case OP_ADDWFC: put_arith(w, add(read(f_of(w)), wreg(), alusta() & FLAG_C)); break;
        // f - W: f = 3 and W = 5 give 3 + 0xFA + 1 = 0xFE with no carry out, so C = 0 marks the
        // borrow.
        case OP_SUBWF: put_arith(w, add(read(f_of(w)), static_cast<uint8_t>(~wreg()), 1)); break;
        case OP_SUBWFB: put_arith(w, add(read(f_of(w)), static_cast<uint8_t>(~wreg()), alusta() & FLAG_C)); break;
        case OP_NEGW: {
            // -W is computed as 0 + ~W + 1; its flags are saved and restored around put_both, as
            // put_arith does.
            uint8_t result = add(0, static_cast<uint8_t>(~wreg()), 1);
            uint8_t flags = alusta() & 0x0F;
            put_both(w, result);
            set_flags(0x0F, flags);
            break;
        }
        case OP_INCF: put_arith(w, add(read(f_of(w)), 1, 0)); break;
        // f - 1 is computed as f + 0xFE + 1: C stays 1 except for f = 0, which gives 0xFF with C =
        // 0.
        case OP_DECF: put_arith(w, add(read(f_of(w)), 0xFE, 1)); break;
        case OP_ANDWF: {
            uint8_t result = read(f_of(w)) & wreg();
            put(w, result);
            set_z(result);
            break;
        }
        case OP_IORWF: {
            uint8_t result = read(f_of(w)) | wreg();
            put(w, result);
            set_z(result);
            break;
        }
        case OP_XORWF: {
            uint8_t result = read(f_of(w)) ^ wreg();
            put(w, result);
            set_z(result);
            break;
        }
        case OP_COMF: {
            uint8_t result = static_cast<uint8_t>(~read(f_of(w)));
            put(w, result);
            set_z(result);
            break;
        }
        case OP_INCFSZ: {
            // These four skip instructions compute the result directly and change no flag.
            uint8_t result = static_cast<uint8_t>(read(f_of(w)) + 1);
            put(w, result);
            if (result == 0) SKIP();
            break;
        }
        case OP_DECFSZ: {
            uint8_t result = static_cast<uint8_t>(read(f_of(w)) - 1);
            put(w, result);
            if (result == 0) SKIP();
            break;
        }
        case OP_INFSNZ: {
            uint8_t result = static_cast<uint8_t>(read(f_of(w)) + 1);
            put(w, result);
            if (result != 0) SKIP();
            break;
        }
        case OP_DCFSNZ: {
            uint8_t result = static_cast<uint8_t>(read(f_of(w)) - 1);
            put(w, result);
            if (result != 0) SKIP();
            break;
        }
        case OP_RLCF: {
            uint8_t value = read(f_of(w));
            uint8_t carry = value >> 7;
            put(w, static_cast<uint8_t>(value << 1 | (alusta() & FLAG_C)));
            set_flags(FLAG_C, carry);
            break;
        }
        case OP_RRCF: {
            uint8_t value = read(f_of(w));
            uint8_t carry = value & 1;
            put(w, static_cast<uint8_t>(value >> 1 | (alusta() & FLAG_C) << 7));
            set_flags(FLAG_C, carry);
            break;
        }
        case OP_RLNCF: {
            uint8_t value = read(f_of(w));
            put(w, static_cast<uint8_t>(value << 1 | value >> 7));
            break;
        }
        case OP_RRNCF: {
            uint8_t value = read(f_of(w));
            put(w, static_cast<uint8_t>(value >> 1 | value << 7));
            break;
        }
        case OP_SWAPF: {
            uint8_t value = read(f_of(w));
            put(w, static_cast<uint8_t>(value << 4 | value >> 4));
            break;
        }
        case OP_DAW: {
            // Decimal adjust of W into f. Both corrections are decided on
            // the original W and flags: 0x06 when the low nibble is above 9
            // or DC is set, 0x60 when W is above 0x99 or C is set. C ends
            // set exactly when 0x60 was added: that covers a carry out of
            // the sum (impossible without it, as W <= 0x99 plus 0x06 stays
            // below 0x100) and keeps the carry of an addition that had
            // already overflowed (99 + 99).
            const uint8_t original = wreg();
            const uint8_t status = alusta();
            unsigned adjust = 0;
            if ((original & 0x0F) > 9 || (status & FLAG_DC)) adjust |= 0x06;
            const bool high = original > 0x99 || (status & FLAG_C);
            if (high) adjust |= 0x60;
            put_both(w, static_cast<uint8_t>(original + adjust));
            set_flags(FLAG_C, high ? FLAG_C : 0);
            break;
        }
        case OP_CLRF: put_both(w, 0x00); break;
        case OP_SETF: put_both(w, 0xFF); break;
        case OP_MOVLB:
            // movlb sets the low nibble of BSR (the SFR bank) from bits 3..0, and movlr below sets
            // the high nibble (the GPR bank) from bits 7..4. BSR is written in data_ directly, so
            // set_bases must follow.
            data_[REG_BSR] = static_cast<uint8_t>((data_[REG_BSR] & 0xF0) | (w & 0x0F));
            set_bases();
            break;
        case OP_MOVLR:
            data_[REG_BSR] = static_cast<uint8_t>((data_[REG_BSR] & 0x0F) | (w & 0xF0));
            set_bases();
            break;
        case OP_MULLW:
        case OP_MULWF: {
            // Fails before anything is written, so PRODL and PRODH keep their values.
            if (!has_multiplier_) FAIL("multiply instruction on a processor without multiplier");
            unsigned other = ops_[at] == OP_MULLW ? f_of(w) : read(f_of(w));
            // The product is at most 0xFF * 0xFF = 0xFE01; W and the flags are left unchanged.
            unsigned product = wreg() * other;
            data_[REG_PRODL] = static_cast<uint8_t>(product);
            data_[REG_PRODH] = static_cast<uint8_t>(product >> 8);
            break;
        }
        // This reads and writes the same register: on INDF0 both accesses mark it used, yet the
        // FSR steps only once, after the instruction.
        case OP_BCF: write(f_of(w), read(f_of(w)) & static_cast<uint8_t>(~bit_of(w))); break;
        case OP_BSF: write(f_of(w), read(f_of(w)) | bit_of(w)); break;
        case OP_BTG: write(f_of(w), read(f_of(w)) ^ bit_of(w)); break;
        case OP_BTFSC:
            if (!(read(f_of(w)) & bit_of(w))) SKIP();
            break;
        case OP_BTFSS:
            if (read(f_of(w)) & bit_of(w)) SKIP();
            break;
        case OP_CPFSEQ:
            if (read(f_of(w)) == wreg()) SKIP();
            break;
        case OP_CPFSGT:
            if (read(f_of(w)) > wreg()) SKIP();
            break;
        case OP_CPFSLT:
            if (read(f_of(w)) < wreg()) SKIP();
            break;
        case OP_TSTFSZ:
            if (read(f_of(w)) == 0) SKIP();
            break;
        case OP_CALL:
            // Checked before the push: with 16 return addresses saved, the call fails and the
            // stack is unchanged.
            if (sp_ == RETURN_STACK_DEPTH) FAIL("return stack overflow");
            stack_[sp_++] = pc_;
            [[fallthrough]];
        case OP_GOTO:
            // The word's low 13 bits replace those of PC and the top three stay: PC 0x2001 with
            // target bits 0x0123 gives 0x2123 and PCLATH 0x21.
            pc_ = static_cast<uint16_t>((pc_ & 0xE000) | (w & 0x1FFF));
            data_[REG_PCLATH] = static_cast<uint8_t>(pc_ >> 8);
            break;
        case OP_LCALL:
            if (sp_ == RETURN_STACK_DEPTH) FAIL("return stack overflow");
            stack_[sp_++] = pc_;
            // lcall jumps to PCLATH:k and leaves PCLATH as it is.
            pc_ = static_cast<uint16_t>(data_[REG_PCLATH] << 8 | f_of(w));
            break;
        case OP_RETLW:
            if (sp_ == 0) FAIL("return with an empty return stack");
            wreg() = f_of(w);
            pc_ = stack_[--sp_];
            break;
        case OP_RETURN:
        case OP_RETFIE:
            if (sp_ == 0) FAIL("return with an empty return stack");
            pc_ = stack_[--sp_];
            break;
        case OP_TABLRD: {
            // f receives the latch half chosen by bit 9 before the latch is reloaded from TBLPTR,
            // so it gets the latch as it stood, such as the word from the previous tablrd; bit 8
            // then increments TBLPTR.
            write(f_of(w), static_cast<uint8_t>(w & 0x200 ? tblat_ >> 8 : tblat_));
            uint16_t pointer = tblptr();
            tblat_ = program_[pointer];
            if (w & 0x100) set_tblptr(static_cast<uint16_t>(pointer + 1));
            break;
        }
        case OP_TLRD:
            write(f_of(w), static_cast<uint8_t>(w & 0x200 ? tblat_ >> 8 : tblat_));
            break;
        case OP_TABLWT: {
            set_tblat_half(w, read(f_of(w)));
            uint16_t pointer = tblptr();
            // The write goes through set_word, so the written word is predecoded and can run as
            // code.
            set_word(pointer, tblat_);
            if (w & 0x100) set_tblptr(static_cast<uint16_t>(pointer + 1));
            break;
        }
        case OP_TLWT: set_tblat_half(w, read(f_of(w))); break;
        case OP_LOG:
            if (log_stream_ != nullptr) std::fputc(wreg(), log_stream_);
            else log_text_.push_back(static_cast<char>(wreg()));
            break;
        case OP_STOP: HALT(StopKind::Stop);
        case OP_SLEEP: FAIL("sleep executed: nothing can wake the processor");
        case OP_PAUSE: FAIL("breakpoint (pause)");
        case OP_TRAP_WORD:
            if (trap_handler_ == nullptr) FAIL("trap without a handler");
            if (!trap_handler_(*this, at, trap_context_)) {
                // A handler that returned false without stopping the Cpu gets a generic failure,
                // so the run never ends as Running.
                if (stop_ == StopKind::Running) fail("trap failed");
                goto halted;
            }
            break;
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "invalid instruction word 0x%04x", w);
            FAIL(text);
        }
        }
        // FSR steps come once per instruction, after all its accesses; an instruction that halts
        // skips them, and halted clears the bits.
        if (indf_used_) step_fsrs();
        if constexpr (Trace) trace_line(at, w);
    }
halted:
    indf_used_ = 0;
    // This is the halting instruction itself, unlike the limit stop, which records the next one.
    stop_pc_ = at;
    if constexpr (Trace) trace_line(at, w);
    return stop_;
#undef HALT
#undef FAIL
#undef SKIP
}

}  // namespace qxsim
