// Helpers for the simulator's tests: encode instructions with the project's
// encoder and load them straight into a CPU.
#pragma once

#include <initializer_list>
#include <vector>

#include "machine/mginst.h"
#include "machine/mgproc.h"
#include "sim/cpu.h"

namespace simtest {

// The word of `opcode` with its literal operands in assembly order.
inline uint16_t enc(uint8_t opcode, std::initializer_list<int32_t> operands = {}) {
    uint16_t word = mgEncodeOpcode(0, opcode, QX_CORE_KIND);
    int slot = 0;
    for (int32_t value : operands) {
        if (slot == 0) word = mgEncodeOperand1(word, value & 0xFFFF, QX_CORE_KIND);
        else if (slot == 1) word = mgEncodeOperand2(word, value & 0xFFFF, QX_CORE_KIND);
        else word = mgEncodeOperand3(word, value & 0xFFFF, QX_CORE_KIND);
        ++slot;
    }
    return word;
}

// Loads `words` from `origin` and sets PC there; log output is collected.
inline void load(qxsim::Cpu& cpu, const std::vector<uint16_t>& words, uint16_t origin = 0x10) {
    for (size_t i = 0; i < words.size(); ++i) cpu.set_word(static_cast<uint16_t>(origin + i), words[i]);
    cpu.reset();
    cpu.set_pc(origin);
    cpu.set_log_stream(nullptr);
}

}  // namespace simtest
