// Decoding tables built from the encoder's table (see isa.h).
#include "sim/isa.h"

#include <array>

#include "machine/mgproc.h"

namespace qxsim {

namespace {

// by_high[h]: the opcode of every word with high byte h (h != 0);
// by_low[l]: the opcode of the word 0x00ll.
struct DecodeTables {
    std::array<uint8_t, 256> by_high;
    std::array<uint8_t, 256> by_low;

    DecodeTables() {
        by_high.fill(OP_INVALID_WORD);
        by_low.fill(OP_INVALID_WORD);
        for (int op = 0; op < MG_OPCODE_COUNT; ++op) {
            const MgEncoding& e = mgEncoding(static_cast<uint8_t>(op));
            if (!e.encodable) continue;
            if (e.mask == 0xFFFF) {
                by_low[e.pattern & 0xFF] = static_cast<uint8_t>(op);
                continue;
            }
            // The mask covers only high-byte bits: every high byte that
            // matches the pattern under the mask belongs to this opcode.
            for (int h = 1; h < 256; ++h)
                if (((h << 8) & e.mask) == e.pattern) by_high[h] = static_cast<uint8_t>(op);
        }
    }
};

const DecodeTables& tables() {
    static const DecodeTables instance;
    return instance;
}

}  // namespace

uint8_t decode(uint16_t word) {
    const DecodeTables& t = tables();
    unsigned high = word >> 8;
    return high != 0 ? t.by_high[high] : t.by_low[word & 0xFF];
}

uint16_t encode_word(uint8_t opcode) { return mgEncodeOpcode(0, opcode, QX_CORE_KIND); }

uint16_t encode_word(uint8_t opcode, int32_t operand) {
    return mgEncodeOperand1(encode_word(opcode), operand & 0xFFFF, QX_CORE_KIND);
}

uint16_t encode_instruction(uint8_t opcode, std::initializer_list<int32_t> operands) {
    uint16_t word = encode_word(opcode);
    int slot = 0;
    for (int32_t value : operands) {
        if (slot == 0) word = mgEncodeOperand1(word, value & 0xFFFF, QX_CORE_KIND);
        else if (slot == 1) word = mgEncodeOperand2(word, value & 0xFFFF, QX_CORE_KIND);
        else word = mgEncodeOperand3(word, value & 0xFFFF, QX_CORE_KIND);
        ++slot;
    }
    return word;
}

std::string disassemble(uint16_t word) {
    std::string text = mgDisassemble(word);
    for (char& c : text)
        if (c == '\t') c = ' ';
    return text;
}

}  // namespace qxsim
