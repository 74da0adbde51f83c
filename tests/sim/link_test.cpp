// The run harness's linker: placement of code, program-memory data and data,
// `_stack`, every relocation kind, special registers and the link errors.
// Objects are made with ObjectBuilder (the project's encoder and COFF model).
#include <gtest/gtest.h>

#include "object/object_builder.h"
#include "sim/hex.h"
#include "sim/link.h"
#include "sim_program.h"

using namespace qxsim;
using simtest::enc;

namespace {

// COFF type words for main: the base type in the low bits and DT_FCN in the first derived-type
// slot.
constexpr uint16_t INT_FUNCTION = T_INT | DT_FCN << 4;
constexpr uint16_t VOID_FUNCTION = DT_FCN << 4;

// Links the builders' objects (named a.o, b.o, ...).
bool link(std::initializer_list<ObjectBuilder*> builders, LinkedImage& image, std::string& errors) {
    // Each builder's Coff is copied, and object i is named 'a' + i, the names that link errors
    // quote.
    std::vector<Coff> objects;
    std::vector<std::string> names;
    for (ObjectBuilder* b : builders) {
        objects.push_back(b->coff());
        names.push_back(std::string(1, static_cast<char>('a' + names.size())) + ".o");
    }
    return link_objects(objects, names, image, errors);
}

// An object with `main` (returning `type`) whose body is `words`.
struct MainObject {
    ObjectBuilder b;
    // Section number of main's code, for tests that add words or relocations after construction.
    int code;
    explicit MainObject(std::initializer_list<uint16_t> words, uint16_t type = VOID_FUNCTION,
                        ProcessorId processor = default_processor_id)
        : b(processor) {
        // main is at offset 0 of this section, and the tests expect it at 0x10, right after the
        // start-up.
        code = b.addSection(".code_a.o", STYP_TEXT);
        b.addSymbol("main", 0, static_cast<int16_t>(code), type, C_EXT);
        for (uint16_t w : words) b.word(code, w);
    }
    // Adds a new undefined external each call, so a test calls it once per name.
    int external(const std::string& name) { return b.addSymbol(name, 0, N_UNDEF, 0, C_EXT); }
};

TEST(SimLink, PlacesCodeLibraryAndProgramMemoryData) {
    MainObject a({enc(OP_NOP), enc(OP_RETURN)});
    int rom = a.b.addSection(".romdata_a.o", STYP_DATA_ROM);
    a.b.addSymbol("table", 0, static_cast<int16_t>(rom), T_UCHAR | DT_ARY << 4, C_EXT);
    for (uint8_t byte : {0x11, 0x22, 0x33}) a.b.byte(rom, byte);
    ObjectBuilder b;
    int code = b.addSection(".code_b.o", STYP_TEXT);
    b.addSymbol("helper", 1, static_cast<int16_t>(code), VOID_FUNCTION, C_EXT);
    b.word(code, enc(OP_NOP));
    b.word(code, enc(OP_RETURN));
    int rom_b = b.addSection(".romdata_b.o", STYP_DATA_ROM);
    b.addSymbol("more", 0, static_cast<int16_t>(rom_b), T_UCHAR, C_EXT);
    b.byte(rom_b, 0x44);

    LinkedImage image;
    std::string errors;
    ASSERT_TRUE(link({&a.b, &b}, image, errors)) << errors;
    // The start-up takes words 0..5 and code starts at 0x10: a's two words are 0x10..0x11, so b's
    // code starts at 0x12.
    EXPECT_EQ(image.main_address, 0x10);
    EXPECT_EQ(image.symbols.at("main").address, 0x10u);
    EXPECT_EQ(image.symbols.at("helper").address, 0x13u);  // second object from 0x12, offset 1
    // the library follows the code: 12 routines of two words
    EXPECT_EQ(image.arithmetic.routines, 0x14);
    EXPECT_EQ(image.symbols.at("FXM0808U").address, 0x14u);
    EXPECT_EQ(image.symbols.at("FXD1616S").address, 0x14u + 7 * 2);
    EXPECT_EQ(image.trap_addresses.size(), 12u);
    EXPECT_EQ(image.program[0x15], enc(OP_RETURN));
    // then program-memory data, two bytes per word, the even byte low
    EXPECT_EQ(image.symbols.at("table").address, 0x14u + 24);
    EXPECT_EQ(image.program[0x2C], 0x2211);
    EXPECT_EQ(image.program[0x2D], 0x0033);
    EXPECT_EQ(image.symbols.at("more").address, 0x2Eu);
    EXPECT_EQ(image.program[0x2E], 0x0044);
    // start-up: BSR = 0, PCLATH = high(main), lcall main, stop
    const uint16_t startup[] = {enc(OP_MOVLB, {0}), enc(OP_MOVLR, {0}), enc(OP_MOVLW, {0}),
                                enc(OP_MOVWF, {REG_PCLATH}), enc(OP_LCALL, {0x10}), enc(OP_STOP)};
    // PCLATH gets the high byte of 0x10, which is 0, before the lcall; stop runs when main
    // returns.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image.program[i], startup[i]) << i;
}

TEST(SimLink, AbsoluteCodeSectionsStayAndOthersFlowAround) {
    MainObject a({enc(OP_RETURN)});
    // Symbols of an absolute section carry the absolute address (0x11) as their value, not an
    // offset.
    int fixed = a.b.addAbsoluteSection("fixed", STYP_TEXT, 0x11);
    a.b.addSymbol("at11", 0x11, static_cast<int16_t>(fixed), VOID_FUNCTION, C_EXT);
    a.b.word(fixed, enc(OP_RETLW, {1}));
    a.b.word(fixed, enc(OP_RETLW, {2}));
    int later = a.b.addSection(".code2", STYP_TEXT);
    a.b.addSymbol("after", 0, static_cast<int16_t>(later), VOID_FUNCTION, C_EXT);
    a.b.word(later, enc(OP_RETLW, {3}));
    LinkedImage image;
    std::string errors;
    ASSERT_TRUE(link({&a.b}, image, errors)) << errors;
    // main's one word fits at 0x10 before the fixed words at 0x11..0x12, and .code2 flows to 0x13,
    // the first free word after them.
    EXPECT_EQ(image.symbols.at("main").address, 0x10u);
    EXPECT_EQ(image.symbols.at("at11").address, 0x11u);
    EXPECT_EQ(image.program[0x12], enc(OP_RETLW, {2}));
    EXPECT_EQ(image.symbols.at("after").address, 0x13u);
}

TEST(SimLink, DataPlacementOperandBytesThenSectionsThenStack) {
    MainObject a({enc(OP_RETURN)});
    int idata = a.b.addSection(".idata_a.o", STYP_DATA);
    a.b.addSymbol("counter", 0, static_cast<int16_t>(idata), T_INT, C_EXT);
    a.b.byte(idata, 0x34);
    a.b.byte(idata, 0x12);
    int udata = a.b.addSection(".udata_a.o", STYP_BSS);
    a.b.addSymbol("buffer", 0, static_cast<int16_t>(udata), T_UCHAR, C_STAT);
    a.b.reserve(udata, 10);
    LinkedImage image;
    std::string errors;
    ASSERT_TRUE(link({&a.b}, image, errors)) << errors;
    // the library's 60 operand bytes come first, from 0x20 of bank 0
    EXPECT_EQ(image.arithmetic.operands, 0x20);
    EXPECT_EQ(image.symbols.at("ACCB7").address, 0x20u);
    EXPECT_EQ(image.symbols.at("AARGB0").address, 0x20u + 20);
    EXPECT_EQ(image.symbols.at("RANDB3").address, 0x20u + 59);
    EXPECT_EQ(image.symbols.at("counter").address, 0x5Cu);
    // Size 2 comes from counter's T_INT type.
    EXPECT_EQ(image.symbols.at("counter").size, 2);
    EXPECT_EQ(image.data[0x5C], 0x34);
    EXPECT_EQ(image.data[0x5D], 0x12);
    // A C_STAT symbol is still listed; buffer follows counter's 2 bytes.
    EXPECT_EQ(image.symbols.at("buffer").address, 0x5Eu);
    // _stack right after the last section, holding the address after it
    EXPECT_EQ(image.stack_address, 0x68);
    EXPECT_EQ(image.symbols.at("_stack").address, 0x68u);
    EXPECT_EQ(image.data[0x68], 0x69);
}

TEST(SimLink, SectionsContinueInTheNextBankAndStackNeedsRoom) {
    // 60 operand bytes + 150 leave 14 bytes in bank 0: the next 20-byte
    // section goes to bank 1, and _stack after it.
    MainObject a({enc(OP_RETURN)});
    int big = a.b.addSection("big", STYP_BSS);
    a.b.addSymbol("big", 0, static_cast<int16_t>(big), T_UCHAR | DT_ARY << 4, C_EXT);
    a.b.reserve(big, 150);
    int next = a.b.addSection("next", STYP_BSS);
    a.b.addSymbol("next", 0, static_cast<int16_t>(next), T_UCHAR, C_EXT);
    a.b.reserve(next, 20);
    LinkedImage image;
    std::string errors;
    ASSERT_TRUE(link({&a.b}, image, errors)) << errors;
    // 0x5C + 150 = 0xF2, leaving 0xF2..0xFF; next needs 20, so it starts at bank 1's first general
    // register 0x120 and ends at 0x133.
    EXPECT_EQ(image.symbols.at("big").address, 0x5Cu);
    EXPECT_EQ(image.symbols.at("next").address, 0x120u);
    // _stack's byte keeps only the low byte of 0x135.
    EXPECT_EQ(image.stack_address, 0x134);
    EXPECT_EQ(image.data[0x134], 0x35);

    // A last section ending at 0xE0 leaves 31 bytes after _stack: too few,
    // so _stack starts bank 1; ending at 0xDF leaves exactly 32.
    const std::pair<uint32_t, uint16_t> rows[] = {{0xE0, 0x120}, {0xDF, 0xDF}};
    // A filler of end - 0x5C bytes ends at end - 1, so _stack goes to `end` unless it has to move;
    // image and errors are reused across links.
    for (const auto& [end, stack] : rows) {
        MainObject c({enc(OP_RETURN)});
        c.b.reserve(c.b.addSection("fill", STYP_BSS), end - 0x5C);
        ASSERT_TRUE(link({&c.b}, image, errors)) << errors;
        EXPECT_EQ(image.stack_address, stack) << end;
        EXPECT_EQ(image.data[stack], (stack + 1) & 0xFF) << end;
    }
}

TEST(SimLink, OverlaySectionsShareTheirBytes) {
    MainObject a({enc(OP_RETURN)});
    // Sections named _tmpstore with STYP_OVERLAY in both objects share one base, and the space
    // kept is the larger size, 5 bytes.
    int tmp_a = a.b.addSection("_tmpstore", STYP_BSS | STYP_OVERLAY);
    a.b.addSymbol("a_tmpvar", 0, static_cast<int16_t>(tmp_a), T_UCHAR | DT_ARY << 4, C_EXT);
    a.b.reserve(tmp_a, 3);
    ObjectBuilder b;
    int tmp_b = b.addSection("_tmpstore", STYP_BSS | STYP_OVERLAY);
    b.addSymbol("b_tmpvar", 0, static_cast<int16_t>(tmp_b), T_UCHAR | DT_ARY << 4, C_EXT);
    b.reserve(tmp_b, 5);
    int other = b.addSection(".udata_b.o", STYP_BSS);
    b.addSymbol("after", 0, static_cast<int16_t>(other), T_UCHAR, C_EXT);
    b.reserve(other, 1);
    LinkedImage image;
    std::string errors;
    ASSERT_TRUE(link({&a.b, &b}, image, errors)) << errors;
    EXPECT_EQ(image.symbols.at("a_tmpvar").address, 0x5Cu);
    EXPECT_EQ(image.symbols.at("b_tmpvar").address, 0x5Cu);
    EXPECT_EQ(image.symbols.at("after").address, 0x5Cu + 5);  // room for the larger one
}

TEST(SimLink, AbsoluteDataSections) {
    MainObject a({enc(OP_RETURN)});
    // 0x230 is bank 2, offset 0x30; its initial byte appears in data at that address.
    int in_bank2 = a.b.addAbsoluteSection("in_bank2", STYP_DATA, 0x230);
    a.b.addSymbol("fixed", 0x230, static_cast<int16_t>(in_bank2), T_UCHAR, C_EXT);
    a.b.byte(in_bank2, 0xAB);
    // 0x1A..0x1F is exactly 6 bytes, the most that fits there, as the 0x1C case below shows.
    int unbanked = a.b.addAbsoluteSection("unbanked", STYP_BSS, 0x1A);
    a.b.addSymbol("shared", 0x1A, static_cast<int16_t>(unbanked), T_UCHAR, C_EXT);
    a.b.reserve(unbanked, 6);
    // a relocatable section that would start at 0x5C flows past 0x5C..0x5F
    int blocker = a.b.addAbsoluteSection("blocker", STYP_BSS, 0x5C);
    a.b.reserve(blocker, 4);
    int flowing = a.b.addSection("flowing", STYP_BSS);
    a.b.addSymbol("flowing", 0, static_cast<int16_t>(flowing), T_UCHAR, C_EXT);
    a.b.reserve(flowing, 2);
    LinkedImage image;
    std::string errors;
    ASSERT_TRUE(link({&a.b}, image, errors)) << errors;
    EXPECT_EQ(image.symbols.at("fixed").address, 0x230u);
    EXPECT_EQ(image.data[0x230], 0xAB);
    EXPECT_EQ(image.symbols.at("shared").address, 0x1Au);
    EXPECT_EQ(image.symbols.at("flowing").address, 0x60u);

    // Each base is refused: 0x10 is below 0x1A, 0x105 is in bank 1's low registers, 0x1C runs past
    // 0x1F, 0xFFE and 0x1000 reach beyond 0xFFF, and 0xFFFFFFFE wraps in 32 bits.
    for (uint32_t bad : {0x10u, 0x105u, 0x1Cu /* 6 bytes run past 0x1F */, 0xFFEu, 0x1000u, 0xFFFFFFFEu}) {
        MainObject c({enc(OP_RETURN)});
        int section = c.b.addAbsoluteSection("wrong", STYP_BSS, bad);
        c.b.reserve(section, 6);
        EXPECT_FALSE(link({&c.b}, image, errors)) << bad;
        EXPECT_NE(errors.find("section 'wrong' of a.o at"), std::string::npos) << errors;
        EXPECT_NE(errors.find("does not lie in general registers"), std::string::npos) << errors;
    }
}

// One instruction per relocation kind; the linked word is checked against
// the instruction the linker must have made.
TEST(SimLink, EveryRelocationKind) {
    // main's code starts empty, so row i of the table lands at word 0x10 + i.
    MainObject a({});
    int code = a.code;
    // var is at 0x320 (bank 3, low byte 0x20), PORTB is an N_ABS symbol at 0x212 (bank 2, offset
    // 0x12) and low is the unbanked 0x1A.
    int far_data = a.b.addAbsoluteSection("far", STYP_BSS, 0x320);
    int var = a.b.addSymbol("var", 0x320, static_cast<int16_t>(far_data), T_INT, C_EXT);
    a.b.reserve(far_data, 4);
    int low_data = a.b.addAbsoluteSection("low", STYP_BSS, 0x1A);
    int low = a.b.addSymbol("low", 0x1A, static_cast<int16_t>(low_data), T_UCHAR, C_EXT);
    a.b.reserve(low_data, 1);
    int periph = a.b.addSymbol("PORTB", 0x212, N_ABS, T_UCHAR, C_EXT);
    int wreg = a.external("WREG");
    int helper = a.external("helper");
    int routine = a.external("FXD1616U");
    // An instruction as written, its relocation's symbol, offset and kind, and the word expected
    // after linking.
    struct Row {
        uint16_t word;
        int symbol;
        int16_t offset;
        uint16_t kind;
        uint16_t expected;
    };
    // HIGH of 0x320 is 0x03; LOW of var + 3 = 0x323 is 0x23; FILEREG of var + 1 gives 0x21;
    // BANKSEL makes movlr 3 for var but movlb 2 for PORTB, below 0x20 of its bank, and a nop for
    // WREG and 0x1A; PAGESEL to helper at 0x40 is a nop; P fills the peripheral field of movfp and
    // movpf.
    const Row rows[] = {
        {enc(OP_CALL), helper, 0, RELOCT_CALL, enc(OP_CALL, {0x40})},
        {enc(OP_GOTO), helper, 1, RELOCT_GOTO, enc(OP_GOTO, {0x41})},
        {enc(OP_MOVLW), var, 0, RELOCT_HIGH, enc(OP_MOVLW, {0x03})},
        {enc(OP_MOVLW), routine, 0, RELOCT_HIGH, enc(OP_MOVLW, {0x00})},
        {enc(OP_LCALL), routine, 0, RELOCT_LOW, 0},  // filled below: low byte of the routine
        {enc(OP_MOVLW), var, 3, RELOCT_LOW, enc(OP_MOVLW, {0x23})},
        {enc(OP_MOVWF), var, 1, RELOCT_FILEREG, enc(OP_MOVWF, {0x21})},
        {enc(OP_MOVFP, {0x20}), wreg, 0, RELOCT_P, enc(OP_MOVFP, {0x20, REG_WREG})},
        {enc(OP_MOVPF, {0, 0x21}), low, 0, RELOCT_P, enc(OP_MOVPF, {0x1A, 0x21})},
        {enc(OP_NOP), var, 0, RELOCT_BANKSEL, enc(OP_MOVLR, {3})},
        {enc(OP_NOP), periph, 0, RELOCT_BANKSEL, enc(OP_MOVLB, {2})},
        {enc(OP_NOP), wreg, 0, RELOCT_BANKSEL, enc(OP_NOP)},
        {enc(OP_NOP), low, 0, RELOCT_BANKSEL, enc(OP_NOP)},
        {enc(OP_NOP), helper, 0, RELOCT_PAGESEL, enc(OP_NOP)},
        {enc(OP_MOVLR), var, 0, RELOCT_MOVLR, enc(OP_MOVLR, {3})},
        {enc(OP_MOVLB), periph, 0, RELOCT_MOVLB, enc(OP_MOVLB, {2})},
    };
    for (const Row& row : rows) {
        // word() gives a word index and relocation offsets count bytes, hence 2 * at.
        uint32_t at = a.b.word(code, row.word);
        a.b.addRelocation(code, 2 * at, static_cast<uint32_t>(row.symbol), row.offset, row.kind);
    }
    // data bytes: the address of a function, low then high, in initialised
    // data and in program-memory data
    int idata = a.b.addSection(".idata", STYP_DATA);
    a.b.addSymbol("pointer", 0, static_cast<int16_t>(idata), T_UINT, C_EXT);
    a.b.byte(idata, 0);
    a.b.byte(idata, 0);
    // pointer's bytes become low(helper 0x40) = 0x40 and high(var + 2 = 0x322) = 0x03.
    a.b.addRelocation(idata, 0, static_cast<uint32_t>(helper), 0, RELOCT_LOW);
    a.b.addRelocation(idata, 1, static_cast<uint32_t>(var), 2, RELOCT_HIGH);
    int rom = a.b.addSection(".romdata", STYP_DATA_ROM);
    a.b.addSymbol("rom_pointer", 0, static_cast<int16_t>(rom), T_UINT, C_EXT);
    for (int i = 0; i < 3; ++i) a.b.byte(rom, 0);
    // rom_pointer's three bytes pack two per word, even byte low: word 0 is 0x20 << 8 | 0, and
    // word 1 holds high(helper) = 0 alone.
    a.b.addRelocation(rom, 1, static_cast<uint32_t>(var), 0, RELOCT_LOW);
    a.b.addRelocation(rom, 2, static_cast<uint32_t>(helper), 0, RELOCT_HIGH);

    ObjectBuilder b;
    // helper is fixed at 0x40 in a second object, so the call and goto targets are known numbers.
    int helper_code = b.addAbsoluteSection("helper", STYP_TEXT, 0x40);
    b.addSymbol("helper", 0x40, static_cast<int16_t>(helper_code), VOID_FUNCTION, C_EXT);
    b.word(helper_code, enc(OP_RETURN));
    b.word(helper_code, enc(OP_RETURN));

    LinkedImage image;
    std::string errors;
    ASSERT_TRUE(link({&a.b, &b}, image, errors)) << errors;
    uint16_t routine_address = static_cast<uint16_t>(image.symbols.at("FXD1616U").address);
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The LCALL row's word depends on where the library put FXD1616U, so it is built from the
        // linked address.
        uint16_t expected = rows[i].kind == RELOCT_LOW && rows[i].word == enc(OP_LCALL)
                                ? enc(OP_LCALL, {routine_address & 0xFF})
                                : rows[i].expected;
        EXPECT_EQ(image.program[0x10 + i], expected) << "row " << i;
    }
    uint32_t pointer = image.symbols.at("pointer").address;
    EXPECT_EQ(image.data[pointer], 0x40);
    EXPECT_EQ(image.data[pointer + 1], 0x03);
    uint32_t rom_pointer = image.symbols.at("rom_pointer").address;
    EXPECT_EQ(image.program[rom_pointer], 0x2000);      // bytes 0, low(var) = 0x20
    EXPECT_EQ(image.program[rom_pointer + 1], 0x0000);  // byte high(helper) = 0x00
}

TEST(SimLink, SpecialRegistersResolveByName) {
    MainObject a({});
    // TBLPTR and PROD are listed with the addresses of their low halves.
    const std::pair<const char*, uint8_t> registers[] = {
        {"INDF0", 0x00}, {"FSR0", 0x01},    {"PCL", 0x02},     {"PCLATH", 0x03}, {"ALUSTA", 0x04},
        {"T0STA", 0x05}, {"CPUSTA", 0x06},  {"INTSTA", 0x07},  {"INDF1", 0x08},  {"FSR1", 0x09},
        {"WREG", 0x0A},  {"TMR0L", 0x0B},   {"TMR0H", 0x0C},   {"TBLPTRL", 0x0D}, {"TBLPTRH", 0x0E},
        {"TBLPTR", 0x0D}, {"BSR", 0x0F},    {"PRODL", 0x18},   {"PRODH", 0x19},  {"PROD", 0x18},
    };
    for (const auto& [name, address] : registers) {
        uint32_t at = a.b.word(a.code, enc(OP_MOVWF));
        // A LOW relocation against an undefined special-register name resolves to that register's
        // fixed address, so each MOVWF names it.
        a.b.addRelocation(a.code, 2 * at, static_cast<uint32_t>(a.external(name)), 0, RELOCT_LOW);
    }
    LinkedImage image;
    std::string errors;
    ASSERT_TRUE(link({&a.b}, image, errors)) << errors;
    for (size_t i = 0; i < std::size(registers); ++i)
        EXPECT_EQ(image.program[0x10 + i], enc(OP_MOVWF, {registers[i].second})) << registers[i].first;
}

TEST(SimLink, LinkErrorsNameTheSymbol) {
    LinkedImage image;
    std::string errors;
    {   // undefined, reported once however often it is referenced
        // Two call sites referencing one missing symbol give a single message.
        MainObject a({enc(OP_CALL), enc(OP_CALL)});
        int missing = a.external("missing");
        a.b.addRelocation(a.code, 0, static_cast<uint32_t>(missing), 0, RELOCT_CALL);
        a.b.addRelocation(a.code, 2, static_cast<uint32_t>(missing), 0, RELOCT_CALL);
        EXPECT_FALSE(link({&a.b}, image, errors));
        EXPECT_EQ(errors, "undefined symbol 'missing' (referenced in a.o)\n");
    }
    {   // no main at all
        // Without main the message has no 'referenced in' part.
        ObjectBuilder b;
        int code = b.addSection(".code", STYP_TEXT);
        b.word(code, enc(OP_RETURN));
        EXPECT_FALSE(link({&b}, image, errors));
        EXPECT_EQ(errors, "undefined symbol 'main'\n");
    }
    {   // twice defined: by two objects, and by an object and the harness
        MainObject a({enc(OP_RETURN)});
        MainObject b({enc(OP_RETURN)});
        int data = b.b.addSection(".udata", STYP_BSS);
        // AARGB0 is one of the harness's operand bytes, so defining it in an object clashes; both
        // clashes come in one run, hence the find checks.
        b.b.addSymbol("AARGB0", 0, static_cast<int16_t>(data), T_UCHAR, C_EXT);
        b.b.reserve(data, 1);
        EXPECT_FALSE(link({&a.b, &b.b}, image, errors));
        EXPECT_NE(errors.find("symbol 'main' defined twice (in a.o and b.o)\n"), std::string::npos) << errors;
        EXPECT_NE(errors.find("symbol 'AARGB0' defined twice (in the run harness and b.o)\n"), std::string::npos)
            << errors;
    }
    {   // a section of no known kind
        MainObject a({enc(OP_RETURN)});
        // STYP_SHARED alone is none of the kinds the linker places.
        a.b.addSection("odd", STYP_SHARED);
        EXPECT_FALSE(link({&a.b}, image, errors));
        EXPECT_EQ(errors, "section 'odd' of a.o is neither code nor data\n");
    }
    {   // goto and call leaving their 8K-word page
        MainObject a({enc(OP_RETURN)});
        // A page is 0x2000 words: the goto at 0x1FFE and the call at 0x1FFF are in page 0 while
        // far_away is page 1's first word; both errors appear, in order.
        int high = a.b.addAbsoluteSection("high", STYP_TEXT, 0x1FFE);
        a.b.word(high, enc(OP_GOTO));
        a.b.word(high, enc(OP_CALL));
        int far = a.b.addAbsoluteSection("far", STYP_TEXT, 0x2000);
        int target = a.b.addSymbol("far_away", 0x2000, static_cast<int16_t>(far), VOID_FUNCTION, C_EXT);
        a.b.word(far, enc(OP_RETURN));
        a.b.addRelocation(high, 0, static_cast<uint32_t>(target), 0, RELOCT_GOTO);
        a.b.addRelocation(high, 2, static_cast<uint32_t>(target), 0, RELOCT_CALL);
        EXPECT_FALSE(link({&a.b}, image, errors));
        EXPECT_EQ(errors,
                  "goto at 0x1ffe to 'far_away' (0x2000) leaves its 8K-word page\n"
                  "call at 0x1fff to 'far_away' (0x2000) leaves its 8K-word page\n");
    }
    {   // a peripheral-field operand above 0x1F
        MainObject a({enc(OP_MOVPF, {0, 0x21})});
        int data = a.b.addSection(".udata", STYP_BSS);
        int var = a.b.addSymbol("var", 0, static_cast<int16_t>(data), T_UCHAR, C_EXT);
        a.b.reserve(data, 1);
        a.b.addRelocation(a.code, 0, static_cast<uint32_t>(var), 0, RELOCT_P);
        EXPECT_FALSE(link({&a.b}, image, errors));
        EXPECT_EQ(errors, "'var' (0x05c) used at 0x0010 is not a register address 0x00-0x1F\n");
    }
    {   // program memory full
        MainObject a({enc(OP_RETURN)});
        // 0xFFF0 + 0x20 words would end at 0x10010, past word 0xFFFF.
        int top = a.b.addAbsoluteSection("top", STYP_TEXT, 0xFFF0);
        for (int i = 0; i < 0x20; ++i) a.b.word(top, enc(OP_NOP));
        EXPECT_FALSE(link({&a.b}, image, errors));
        EXPECT_EQ(errors, "program memory full: section 'top' of a.o at 0xfff0 runs past the end\n");
        MainObject wrapped({enc(OP_RETURN)});
        // Base 0xFFFFFFFF plus 2 words wraps in 32 bits and is still refused.
        int beyond = wrapped.b.addAbsoluteSection("beyond", STYP_TEXT, 0xFFFFFFFF);
        wrapped.b.word(beyond, enc(OP_NOP));
        wrapped.b.word(beyond, enc(OP_NOP));
        EXPECT_FALSE(link({&wrapped.b}, image, errors));
        EXPECT_EQ(errors, "program memory full: section 'beyond' of a.o at 0xffffffff runs past the end\n");
        MainObject b({enc(OP_RETURN)});
        // 0xFFF0 relocatable words cannot fit beside the start-up, main and the library, so the
        // size is reported instead of an address.
        int big = b.b.addSection("big", STYP_TEXT);
        for (int i = 0; i < 0xFFF0; ++i) b.b.word(big, enc(OP_NOP));
        EXPECT_FALSE(link({&b.b}, image, errors));
        EXPECT_EQ(errors, "program memory full: section 'big' of a.o (65520 words) does not fit\n");
    }
    {   // data memory full: a section larger than a bank, and banks used up
        MainObject a({enc(OP_RETURN)});
        int huge = a.b.addSection("huge", STYP_BSS);
        // A bank's general registers 0x20..0xFF hold 224 bytes, so 225 fits no bank.
        a.b.reserve(huge, 225);
        EXPECT_FALSE(link({&a.b}, image, errors));
        EXPECT_EQ(errors, "data memory full: section 'huge' of a.o (225 bytes) does not fit\n");
        MainObject b({enc(OP_RETURN)});
        // Bank 0 keeps 0x100 - 0x5C = 164 bytes after the operand block, too few for 200, so each
        // section takes a bank of its own and the last one finds none.
        for (int i = 0; i < 16; ++i) b.b.reserve(b.b.addSection("bank" + std::to_string(i), STYP_BSS), 200);
        EXPECT_FALSE(link({&b.b}, image, errors));
        EXPECT_NE(errors.find("data memory full: section 'bank15' of a.o (200 bytes) does not fit"),
                  std::string::npos)
            << errors;
    }
}

TEST(SimLink, ProcessorAndResultWidth) {
    LinkedImage image;
    std::string errors;
    // result_bits follows main's return type and has_multiplier follows the processor id.
    MainObject byte_main({enc(OP_RETURN)}, T_UCHAR | DT_FCN << 4);
    ASSERT_TRUE(link({&byte_main.b}, image, errors));
    EXPECT_EQ(image.result_bits, 8);
    EXPECT_TRUE(image.has_multiplier);
    MainObject int_main({enc(OP_RETURN)}, INT_FUNCTION, QX100_ID);
    ASSERT_TRUE(link({&int_main.b}, image, errors));
    EXPECT_EQ(image.result_bits, 16);
    EXPECT_FALSE(image.has_multiplier);
    // DT_PTR in the second derived-type slot (<< 6) after DT_FCN makes main return a pointer,
    // which counts as 16 bits.
    MainObject pointer_main({enc(OP_RETURN)}, T_CHAR | DT_FCN << 4 | DT_PTR << 6);
    ASSERT_TRUE(link({&pointer_main.b}, image, errors));
    EXPECT_EQ(image.result_bits, 16);
}

TEST(SimLink, ObjectSizesFromTheirTypes) {
    // Arrays and structs take their size from the aux entry's x_size, 12 here; scalars and
    // pointers take it from their type, and T_NULL counts as one byte.
    CoffAux array_aux;
    array_aux.set_u16(AUX_X_SIZE, 12);
    EXPECT_EQ(coff_object_size(T_INT | DT_ARY << 4, &array_aux), 12);
    EXPECT_EQ(coff_object_size(T_STRUCT, &array_aux), 12);
    EXPECT_EQ(coff_object_size(T_CHAR | DT_PTR << 4, nullptr), 2);
    EXPECT_EQ(coff_object_size(T_UINT, nullptr), 2);
    EXPECT_EQ(coff_object_size(T_UCHAR, nullptr), 1);
    EXPECT_EQ(coff_object_size(T_LONG, nullptr), 4);
    EXPECT_EQ(coff_object_size(T_NULL, nullptr), 1);
}

// Reads HEX text as a flash programmer would, checking every record's
// checksum; words are two bytes, the low one first.
std::vector<uint16_t> flash_from_hex(const std::string& text) {
    // Words in no record stay 0, so the result can be compared with the whole linked program.
    std::vector<uint16_t> flash(PROGRAM_WORDS, 0);
    uint32_t upper = 0;
    size_t at = 0;
    bool ended = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        EXPECT_EQ(line[0], ':');
        std::vector<unsigned> bytes;
        // Pairs of hex digits after ':' become bytes: count, address high and low, type, data,
        // checksum; hence the size must be count + 5 and the bytes must sum to 0 modulo 256.
        for (size_t i = 1; i + 1 < line.size(); i += 2) bytes.push_back(std::stoul(line.substr(i, 2), nullptr, 16));
        unsigned sum = 0;
        for (unsigned b : bytes) sum += b;
        EXPECT_EQ(sum & 0xFF, 0u) << line;
        EXPECT_EQ(bytes.size(), bytes[0] + 5u) << line;
        unsigned address = bytes[1] << 8 | bytes[2];
        // Type 04 sets the upper 16 bits of byte addresses, type 01 ends the file, and other
        // non-data records are skipped.
        if (bytes[3] == 4) upper = (bytes[4] << 8 | bytes[5]) << 16;
        if (bytes[3] == 1) ended = true;
        if (bytes[3] != 0) continue;
        for (unsigned i = 0; i < bytes[0]; ++i) {
            // Byte addresses are halved into words: an even byte fills the low half and an odd one
            // the high half, so 0x11 then 0x22 make 0x2211; flash.at throws on an address past
            // program memory.
            uint32_t byte = upper + address + i;
            uint16_t& word = flash.at(byte / 2);
            word = byte % 2 == 0 ? static_cast<uint16_t>((word & 0xFF00) | bytes[4 + i])
                                 : static_cast<uint16_t>((word & 0x00FF) | bytes[4 + i] << 8);
        }
    }
    EXPECT_TRUE(ended);
    return flash;
}

// A firmware image: initialized data in bank 0 (a pointer relocated to a
// function), in bank 2 and in the unbanked registers, program-memory data,
// uninitialized data, and code past word 0x8000 (so the HEX needs an
// extended address). Flashed from its HEX file, the start-up's copy leaves
// data memory exactly as qxrun loads it from the objects, then main runs.
TEST(SimLink, FirmwareImageCarriesInitialDataThroughItsHexFile) {
    // main logs 0x2A and returns with it in W, which the run checks after the start-up's copy.
    MainObject a({enc(OP_MOVLW, {0x2A}), enc(OP_LOG), enc(OP_RETURN)});
    int helper_code = a.b.addAbsoluteSection("high_code", STYP_TEXT, 0x8100);
    int helper = a.b.addSymbol("helper", 0x8100, static_cast<int16_t>(helper_code), VOID_FUNCTION, C_EXT);
    a.b.word(helper_code, enc(OP_RETURN));
    int idata = a.b.addSection(".idata_a.o", STYP_DATA);
    a.b.addSymbol("values", 0, static_cast<int16_t>(idata), T_UCHAR | DT_ARY << 4, C_EXT);
    for (uint8_t byte : {0x11, 0x00, 0x33, 0xFF}) a.b.byte(idata, byte);
    a.b.byte(idata, 0);
    a.b.byte(idata, 0);
    // Bytes 4 and 5 of values become helper's address 0x8100: low 0x00, then high 0x81.
    a.b.addRelocation(idata, 4, static_cast<uint32_t>(helper), 0, RELOCT_LOW);
    a.b.addRelocation(idata, 5, static_cast<uint32_t>(helper), 0, RELOCT_HIGH);
    // 16 bytes from 0x2F0 end on bank 2's last byte, 0x2FF.
    int bank2 = a.b.addAbsoluteSection("in_bank2", STYP_DATA, 0x2F0);
    for (int i = 0; i < 16; ++i) a.b.byte(bank2, static_cast<uint8_t>(0xA0 + i));
    int unbanked = a.b.addAbsoluteSection("unbanked", STYP_DATA, 0x1A);
    a.b.byte(unbanked, 0x5A);
    int udata = a.b.addSection(".udata_a.o", STYP_BSS);
    a.b.reserve(udata, 3);
    int rom = a.b.addSection(".romdata_a.o", STYP_DATA_ROM);
    for (uint8_t byte : {1, 2, 3}) a.b.byte(rom, byte);

    LinkedImage plain, firmware;
    std::string errors;
    ASSERT_TRUE(link({&a.b}, plain, errors)) << errors;
    LinkOptions options;
    // copy_table asks for the firmware start-up; its data placement must still match the plain
    // link byte for byte.
    options.copy_table = true;
    std::vector<Coff> objects = {a.b.coff()};
    ASSERT_TRUE(link_objects(objects, {"a.o"}, firmware, errors, options)) << errors;
    // the same placement and data; only the start-up's target differs
    EXPECT_EQ(firmware.data, plain.data);
    EXPECT_EQ(firmware.data[0x2F5], 0xA5);
    EXPECT_EQ(firmware.data[0x1A], 0x5A);
    EXPECT_EQ(firmware.symbols.at("values").address, plain.symbols.at("values").address);
    uint32_t values = firmware.symbols.at("values").address;
    EXPECT_EQ(firmware.data[values + 4], 0x00);
    EXPECT_EQ(firmware.data[values + 5], 0x81);

    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    // The HEX ranges are the sections placed in program memory, from base to base + units, so only
    // words the link wrote are emitted.
    for (const LinkedSection& s : firmware.sections)
        if (s.in_program) ranges.emplace_back(s.base, s.base + s.units);
    std::string hex = write_hex(firmware.program, ranges);
    EXPECT_NE(hex.find(":020000040001F9\n"), std::string::npos);  // words 0x8000.. are bytes 0x10000..
    std::vector<uint16_t> flash = flash_from_hex(hex);
    EXPECT_EQ(flash, firmware.program);

    LinkedImage loaded;
    // image_from_program recovers the library's layout and trap addresses from the program words
    // alone, as flash would hold them.
    ASSERT_TRUE(image_from_program(flash, loaded, errors)) << errors;
    EXPECT_EQ(loaded.arithmetic.routines, firmware.arithmetic.routines);
    EXPECT_EQ(loaded.arithmetic.operands, firmware.arithmetic.operands);
    EXPECT_EQ(loaded.trap_addresses, firmware.trap_addresses);
    Cpu cpu;
    // The CPU gets the flashed words, traps on the library routines and a reset; the log goes to a
    // temporary file so its length can be checked.
    for (uint32_t w = 0; w < PROGRAM_WORDS; ++w) cpu.set_word(static_cast<uint16_t>(w), flash[w]);
    for (uint16_t t : loaded.trap_addresses) cpu.mark_trap(t);
    cpu.reset();
    std::FILE* out = std::tmpfile();
    cpu.set_log_stream(out);
    // 100000 instructions bound the copy and main; the run must end at the start-up's stop.
    ASSERT_EQ(cpu.run(100000), StopKind::Stop) << cpu.message();
    EXPECT_EQ(cpu.w(), 0x2A);  // main ran after the copy
    // One logged byte: main's 0x2A.
    EXPECT_EQ(std::ftell(out), 1);
    std::fclose(out);
    for (uint32_t address = 0; address < DATA_BYTES; ++address) {
        // Offsets below 0x1A in each bank are skipped; from 0x1A up, the unbanked bytes included,
        // memory must equal what qxrun loads from the objects.
        if ((address & 0xFF) < 0x1A) continue;
        EXPECT_EQ(cpu.data(static_cast<uint16_t>(address)), plain.data[address]) << address;
    }
    // After the copy BSR must be back at 0 and ALUSTA's upper four bits at their reset value.
    EXPECT_EQ(cpu.data(REG_BSR), 0);
    EXPECT_EQ(cpu.data(REG_ALUSTA) & 0xF0, ALUSTA_RESET);
    // an image linked without the copy is not a firmware image
    EXPECT_FALSE(image_from_program(plain.program, loaded, errors));
}

}  // namespace
