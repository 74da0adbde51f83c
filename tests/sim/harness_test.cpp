// qxrun as a whole: objects written by the COFF writer, read back, linked
// and run, with the options' output, the messages and the exit statuses.
#include <gtest/gtest.h>

#include <cstdio>

#include "object/object_builder.h"
#include "sim/harness.h"
#include "sim_program.h"

using namespace qxsim;
using simtest::enc;

namespace {

// What one qxrun_main call produced: its exit status and all it wrote to standard output and
// standard error.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs qxrun_main on `args` as the arguments after the program name, with both streams captured by
// googletest; stdout is flushed before the capture is read, so text still held in the C library's
// buffer is not lost.
Outcome run(std::vector<std::string> args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = qxrun_main(args);
    std::fflush(stdout);
    Outcome outcome{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return outcome;
}

// A program with `main` (of COFF type `type`); symbols made by the test are
// referenced from the code through relocations.
class Program {
public:
    // main is the symbol at offset 0 of the code section, so the first op() is main's first
    // instruction; `type` is the COFF type of main, whose return part decides how -r reads the
    // result.
    explicit Program(uint16_t type = DT_FCN << 4, ProcessorId processor = default_processor_id) : b_(processor) {
        code_ = b_.addSection(".code_t.o", STYP_TEXT);
        main_ = b_.addSymbol("main", 0, static_cast<int16_t>(code_), type, C_EXT);
    }
    // Appends one instruction with literal operands to main's code and returns the program, so
    // calls chain.
    Program& op(uint8_t opcode, std::initializer_list<int32_t> literals = {}) {
        b_.instruction(code_, opcode, literals);
        return *this;
    }
    // An instruction whose first operand is `symbol` + offset with `kind`.
    Program& op_sym(uint8_t opcode, const std::string& symbol, uint16_t kind, int16_t offset = 0,
                    std::initializer_list<int32_t> literals = {}) {
        // instruction() gives a word index while relocation offsets count bytes, two per word,
        // hence 2 * at; the relocation patches this word's first operand.
        uint32_t at = b_.instruction(code_, opcode, literals);
        b_.addRelocation(code_, 2 * at, static_cast<uint32_t>(symbol_index(symbol)), offset, kind);
        return *this;
    }
    // An initialised global of the given bytes and COFF type.
    Program& data(const std::string& name, std::initializer_list<uint8_t> bytes, uint16_t type) {
        // The data section is made on first use only, so a program without data has no .idata
        // section at all.
        if (idata_ == 0) idata_ = b_.addSection(".idata_t.o", STYP_DATA);
        // Section numbers are 1-based but `sections` is 0-based; the current raw size is where the
        // next byte goes, so the symbol names the first of `bytes`: counter (2 bytes) gets offset
        // 0 and flag offset 2.
        uint32_t offset = static_cast<uint32_t>(b_.coff().sections[idata_ - 1].raw.size());
        symbols_[name] = b_.addSymbol(name, offset, static_cast<int16_t>(idata_), type, C_EXT);
        for (uint8_t byte : bytes) b_.byte(idata_, byte);
        return *this;
    }
    // The file goes under googletest's temporary directory; a failed write is recorded as a test
    // failure, but the path is still returned.
    std::string write(const std::string& name) {
        std::string path = testing::TempDir() + name;
        EXPECT_TRUE(b_.write(path));
        return path;
    }

private:
    // Gives main, a data symbol from data(), or else a new undefined external made once and
    // cached, so repeated references such as the two to FXD1616S share one symbol.
    int symbol_index(const std::string& name) {
        if (name == "main") return main_;
        auto found = symbols_.find(name);
        if (found != symbols_.end()) return found->second;
        return symbols_[name] = b_.addSymbol(name, 0, N_UNDEF, 0, C_EXT);
    }
    ObjectBuilder b_;
    int code_ = 0, main_ = 0, idata_ = 0;
    // Symbol indices by name, for data symbols and undefined externals; main is kept apart in
    // main_.
    std::map<std::string, int> symbols_;
};

// An unsigned char main's result is W alone: 200 + 100 = 300 wraps to 300 - 256 = 44.
TEST(SimHarness, ResultOfEightAndSixteenBitMain) {
    Program byte_main(T_UCHAR | DT_FCN << 4);
    byte_main.op(OP_MOVLW, {200}).op(OP_ADDLW, {100}).op(OP_RETURN);
    Outcome o = run({"-r", byte_main.write("byte.o")});
    EXPECT_EQ(o.status, EXIT_STOPPED) << o.err;
    EXPECT_EQ(o.out, "result: 44\n");
    EXPECT_EQ(o.err, "");

    // An int main returns its high byte in FSR1 and its low byte in W, so 0xFE and 0xDC print as
    // one unsigned value.
    Program int_main(T_INT | DT_FCN << 4);
    int_main.op(OP_MOVLW, {0xFE}).op(OP_MOVWF, {REG_FSR1}).op(OP_MOVLW, {0xDC}).op(OP_RETURN);
    o = run({"-r", int_main.write("int.o")});
    EXPECT_EQ(o.status, EXIT_STOPPED) << o.err;
    EXPECT_EQ(o.out, "result: 65244\n");  // 0xFEDC, unsigned

    // without -r nothing is printed
    o = run({int_main.write("int.o")});
    EXPECT_EQ(o.status, EXIT_STOPPED);
    EXPECT_EQ(o.out, "");
}

TEST(SimHarness, PrintsDataSymbolsAndLogOutput) {
    Program p(T_UCHAR | DT_FCN << 4);
    // counter is 0x1234 stored low byte first; flag follows it in the same section.
    p.data("counter", {0x34, 0x12}, T_INT).data("flag", {0x07}, T_UCHAR);
    // INCF raises counter's low byte from 0x34 to 0x35; each OP_LOG sends W's character to
    // standard output, and main returns W = '\n', which -r prints as 10.
    p.op_sym(OP_INCF, "counter", RELOCT_FILEREG, 0, {0, 1})
        .op(OP_MOVLW, {'o'})
        .op(OP_LOG)
        .op(OP_MOVLW, {'k'})
        .op(OP_LOG)
        .op(OP_MOVLW, {'\n'})
        .op(OP_LOG)
        .op(OP_RETURN);
    std::string path = p.write("print.o");
    // -p works separate and joined (-pflag); NAME:4 prints 4 bytes from counter, running on into
    // flag and _stack. The output is the log text, then the result, then each -p in command-line
    // order, all read after the run.
    Outcome o = run({"-p", "counter", "-pflag", "-r", "-p", "counter:4", path});
    EXPECT_EQ(o.status, EXIT_STOPPED) << o.err;
    // counter at 0x5C, flag at 0x5E, _stack at 0x5F holding 0x60
    EXPECT_EQ(o.out, "ok\nresult: 10\ncounter: 35 12\nflag: 07\ncounter: 35 12 07 60\n");

    // A name not in the program is a usage error and the message says which one.
    o = run({"-p", "nothing", path});
    EXPECT_EQ(o.status, EXIT_USAGE);
    EXPECT_NE(o.err.find("qxrun: -p: no symbol 'nothing' in the program\n"), std::string::npos) << o.err;
    // Code is named in one line and the program still runs.
    o = run({"-p", "main", "-p", "flag", path});
    EXPECT_EQ(o.status, EXIT_STOPPED) << o.err;
    EXPECT_EQ(o.err, "qxrun: -p: 'main' is code, not an object\n");
    EXPECT_EQ(o.out, "ok\nflag: 07\n");
}

TEST(SimHarness, ArithmeticLibraryThroughTheProtocol) {
    // (-7) / 2 with FXD1616S, called the way generated code calls it.
    Program p(T_INT | DT_FCN << 4);
    // -7 is 0xFFF9: high byte 0xFF into AARGB0, low byte 0xF9 into AARGB1; the divisor 2 goes into
    // BARGB0:BARGB1 with the high byte cleared.
    p.op(OP_MOVLW, {0xFF})
        .op_sym(OP_MOVWF, "AARGB0", RELOCT_FILEREG)
        .op(OP_MOVLW, {0xF9})
        .op_sym(OP_MOVWF, "AARGB1", RELOCT_FILEREG)
        .op_sym(OP_CLRF, "BARGB0", RELOCT_FILEREG, 0, {0, 1})
        .op(OP_MOVLW, {2})
        .op_sym(OP_MOVWF, "BARGB1", RELOCT_FILEREG)
        .op_sym(OP_MOVLW, "FXD1616S", RELOCT_HIGH)
        .op(OP_MOVWF, {REG_PCLATH})
        .op_sym(OP_LCALL, "FXD1616S", RELOCT_LOW)
        .op_sym(OP_MOVFP, "AARGB0", RELOCT_FILEREG, 0, {0, REG_FSR1})
        .op_sym(OP_MOVFP, "AARGB1", RELOCT_FILEREG, 0, {0, REG_WREG})
        .op(OP_RETURN);
    Outcome o = run({"-r", "-p", "REMB0", "-p", "REMB1", p.write("divide.o")});
    EXPECT_EQ(o.status, EXIT_STOPPED) << o.err;
    // 65533 is 0xFFFD, that is -3: the division truncates toward zero, and the remainder -1 shows
    // as ff ff.
    EXPECT_EQ(o.out, "result: 65533\nREMB0: ff\nREMB1: ff\n");

    Program q;
    // FXM3232U links as a library address but the harness gives it no body, so calling it ends the
    // run with a simulation error at that address.
    q.op_sym(OP_MOVLW, "FXM3232U", RELOCT_HIGH)
        .op(OP_MOVWF, {REG_PCLATH})
        .op_sym(OP_LCALL, "FXM3232U", RELOCT_LOW)
        .op(OP_RETURN);
    // The expected address is 0x10 + 4 = 0x14 for routine 0, then two words per routine: 0x14 + 8
    // * 2 = 0x24.
    o = run({q.write("missing_routine.o")});
    EXPECT_EQ(o.status, EXIT_SIM_ERROR);
    // the library follows main's 4 words at 0x10: FXM3232U is routine 8
    EXPECT_EQ(o.err, "qxrun: error at 0x0024: arithmetic routine FXM3232U is not provided by the run harness\n");
}

TEST(SimHarness, EndingsMessagesAndStatuses) {
    Program loop;
    // main jumps to itself forever, so only the instruction limit ends the run, with the pc back
    // at 0x0010.
    loop.op_sym(OP_GOTO, "main", RELOCT_GOTO);
    std::string path = loop.write("loop.o");
    Outcome o = run({"-n", "50", path});
    EXPECT_EQ(o.status, EXIT_LIMIT);
    EXPECT_EQ(o.err, "qxrun: instruction limit of 50 reached at 0x0010\n");
    // -n100 is the joined form of -n.
    o = run({"-n100", "-r", path});  // no result after a failed run
    EXPECT_EQ(o.status, EXIT_LIMIT);
    EXPECT_EQ(o.out, "");

    Program pause;
    // The NOP sits at 0x0010, so the PAUSE that ends the run as a breakpoint is at 0x0011.
    pause.op(OP_NOP).op(OP_PAUSE);
    o = run({pause.write("pause.o")});
    EXPECT_EQ(o.status, EXIT_SIM_ERROR);
    EXPECT_EQ(o.err, "qxrun: error at 0x0011: breakpoint (pause)\n");

    // main calls itself: the start-up's lcall and 15 calls fill the stack
    Program recursion;
    // The overflow is reported at 0x0010, the call that finds the stack full.
    recursion.op_sym(OP_CALL, "main", RELOCT_CALL);
    o = run({recursion.write("recursion.o")});
    EXPECT_EQ(o.status, EXIT_SIM_ERROR);
    EXPECT_EQ(o.err, "qxrun: error at 0x0010: return stack overflow\n");

    // QX100_ID has no multiplier, so MULLW links but fails when run.
    Program multiply(DT_FCN << 4, QX100_ID);
    multiply.op(OP_MULLW, {3}).op(OP_RETURN);
    o = run({multiply.write("qx100.o")});
    EXPECT_EQ(o.status, EXIT_SIM_ERROR);
    EXPECT_EQ(o.err, "qxrun: error at 0x0010: multiply instruction on a processor without multiplier\n");

    Program undefined;
    // A call to a symbol that no object defines fails at link time, and the message names the
    // object file by its path.
    undefined.op_sym(OP_CALL, "nowhere", RELOCT_CALL).op(OP_RETURN);
    std::string undefined_path = undefined.write("undefined.o");
    o = run({undefined_path});
    EXPECT_EQ(o.status, EXIT_LINK_ERROR);
    EXPECT_EQ(o.err, "qxrun: link error: undefined symbol 'nowhere' (referenced in " + undefined_path + ")\n");
}

TEST(SimHarness, CommandLineAndFileErrors) {
    // With no arguments the message is followed by the usage line, both on standard error.
    Outcome o = run({});
    EXPECT_EQ(o.status, EXIT_USAGE);
    EXPECT_EQ(o.err, "qxrun: no object file\nusage: qxrun [-r] [-t] [-m] [-n N] [-p NAME[:N]]... OBJECT...\n");
    // Each case is a usage error with nothing on standard output: an unknown option, a non-number
    // for -n, -n with no value, a byte count of 0 and an empty name; args[0] labels a failing
    // case.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"-x", "a.o"}, {"-n", "ten", "a.o"}, {"-n"}, {"-p", "x:0", "a.o"}, {"-p", ":2", "a.o"}}) {
        o = run(args);
        EXPECT_EQ(o.status, EXIT_USAGE) << args[0];
        EXPECT_EQ(o.out, "");
    }
    // A file that cannot be read gets the link errors' status, and the message names the file.
    o = run({testing::TempDir() + "no_such_file.o"});
    EXPECT_EQ(o.status, EXIT_LINK_ERROR);
    EXPECT_NE(o.err.find("no_such_file.o"), std::string::npos) << o.err;
}

TEST(SimHarness, TraceAndMemoryDump) {
    Program p(T_UCHAR | DT_FCN << 4);
    p.op(OP_MOVLW, {0x2A}).op(OP_RETURN);
    Outcome o = run({"-t", "-m", p.write("trace.o")});
    // -t writes the trace to standard error and -m writes the dump to standard output, so the two
    // are checked apart.
    EXPECT_EQ(o.status, EXIT_STOPPED) << o.err;
    // the start-up (5 instructions), main (2) and stop: one line each, on
    // the standard error
    const char* expected_trace =
        "0000  b800  movlb 0x0              W=00 ALUSTA=f0 BSR=00 FSR0=00 FSR1=00\n"
        "0001  ba00  movlr 0x0              W=00 ALUSTA=f0 BSR=00 FSR0=00 FSR1=00\n"
        "0002  b000  movlw 0x0              W=00 ALUSTA=f0 BSR=00 FSR0=00 FSR1=00\n"
        "0003  0103  movwf 0x3              W=00 ALUSTA=f0 BSR=00 FSR0=00 FSR1=00\n"
        "0004  b710  lcall 0x10             W=00 ALUSTA=f0 BSR=00 FSR0=00 FSR1=00\n"
        "0010  b02a  movlw 0x2a             W=2a ALUSTA=f0 BSR=00 FSR0=00 FSR1=00\n"
        "0011  0002  return                 W=2a ALUSTA=f0 BSR=00 FSR0=00 FSR1=00\n"
        "0005  0001  stop                   W=2a ALUSTA=f0 BSR=00 FSR0=00 FSR1=00\n";
    // Each line shows address, word, disassembly and the registers after that instruction, so W=2a
    // first appears on the movlw at 0x0010; main's return lands on the stop at 0x0005, the word
    // after the start-up's lcall.
    EXPECT_EQ(o.err, expected_trace);
    // the dump: core registers (W at 0x0A, ALUSTA 0xF0 at 0x04) and _stack
    // at 0x5C holding 0x5D
    EXPECT_EQ(o.out,
              "data memory (rows with a byte other than 0):\n"
              "000: 00 00 00 00 f0 00 00 00 00 00 2a 00 00 00 00 00\n"
              "050: 00 00 00 00 00 00 00 00 00 00 00 00 5d 00 00 00\n");
}

}  // namespace
