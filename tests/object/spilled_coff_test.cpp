// The spilled object against the in-memory one: the same contents, given
// to a Coff (coffLayout + coffWrite) and to a SpilledCoff with chunks from
// one byte to the default size, must give the same file; stand-in symbol
// indexes, patches of spilled entries and function line pointers included.
// Then the failures: data lost to a failed spill is reported with the part's
// message before any file is made, and a failure found while copying leaves
// no file either.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "object/coff.h"
#include "object/coff_bytes.h"
#include "object/coff_read.h"
#include "object/spilled_coff.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct TempDir {
    fs::path path;
    TempDir() {
        char pattern[] = "/tmp/spilled_coff_test_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// The file without its time stamp (bytes 4..7), which is taken when each
// object is laid out.
Bytes file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() >= 8) std::fill(b.begin() + 4, b.begin() + 8, 0);
    return b;
}

// Gives every item to both objects.
class Twin {
public:
    Twin(const std::string& dir, size_t chunk) : spilled(dir + "/spilled.o", chunk) {
        coff.file_name = dir + "/memory.o";
        coff.opt_header.proc_type = 0x1234;
        spilled.opt_header.proc_type = 0x1234;
    }

    size_t section(const std::string& name, uint32_t flags, uint32_t paddr = 0) {
        CoffSection& s = coff.sections.emplace_back();
        coffSetSectionName(coff, s.header, name);
        s.header.s_flags = flags;
        s.header.s_paddr = paddr;
        CoffSectionHeader h;
        spilled.setSectionName(h, name);
        h.s_flags = flags;
        h.s_paddr = paddr;
        return spilled.addSection(h);
    }
    void word(size_t sec, uint16_t w) {
        coffAppendWord(coff.sections[sec], w);
        coff_bytes::set_u16(spilled.raw(sec).extend(2), w);
    }
    void byte(size_t sec, uint8_t b) {
        coff.sections[sec].raw.push_back(b);
        spilled.raw(sec).append(&b, 1);
    }
    void drop_bytes(size_t sec, size_t n) {
        coff.sections[sec].raw.resize(coff.sections[sec].raw.size() - n);
        spilled.raw(sec).truncate(n);
    }
    uint32_t raw_size(size_t sec) const { return static_cast<uint32_t>(coff.sections[sec].raw.size()); }

    // A relocation against a known entry.
    void reloc(size_t sec, uint32_t symndx, uint16_t type) {
        CoffReloc r{raw_size(sec), symndx, 3, type};
        coff.sections[sec].relocs.push_back(r);
        spilled.addReloc(sec, r);
    }
    // A relocation against an entry not made yet: returns the forward
    // reference to resolve later.
    struct Forward {
        uint32_t stand_in;
        std::vector<std::pair<size_t, size_t>> relocs;  // in the Coff
    };
    void forward_reloc(size_t sec, Forward& f, uint16_t type) {
        CoffReloc r{raw_size(sec), f.stand_in, -2, type};
        spilled.addReloc(sec, r);
        r.r_symndx = 0;
        coff.sections[sec].relocs.push_back(r);
        f.relocs.emplace_back(sec, coff.sections[sec].relocs.size() - 1);
    }
    void resolve(const Forward& f, uint32_t index) {
        spilled.resolve(f.stand_in, index);
        for (auto [sec, at] : f.relocs) coff.sections[sec].relocs[at].r_symndx = index;
    }
    void line(size_t sec, uint32_t file, uint16_t lnno, uint32_t paddr, uint32_t fcn) {
        CoffLineno l{file, lnno, paddr, 1, fcn};
        coff.sections[sec].linenos.push_back(l);
        spilled.addLineno(sec, l);
    }
    uint32_t line_count(size_t sec) const { return static_cast<uint32_t>(coff.sections[sec].linenos.size()); }

    uint32_t entry(const std::string& name, uint32_t value, int16_t scnum, uint16_t type, uint8_t sclass,
                   bool with_aux) {
        CoffEntry e;
        coffSetSymbolName(coff, e.sym, name);
        e.sym.n_value = value;
        e.sym.n_scnum = scnum;
        e.sym.n_type = type;
        e.sym.n_sclass = sclass;
        e.sym.n_numaux = with_aux ? 1 : 0;
        coff.symbols.push_back(e);
        CoffEntry s = e;
        spilled.setSymbolName(s.sym, name);
        uint32_t index = spilled.addEntry(s);
        if (with_aux) {
            coff.symbols.emplace_back().is_aux = true;
            spilled.addEntry(CoffEntry{true, {}, {}});
        }
        return index;
    }
    void set_aux_u16(uint32_t index, int offset, uint16_t v) {
        coff.symbols[index + 1].aux.set_u16(offset, v);
        spilled.setU16(index + 1, offset, v);
    }
    void set_aux_u32(uint32_t index, int offset, uint32_t v) {
        coff.symbols[index + 1].aux.set_u32(offset, v);
        spilled.setU32(index + 1, offset, v);
    }
    void move_symbol(uint32_t index, int16_t scnum, uint32_t value) {
        coff.symbols[index].sym.n_scnum = scnum;
        coff.symbols[index].sym.n_value = value;
        spilled.setU16(index, SYMBOL_N_SCNUM, static_cast<uint16_t>(scnum));
        spilled.setU32(index, SYMBOL_N_VALUE, value);
    }
    uint32_t string(const std::string& text) {
        uint32_t at = coffAddString(coff, text);
        EXPECT_EQ(spilled.addString(text), at);
        return at;
    }

    // Writes both; true when both were written.
    bool write(uint32_t bss_size) {
        for (size_t n = 0; n < coff.sections.size(); ++n) {
            CoffSectionHeader& h = coff.sections[n].header;
            h.s_size = (h.s_flags & STYP_BSS) ? bss_size : raw_size(n);
            spilled.header(n).s_size = h.s_size;
        }
        coffLayout(coff);
        return coffWrite(coff) == 1 && spilled.write();
    }

    Coff coff;
    SpilledCoff spilled;
};

// An object with every kind of part, given to both.
void build(Twin& t) {
    size_t code = t.section(".code_with_a_long_name", STYP_TEXT);
    size_t idata = t.section(".idata", STYP_DATA);
    t.section(".udata", STYP_BSS);
    size_t rom = t.section(".romdata_x", STYP_DATA_ROM);
    size_t boot = t.section("boot", STYP_TEXT | STYP_ABS, 0x100);

    uint32_t file = t.entry(".file", 0, N_DEBUG, T_NULL, C_FILE, true);
    t.set_aux_u32(file, AUX_X_OFFSET, t.string("/some/where/source_file.c"));
    uint32_t tentative = t.entry("tentative_object", 0, 3, T_UCHAR, C_EXT, false);

    Twin::Forward later{t.spilled.forwardReference(), {}};
    Twin::Forward never{t.spilled.forwardReference(), {}};

    uint32_t f = t.entry("first_function", 0, 1, DT_FCN << 4, C_EXT, true);
    uint32_t bf = t.entry(".bf", 0, 1, T_NULL, C_FCN, true);
    for (int i = 0; i < 30; ++i) {
        if (i % 3 == 0) {
            if (i == 3) t.spilled.setLinePointer(f + 1, code, t.line_count(code));
            if (i >= 3) t.line(code, file, static_cast<uint16_t>(10 + i), static_cast<uint32_t>(i), f);
            if (i == 3) t.set_aux_u16(bf, AUX_X_LNNO, 13);
        }
        if (i % 4 == 0) t.forward_reloc(code, later, RELOCT_CALL);
        if (i % 7 == 0) t.reloc(code, f, RELOCT_GOTO);
        if (i == 11) t.forward_reloc(code, never, RELOCT_HIGH);
        t.word(code, static_cast<uint16_t>(0xB000 + i));
        if (i % 5 == 0)
            t.entry("local_number_" + std::to_string(i), static_cast<uint32_t>(i), N_ABS, T_INT, C_AUTO, false);
    }
    uint32_t ef = t.entry(".ef", 30, 1, T_NULL, C_FCN, true);
    t.set_aux_u16(ef, AUX_X_LNNO, 37);
    t.set_aux_u32(bf, AUX_X_ENDNDX, ef + 2);

    // A tag whose end index is known only after its members.
    uint32_t tag = t.entry("a_structure_tag", 0, N_DEBUG, T_STRUCT, C_STRTAG, true);
    for (int m = 0; m < 12; ++m)
        t.entry("member" + std::to_string(m), static_cast<uint32_t>(m), N_ABS, T_CHAR, C_MOS, false);
    uint32_t eos = t.entry(".eos", 0, N_DEBUG, T_NULL, C_EOS, true);
    t.set_aux_u32(eos, AUX_X_TAGNDX, tag);
    t.set_aux_u32(tag, AUX_X_ENDNDX, eos + 2);

    // The second function starts after lines of its section already made.
    t.line(boot, file, 1, 0x100, f);
    t.word(boot, 0x0008);
    uint32_t g = t.entry("g", 0x101, 5, DT_FCN << 4, C_STAT, true);
    t.spilled.setLinePointer(g + 1, boot, t.line_count(boot));
    for (int i = 0; i < 5; ++i) {
        t.line(boot, file, static_cast<uint16_t>(50 + i), static_cast<uint32_t>(0x101 + i), g);
        t.word(boot, static_cast<uint16_t>(0x3000 + i));
    }

    // Data: bytes with an address part, rom bytes given back.
    for (int i = 0; i < 9; ++i) {
        if (i == 4) t.reloc(idata, g, RELOCT_LOW);
        t.byte(idata, static_cast<uint8_t>(i));
    }
    for (int i = 0; i < 14; ++i) t.byte(rom, static_cast<uint8_t>(0x40 + i));
    t.drop_bytes(rom, 6);
    t.move_symbol(tentative, 2, 7);

    uint32_t ext = t.entry("later", 0, N_UNDEF, DT_FCN << 4, C_EXT, false);
    t.resolve(later, ext);
}

TEST(SpilledCoff, SameFileAsTheInMemoryObjectForEveryChunkSize) {
    for (size_t chunk : {size_t{1}, size_t{5}, size_t{18}, size_t{40}, size_t{100}, SpillBuffer::default_capacity}) {
        TempDir dir;
        Twin t(dir.path.string(), chunk);
        build(t);
        ASSERT_TRUE(t.write(10)) << chunk;
        Bytes memory = file_bytes(t.coff.file_name);
        ASSERT_GT(memory.size(), 500u);
        EXPECT_EQ(file_bytes(t.spilled.fileName()), memory) << "chunk " << chunk;
        // Small chunks spill the entries before they are finished.
        if (chunk <= 40) {
            EXPECT_GT(t.spilled.patchCount(), 0u) << chunk;
        }
        if (chunk == SpillBuffer::default_capacity) {
            EXPECT_EQ(t.spilled.patchCount(), 0u);
        }
    }
}

TEST(SpilledCoff, WhatTheFileHolds) {
    TempDir dir;
    Twin t(dir.path.string(), 7);
    build(t);
    ASSERT_TRUE(t.write(10));
    Coff back;
    std::string error;
    ASSERT_TRUE(coffRead(t.spilled.fileName(), back, error)) << error;
    const CoffSection& code = back.sections[0];
    // Forward references: resolved to the external, or 0 when never resolved.
    ASSERT_EQ(code.relocs.size(), 14u);
    uint32_t ext = static_cast<uint32_t>(back.symbols.size() - 1);
    EXPECT_EQ(code.relocs[0].r_symndx, ext);
    EXPECT_EQ(code.relocs[0].r_offset, -2);
    int never = 0;
    for (const CoffReloc& r : code.relocs) never += r.r_type == RELOCT_HIGH;
    EXPECT_EQ(never, 1);
    for (const CoffReloc& r : code.relocs) {
        if (r.r_type == RELOCT_HIGH) {
            EXPECT_EQ(r.r_symndx, 0u);
        }
    }
    // The function entries point at their first line numbers.
    uint32_t f = 3;
    EXPECT_EQ(coffSymbolName(back, back.symbols[f].sym), "first_function");
    EXPECT_EQ(back.symbols[f + 1].aux.u32(AUX_X_LNNOPTR), code.header.s_lnnoptr);
    const CoffSection& boot = back.sections[4];
    bool found = false;
    for (size_t i = 0; i < back.symbols.size(); ++i)
        if (!back.symbols[i].is_aux && coffSymbolName(back, back.symbols[i].sym) == "g") {
            EXPECT_EQ(back.symbols[i + 1].aux.u32(AUX_X_LNNOPTR), boot.header.s_lnnoptr + COFF_LINENO_SIZE);
            found = true;
        }
    EXPECT_TRUE(found);
    // The entry moved after it was spilled, and the rom data given back.
    EXPECT_EQ(back.symbols[2].sym.n_scnum, 2);
    EXPECT_EQ(back.symbols[2].sym.n_value, 7u);
    EXPECT_EQ(back.sections[3].header.s_size, 8u);
    EXPECT_EQ(coffSectionName(back, code.header), ".code_with_a_long_name");
}

// A SpilledCoff that spills into /dev/full; `buffered` lets the spill
// succeed and the failure show only when the chunks are read back.
std::unique_ptr<SpillFile> full_device(bool buffered) {
    std::FILE* f = std::fopen("/dev/full", "w+");
    if (f && !buffered) std::setvbuf(f, nullptr, _IONBF, 0);
    return std::make_unique<SpillFile>(f);
}

TEST(SpilledCoff, LostDataIsReportedByItsPartAndNoFileIsMade) {
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    TempDir dir;
    struct Row {
        int lose;  // 0 raw data, 1 relocations, 2 line numbers, 3 symbols, 4 strings
        const char* part;
    } rows[] = {
        {0, "raw data"}, {1, "relocation entries"}, {2, "line numbers"}, {3, "symbol table"}, {4, "string table"},
    };
    for (const Row& row : rows) {
        std::string name = dir.file("lost.o");
        SpilledCoff c(name, full_device(false), 16);
        CoffSectionHeader h;
        h.s_flags = STYP_TEXT;
        size_t code = c.addSection(h);
        c.addEntry(CoffEntry{});
        // Only the stream filled beyond its chunk spills.
        int records = 0;
        while (records++ < 3) {
            if (row.lose == 0) c.raw(code).appendZeros(10);
            if (row.lose == 1) c.addReloc(code, CoffReloc{});
            if (row.lose == 2) c.addLineno(code, CoffLineno{});
            if (row.lose == 3) c.addEntry(CoffEntry{});
            if (row.lose == 4) c.addString("a string of some length");
        }
        c.header(code).s_size = static_cast<uint32_t>(c.raw(code).size());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.write());
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "File '" + name + "' could not write COFF " + row.part + ". \n");
        EXPECT_FALSE(fs::exists(name)) << row.part;
    }
}

TEST(SpilledCoff, FailureFoundWhileCopyingLeavesNoFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    TempDir dir;
    std::string name = dir.file("late.o");
    SpilledCoff c(name, full_device(true), 16);
    CoffSectionHeader h;
    h.s_flags = STYP_TEXT;
    size_t code = c.addSection(h);
    for (int i = 0; i < 5; ++i) c.addReloc(code, CoffReloc{});
    c.addEntry(CoffEntry{});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.write());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "File '" + name + "' could not write COFF relocation entries. \n");
    EXPECT_FALSE(fs::exists(name));
}

}  // namespace
