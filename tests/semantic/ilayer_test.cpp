// Scopes: entry and exit with shadowing, tags and labels, parameter scopes,
// declarations with their diagnostics and frame offsets, the function
// context, temporaries, generated names and the library symbols.
#include "semantic/ilayer.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "semantic/size.h"
#include "semantic_fixture.h"
#include "source/input.h"
#include "source/preprocessor.h"
#include "source/scanner.h"

using namespace semantic_test;

namespace {

// Each test begins inside a fresh file scope created in SetUp.
class Scopes : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        create_file_scope();
    }
    // int f(<parameters>) { as the parser runs it: the declarator's
    // parameter scope opens, the definition begins, the body takes the scope.
    Symbol* begin_definition(const char* name) {
        open_parameter_scope();
        Type ft = with(basic(INT_TYPE), list_of({function(true)}));
        Symbol* f = declare_symbol(name, &ft, true, true);
        f->declared_only = 0;
        begin_function(f, 1);
        return f;
    }
    // Collects each statement's opcode in order, so a whole statement list can be compared as one
    // vector.
    std::vector<int> opcodes(const List<PcodeNode*>& l) {
        std::vector<int> ops;
        for (PcodeNode* n : l) ops.push_back(n->op);
        return ops;
    }
};

// A file-scope declaration with no storage class becomes extern. An inner scope sees the outer x
// until it declares its own, lookup_current searches only the innermost scope and lookup_file only
// the file scope, and after pop_scope the outer x is found again.
TEST_F(Scopes, ShadowingAndExit) {
    Type i = basic(INT_TYPE);
    Type c = basic(CHAR_TYPE);
    Symbol* outer = declare_symbol("x", &i, false, false);
    EXPECT_EQ(outer->storage_class, EXTERN_CLASS);
    EXPECT_EQ(lookup_symbol("x"), outer);
    push_scope();
    EXPECT_EQ(lookup_symbol("x"), outer);
    EXPECT_EQ(lookup_current("x"), nullptr);
    Symbol* inner = declare_symbol("x", &c, false, false);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(lookup_symbol("x"), inner);
    EXPECT_EQ(lookup_file("x"), outer);
    EXPECT_EQ(current_symbols()->count, 1);
    pop_scope();
    EXPECT_EQ(lookup_symbol("x"), outer);
    // The popped scope's symbol stays valid.
    EXPECT_EQ(inner->basetype, CHAR_TYPE);
    EXPECT_EQ(file_symbols()->count, 1);
}

// A typedef is recorded as declared_only, and a local with its name hides it only while the
// local's scope lasts.
TEST_F(Scopes, TypedefHiddenByALocal) {
    Type t = basic(CHAR_TYPE);
    t.storage_class = TYPEDEF_CLASS;
    Symbol* td = declare_symbol("T", &t, false, false);
    EXPECT_EQ(td->declared_only, 1);
    push_scope();
    Type i = basic(INT_TYPE);
    Symbol* local = declare_symbol("T", &i, false, false);
    EXPECT_EQ(lookup_symbol("T"), local);
    EXPECT_NE(lookup_symbol("T")->storage_class, TYPEDEF_CLASS);
    pop_scope();
    EXPECT_EQ(lookup_symbol("T")->storage_class, TYPEDEF_CLASS);
}

// Names compare on their first 71 characters only: these two differ after that, so the lookup and
// the second declaration both reach the first symbol and the file scope holds one entry.
TEST_F(Scopes, LongNamesAgreeingIn71Characters) {
    std::string a = std::string(71, 'q') + "123456789";
    std::string b = std::string(71, 'q') + "987654321";
    Type i = basic(INT_TYPE);
    Symbol* s = declare_symbol(a, &i, false, false);
    EXPECT_EQ(lookup_symbol(b), s);
    EXPECT_EQ(declare_symbol(b, &i, false, false), s);
    EXPECT_EQ(file_symbols()->count, 1);
}

// Redeclaring x the same way returns the same symbol silently; an extern array of unknown size,
// completed by a definition of 8, takes the new count, clears declared_only and sizes to 8 bytes.
TEST_F(Scopes, FileScopeRedeclarations) {
    Type i = basic(INT_TYPE);
    capture();
    Symbol* x = declare_symbol("x", &i, false, false);
    EXPECT_EQ(declare_symbol("x", &i, false, false), x);
    EXPECT_EQ(reported(), std::vector<int>{});

    // extern char buf[]; char buf[8];
    Type ext = with(basic(CHAR_TYPE), list_of({array(0)}));
    ext.storage_class = EXTERN_CLASS;
    Symbol* buf = declare_symbol("buf", &ext, false, true);
    EXPECT_EQ(buf->declared_only, 1);
    Type def = with(basic(CHAR_TYPE), list_of({array(8)}));
    EXPECT_EQ(declare_symbol("buf", &def, false, false), buf);
    EXPECT_EQ(buf->declarator_list->first()->count, 8);
    EXPECT_EQ(buf->declared_only, 0);
    EXPECT_EQ(size_of_symbol(buf), 8);

    // An array redeclared as something else.
    capture();
    // Redeclaring the array as an int, or with no type at all, reports 1079 each time.
    declare_symbol("buf", &i, false, false);
    declare_symbol("buf", nullptr, false, false);
    EXPECT_EQ(reported(), (std::vector<int>{1079, 1079}));
}

// Inside a block a second x reports 1091, while extern y followed by int y merges into one defined
// symbol with no message.
TEST_F(Scopes, BlockRedeclarations) {
    begin_definition("f");
    begin_block(2);
    Type i = basic(INT_TYPE);
    capture();
    declare_symbol("x", &i, false, false);
    declare_symbol("x", &i, false, false);
    EXPECT_EQ(reported(), std::vector<int>{1091});
    // extern int y; int y; inside a block.
    Type e = i;
    e.storage_class = EXTERN_CLASS;
    capture();
    Symbol* y = declare_symbol("y", &e, false, true);
    EXPECT_EQ(declare_symbol("y", &i, false, false), y);
    EXPECT_EQ(reported(), std::vector<int>{});
    EXPECT_EQ(y->declared_only, 0);
    end_block(3);
    end_function(3);
}

// 40000 ints of 2 bytes are 80000 bytes, over the 65535 limit, and the full message text is
// checked; 65535 chars sit exactly at the limit and are accepted.
TEST_F(Scopes, ObjectsTooLargeForTheTarget) {
    Type big = with(basic(INT_TYPE), list_of({array(40000)}));
    capture();
    declare_symbol("big", &big, false, false);
    EXPECT_EQ(shown(), "Error   t.c(   7): 0: size of 'big' exceeds 65535 bytes\n");
    Type ok = with(basic(CHAR_TYPE), list_of({array(65535)}));
    capture();
    declare_symbol("ok", &ok, false, false);
    EXPECT_EQ(reported(), std::vector<int>{});
    capture();
    // A count of zero or less is reported with 1004 and replaced by 0, while 7 passes through
    // unchanged.
    EXPECT_EQ(checked_array_count(0), 0);
    EXPECT_EQ(checked_array_count(-5), 0);
    EXPECT_EQ(checked_array_count(7), 7);
    EXPECT_EQ(reported(), (std::vector<int>{1004, 1004}));
}

// With the default setting a local int becomes static, so the frame offset and frame size stay 0.
TEST_F(Scopes, StaticLocalsTakeNoFrameSpace) {
    begin_definition("f");
    begin_block(2);
    Type i = basic(INT_TYPE);
    Symbol* x = declare_symbol("x", &i, false, false);
    EXPECT_EQ(x->storage_class, STATIC_CLASS);
    EXPECT_EQ(frame_offset(), 0);
    end_block(3);
    end_function(4);
    EXPECT_EQ(frame_size(), 0);
}

// Offsets grow by each object's size: a int at 0, b char at 2, d at 3 in a nested block. Ending a
// block returns the offset to where the block began, so e reuses 3, and the frame size is the
// highest point reached, 3 + 2 = 5, also stored on the first statement.
TEST_F(Scopes, AutomaticsGetConsecutiveOffsetsAndBlocksReleaseThem) {
    set_static_locals_default(false);
    begin_definition("f");
    begin_block(2);
    Type i = basic(INT_TYPE), c = basic(CHAR_TYPE);
    Symbol* a = declare_symbol("a", &i, false, false);
    Symbol* b = declare_symbol("b", &c, false, false);
    EXPECT_EQ(a->storage_class, AUTO_CLASS);
    EXPECT_EQ(a->offset, 0);
    EXPECT_EQ(b->offset, 2);
    begin_block(3);
    Symbol* d = declare_symbol("d", &i, false, false);
    EXPECT_EQ(d->offset, 3);
    end_block(4);
    EXPECT_EQ(frame_offset(), 3);
    begin_block(5);
    Symbol* e = declare_symbol("e", &c, false, false);
    EXPECT_EQ(e->offset, 3);
    end_block(6);
    end_block(7);
    std::unique_ptr<List<PcodeNode*>> body = end_function(8);
    EXPECT_EQ(frame_size(), 5);
    EXPECT_EQ(opcodes(*body), (std::vector<int>{I_BEGINFUNCTION, I_BEGINBLOCK, I_DECLARATION, I_DECLARATION,
                                                I_BEGINBLOCK, I_DECLARATION, I_ENDBLOCK, I_BEGINBLOCK,
                                                I_DECLARATION, I_ENDBLOCK, I_ENDBLOCK, I_ENDFUNCTION}));
    EXPECT_EQ(body->first()[0]->frame_size, 5);
    EXPECT_EQ(current_function(), nullptr);
    pcode_free_trees(*body);
}

// The extra true argument marks a as a parameter: it keeps the offset -3 set by hand and does not
// advance the frame offset, while a block-local a of the same name is an ordinary automatic at 0.
TEST_F(Scopes, ParametersAreMarkedNotFoundByName) {
    set_static_locals_default(false);
    Symbol* f = begin_definition("f");
    begin_block(2);
    Type i = basic(INT_TYPE);
    i.storage_class = AUTO_CLASS;
    Symbol* a = declare_symbol("a", &i, false, false, true);
    a->offset = -3;
    EXPECT_TRUE(is_parameter(f, a));
    EXPECT_EQ(frame_offset(), 0);
    // A block-local auto of the same name is an ordinary automatic.
    begin_block(3);
    Symbol* local = declare_symbol("a", &i, false, false);
    EXPECT_NE(local, a);
    EXPECT_FALSE(is_parameter(f, local));
    EXPECT_EQ(local->offset, 0);
    EXPECT_EQ(frame_offset(), 2);
    end_block(4);
    end_block(5);
    end_function(6);
}

// close_parameter_scope closes every open parameter scope at once, and with none open it changes
// nothing. When a definition begins, the body's first block reuses the outermost parameter scope
// as the function scope instead of pushing another, and the block statement records that scope.
TEST_F(Scopes, NestedParameterScopes) {
    int depth = scope_depth();
    // void q(int (*cb)(int)); : two declarators open scopes, [declare]
    // closes them all.
    open_parameter_scope();
    open_parameter_scope();
    EXPECT_EQ(open_parameter_scopes(), 2);
    EXPECT_EQ(scope_depth(), depth + 2);
    close_parameter_scope();
    EXPECT_EQ(scope_depth(), depth);
    EXPECT_EQ(open_parameter_scopes(), 0);
    close_parameter_scope();
    EXPECT_EQ(scope_depth(), depth);

    // int f(int (*cb)(int)) { ... }: the body keeps f's own scope.
    open_parameter_scope();
    ScopeTable* own = current_table();
    open_parameter_scope();
    Type ft = with(basic(INT_TYPE), list_of({function(true)}));
    Symbol* f = declare_symbol("f", &ft, true, true);
    begin_function(f, 1);
    begin_block(1);
    EXPECT_EQ(current_table(), own);
    EXPECT_EQ(function_scope(), own);
    EXPECT_EQ(scope_depth(), depth + 1);
    EXPECT_EQ(statement_list()->last()[0]->scope, own);
    end_block(2);
    EXPECT_EQ(scope_depth(), depth);
    end_function(2);
}

// A label declared in one inner block is found by lookup_label from a sibling block, but
// lookup_symbol does not find it.
TEST_F(Scopes, LabelsBelongToTheFunctionScope) {
    begin_definition("f");
    begin_block(1);
    begin_block(2);
    Symbol* l = declare_label("L");
    EXPECT_EQ(l->type, LABEL_SYMBOL);
    EXPECT_EQ(l->basetype, LABEL_TYPE);
    end_block(3);
    begin_block(4);
    EXPECT_EQ(lookup_label("L"), l);
    EXPECT_EQ(lookup_symbol("L"), nullptr);
    end_block(5);
    end_block(6);
    end_function(7);
}

// Each kind of generated name counts from 0 on its own counter. new_label links the symbol and its
// node both ways, marks the symbol generated and registers it for lookup_label; without a node the
// link stays null.
TEST_F(Scopes, GeneratedNamesCountFromZero) {
    begin_definition("f");
    begin_block(1);
    EXPECT_EQ(new_param_name(), "##param_0");
    EXPECT_EQ(new_param_name(), "##param_1");
    EXPECT_EQ(new_tag_name(), "##tag_0");
    EXPECT_EQ(new_enum_name(), "##enum_0");
    EXPECT_EQ(new_string_name(), "##string_0");
    PcodeNode* n = pcode_new(I_LABEL, nullptr, nullptr, 1);
    Symbol* l0 = new_label(n);
    EXPECT_STREQ(l0->name.c_str(), "##label_0");
    EXPECT_EQ(l0->generated, 1);
    EXPECT_EQ(l0->label_node, n);
    EXPECT_EQ(n->label, l0);
    Symbol* l1 = new_label(nullptr);
    EXPECT_STREQ(l1->name.c_str(), "##label_1");
    EXPECT_EQ(l1->label_node, nullptr);
    EXPECT_EQ(lookup_label("##label_1"), l1);
    end_block(2);
    end_function(2);
}

// Sizes 1 to 4 give 8- to 32-bit register allocations typed unsigned char, unsigned, void and
// unsigned long. release_temporaries frees them newest first, and the second call appends nothing,
// since the last eight statements are the four allocations and four frees; the final free names
// the first allocation's register node.
TEST_F(Scopes, TemporariesAreAllocatedAndReleasedNewestFirst) {
    begin_definition("f");
    begin_block(1);
    PcodeNode* t8 = new_temporary(1);
    PcodeNode* t16 = new_temporary(2);
    EXPECT_EQ(t8->op, I_ALLOCREG8);
    EXPECT_EQ(t8->kids[0]->op, I_REG8);
    EXPECT_EQ(t8->basetype, UNSIGNED_CHAR_TYPE);
    EXPECT_EQ(t8->kids[0]->basetype, NO_TYPE);
    EXPECT_EQ(t16->basetype, UNSIGNED_TYPE);
    EXPECT_EQ(new_temporary(3)->basetype, VOID_TYPE);
    EXPECT_EQ(new_temporary(4)->basetype, UNSIGNED_LONG_TYPE);
    release_temporaries();
    release_temporaries();
    std::vector<int> ops = opcodes(*statement_list());
    std::vector<int> tail(ops.end() - 8, ops.end());
    EXPECT_EQ(tail, (std::vector<int>{I_ALLOCREG8, I_ALLOCREG16, I_ALLOCREG24, I_ALLOCREG32, I_FREEREG32,
                                      I_FREEREG24, I_FREEREG16, I_FREEREG8}));
    EXPECT_EQ(statement_list()->last()[0]->kids[0], t8->kids[0]);
    // remove_statement takes a tree out again.
    PcodeNode* last = *statement_list()->last();
    // remove_statement drops the last tree and appending null adds nothing, so the list ends one
    // shorter than before.
    remove_statement(last);
    EXPECT_NE(*statement_list()->last(), last);
    append_statement(nullptr);
    EXPECT_EQ(opcodes(*statement_list()).size(), ops.size() - 1);
    end_block(2);
    end_function(3);
}

// Removing a file symbol deletes it from lookup and from the list while the others keep their
// order; an unknown name changes nothing.
TEST_F(Scopes, RemoveFileSymbol) {
    Type i = basic(INT_TYPE);
    declare_symbol("a", &i, false, false);
    Symbol* b = declare_symbol("b", &i, false, false);
    remove_file_symbol("a");
    EXPECT_EQ(lookup_file("a"), nullptr);
    ASSERT_EQ(file_symbols()->count, 1);
    EXPECT_EQ(*file_symbols()->first(), b);
    remove_file_symbol("nothing");
    EXPECT_EQ(file_symbols()->count, 1);
}

// After release_scopes leaves no scope, declaring a symbol creates the file scope on demand.
TEST_F(Scopes, DeclaringWithoutAScopeMakesTheFileScope) {
    release_scopes();
    EXPECT_EQ(scope_depth(), 0);
    Type i = basic(INT_TYPE);
    Symbol* s = declare_symbol("z", &i, false, false);
    EXPECT_EQ(scope_depth(), 1);
    EXPECT_EQ(lookup_file("z"), s);
}

// The scanner reads a temporary file holding "T v w T" and consults the scopes for each token: the
// typedef T yields TYPE_NAME, v an IDENTIFIER with its symbol, and the undeclared w an IDENTIFIER
// with a null symbol.
TEST_F(Scopes, TheScannerTellsTypedefNamesFromIdentifiers) {
    Type t = basic(CHAR_TYPE);
    t.storage_class = TYPEDEF_CLASS;
    Symbol* td = declare_symbol("T", &t, false, false);
    Type i = basic(INT_TYPE);
    Symbol* v = declare_symbol("v", &i, false, false);
    char path[] = "/tmp/quarn-scope-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path, std::ios::binary) << "T v w T";
    ASSERT_TRUE(open_main_source(path));
    preprocessor_start({});
    EXPECT_EQ(yylex(), TYPE_NAME);
    EXPECT_EQ(yylval.symbol, td);
    EXPECT_EQ(yylex(), IDENTIFIER);
    EXPECT_EQ(yylval.symbol, v);
    EXPECT_EQ(yylex(), IDENTIFIER);
    EXPECT_EQ(yylval.symbol, nullptr);
    // A local of the same name hides the typedef.
    push_scope();
    Symbol* local = declare_symbol("T", &i, false, false);
    // The last T is read after the local is declared, so the scanner's lookup happens as each
    // token is read, not when the file is opened.
    EXPECT_EQ(yylex(), IDENTIFIER);
    EXPECT_EQ(yylval.symbol, local);
    pop_scope();
    // The preprocessor and input sources are shut down before the temporary file is removed.
    preprocessor_cleanup();
    close_input_sources();
    std::remove(path);
}

}  // namespace
