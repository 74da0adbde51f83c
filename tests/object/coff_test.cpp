// The COFF model: layout offsets, name storage, auxiliary kinds, the
// function-entry fix-up, writing (field order, failures) and reading back.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "object/coff.h"
#include "object/coff_read.h"
#include "object/object_builder.h"

namespace {

namespace fs = std::filesystem;

// Scratch folder made by mkdtemp and removed with all its contents when the object goes out of
// scope.
struct TempDir {
    fs::path path;
    TempDir() {
        char pattern[] = "/tmp/coff_test_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Reads the whole file as raw bytes; istreambuf_iterator skips nothing.
std::vector<uint8_t> read_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Little-endian 32-bit read. The top byte is cast to uint32_t so the shift by 24 is done in
// unsigned arithmetic rather than int.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The four-section example: code (3 words, 2 line numbers), empty
// initialised data, 10 bytes of uninitialised data, empty program-memory
// data, no relocations, a few symbols.
ObjectBuilder four_sections() {
    ObjectBuilder b;
    int code = b.addSection(".code", STYP_TEXT);
    b.addSection(".idata", STYP_DATA);
    int udata = b.addSection(".udata", STYP_BSS);
    b.addSection(".romdat", STYP_DATA_ROM);
    int file = b.addFile("t.c");
    int fn = b.addFunction("main", code, 0);
    b.addLineNumber(code, file, 3, 0, fn);
    b.instruction(code, OP_MOVLW, {5});
    b.addLineNumber(code, file, 4, 1, fn);
    b.instruction(code, OP_MOVWF, {0x20});
    b.instruction(code, OP_RETURN);
    b.reserve(udata, 10);
    return b;
}

// Offsets traced: file header 20 + optional 16 + four section headers of 40 puts raw data at 196.
// Code's 6 bytes end at 202, where its line numbers start, as there are no relocations. Two line
// entries of 16 bytes end at 234, where the symbol table starts. Sections without file data get
// s_scnptr 0, even the 10-byte .udata. The four symbols are .file, its auxiliary entry, main, and
// main's auxiliary entry.
TEST(CoffLayout, FourSectionExampleOffsets) {
    ObjectBuilder b = four_sections();
    Coff& c = b.coff();
    coffLayout(c);
    EXPECT_EQ(c.file_header.f_magic, 0x1234);
    EXPECT_EQ(c.file_header.f_opthdr, 16);
    EXPECT_EQ(c.file_header.f_nscns, 4);
    EXPECT_EQ(c.sections[0].header.s_size, 6u);
    EXPECT_EQ(c.sections[0].header.s_scnptr, 196u);
    EXPECT_EQ(c.sections[1].header.s_scnptr, 0u);
    EXPECT_EQ(c.sections[2].header.s_scnptr, 0u);
    EXPECT_EQ(c.sections[2].header.s_size, 10u);
    EXPECT_EQ(c.sections[3].header.s_scnptr, 0u);
    EXPECT_EQ(c.sections[0].header.s_lnnoptr, 202u);
    EXPECT_EQ(c.sections[0].header.s_nlnno, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.sections[i].header.s_relptr, 0u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(c.sections[i].header.s_lnnoptr, 0u);
    EXPECT_EQ(c.file_header.f_symptr, 234u);
    EXPECT_EQ(c.file_header.f_nsyms, 4u);
    // The function's auxiliary entry points at its first line number.
    EXPECT_EQ(c.symbols[3].aux.u32(AUX_X_LNNOPTR), 202u);
}

// Traced: raw data starts at 116. The code word ends at 118, and three data bytes end at 121.
// Code's one relocation ends at 133, and data's two end at 157, where the symbol table starts.
TEST(CoffLayout, RelocationsAndRawDataOfSeveralSections) {
    ObjectBuilder b;
    int code = b.addSection(".code", STYP_TEXT);
    int data = b.addSection(".idata", STYP_DATA);
    b.instruction(code, OP_CALL);
    b.byte(data, 1);
    b.byte(data, 2);
    b.byte(data, 3);
    int ext = b.addSymbol("ext", 0, N_UNDEF, 0, C_EXT);
    b.addRelocation(code, 0, ext, 0, RELOCT_CALL);
    b.addRelocation(data, 1, ext, 0, RELOCT_LOW);
    b.addRelocation(data, 2, ext, 0, RELOCT_HIGH);
    Coff& c = b.coff();
    coffLayout(c);
    // headers 20 + 16 + 80 = 116; raw 2 + 3 bytes; relocations 3 x 12
    EXPECT_EQ(c.sections[0].header.s_scnptr, 116u);
    EXPECT_EQ(c.sections[1].header.s_scnptr, 118u);
    EXPECT_EQ(c.sections[0].header.s_relptr, 121u);
    EXPECT_EQ(c.sections[1].header.s_relptr, 133u);
    EXPECT_EQ(c.sections[1].header.s_nreloc, 2);
    EXPECT_EQ(c.file_header.f_symptr, 157u);
}

// A seven-character name fits inline with a NUL at index 7. An eight-character name goes to the
// string table: the first four bytes are zero and the offset follows. The first offset is 4
// because the table's length word counts itself. The empty name reads back empty, and reading past
// the table's end gives "".
TEST(CoffNames, SymbolNamesSevenInlineEightInStringTable) {
    Coff c;
    CoffSymbol a, b, e;
    coffSetSymbolName(c, a, "count_7");
    coffSetSymbolName(c, b, "counter7");
    coffSetSymbolName(c, e, "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.n_name.data()), 7), "count_7");
    EXPECT_EQ(a.n_name[7], 0);
    EXPECT_EQ(b.n_name[0] | b.n_name[1] | b.n_name[2] | b.n_name[3], 0);
    EXPECT_EQ(b.n_name[4], 4);  // the first string of the table
    EXPECT_EQ(coffSymbolName(c, a), "count_7");
    EXPECT_EQ(coffSymbolName(c, b), "counter7");
    EXPECT_EQ(e.n_name[0], 0);
    EXPECT_EQ(e.n_name[1], 1);
    EXPECT_EQ(coffSymbolName(c, e), "");
    // The table: length word (4 + 9), "counter7\0".
    ASSERT_EQ(c.string_table.size(), 13u);
    EXPECT_EQ(u32_at(c.string_table, 0), 13u);
    EXPECT_EQ(coffStringAt(c, 4), "counter7");
    EXPECT_EQ(coffStringAt(c, 13), "");  // past the end
}

// Six characters fit inline. Seven or eight go to the string table, with zeros in the first four
// bytes and the offset in bytes 4..7. ".code_a\0" takes 8 bytes, so the next string starts at 4 +
// 8 = 12.
TEST(CoffNames, SectionNamesSixInlineSevenAndEightInStringTable) {
    Coff c;
    CoffSectionHeader six, seven, eight;
    coffSetSectionName(c, six, ".idata");
    coffSetSectionName(c, seven, ".code_a");
    coffSetSectionName(c, eight, ".code_ab");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(six.s_name.data())), ".idata");
    EXPECT_EQ(seven.s_name[0] | seven.s_name[1] | seven.s_name[2] | seven.s_name[3], 0);
    EXPECT_EQ(u32_at(std::vector<uint8_t>(seven.s_name.begin(), seven.s_name.end()), 4), 4u);
    EXPECT_EQ(u32_at(std::vector<uint8_t>(eight.s_name.begin(), eight.s_name.end()), 4), 12u);
    EXPECT_EQ(coffSectionName(c, six), ".idata");
    EXPECT_EQ(coffSectionName(c, seven), ".code_a");
    EXPECT_EQ(coffSectionName(c, eight), ".code_ab");
}

// Copies up to eight name bytes straight into the entry, without the string table. Only the type
// and class matter to coffAuxKind.
CoffSymbol symbol(const char* name, uint16_t type, uint8_t sclass) {
    CoffSymbol s;
    for (size_t i = 0; name[i] && i < 8; ++i) s.n_name[i] = static_cast<uint8_t>(name[i]);
    s.n_type = type;
    s.n_sclass = sclass;
    return s;
}

// In the type word, derived types sit in two-bit pairs from bit 4 up (shifts 4, 6, 8). An array in
// any pair gives Array ahead of Function. C_FCN and C_BLOCK entries split into begin and end by
// name: .bf and .bb against .ef and .eb. A struct, union or enum variable, or a pointer to one,
// gives Variable. A plain int needs no auxiliary entry.
TEST(CoffAuxKinds, DecidedInOrder) {
    struct Row {
        CoffSymbol sym;
        CoffAuxKind kind;
    } rows[] = {
        {symbol(".file", 0, C_FILE), CoffAuxKind::File},
        {symbol(".eos", 0, C_EOS), CoffAuxKind::EndOfStruct},
        {symbol("a", T_CHAR | DT_ARY << 4, C_EXT), CoffAuxKind::Array},
        // an array of pointers: array in the second pair still counts
        {symbol("p", T_INT | DT_PTR << 4 | DT_ARY << 6, C_EXT), CoffAuxKind::Array},
        // function returning an array pointer: array anywhere wins
        {symbol("f", DT_FCN << 4 | DT_PTR << 6 | DT_ARY << 8, C_EXT), CoffAuxKind::Array},
        {symbol("f", T_INT | DT_FCN << 4, C_EXT), CoffAuxKind::Function},
        {symbol(".bf", 0, C_FCN), CoffAuxKind::BeginBlock},
        {symbol(".bb", 0, C_BLOCK), CoffAuxKind::BeginBlock},
        {symbol(".ef", 0, C_FCN), CoffAuxKind::EndBlock},
        {symbol(".eb", 0, C_BLOCK), CoffAuxKind::EndBlock},
        {symbol("s", T_STRUCT, C_STRTAG), CoffAuxKind::Tag},
        {symbol("u", T_UNION, C_UNTAG), CoffAuxKind::Tag},
        {symbol("e", T_ENUM, C_ENTAG), CoffAuxKind::Tag},
        {symbol("v", T_STRUCT, C_EXT), CoffAuxKind::Variable},
        {symbol("w", T_ENUM, C_STAT), CoffAuxKind::Variable},
        {symbol("x", T_INT, C_EXT), CoffAuxKind::None},
        {symbol("q", T_STRUCT | DT_PTR << 4, C_EXT), CoffAuxKind::Variable},
    };
    for (const Row& r : rows) EXPECT_EQ(coffAuxKind(r.sym), r.kind) << coffAuxKindName(r.kind);
}

// A function's auxiliary entry follows it at index + 1. A line whose function index is 99, which
// names no symbol, is ignored. g's line must not be written into the entry after g, which is h,
// not an auxiliary entry. f's pointer lands 16 bytes into code2's lines, past the entry for 99. h,
// with no lines, keeps its value. k (section 7) and z (section 0) are skipped.
TEST(CoffFixup, FollowsOnlyEntriesWithAuxAndValidSection) {
    ObjectBuilder b;
    int code1 = b.addSection(".code1", STYP_TEXT);
    int code2 = b.addSection(".code2", STYP_TEXT);
    int file = b.addFile("t.c");
    int f = b.addFunction("f", code2, 0);
    // A function-typed entry without an auxiliary entry: the entry after it
    // must not be taken for its auxiliary entry.
    int bare = b.addSymbol("g", 0, code1, DT_FCN << 4, C_EXT);
    int h = b.addFunction("h", code1, 0);
    int bad = b.addFunction("k", 7, 0);   // section number out of range
    int zero = b.addFunction("z", 0, 0);  // undefined section
    b.aux(bad).set_u32(AUX_X_LNNOPTR, 0xAAAA);
    b.aux(zero).set_u32(AUX_X_LNNOPTR, 0xBBBB);
    b.aux(h).set_u32(AUX_X_LNNOPTR, 0xCCCC);
    b.instruction(code1, OP_NOP);
    b.instruction(code2, OP_NOP);
    b.instruction(code2, OP_NOP);
    b.addLineNumber(code1, file, 1, 0, bare);  // g's line: g has no aux
    b.addLineNumber(code2, file, 2, 0, 99);
    b.addLineNumber(code2, file, 3, 1, f);
    b.addLineNumber(code2, file, 4, 2, f);
    Coff& c = b.coff();
    coffLayout(c);
    EXPECT_EQ(c.symbols[f + 1].aux.u32(AUX_X_LNNOPTR), c.sections[1].header.s_lnnoptr + 16);
    EXPECT_FALSE(c.symbols[bare + 1].is_aux);
    EXPECT_EQ(c.symbols[h + 1].aux.u32(AUX_X_LNNOPTR), 0xCCCCu);  // no line of its own: kept
    EXPECT_EQ(c.symbols[bad + 1].aux.u32(AUX_X_LNNOPTR), 0xAAAAu);
    EXPECT_EQ(c.symbols[zero + 1].aux.u32(AUX_X_LNNOPTR), 0xBBBBu);
}

// SOURCE_DATE_EPOCH is set only around the write so the timestamp at offset 4 is the fixed value.
// Byte layout checked: magic at 0, section count at 2, f_opthdr at 16, and proc_type at 24, which
// is 4 into the optional header at 20. Sections are numbered from 1, so relocation section 1 is
// .code.
TEST(CoffWrite, FieldsLittleEndianAndReadBack) {
    TempDir dir;
    ObjectBuilder b = four_sections();
    int data = b.addSection(".data_long_name", STYP_DATA | STYP_SHARED);
    b.byte(data, 0xAB);
    b.addSymbol("counter7", 0x1234, data, T_UCHAR, C_STAT);
    b.addRelocation(1, 2, 5, -3, RELOCT_FILEREG);
    std::string name = dir.file("t.o");
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    ASSERT_TRUE(b.write(name));
    unsetenv("SOURCE_DATE_EPOCH");

    std::vector<uint8_t> bytes = read_bytes(name);
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[2], 5);  // f_nscns
    EXPECT_EQ(u32_at(bytes, 4), 1700000000u);
    EXPECT_EQ(bytes[16], 16);
    EXPECT_EQ(u32_at(bytes, 24), 0x5120u);  // proc_type of the default model
    // First section header at 36: ".code" inline, size 6 at +16.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[36]), 5), ".code");
    EXPECT_EQ(u32_at(bytes, 36 + 16), 6u);
    // Raw data of code at its s_scnptr: movlw 5 = 0xB005 little-endian.
    uint32_t scnptr = u32_at(bytes, 36 + 20);
    EXPECT_EQ(bytes[scnptr], 0x05);
    EXPECT_EQ(bytes[scnptr + 1], 0xB0);

    Coff back;
    std::string error;
    ASSERT_TRUE(coffRead(name, back, error)) << error;
    const Coff& c = b.coff();
    ASSERT_EQ(back.sections.size(), 5u);
    EXPECT_EQ(back.file_header.f_symptr, c.file_header.f_symptr);
    EXPECT_EQ(back.file_header.f_nsyms, c.file_header.f_nsyms);
    EXPECT_EQ(back.opt_header.proc_type, 0x5120u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(back.sections[i].header.s_name, c.sections[i].header.s_name);
        EXPECT_EQ(back.sections[i].header.s_flags, c.sections[i].header.s_flags);
        EXPECT_EQ(back.sections[i].header.s_size, c.sections[i].header.s_size);
        // The uninitialised section has no bytes in the file, so it reads back with empty raw
        // data.
        EXPECT_EQ(back.sections[i].raw, i == 2 ? std::vector<uint8_t>() : c.sections[i].raw);
    }
    EXPECT_EQ(coffSectionName(back, back.sections[4].header), ".data_long_name");
    ASSERT_EQ(back.sections[0].relocs.size(), 1u);
    EXPECT_EQ(back.sections[0].relocs[0].r_offset, -3);
    EXPECT_EQ(back.sections[0].relocs[0].r_type, RELOCT_FILEREG);
    ASSERT_EQ(back.sections[0].linenos.size(), 2u);
    EXPECT_EQ(back.sections[0].linenos[1].l_lnno, 4);
    EXPECT_EQ(back.sections[0].linenos[1].l_paddr, 1u);
    EXPECT_EQ(back.sections[0].linenos[1].l_flags, 1);
    ASSERT_EQ(back.symbols.size(), c.symbols.size());
    EXPECT_TRUE(back.symbols[1].is_aux);
    EXPECT_EQ(coffStringAt(back, back.symbols[1].aux.u32(AUX_X_OFFSET)), "t.c");
    EXPECT_EQ(coffSymbolName(back, back.symbols[2].sym), "main");
    // Traced: five section headers of 40 + 36 = 236, + 6 code bytes + 1 data byte = 243, + 12 for
    // the one relocation = 255. Line numbers follow all raw data and the relocations.
    EXPECT_EQ(back.symbols[3].aux.u32(AUX_X_LNNOPTR), 5u * 40 + 36 + 6 + 1 + 12);
    EXPECT_EQ(coffSymbolName(back, back.symbols[4].sym), "counter7");
    EXPECT_EQ(back.symbols[4].sym.n_value, 0x1234u);
    EXPECT_EQ(back.string_table, c.string_table);
}

// With no symbols f_symptr is 0, yet the long section name still needs the string table. Traced:
// 20 + 16 + 40 = 76, then length 4 + ".a_long_section\0" 16 = 20 bytes.
TEST(CoffWrite, NoSymbolsStillWritesStringTable) {
    TempDir dir;
    ObjectBuilder b;
    b.addSection(".a_long_section", STYP_BSS);
    std::string name = dir.file("n.o");
    ASSERT_TRUE(b.write(name));
    EXPECT_EQ(b.coff().file_header.f_symptr, 0u);
    std::vector<uint8_t> bytes = read_bytes(name);
    // 20 + 16 + 40, then the string table: length 4 + 16.
    ASSERT_EQ(bytes.size(), 76u + 20u);
    EXPECT_EQ(u32_at(bytes, 76), 20u);
    Coff back;
    std::string error;
    ASSERT_TRUE(coffRead(name, back, error)) << error;
    EXPECT_EQ(coffSectionName(back, back.sections[0].header), ".a_long_section");
}

// The failure is printed on stdout, with a blank before the newline, and write returns false.
TEST(CoffWrite, FileThatCannotBeCreated) {
    ObjectBuilder b;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(b.write("/nonexistent-dir/x.o"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File '/nonexistent-dir/x.o' could not create COFF file. \n");
}

// Writes the four-section object onto a stream that holds only `room`
// bytes, and returns what the writer printed.
std::string write_into(size_t room) {
    ObjectBuilder b = four_sections();
    b.addRelocation(1, 0, 0, 0, RELOCT_LOW);
    b.coff().file_name = "t.o";
    coffLayout(b.coff());
    std::vector<char> buffer(room + 1);
    std::FILE* f = fmemopen(buffer.data(), room, "w");
    setvbuf(f, nullptr, _IONBF, 0);
    testing::internal::CaptureStdout();
    int ok = coffWriteStream(b.coff(), f);
    std::string out = testing::internal::GetCapturedStdout();
    std::fclose(f);
    return ok ? "ok" : out;
}

// Each room value ends inside exactly one part. For example, 198 falls within raw data at
// 196..202, so the raw-data write is the one that fails.
TEST(CoffWrite, EachPartReportsItsOwnFailure) {
    // Layout: 0 file header, 20 optional, 36 sections (4 x 40), 196 raw (6),
    // 202 relocation (12), 214 line numbers (32), 246 symbols (4 x 18),
    // 318 string table (4 + ".romdat\0" + "t.c\0" = 16 bytes).
    struct Row {
        size_t room;
        const char* part;
    } rows[] = {
        {10, "file header"},        {30, "optional file header"}, {100, "section header"},
        {198, "raw data"},          {210, "relocation entries"},  {230, "line numbers"},
        {300, "symbol table"},      {320, "string table"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(write_into(r.room), std::string("File 't.o' could not write COFF ") + r.part + ". \n") << r.room;
    // The memory stream keeps one byte for a terminating NUL.
    EXPECT_EQ(write_into(335), "ok");
    EXPECT_NE(write_into(333), "ok");
}

// /dev/full opens but fails every write, so the first part, the file header, fails. Unlike the
// ordinary file in the next test, the device must be left in place.
TEST(CoffWrite, FullDeviceFailsAndIsNotRemoved) {
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    ObjectBuilder b = four_sections();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(b.write("/dev/full"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File '/dev/full' could not write COFF file header. \n");
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// A 100-byte limit lets the two headers (36 bytes) through, but section headers run from 36 to
// 196, so that is the part reported. SIGXFSZ is ignored so the over-limit write returns an error
// instead of ending the process. The limit and handler are restored before any check, and the
// partial file must be gone.
TEST(CoffWrite, PartialFileIsRemoved) {
    TempDir dir;
    std::string name = dir.file("big.o");
    ObjectBuilder b = four_sections();
    // A file-size limit makes the writes past 100 bytes fail.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStdout();
    bool ok = b.write(name);
    std::string out = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "File '" + name + "' could not write COFF section header. \n");
    EXPECT_FALSE(fs::exists(name));
}

// The magic number is read little-endian from the first two bytes: {1, 2, 3} gives 0x0201 and "xx"
// gives 0x7878. A single byte is too short for the header.
TEST(CoffRead, RefusesFilesThatAreNotObjects) {
    Coff c;
    std::string error;
    EXPECT_FALSE(coffParse({1}, "a.o", c, error));
    EXPECT_EQ(error, "a.o: not a QX object file (too short for a file header)");
    EXPECT_FALSE(coffParse({1, 2, 3}, "a.o", c, error));
    EXPECT_EQ(error, "a.o: not a QX object file (bad magic number 0x0201)");
    std::vector<uint8_t> text(40, 'x');
    EXPECT_FALSE(coffParse(text, "x.c", c, error));
    EXPECT_EQ(error, "x.c: not a QX object file (bad magic number 0x7878)");
    EXPECT_FALSE(coffRead("/nonexistent-dir/q.o", c, error));
    EXPECT_EQ(error, "/nonexistent-dir/q.o: cannot open file");
}

// Each cut length ends inside the named part of the written four-section file. The file minus its
// last byte leaves the string table short.
TEST(CoffRead, RefusesTruncatedObjects) {
    TempDir dir;
    ObjectBuilder b = four_sections();
    std::string name = dir.file("t.o");
    ASSERT_TRUE(b.write(name));
    std::vector<uint8_t> bytes = read_bytes(name);
    Coff c;
    std::string error;
    struct Row {
        size_t keep;
        const char* why;
    } rows[] = {
        {3, "file header cut short"},
        {30, "optional header cut short"},
        {100, "section headers lie outside the file"},
        {199, "section 1 raw data lies outside the file"},
        {220, "section 1 line numbers lie outside the file"},
        {250, "symbol table lies outside the file"},
        {bytes.size() - 1, "string table lies outside the file"},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + r.keep);
        EXPECT_FALSE(coffParse(cut, "t.o", c, error));
        EXPECT_EQ(error, std::string("t.o: damaged QX object file (") + r.why + ")");
    }
    // A last symbol that claims an auxiliary entry the table does not hold.
    std::vector<uint8_t> bad = bytes;
    // Symbol entries are 18 bytes, and byte 17 holds the auxiliary count. Once main claims none,
    // its former auxiliary entry, the last of the four, is read as a symbol claiming one past the
    // table's end.
    uint32_t symptr = u32_at(bad, 8);
    bad[symptr + 18 * 3 + 17] = 1;  // main's aux entry (index 3) is itself read as a symbol...
    bad[symptr + 18 * 2 + 17] = 0;  // ...when main claims none; its aux then claims one
    EXPECT_FALSE(coffParse(bad, "t.o", c, error));
    EXPECT_EQ(error, "t.o: damaged QX object file (the last symbol's auxiliary entry lies outside the symbol table)");
}

}  // namespace
