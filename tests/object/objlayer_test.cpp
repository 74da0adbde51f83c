// The object layer driven directly: section selection and its refusals,
// forward references, line-number entries, the pending ".bf"/".bb" lines,
// absolute sections, banksel, and what happens without an open source file.
// Each test builds a small object, writes it and reads it back. One object
// is also built with tiny spill chunks, so that everything the layer
// patches later has been spilled already, and must come out the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../semantic/semantic_fixture.h"
#include "machine/instruction.h"
#include "machine/mginst.h"
#include "object/coff_read.h"
#include "object/objlayer.h"

using namespace semantic_test;

namespace {

namespace fs = std::filesystem;

class ObjLayer : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        char pattern[] = "/tmp/objlayer_test_XXXXXX";
        dir_ = mkdtemp(pattern);
        ASSERT_EQ(objInit(path(), QX_CORE_KIND, default_processor_id), 1);
    }
    void TearDown() override {
        objFree();
        fs::remove_all(dir_);
        SemanticTest::TearDown();
    }
    std::string path() const { return (dir_ / "t.o").string(); }

    // Writes the object and reads it back.
    Coff finish() {
        EXPECT_TRUE(objFinish());
        Coff coff;
        std::string error;
        EXPECT_TRUE(coffRead(path(), coff, error)) << error;
        return coff;
    }

    static std::unique_ptr<Symbol> symbol(const char* name, uint8_t storage, uint8_t basetype = CHAR_TYPE) {
        auto s = std::make_unique<Symbol>();
        set_name(s->name, name);
        s->storage_class = storage;
        s->basetype = basetype;
        s->location = RAM_LOCATION;
        return s;
    }
    static std::unique_ptr<Symbol> function_symbol(const char* name) {
        auto f = symbol(name, EXTERN_CLASS, VOID_TYPE);
        Declarator d;
        d.type = FUNCTION_DECLARATOR;
        d.prototyped = 1;
        f->declarator_list.append(d);
        return f;
    }
    static MachineInstruction instruction(uint8_t opcode, int32_t line, Symbol* target = nullptr,
                                          int32_t reloc = RELOCT_CALL) {
        MachineInstruction e;
        e.opcode = opcode;
        e.lineno = line;
        if (target) {
            e.operand[0].type = VARIABLE_OPERAND;
            e.operand[0].data.variable.symbol = target;
            e.operand[0].data.variable.reloc = reloc;
        }
        return e;
    }
    static std::string name(const Coff& coff, uint32_t index) { return coffSymbolName(coff, coff.symbols[index].sym); }

private:
    fs::path dir_;
};

TEST_F(ObjLayer, SectionSelectionAndItsRefusals) {
    int message = -1;
    EXPECT_EQ(objSection("fast", UDATA_SECTION, false, true, true, 0x120, message), 1);
    EXPECT_EQ(message, 0);
    struct Case {
        const char* name;
        int kind;
        bool shared, overlay, has_address;
        int expected;
    } cases[] = {
        {"fast", IDATA_SECTION, false, true, false, 1085},  // kind first
        {"fast", UDATA_SECTION, true, true, false, 1084},   // then share
        {"fast", UDATA_SECTION, false, false, false, 1083}, // then overlay
        {"fast", UDATA_SECTION, false, true, true, 1081},   // an address only at definition
    };
    for (const Case& c : cases) {
        EXPECT_EQ(objSection(c.name, c.kind, c.shared, c.overlay, c.has_address, 0x200, message), 0) << c.expected;
        EXPECT_EQ(message, c.expected);
    }
    // Selecting it again as defined is fine; a refused call left it current.
    EXPECT_EQ(objSection("fast", UDATA_SECTION, false, true, false, 0, message), 1);
    auto v = symbol("v", STATIC_CLASS);
    objVariable(v.get(), nullptr);

    auto f = function_symbol("f");
    objFunctionBegin(f.get());
    EXPECT_EQ(objSection("other", CODE_SECTION, false, false, false, 0, message), 0);
    EXPECT_EQ(message, 1082);
    objFunctionEnd();

    Coff coff = finish();
    ASSERT_EQ(coff.sections.size(), 5u);  // four defaults and "fast"; "other" was never made
    const CoffSection& fast = coff.sections[4];
    EXPECT_EQ(coffSectionName(coff, fast.header), "fast");
    EXPECT_EQ(fast.header.s_flags, STYP_BSS | STYP_ABS | STYP_OVERLAY);
    EXPECT_EQ(fast.header.s_paddr, 0x120u);
    EXPECT_EQ(fast.header.s_size, 1u);  // the counter's growth from the address
    EXPECT_EQ(name(coff, 0), "v");
    EXPECT_EQ(coff.symbols[0].sym.n_value, 0x120u);
    EXPECT_EQ(coff.symbols[0].sym.n_scnum, 5);
}

TEST_F(ObjLayer, AbsoluteCodeSectionForwardReferenceAndLines) {
    int message = 0;
    ASSERT_EQ(objSection("boot", CODE_SECTION, false, false, true, 0x100, message), 1);
    objFile("t.c", 0);
    auto f = function_symbol("f");
    auto g = function_symbol("g");
    auto ext = function_symbol("ext");
    ext->declared_only = 1;

    objFunctionBegin(f.get());
    objBlockBegin();  // a block right at the start: both pending entries get the first line
    EXPECT_EQ(objInstruction(instruction(OP_CALL, 0, g.get())), 1);  // line 0: no line entry
    objInstruction(instruction(OP_CALL, 12, ext.get()));
    objInstruction(instruction(OP_RETURN, 13));
    objBlockEnd();
    objFunctionEnd();
    objFunctionBegin(g.get());
    objInstruction(instruction(OP_RETURN, 20));
    objFunctionEnd();
    objEndOfFile();
    objEndOfFile();  // nothing open any more: nothing happens

    Coff coff = finish();
    const CoffSection& boot = coff.sections[4];
    EXPECT_EQ(boot.header.s_paddr, 0x100u);
    ASSERT_EQ(boot.linenos.size(), 3u);
    EXPECT_EQ(boot.linenos[0].l_lnno, 12);
    EXPECT_EQ(boot.linenos[0].l_paddr, 0x101u);
    EXPECT_EQ(boot.linenos[0].l_srcndx, 0u);
    ASSERT_EQ(boot.relocs.size(), 2u);
    EXPECT_EQ(boot.relocs[0].r_vaddr, 0u);  // offsets within the raw data, also when absolute
    EXPECT_EQ(boot.relocs[1].r_vaddr, 2u);

    // .file+aux, f+aux, .bf+aux, .bb+aux, .eb+aux, .ef+aux, g ...
    EXPECT_EQ(name(coff, 2), "f");
    EXPECT_EQ(coff.symbols[2].sym.n_value, 0x100u);
    EXPECT_EQ(coff.symbols[5].aux.u16(AUX_X_LNNO), 12);  // .bf
    EXPECT_EQ(coff.symbols[7].aux.u16(AUX_X_LNNO), 12);  // .bb
    EXPECT_EQ(coff.symbols[9].aux.u16(AUX_X_LNNO), 13);  // .eb: the last line before it
    EXPECT_EQ(coff.symbols[7].aux.u32(AUX_X_ENDNDX), 10u);
    EXPECT_EQ(name(coff, 12), "g");
    EXPECT_EQ(coff.symbols[12].sym.n_value, 0x103u);
    EXPECT_EQ(boot.relocs[0].r_symndx, 12u);  // patched when g's entry was made
    // After g: .bf, .ef, the one .eof, then the external.
    EXPECT_EQ(name(coff, 18), ".eof");
    EXPECT_EQ(name(coff, 19), "ext");
    EXPECT_EQ(coff.symbols[19].sym.n_scnum, N_UNDEF);
    EXPECT_EQ(boot.relocs[1].r_symndx, 19u);
    EXPECT_EQ(coff.symbols.size(), 20u);
}

TEST_F(ObjLayer, BankselAndCodeWithoutASourceFile) {
    auto f = function_symbol("f");
    auto v = symbol("v", EXTERN_CLASS);
    objFunctionBegin(f.get());
    // No file record is open: the word is still produced, only the line
    // entry is left out.
    EXPECT_EQ(objInstruction(instruction(OP_BANKSEL, 5, v.get(), RELOCT_HIGH)), 1);
    objInstruction(instruction(OP_MOVLW, 5));
    objFunctionEnd();
    EXPECT_EQ(objInstruction(instruction(OP_NOP, 6)), 0);  // outside any function
    Coff coff = finish();
    const CoffSection& code = coff.sections[0];
    EXPECT_EQ(code.header.s_size, 4u);
    EXPECT_EQ(coffWordAt(code, 0), 0x0000);
    EXPECT_TRUE(code.linenos.empty());
    ASSERT_EQ(code.relocs.size(), 1u);
    EXPECT_EQ(code.relocs[0].r_type, RELOCT_BANKSEL);
}

TEST_F(ObjLayer, InternalChecksAreFatal) {
    auto f = function_symbol("f");
    objFunctionBegin(f.get());
    objFunctionEnd();
    capture();
    EXPECT_THROW(objFunctionBegin(f.get()), AbandonCompilation);
    EXPECT_EQ(reported(), std::vector<int>{153});

    // A reference left open to something that is not external.
    auto local = symbol("local", STATIC_CLASS);
    auto g = function_symbol("g");
    objFunctionEnd();
    objFunctionBegin(g.get());
    objInstruction(instruction(OP_GOTO, 0, local.get(), RELOCT_GOTO));
    objFunctionEnd();
    capture();
    EXPECT_THROW(objFinish(), AbandonCompilation);
    EXPECT_EQ(reported(), std::vector<int>{151});
}

// Everything the layer spills and patches: a section left and selected
// again, forward references, a long structure tag, blocks with lines, an
// address part in data, and a rom object first placed without data and
// then given its value (its zeros given back).
class ObjLayerSpill : public ObjLayer {
protected:
    std::vector<uint8_t> build(size_t chunk) {
        objFree();
        EXPECT_EQ(objInit(path(), QX_CORE_KIND, default_processor_id, chunk), 1);
        int message = 0;
        objFile("a_source_file_name.c", 0);
        objSUEdef(&tag_);
        for (int round = 0; round < 3; ++round) {
            objSection(round == 1 ? "other_code" : nullptr, CODE_SECTION, false, false, false, 0, message);
            Symbol* f = functions_[round].get();
            objFunctionBegin(f);
            for (int i = 0; i < 20; ++i) {
                if (i == 5) objBlockBegin();
                // A call of the next function (defined later) and of itself.
                Symbol* callee = functions_[(round + 1) % 3].get();
                objInstruction(instruction(OP_CALL, 100 * round + i + 1, i % 2 ? callee : f));
                if (i == 15) objBlockEnd();
            }
            if (round == 2) objInstruction(instruction(OP_GOTO, 0, external_.get(), RELOCT_GOTO));
            objFunctionEnd();
        }
        objVariable(table_.get(), nullptr);  // rom, placed as zeros
        List<InitItem> data;
        for (int i = 0; i < 3; ++i) {
            InitItem* item = data.append();
            item->bytes = {static_cast<uint8_t>(i), 7};
        }
        objVariable(table_.get(), &data);
        List<InitItem> pointer;
        InitItem* low = pointer.append();
        low->kind = 1;
        low->symbol = functions_[2].get();
        InitItem* high = pointer.append();
        *high = *low;
        high->part = 1;
        objVariable(pointer_.get(), &pointer);
        objEndOfFile();
        EXPECT_TRUE(objFinish());
        std::ifstream in(path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() >= 8) std::fill(bytes.begin() + 4, bytes.begin() + 8, 0);  // the time stamp
        return bytes;
    }

    void SetUp() override {
        ObjLayer::SetUp();
        set_name(tag_.name, "a_structure_with_members");
        tag_.type = SUE_STRUCT_TYPE;
        tag_.size = 16;
        for (int m = 0; m < 16; ++m) {
            Symbol* member = tag_.members.make().append();
            set_name(member->name, "member_" + std::to_string(m));
            member->basetype = CHAR_TYPE;
            member->offset = m;
        }
        for (int n = 0; n < 3; ++n) functions_.push_back(function_symbol(("function_" + std::to_string(n)).c_str()));
        table_ = symbol("rom_table", EXTERN_CLASS, INT_TYPE);
        Declarator array;
        array.type = ARRAY_DECLARATOR;
        array.count = 3;
        table_->declarator_list.append(array);
        set_symbol_location(table_.get(), ROM_LOCATION);
        pointer_ = symbol("code_pointer", EXTERN_CLASS, UNSIGNED_TYPE);
        external_ = function_symbol("external_function");
        external_->declared_only = 1;
    }

    SueDef tag_;
    std::vector<std::unique_ptr<Symbol>> functions_;
    std::unique_ptr<Symbol> table_, pointer_, external_;
};

TEST_F(ObjLayerSpill, SmallChunksMakeTheSameObject) {
    std::vector<uint8_t> whole = build(0);
    ASSERT_GT(whole.size(), 1000u);
    for (size_t chunk : {1, 7, 40})
        EXPECT_EQ(build(chunk), whole) << "chunk " << chunk;

    Coff coff;
    std::string error;
    ASSERT_TRUE(coffRead(path(), coff, error)) << error;
    // The rom table took 6 bytes once: the zeros were given back.
    const CoffSection* rom = nullptr;
    for (const CoffSection& s : coff.sections)
        if (s.header.s_flags & STYP_DATA_ROM) rom = &s;
    ASSERT_NE(rom, nullptr);
    EXPECT_EQ(rom->raw, (std::vector<uint8_t>{0, 7, 1, 7, 2, 7}));
    // Each function's entry points at its first line number.
    int functions = 0;
    for (size_t i = 0; i + 1 < coff.symbols.size(); ++i) {
        const CoffEntry& e = coff.symbols[i];
        if (e.is_aux || e.sym.n_numaux == 0 || coffAuxKind(e.sym) != CoffAuxKind::Function) continue;
        const CoffSection& s = coff.sections[e.sym.n_scnum - 1];
        uint32_t at = coff.symbols[i + 1].aux.u32(AUX_X_LNNOPTR);
        ASSERT_GE(at, s.header.s_lnnoptr);
        size_t k = (at - s.header.s_lnnoptr) / COFF_LINENO_SIZE;
        ASSERT_LT(k, s.linenos.size());
        EXPECT_EQ(s.linenos[k].l_fcnndx, i);
        EXPECT_TRUE(k == 0 || s.linenos[k - 1].l_fcnndx != i);
        ++functions;
    }
    EXPECT_EQ(functions, 3);
}

TEST_F(ObjLayer, ShortInitialDataIsAnError) {
    auto v = symbol("v", EXTERN_CLASS, INT_TYPE);
    List<InitItem> data;
    InitItem* one = data.append();
    one->bytes = {1};
    capture();
    objVariable(v.get(), &data);
    EXPECT_EQ(shown(), "Error   t.c(   7): 0: objlayer: insufficient initializer data for 'v'\n");
    EXPECT_EQ(get_error_count(), 1);
}

}  // namespace
