// Simulated instructions per second of the QX simulator.
//
// Builds a small program with the project's encoder and object model (a
// counting loop that mixes arithmetic with carry, banked and indirect
// access, a call and a table read, as compiled code does), links it with the
// run harness's linker, and times the simulator running it to `stop`.
#include <chrono>
#include <cstdio>
#include <string>

#include "object/object_builder.h"
#include "sim/cpu.h"
#include "sim/link.h"

using namespace qxsim;

int main() {
    ObjectBuilder b;
    int code = b.addSection(".code_bench", STYP_TEXT);
    int data = b.addSection(".udata_bench", STYP_BSS);
    b.reserve(data, 6);
    int vars = b.addSymbol("vars", 0, static_cast<int16_t>(data), T_UCHAR | DT_ARY << 4, C_EXT);
    b.addSymbol("main", 0, static_cast<int16_t>(code), DT_FCN << 4, C_EXT);
    auto op = [&](uint8_t opcode, std::initializer_list<int32_t> literals = {}) {
        return b.instruction(code, opcode, literals);
    };
    auto op_var = [&](uint8_t opcode, int16_t offset, std::initializer_list<int32_t> literals = {}) {
        uint32_t at = b.instruction(code, opcode, literals);
        b.addRelocation(code, 2 * at, static_cast<uint32_t>(vars), offset, RELOCT_FILEREG);
    };
    const int32_t outer = 200, inner = 250;  // 60 x 200 x 250 iterations of the inner body
    // vars: +0 +1 counter, +2 accumulator, +3 inner count, +4 outer count, +5 middle count
    op(OP_MOVLW, {0x10});  // FSR0 increments
    op(OP_MOVWF, {REG_ALUSTA});
    op(OP_MOVLW, {60});
    op_var(OP_MOVWF, 5);
    uint32_t middle = op(OP_MOVLW, {outer});
    op_var(OP_MOVWF, 4);
    uint32_t outer_loop = op(OP_MOVLW, {inner});
    op_var(OP_MOVWF, 3);
    uint32_t inner_loop = op(OP_MOVLW, {1});
    op_var(OP_ADDWF, 0, {0, 1});
    op(OP_MOVLW, {0});
    op_var(OP_ADDWFC, 1, {0, 1});
    op_var(OP_MOVFP, 0, {0, REG_WREG});
    op_var(OP_XORWF, 2, {0, 1});
    op(OP_MOVLW, {0xA0});
    op(OP_MOVWF, {REG_FSR0});
    op(OP_MOVWF, {REG_INDF0});
    op_var(OP_RLNCF, 2, {0, 1});
    uint32_t call = op(OP_CALL);
    op_var(OP_DECFSZ, 3, {0, 1});
    op(OP_GOTO, {static_cast<int32_t>(0x10 + inner_loop)});
    op_var(OP_DECFSZ, 4, {0, 1});
    op(OP_GOTO, {static_cast<int32_t>(0x10 + outer_loop)});
    op_var(OP_DECFSZ, 5, {0, 1});
    op(OP_GOTO, {static_cast<int32_t>(0x10 + middle)});
    op(OP_RETURN);
    uint32_t sub = op(OP_CLRF, {REG_TBLPTRH, 1});
    op(OP_TABLRD, {0, 1, REG_WREG});
    op(OP_RETURN);
    b.coff().sections[code - 1].raw[2 * call] = static_cast<uint8_t>(0x10 + sub);

    std::vector<Coff> objects{b.coff()};
    LinkedImage image;
    std::string errors;
    if (!link_objects(objects, {"bench.o"}, image, errors)) {
        std::fprintf(stderr, "sim_bench: %s", errors.c_str());
        return 1;
    }
    Cpu cpu;
    for (int address = 0; address < PROGRAM_WORDS; ++address)
        cpu.set_word(static_cast<uint16_t>(address), image.program[address]);
    cpu.reset();
    auto start = std::chrono::steady_clock::now();
    StopKind stop = cpu.run(1'000'000'000);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stop != StopKind::Stop) {
        std::fprintf(stderr, "sim_bench: the program did not stop: %s\n", cpu.message().c_str());
        return 1;
    }
    std::printf("simulator: %llu instructions in %.3f s: %.1f million simulated instructions per second\n",
                static_cast<unsigned long long>(cpu.instructions()), seconds, cpu.instructions() / seconds / 1e6);
    return 0;
}
