// The 16-bit, 24-bit and two-bit condition emitters, run.
//
// Each test emits one condition into a fresh instruction list and runs it on
// a small model of the QX core that knows the instructions these sequences
// use: data memory of 16 banks mapped through BSR, W, the indirect and table
// registers as plain bytes, skips and relative gotos. The run ends when the
// program counter reaches NEXT (the instruction the condition's last skip
// guards: it would run) or NEXT+1 (it would be skipped). Every operand value
// is tried against boundary values, with the operands in one bank, in two
// fixed banks, in banks the linker decides, and near; memory starts filled
// with noise and BSR with a wrong selection, so a missing or misplaced bank
// selection reads the wrong byte, and every way out of a test must leave
// the banks the generator believes selected. The signed forms of a 16-bit
// location against a 16-bit location, which the selector's costs never
// choose from C, are covered here only.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../semantic/semantic_fixture.h"
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "semantic/pcode.h"

using namespace semantic_test;

namespace {

// Where a test variable lives: its bank and its register address within it.
struct Home {
    int bank;
    int f;
};

// How the two operands of a test are placed.
enum class Placement { SameBank, TwoBanks, Linker, NearAndFar };

class Conditions : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        set_warning_level(2);  // no messages about bank selections left out
        create_file_scope();
        genResetForTest();
        genDeclareSystemGlobals();
    }
    void TearDown() override {
        genResetForTest();
        SemanticTest::TearDown();
    }

    // A static data-memory variable of `size` bytes. A fixed bank of type
    // GPR (f >= 0x20) or SFR (0x10..0x17), the linker's choice (known
    // false), or near (an unbanked address).
    Symbol* variable(const char* name, Home home, bool known, uint8_t range = FAR_RANGE) {
        auto s = std::make_unique<Symbol>();
        set_name(s->name, name);
        s->basetype = UNSIGNED_CHAR_TYPE;
        s->storage_class = STATIC_CLASS;
        s->location = RAM_LOCATION;
        s->range = range;
        s->bank_known = known ? 1 : 0;
        s->bank = home.bank;
        s->bank_type = home.f >= 0x20 ? GPR_BANK : SFR_BANK;
        homes_[s.get()] = home;
        symbols_.push_back(std::move(s));
        return symbols_.back().get();
    }

    // The two operands of a test by placement.
    void place(Placement p, Symbol*& x, Symbol*& y) {
        switch (p) {
        case Placement::SameBank:
            x = variable("x", {3, 0x40}, true);
            y = variable("y", {3, 0x50}, true);
            break;
        case Placement::TwoBanks:
            x = variable("x", {1, 0x40}, true);
            y = variable("y", {2, 0x40}, true);
            break;
        case Placement::Linker:
            x = variable("x", {5, 0x60}, false);
            y = variable("y", {6, 0x30}, false);
            break;
        case Placement::NearAndFar:
            x = variable("x", {0, 0x1A}, true, NEAR_RANGE);
            y = variable("y", {4, 0x24}, true);
            break;
        }
    }

    // Starts a sequence: a new list, no bank assumed selected.
    void begin() {
        genResetForTest();
        genNewInstructionList();
        for (int i = 0; i < 4096; ++i) mem_[i] = static_cast<uint8_t>(i * 151 + 77);
        bsr_ = 0xFF;
        w_ = 0;
    }

    void store(Symbol* v, int32_t offset, uint32_t value, int bytes) {
        const Home h = homes_.at(v);
        for (int i = 0; i < bytes; ++i) mem_[full(h.bank, h.f + offset + i)] = (value >> (8 * i)) & 0xFF;
    }
    void set_w(uint8_t v) { w_ = v; }
    void set_register(const char* name, uint8_t v) { mem_[core_address(name)] = v; }

    // Runs the list from its first instruction: true when the instruction
    // at NEXT would run, false when it would be skipped.
    bool next_runs() {
        std::vector<MachineInstruction*> code;
        for (MachineInstruction& e : *genInstructionList())
            if (e.kind == INSTRUCTION_ENTRY) code.push_back(&e);
        const int32_t next = static_cast<int32_t>(code.size());
        check_no_bank_after_skip(code);
        int32_t pc = 0;
        for (int steps = 0; steps < 1000; ++steps) {
            if (pc == next || pc == next + 1) {
                check_banks_as_tracked();
                return pc == next;
            }
            if (pc < 0 || pc > next + 1) {
                ADD_FAILURE() << "jump out of the sequence to " << pc;
                return false;
            }
            pc = step(*code[pc], pc);
        }
        ADD_FAILURE() << "the sequence does not end";
        return false;
    }

private:
    static int full(int bank, int f) { return bank * 256 + (f & 0xFF); }

    static int core_address(const std::string& name) {
        static const std::map<std::string, int> core = {
            {"INDF0", 0x00}, {"FSR0", 0x01},    {"PCL", 0x02},     {"PCLATH", 0x03}, {"ALUSTA", 0x04},
            {"FSR1", 0x09},  {"WREG", 0x0A},    {"TBLPTR", 0x0D},  {"TBLPTRL", 0x0D}, {"TBLPTRH", 0x0E},
            {"BSR", 0x0F},   {"PROD", 0x18},    {"PRODL", 0x18},   {"PRODH", 0x19},
        };
        auto it = core.find(name);
        return it == core.end() ? -1 : it->second;
    }

    // The data address an operand names, mapped through BSR.
    int address(const Operand& o) {
        const Symbol* s = o.data.variable.symbol;
        auto h = homes_.find(s);
        int f;
        if (h != homes_.end()) {
            f = (h->second.f + o.data.variable.offset) & 0xFF;
        } else {
            int core = core_address(s->name.c_str());
            EXPECT_GE(core, 0) << "unknown register " << name_of(s->name);
            f = core + o.data.variable.offset;
        }
        if (f >= 0x20) return full(bsr_ >> 4, f);
        if (f >= 0x10 && f < 0x18) return full(bsr_ & 0x0F, f);
        return f;  // unbanked
    }

    uint8_t read(int a) { return a == 0x0A ? w_ : (a == 0x0F ? bsr_ : mem_[a]); }
    void write(int a, uint8_t v) {
        if (a == 0x0A) w_ = v;
        else if (a == 0x0F) bsr_ = v;
        else mem_[a] = v;
    }
    void set_z(bool z) {
        uint8_t& alusta = mem_[0x04];
        alusta = static_cast<uint8_t>(z ? (alusta | 4) : (alusta & ~4));
    }
    static int64_t literal(const Operand& o) { return o.data.literal; }

    // Executes one instruction at pc; returns the next pc.
    int32_t step(const MachineInstruction& e, int32_t pc) {
        const Operand& o0 = e.operand[0];
        const Operand& o1 = e.operand[1];
        switch (e.opcode) {
        case OP_MOVLW: w_ = static_cast<uint8_t>(literal(o0)); break;
        case OP_MOVWF: write(address(o0), w_); break;
        case OP_MOVFP: write(address(o1), read(address(o0))); break;
        case OP_MOVPF: {
            uint8_t v = read(address(o0));
            write(address(o1), v);
            set_z(v == 0);
            break;
        }
        case OP_CLRF:
            write(address(o0), 0);
            if (literal(o1) == 0) w_ = 0;
            break;
        case OP_IORWF: {
            uint8_t v = read(address(o0)) | w_;
            if (literal(o1) == 1) write(address(o0), v);
            else w_ = v;
            set_z(v == 0);
            break;
        }
        case OP_BTG: {
            int a = address(o0);
            write(a, static_cast<uint8_t>(read(a) ^ (1 << literal(o1))));
            break;
        }
        case OP_BTFSC: return (read(address(o0)) >> literal(o1)) & 1 ? pc + 1 : pc + 2;
        case OP_BTFSS: return (read(address(o0)) >> literal(o1)) & 1 ? pc + 2 : pc + 1;
        case OP_CPFSEQ: return read(address(o0)) == w_ ? pc + 2 : pc + 1;
        case OP_CPFSGT: return read(address(o0)) > w_ ? pc + 2 : pc + 1;
        case OP_CPFSLT: return read(address(o0)) < w_ ? pc + 2 : pc + 1;
        case OP_TSTFSZ: return read(address(o0)) == 0 ? pc + 2 : pc + 1;
        case OP_GOTO:
            EXPECT_EQ(o0.data.variable.symbol, nullptr) << "a condition's jumps are relative";
            return pc + o0.data.variable.offset;
        case OP_MOVLR: bsr_ = static_cast<uint8_t>((bsr_ & 0x0F) | (literal(o0) << 4)); break;
        case OP_MOVLB: bsr_ = static_cast<uint8_t>((bsr_ & 0xF0) | literal(o0)); break;
        case OP_BANKSEL: {
            // The linker's bank of the symbol: GPR for a general register.
            const Home h = homes_.at(o0.data.variable.symbol);
            if (h.f >= 0x20) bsr_ = static_cast<uint8_t>((bsr_ & 0x0F) | (h.bank << 4));
            else bsr_ = static_cast<uint8_t>((bsr_ & 0xF0) | h.bank);
            break;
        }
        default: ADD_FAILURE() << "instruction not modelled: " << mgMnemonic(e.opcode); break;
        }
        return pc + 1;
    }

    static bool is_skip(uint8_t op) {
        return op == OP_BTFSC || op == OP_BTFSS || op == OP_CPFSEQ || op == OP_CPFSGT || op == OP_CPFSLT ||
               op == OP_TSTFSZ;
    }
    static bool is_bank(uint8_t op) { return op == OP_MOVLR || op == OP_MOVLB || op == OP_BANKSEL; }

    // Every way out of a test must leave selected the banks the generator
    // believes selected after it, since the code after the test is
    // generated with that belief.
    void check_banks_as_tracked() {
        const int32_t gpr = genGetCurrentGPRbank();
        const int32_t sfr = genGetCurrentSFRbank();
        if (gpr >= 0) {
            EXPECT_EQ(bsr_ >> 4, gpr) << "GPR bank on this way out";
        }
        if (sfr >= 0) {
            EXPECT_EQ(bsr_ & 0x0F, sfr) << "SFR bank on this way out";
        }
    }

    // A bank selection right after a skip would be what the skip skips.
    static void check_no_bank_after_skip(const std::vector<MachineInstruction*>& code) {
        for (size_t i = 1; i < code.size(); ++i)
            EXPECT_FALSE(is_skip(code[i - 1]->opcode) && is_bank(code[i]->opcode))
                << "bank selection after a skip at " << i;
    }

    std::vector<std::unique_ptr<Symbol>> symbols_;
    std::map<const Symbol*, Home> homes_;
    uint8_t mem_[4096] = {};
    uint8_t bsr_ = 0;
    uint8_t w_ = 0;
};

const uint16_t kValues16[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x101, 0x1234, 0x12FF,
                              0x7FFF, 0x8000, 0x8001, 0xFF00, 0xFFFE, 0xFFFF};

const int kOps16[] = {I_LT16U, I_GT16U, I_LTE16U, I_GTE16U, I_LT16S, I_GT16S, I_LTE16S, I_GTE16S};

const Placement kPlacements[] = {Placement::SameBank, Placement::TwoBanks, Placement::Linker,
                                 Placement::NearAndFar};

// The relation an opcode tests, at its signedness.
bool relation16(int op, uint16_t a, uint16_t b) {
    const bool is_signed = op == I_LT16S || op == I_GT16S || op == I_LTE16S || op == I_GTE16S;
    const int32_t x = is_signed ? static_cast<int16_t>(a) : a;
    const int32_t y = is_signed ? static_cast<int16_t>(b) : b;
    switch (op) {
    case I_LT16U: case I_LT16S: return x < y;
    case I_GT16U: case I_GT16S: return x > y;
    case I_LTE16U: case I_LTE16S: return x <= y;
    default: return x >= y;
    }
}

// The less-than and greater-than tests are derived as nbool: NEXT runs when
// the relation does not hold; the others as bool: NEXT runs when it holds.
bool skips_when_true(int op) {
    return op == I_LT16U || op == I_GT16U || op == I_LT16S || op == I_GT16S || op == I_LT24 || op == I_GT24;
}

TEST_F(Conditions, Relational16AgainstAConstant) {
    for (Placement p : kPlacements) {
        Symbol *x, *y;
        place(p, x, y);
        for (int op : kOps16)
            for (uint16_t a : kValues16)
                for (uint16_t k : kValues16) {
                    begin();
                    store(x, 2, a, 2);
                    emit_test_relational16_const(op, x, 2, k);
                    EXPECT_EQ(next_runs(), relation16(op, a, k) != skips_when_true(op))
                        << "op " << op << " a " << a << " k " << k;
                }
    }
}

TEST_F(Conditions, Relational16AgainstWFsr1) {
    for (Placement p : kPlacements) {
        Symbol *x, *y;
        place(p, x, y);
        for (int op : kOps16)
            for (uint16_t a : kValues16)
                for (uint16_t b : kValues16) {
                    begin();
                    store(x, 0, a, 2);
                    set_w(b & 0xFF);
                    set_register("FSR1", b >> 8);
                    emit_test_relational16(op, x, 0);
                    EXPECT_EQ(next_runs(), relation16(op, a, b) != skips_when_true(op))
                        << "op " << op << " a " << a << " b " << b;
                }
    }
}

TEST_F(Conditions, Relational16AgainstALocation) {
    for (Placement p : kPlacements) {
        Symbol *x, *y;
        place(p, x, y);
        for (int op : kOps16)
            for (uint16_t a : kValues16)
                for (uint16_t b : kValues16) {
                    begin();
                    store(x, 0, a, 2);
                    store(y, 4, b, 2);
                    emit_test_relational16_loc(op, x, 0, y, 4);
                    EXPECT_EQ(next_runs(), relation16(op, a, b) != skips_when_true(op))
                        << "op " << op << " a " << a << " b " << b << " placement " << static_cast<int>(p);
                }
    }
}

TEST_F(Conditions, ASignedTestAgainstZeroIsTheSignBit) {
    Symbol* x = variable("x", {1, 0x30}, true);
    begin();
    emit_test_relational16_const(I_GTE16S, x, 0, 0);
    ASSERT_EQ(genInstructionCount(), 2);  // movlr 1; btfss x+1, 7
    for (uint16_t a : kValues16) {
        begin();
        store(x, 0, a, 2);
        emit_test_relational16_const(I_GTE16S, x, 0, 0);
        EXPECT_EQ(next_runs(), static_cast<int16_t>(a) >= 0) << a;
        begin();
        store(x, 0, a, 2);
        emit_test_sign16(x, 0);
        EXPECT_EQ(next_runs(), static_cast<int16_t>(a) < 0) << a;
    }
}

TEST_F(Conditions, Equal16AndNonzero16) {
    for (Placement p : kPlacements) {
        Symbol *x, *y;
        place(p, x, y);
        for (uint16_t a : kValues16) {
            for (uint16_t b : kValues16) {
                begin();
                store(x, 0, a, 2);
                set_w(b & 0xFF);
                set_register("FSR1", b >> 8);
                emit_test_equal16(x, 0);
                EXPECT_EQ(next_runs(), a != b) << a << " " << b;
            }
            begin();
            store(x, 0, a, 2);
            emit_test_nonzero16(x, 0);
            EXPECT_EQ(next_runs(), a != 0) << a;
            begin();
            set_w(a & 0xFF);
            set_register("FSR1", a >> 8);
            emit_test_nonzero16(nullptr, 0);
            EXPECT_EQ(next_runs(), a != 0) << a;
        }
    }
}

const uint32_t kValues24[] = {0, 1, 0xFF, 0x100, 0x1FF, 0x10000, 0x10001, 0x800000, 0x800001,
                              0x80FF00, 0x00FF00, 0x7FFFFF, 0xFFFFFF, 0xFFFF00};

TEST_F(Conditions, Tests24) {
    const int ops[] = {I_LT24, I_GT24, I_LTE24, I_GTE24};
    for (Placement p : kPlacements) {
        Symbol *x, *y;
        place(p, x, y);
        for (uint32_t a : kValues24) {
            begin();
            store(x, 1, a, 3);
            emit_test_nonzero24(x, 1);
            EXPECT_EQ(next_runs(), a != 0) << a;
            for (uint32_t b : kValues24) {
                begin();
                store(x, 1, a, 3);
                store(y, 0, b, 3);
                emit_test_equal24(x, 1, y, 0);
                EXPECT_EQ(next_runs(), a != b) << a << " " << b;
                for (int op : ops) {
                    bool holds = op == I_LT24 ? a < b : op == I_GT24 ? a > b : op == I_LTE24 ? a <= b : a >= b;
                    begin();
                    store(x, 1, a, 3);
                    store(y, 0, b, 3);
                    emit_test_relational24(op, x, 1, y, 0);
                    EXPECT_EQ(next_runs(), holds != skips_when_true(op)) << "op " << op << " " << a << " " << b;
                }
            }
        }
    }
}

TEST_F(Conditions, TwoBits) {
    // Pairs of places for the two fields: both near, near and far, one fixed
    // bank, two fixed banks of one type, an SFR bank and a GPR bank, and two
    // banks the linker decides.
    struct Pair {
        Home a, b;
        bool known_a, known_b;
        uint8_t range_a, range_b;
    };
    const Pair pairs[] = {
        {{0, 0x1A}, {0, 0x1B}, true, true, NEAR_RANGE, NEAR_RANGE},
        {{0, 0x1A}, {2, 0x30}, true, true, NEAR_RANGE, FAR_RANGE},
        {{2, 0x30}, {0, 0x1B}, true, true, FAR_RANGE, NEAR_RANGE},
        {{3, 0x30}, {3, 0x31}, true, true, FAR_RANGE, FAR_RANGE},
        {{1, 0x30}, {2, 0x30}, true, true, FAR_RANGE, FAR_RANGE},
        {{4, 0x14}, {2, 0x30}, true, true, FAR_RANGE, FAR_RANGE},
        {{5, 0x40}, {6, 0x41}, false, false, FAR_RANGE, FAR_RANGE},
    };
    for (const Pair& pair : pairs) {
        Symbol* x = variable("x", pair.a, pair.known_a, pair.range_a);
        Symbol* y = variable("y", pair.b, pair.known_b, pair.range_b);
        for (int bits = 0; bits < 4; ++bits)
            for (int form = 0; form < 8; ++form) {
                const bool both = form & 1, neg_a = form & 2, neg_b = form & 4;
                const bool a = ((bits & 1) != 0) != neg_a;
                const bool b = ((bits & 2) != 0) != neg_b;
                begin();
                store(x, 0, (bits & 1) ? 0x20 : 0xDF, 1);  // bit 5
                store(y, 0, (bits & 2) ? 0x04 : 0xFB, 1);  // bit 2
                emit_test_two_bits({x, 0, 5, neg_a}, {y, 0, 2, neg_b}, both);
                // Both (&&) is nbool: NEXT runs when it fails; either (||)
                // is bool: NEXT runs when it holds.
                EXPECT_EQ(next_runs(), both ? !(a && b) : (a || b))
                    << "bits " << bits << " form " << form << " pair " << (&pair - pairs);
            }
    }
}

}  // namespace
