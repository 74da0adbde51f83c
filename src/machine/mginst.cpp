// Instruction encoding and decoding from one pattern/mask table (see mginst.h).
//
// The table is indexed by opcode. Decoding looks the word's high byte up in
// a table made from the rows (the whole-word patterns by a search); the
// rows' patterns do not overlap under their masks, so a word has at most one
// opcode. Encoding an instruction takes each operand's field from its
// opcode's row.
#include "machine/mginst.h"

#include <array>
#include <cstdio>

#include "machine/instruction.h"
#include "support/cerror.h"

namespace {

using F = MgField;
constexpr MgField N = MgField::None;

// Indexed by opcode number, so row k must describe the MgOpcode numbered k, in enum order; the
// array bound rejects extra rows. Rows marked not encodable carry pattern 0 and mask 0, so the
// encoding and decoding paths below test `encodable` before using a row's pattern.
constexpr MgEncoding encoding_table[MG_OPCODE_COUNT] = {
    {"stop", true, 0x0001, 0xFFFF, {N, N, N}},
    {"addlw", true, 0xB100, 0xFF00, {F::K8, N, N}},
    {"addwf", true, 0x0E00, 0xFE00, {F::F, F::D, N}},
    {"addwfc", true, 0x1000, 0xFE00, {F::F, F::D, N}},
    {"andlw", true, 0xB500, 0xFF00, {F::K8, N, N}},
    {"andwf", true, 0x0A00, 0xFE00, {F::F, F::D, N}},
    {"bcf", true, 0x8800, 0xF800, {F::F, F::B, N}},
    {"bsf", true, 0x8000, 0xF800, {F::F, F::B, N}},
    {"btfsc", true, 0x9800, 0xF800, {F::F, F::B, N}},
    {"btfss", true, 0x9000, 0xF800, {F::F, F::B, N}},
    {"btg", true, 0x3800, 0xF800, {F::F, F::B, N}},
    {"call", true, 0xE000, 0xE000, {F::K13, N, N}},
    {"clrf", true, 0x2800, 0xFE00, {F::F, F::D, N}},
    {"clrwdt", true, 0x0004, 0xFFFF, {N, N, N}},
    {"comf", true, 0x1200, 0xFE00, {F::F, F::D, N}},
    {"cpfseq", true, 0x3100, 0xFF00, {F::F, N, N}},
    {"cpfsgt", true, 0x3200, 0xFF00, {F::F, N, N}},
    {"cpfslt", true, 0x3000, 0xFF00, {F::F, N, N}},
    {"daw", true, 0x2E00, 0xFE00, {F::F, F::D, N}},
    {"decf", true, 0x0600, 0xFE00, {F::F, F::D, N}},
    {"decfsz", true, 0x1600, 0xFE00, {F::F, F::D, N}},
    {"dcfsnz", true, 0x2600, 0xFE00, {F::F, F::D, N}},
    {"goto", true, 0xC000, 0xE000, {F::K13, N, N}},
    {"incf", true, 0x1400, 0xFE00, {F::F, F::D, N}},
    {"incfsz", true, 0x1E00, 0xFE00, {F::F, F::D, N}},
    {"infsnz", true, 0x2400, 0xFE00, {F::F, F::D, N}},
    {"iorlw", true, 0xB300, 0xFF00, {F::K8, N, N}},
    {"iorwf", true, 0x0800, 0xFE00, {F::F, F::D, N}},
    {"lcall", true, 0xB700, 0xFF00, {F::K8, N, N}},
    {"movfp", true, 0x6000, 0xE000, {F::F, F::P, N}},
    {"movlb", true, 0xB800, 0xFF00, {F::K4, N, N}},
    {"movlr", true, 0xBA00, 0xFE00, {F::K4H, N, N}},
    {"movlw", true, 0xB000, 0xFF00, {F::K8, N, N}},
    {"movpf", true, 0x4000, 0xE000, {F::P, F::F, N}},
    {"movwf", true, 0x0100, 0xFF00, {F::F, N, N}},
    {"mullw", true, 0xBC00, 0xFF00, {F::K8, N, N}},
    {"mulwf", true, 0x3400, 0xFF00, {F::F, N, N}},
    {"negw", true, 0x2C00, 0xFE00, {F::F, F::D, N}},
    {"nop", true, 0x0000, 0xFFFF, {N, N, N}},
    {"retfie", true, 0x0005, 0xFFFF, {N, N, N}},
    {"retlw", true, 0xB600, 0xFF00, {F::K8, N, N}},
    {"return", true, 0x0002, 0xFFFF, {N, N, N}},
    {"rlcf", true, 0x1A00, 0xFE00, {F::F, F::D, N}},
    {"rlncf", true, 0x2200, 0xFE00, {F::F, F::D, N}},
    {"rrcf", true, 0x1800, 0xFE00, {F::F, F::D, N}},
    {"rrncf", true, 0x2000, 0xFE00, {F::F, F::D, N}},
    {"setf", true, 0x2A00, 0xFE00, {F::F, F::D, N}},
    {"sleep", true, 0x0003, 0xFFFF, {N, N, N}},
    {"sublw", true, 0xB200, 0xFF00, {F::K8, N, N}},
    {"subwf", true, 0x0400, 0xFE00, {F::F, F::D, N}},
    {"subwfb", true, 0x0200, 0xFE00, {F::F, F::D, N}},
    {"swapf", true, 0x1C00, 0xFE00, {F::F, F::D, N}},
    {"tablrd", true, 0xA800, 0xFC00, {F::T, F::D, F::F}},
    {"tablwt", true, 0xAC00, 0xFC00, {F::T, F::D, F::F}},
    {"tlrd", true, 0xA000, 0xFC00, {F::T, F::F, N}},
    {"tlwt", true, 0xA400, 0xFC00, {F::T, F::F, N}},
    {"tstfsz", true, 0x3300, 0xFF00, {F::F, N, N}},
    {"xorlw", true, 0xB400, 0xFF00, {F::K8, N, N}},
    {"xorwf", true, 0x0C00, 0xFE00, {F::F, F::D, N}},
    {"pause", true, 0x000E, 0xFFFF, {N, N, N}},
    {"movf", false, 0, 0, {N, N, N}},
    {"rlf", false, 0, 0, {N, N, N}},
    {"rrf", false, 0, 0, {N, N, N}},
    {"clrw", false, 0, 0, {N, N, N}},
    {"option", false, 0, 0, {N, N, N}},
    {"tris", false, 0, 0, {N, N, N}},
    {"log", true, 0x0008, 0xFFFF, {N, N, N}},
    {"banksel", false, 0, 0, {N, N, N}},
    {"pagesel", false, 0, 0, {N, N, N}},
};

// The opcode of each high byte, for the opcodes whose mask leaves the low
// byte free (all but the whole-word patterns, whose high byte is 0).
constexpr uint8_t NO_OPCODE = 0xFF;
constexpr std::array<uint8_t, 256> make_high_byte_table() {
    std::array<uint8_t, 256> table{};
    // For each of the 256 high bytes, the row whose pattern matches that byte under its mask; if
    // several rows matched, the later one would win because the loop keeps overwriting. Example:
    // 0x6A00 under movfp's mask 0xE000 gives 0x6000, its pattern, so entry 0x6A is movfp.
    for (int high = 0; high < 256; ++high) {
        table[high] = NO_OPCODE;
        for (int op = 0; op < MG_OPCODE_COUNT; ++op) {
            const MgEncoding& e = encoding_table[op];
            // The encodable test matters: a non-encodable row has mask 0 and pattern 0, which
            // would match every high byte. Rows whose mask reaches into the low byte are left to
            // the search in mgFindOpcode.
            if (e.encodable && (e.mask & 0xFF) == 0 && ((high << 8) & e.mask) == e.pattern)
                table[high] = static_cast<uint8_t>(op);
        }
    }
    return table;
}
// Built at compile time, so decoding depends on no initialisation order.
constexpr std::array<uint8_t, 256> opcode_by_high_byte = make_high_byte_table();

// The encoding and checked decoding entries call this first; only core kind 2 (QX_CORE_KIND in
// mgproc.h) passes.
void check_core(uint8_t core_kind) {
    if (core_kind != 2) internal_check("0", "mginst", __LINE__);
}

// Clears the field's bits and ORs in the value cut to its width.
uint16_t insert_field(uint16_t word, MgField field, int32_t value) {
    // The value is cut to 16 bits and then to the field's width, so a negative literal keeps its
    // low bits: -1 into K8 gives 0xFF. Example for bcf (0x8800) with bit 3: (0x8800 & ~0x0700) |
    // 0x0300 = 0x8B00; then file 0x25 through the F case gives 0x8B25.
    const uint32_t v = static_cast<uint32_t>(value) & 0xFFFF;
    switch (field) {
        case F::F:
        // F and K8 share bits 7..0 and keep the whole high byte, which holds the opcode and any D,
        // B or P bits already inserted.
        case F::K8: return static_cast<uint16_t>((word & 0xFF00) | (v & 0xFF));
        case F::D: return static_cast<uint16_t>((word & ~0x0100) | ((v & 1) << 8));
        case F::B: return static_cast<uint16_t>((word & ~0x0700) | ((v & 7) << 8));
        case F::P: return static_cast<uint16_t>((word & ~0x1F00) | ((v & 0x1F) << 8));
        case F::T: return static_cast<uint16_t>((word & ~0x0200) | ((v & 1) << 9));
        case F::K13: return static_cast<uint16_t>((word & ~0x1FFF) | (v & 0x1FFF));
        case F::K4: return static_cast<uint16_t>((word & ~0x000F) | (v & 0xF));
        case F::K4H: return static_cast<uint16_t>((word & ~0x00F0) | ((v & 0xF) << 4));
        case F::None: break;
    }
    // A None field leaves the word unchanged; both callers fail on None before reaching here.
    return word;
}

// Finds the field from the word's own opcode, so the word must already carry a pattern from
// mgEncodeOpcode. A word of 0 decodes as nop, which has no operands, and fails here; a word
// matching no opcode fails inside mgDecodeOpcode.
uint16_t encode_operand(uint16_t word, int slot, int32_t value, uint8_t core_kind) {
    check_core(core_kind);
    MgField field = encoding_table[mgDecodeOpcode(word, core_kind)].operand[slot];
    if (field == MgField::None) internal_check("0", "mginst", __LINE__);
    return insert_field(word, field, value);
}

}  // namespace

// Binds a reference to the internal table, so other files read the same rows.
const MgEncoding (&mg_encoding_table)[MG_OPCODE_COUNT] = encoding_table;

// Checked access; mgMnemonic below is the non-failing counterpart for listings.
const MgEncoding& mgEncoding(uint8_t opcode) {
    QRN_CHECK(opcode < MG_OPCODE_COUNT, "mginst");
    return encoding_table[opcode];
}

const char* mgMnemonic(uint8_t opcode) { return opcode < MG_OPCODE_COUNT ? encoding_table[opcode].mnemonic : "?"; }

// Operand bits already in `word` survive, since only the bits under the mask are replaced; with
// mask 0xFFFF the result is the bare pattern. Example: movlw (0xB000, mask 0xFF00) over 0x0042
// gives 0xB042.
uint16_t mgEncodeOpcode(uint16_t word, uint8_t opcode, uint8_t core_kind) {
    check_core(core_kind);
    if (opcode >= MG_OPCODE_COUNT || !encoding_table[opcode].encodable) internal_check("0", "mginst", __LINE__);
    const MgEncoding& e = encoding_table[opcode];
    return static_cast<uint16_t>((word & ~e.mask) | e.pattern);
}

// The three operand encoders differ only in the slot they pass (0, 1 or 2).
uint16_t mgEncodeOperand1(uint16_t word, int32_t value, uint8_t core_kind) {
    return encode_operand(word, 0, value, core_kind);
}
uint16_t mgEncodeOperand2(uint16_t word, int32_t value, uint8_t core_kind) {
    return encode_operand(word, 1, value, core_kind);
}
uint16_t mgEncodeOperand3(uint16_t word, int32_t value, uint8_t core_kind) {
    return encode_operand(word, 2, value, core_kind);
}

// The fields of the table lie outside their opcode's mask, and every word
// with an opcode's pattern decodes to that opcode, so the field of a slot is
// read from the opcode's own row instead of decoding the word being built.
uint16_t mgEncodeInstruction(const MachineInstruction& entry, uint8_t core_kind) {
    check_core(core_kind);
    // banksel and pagesel must be caught before mgEncodeOpcode, which fails on their non-encodable
    // rows; the zero word is left for the linker's relocation.
    if (entry.opcode == OP_BANKSEL || entry.opcode == OP_PAGESEL) return 0x0000;
    uint16_t word = mgEncodeOpcode(0, entry.opcode, core_kind);
    const MgEncoding& e = encoding_table[entry.opcode];
    for (int slot = 0; slot < 3; ++slot) {
        const Operand& op = entry.operand[slot];
        // Variable operands leave their field 0; a literal in a slot the opcode lacks is a
        // consistency failure.
        if (op.type != LITERAL_OPERAND) continue;
        if (e.operand[slot] == MgField::None) internal_check("0", "mginst", __LINE__);
        word = insert_field(word, e.operand[slot], op.data.literal & 0xFFFF);
    }
    return word;
}

// Two-step lookup: first the high-byte table, then, only for a high byte of 0, a linear search for
// an exact whole-word pattern. Example: 0x0002 has high byte 0 with no table entry and matches
// return's pattern exactly; 0x0009 matches no row and gives nullopt.
std::optional<uint8_t> mgFindOpcode(uint16_t word) {
    uint8_t op = opcode_by_high_byte[word >> 8];
    if (op != NO_OPCODE) return op;
    // Words with a high byte of 0 are whole-word patterns.
    if ((word >> 8) == 0)
        for (uint8_t k = 0; k < MG_OPCODE_COUNT; ++k)
            if (encoding_table[k].encodable && encoding_table[k].mask == 0xFFFF && encoding_table[k].pattern == word)
                return k;
    return std::nullopt;
}

// Checked form of mgFindOpcode for words the compiler built itself.
uint8_t mgDecodeOpcode(uint16_t word, uint8_t core_kind) {
    check_core(core_kind);
    std::optional<uint8_t> op = mgFindOpcode(word);
    if (!op) internal_check("0", "mginst", __LINE__);
    return *op;
}

// Inverse of insert_field for one field; F and K8 read the same bits, so the opcode's row decides
// which the value means. Example: 0x8B25 gives B = 3 and F = 0x25.
uint32_t mgFieldValue(uint16_t word, MgField field) {
    switch (field) {
        case F::F:
        case F::K8: return word & 0xFF;
        case F::D: return (word >> 8) & 1;
        case F::B: return (word >> 8) & 7;
        case F::P: return (word >> 8) & 0x1F;
        case F::T: return (word >> 9) & 1;
        case F::K13: return word & 0x1FFF;
        case F::K4: return word & 0xF;
        case F::K4H: return (word >> 4) & 0xF;
        case F::None: break;
    }
    return 0;
}

// Never fails: a word without an opcode is printed as data. Operands stop at the first None slot.
// Example: 0x6A20 has high byte 0x6A, movfp, whose slots are F then P: F = 0x20, P = (0x6A20 >> 8)
// & 0x1F = 0x0A, giving "movfp 0x20, 0xa".
std::string mgDisassemble(uint16_t word) {
    char text[64];
    std::optional<uint8_t> op = mgFindOpcode(word);
    if (!op) {
        std::snprintf(text, sizeof text, "dw 0x%04x", word);
        return text;
    }
    const MgEncoding& e = encoding_table[*op];
    std::string out = e.mnemonic;
    for (int slot = 0; slot < 3 && e.operand[slot] != MgField::None; ++slot) {
        std::snprintf(text, sizeof text, "%s0x%x", slot == 0 ? " " : ", ", mgFieldValue(word, e.operand[slot]));
        out += text;
    }
    return out;
}
