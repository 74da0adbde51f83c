// Static initializers: the init_data items handed to the object layer for
// scalars, arrays, strings, structures, unions, bit fields and addresses,
// the counts of arrays sized by their initializer, and the diagnostics.
//
// Items are shown as text: a run of bytes as hex pairs, an address part as
// "&name+offset.lo" or ".hi"; items are separated by " | ".
#include "semantic/init.h"

#include <cstdio>
#include <functional>

#include "semantic/inter.h"
#include "semantic/size.h"
#include "semantic/struct.h"
#include "statement_fixture.h"

using namespace semantic_test;

namespace {

// Fixture helpers build Initializer trees, declare file-scope objects that carry them, and render
// the resulting init_data as text, so each test can compare one string.
class Init : public SemanticTest {
protected:
    // Kind 1 carries a single expression in expression; list() below uses kind 2 with the elements
    // in list.
    static Initializer expr(PcodeNode* n) {
        Initializer i;
        i.kind = 1;
        i.expression = n;
        return i;
    }
    static Initializer list(std::initializer_list<Initializer> elements) {
        Initializer i;
        i.kind = 2;
        for (const Initializer& e : elements) i.list.append(e);
        return i;
    }
    static Initializer number(int32_t v) { return expr(pcode_new_constant(signed_constant(v), 7)); }
    // Builds one braced list with one constant per value, so numbers({7}) is the braced scalar {7}
    // and numbers({1, 2}) is {1, 2}.
    static Initializer numbers(std::initializer_list<int32_t> vs) {
        Initializer i;
        i.kind = 2;
        for (int32_t v : vs) i.list.append(number(v));
        return i;
    }
    // A string literal used as a value (decayed to its address).
    static Initializer string(const char* text) { return expr(decay(string_literal_node(text))); }

    // A file-scope object of the type with the initializer; its items.
    Symbol* object(const char* name, Type t, Initializer init) {
        // A type with no storage class is given static class, so every test object without one is
        // a static file-scope object.
        if (t.storage_class == NO_CLASS) t.storage_class = STATIC_CLASS;
        Symbol* s = declare_symbol(name, &t, true, false);
        // The initializer has to be attached before generate_initializer runs, because that call
        // reads s->initializer and leaves its result in s->init_data for items().
        s->initializer = std::move(init);
        generate_initializer(s);
        return s;
    }
    static std::string items(const Symbol* s) {
        // "(none)" is what the error tests expect when generation is refused and no item list is
        // made.
        if (!s->init_data) return "(none)";
        std::string out;
        for (const InitItem& item : *s->init_data) {
            if (!out.empty()) out += " | ";
            // Kind 0 is a byte run written low byte first, so the int 1000 (0x03e8) shows as "e8
            // 03".
            if (item.kind == 0) {
                for (std::size_t i = 0; i < item.bytes.size(); ++i) {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", item.bytes[i]);
                    out += hex;
                }
            } else {
                // Any other kind is one part of an address: the symbol's name, the offset, and .hi
                // when part is nonzero, otherwise .lo.
                out += "&" + std::string(name_of(item.symbol->name)) + "+" + std::to_string(item.offset) +
                       (item.part ? ".hi" : ".lo");
            }
        }
        return out;
    }
    // Looks up a name declared earlier by object() so an initializer can refer to it.
    PcodeNode* use(const char* name) {
        Symbol* s = lookup_file(name);
        return identifier_node(s, name);
    }
    // Appends one array declarator per count in the order given, so {2, 2} is a 2 by 2 array; a
    // count of 0 lets the initializer set the size.
    static Type array_of(Type element, std::initializer_list<int32_t> counts) {
        for (int32_t c : counts) element.declarator_list.append(array(c));
        return element;
    }
    // Capture starts before the step runs, so reported() returns only the diagnostic codes that
    // this step produced.
    std::vector<int> diagnostics_of(const std::function<void()>& step) {
        capture();
        step();
        return reported();
    }
};

// Each scalar is its size in bytes, two's complement: -2 in a char is fe, and -1 in an unsigned is
// ff ff.
TEST_F(Init, Scalars) {
    EXPECT_EQ(items(object("c", basic(CHAR_TYPE), number(-2))), "fe");
    EXPECT_EQ(items(object("i", basic(INT_TYPE), number(1000))), "e8 03");
    EXPECT_EQ(items(object("u", basic(UNSIGNED_TYPE), number(-1))), "ff ff");
    // One braced value is the value.
    EXPECT_EQ(items(object("b", basic(INT_TYPE), numbers({7}))), "07 00");
}

TEST_F(Init, ArraysFillMissingElementsWithZeros) {
    // Each element is its own item, and the two elements the list leaves out come out as zero
    // items.
    EXPECT_EQ(items(object("a", array_of(basic(INT_TYPE), {3}), numbers({1}))), "01 00 | 00 00 | 00 00");
}

TEST_F(Init, BracesMayBeElided) {
    Symbol* flat = object("a", array_of(basic(INT_TYPE), {2, 2}), numbers({1, 2, 3, 4}));
    // With braces elided, the flat list fills the rows in order, so it gives the same items as one
    // brace per row.
    Symbol* nested = object("b", array_of(basic(INT_TYPE), {2, 2}), list({numbers({1, 2}), numbers({3, 4})}));
    EXPECT_EQ(items(flat), "01 00 | 02 00 | 03 00 | 04 00");
    EXPECT_EQ(items(nested), items(flat));
    std::vector<int> shown = diagnostics_of(
        [&] { object("c", array_of(basic(INT_TYPE), {2, 2}), list({numbers({1, 2, 3})})); });
    // An inner list {1, 2, 3} aimed at a two-element row is reported with the same code as a
    // scalar given two values.
    EXPECT_EQ(shown, std::vector<int>{1031});
}

TEST_F(Init, ArrayWithoutSizeCountsTheElementsTaken) {
    // With 4 values and rows of 2, the count becomes 2 rows; the size is 2 rows × 2 ints × 2 bytes
    // = 8.
    Symbol* rows = object("a", array_of(basic(INT_TYPE), {0, 2}), numbers({1, 2, 3, 4}));
    EXPECT_EQ(rows->declarator_list->first()->count, 2);
    EXPECT_EQ(size_of_symbol(rows), 8);
    // Three values still need 2 rows, because the count rounds up, and the element left out is
    // zero.
    Symbol* partial = object("b", array_of(basic(INT_TYPE), {0, 2}), numbers({1, 2, 3}));
    EXPECT_EQ(partial->declarator_list->first()->count, 2);
    EXPECT_EQ(items(partial), "01 00 | 02 00 | 03 00 | 00 00");
    // Each braced row ends its row: {1} fills only a[0][0], so a[0][1] is zero before {2, 3}
    // starts the next row.
    Symbol* braced = object("c", array_of(basic(CHAR_TYPE), {0, 2}), list({numbers({1}), numbers({2, 3})}));
    EXPECT_EQ(braced->declarator_list->first()->count, 2);
    EXPECT_EQ(items(braced), "01 | 00 | 02 | 03");
}

TEST_F(Init, StringsInitializeCharacterArrays) {
    // The unsized array takes the string's length plus its terminator: "ab" gives 3.
    Symbol* s = object("s", array_of(basic(CHAR_TYPE), {0}), string("ab"));
    EXPECT_EQ(s->declarator_list->first()->count, 3);
    EXPECT_EQ(items(s), "61 | 62 | 00");
    Symbol* literal = lookup_file("##string_0");
    ASSERT_NE(literal, nullptr);
    // The literal's bytes are copied into s, so its own symbol is left declared only.
    EXPECT_EQ(literal->declared_only, 1);  // its own storage is not emitted
    EXPECT_EQ(items(object("t", array_of(basic(CHAR_TYPE), {5}), string("ab"))), "61 | 62 | 00 | 00 | 00");
    // Rows of a character matrix; characters beyond a row are dropped.
    EXPECT_EQ(items(object("m", array_of(basic(CHAR_TYPE), {2, 2}), list({string("x"), string("yzw")}))),
              "78 | 00 | 79 | 7a");
}

// A scalar given two values and an array given one bare value are both refused with no items,
// under different codes.
TEST_F(Init, ListRequiredAndCountMismatch) {
    EXPECT_EQ(diagnostics_of([&] { EXPECT_EQ(items(object("x", basic(INT_TYPE), numbers({1, 2}))), "(none)"); }),
              std::vector<int>{1031});
    EXPECT_EQ(diagnostics_of([&] { EXPECT_EQ(items(object("a", array_of(basic(INT_TYPE), {2}), number(5))), "(none)"); }),
              std::vector<int>{1032});
}

TEST_F(Init, BracesAroundAScalarAreReportedAndFilledWithZeros) {
    // Braces around a braced scalar are reported, and the int is filled with zeros, not with 1.
    EXPECT_EQ(diagnostics_of([&] { EXPECT_EQ(items(object("x", basic(INT_TYPE), list({numbers({1})}))), "00 00"); }),
              std::vector<int>{1035});
    OwnedList<Symbol> members;
    Symbol a;
    set_name(a.name, "a");
    type_to_symbol(basic(INT_TYPE), &a);
    members.append(a);
    Type st = basic(NO_TYPE);
    st.SUE_def = define_tag("s", SUE_STRUCT_TYPE, std::move(members));
    // The same holds for a structure whose only member is that int.
    EXPECT_EQ(diagnostics_of([&] { EXPECT_EQ(items(object("s", st, list({numbers({1})}))), "00 00"); }),
              std::vector<int>{1035});
}

// A nonzero bit_width makes the member a bit field of that width; 0 keeps it a plain member.
Symbol member(const char* name, Type t, int32_t bit_width = 0) {
    Symbol m;
    set_name(m.name, name);
    type_to_symbol(t, &m);
    if (bit_width) {
        m.type = BITFIELD_SYMBOL;
        m.bit_width = bit_width;
    }
    return m;
}

// Wraps the members in a tag of the given kind, so the result types an object by struct or union.
Type tag_type(const char* tag, uint8_t kind, std::initializer_list<Symbol> ms) {
    OwnedList<Symbol> members;
    for (const Symbol& m : ms) members.append(m);
    Type t = basic(NO_TYPE);
    t.SUE_def = define_tag(tag, kind, std::move(members));
    return t;
}

TEST_F(Init, StructuresInMemberOrderWithZerosForMissingMembers) {
    Type t = tag_type("s", SUE_STRUCT_TYPE,
                      {member("c", basic(CHAR_TYPE)), member("a", array_of(basic(CHAR_TYPE), {6})),
                       member("i", basic(INT_TYPE))});
    // With brace elision, 1 goes to c, then 2 and 3 fill a[0] and a[1]; a's other four elements
    // are zero items, and i is a two-byte zero.
    EXPECT_EQ(items(object("x", t, numbers({1, 2, 3}))), "01 | 02 | 03 | 00 | 00 | 00 | 00 | 00 00");
    // A missing aggregate member is one run of zeros.
    EXPECT_EQ(items(object("y", t, numbers({9}))), "09 | 00 00 00 00 00 00 | 00 00");
}

TEST_F(Init, BitFieldsArePackedIntoTheirBytes) {
    Type t = tag_type("b", SUE_STRUCT_TYPE,
                      {member("a", basic(UNSIGNED_TYPE), 3), member("b", basic(UNSIGNED_TYPE), 5),
                       member("c", basic(UNSIGNED_TYPE), 2), member("d", basic(CHAR_TYPE))});
    // a = 5, b = 3 share the first byte; c = 7 is cut to its 2 bits.
    EXPECT_EQ(items(object("x", t, numbers({5, 3, 7, 9}))), "1d | 03 | 09");
}

TEST_F(Init, UnionsInitializeTheirFirstMemberAndPadTheRest) {
    Type small = tag_type("u", SUE_UNION_TYPE, {member("c", basic(CHAR_TYPE)), member("i", basic(INT_TYPE))});
    // The union is int-sized, so 7 goes into c and one pad byte follows.
    EXPECT_EQ(items(object("u", small, numbers({7}))), "07 | 00");
    Type big = tag_type("v", SUE_UNION_TYPE,
                        {member("c", basic(CHAR_TYPE)), member("a", array_of(basic(CHAR_TYPE), {8}))});
    // The padding after the first member fills out the size of the eight-byte array member as a
    // single run.
    EXPECT_EQ(items(object("v", big, numbers({1}))), "01 | 00 00 00 00 00 00 00");
    // Each union of an array enters its own braces.
    EXPECT_EQ(items(object("w", array_of(small, {2}), list({numbers({1}), numbers({2})}))), "01 | 00 | 02 | 00");
}

TEST_F(Init, AddressesOfDataMemory) {
    object("buf", array_of(basic(CHAR_TYPE), {10}), Initializer{});
    Type p = with(basic(CHAR_TYPE), list_of({pointer()}));
    Symbol* q = object("q", p, expr(do_unary_expression(index_expression(use("buf"), pcode_new_constant(signed_constant(3), 7)), '&')));
    // In the default model, an address in data memory is one .lo part carrying the byte offset 3
    // of &buf[3].
    EXPECT_EQ(items(q), "&buf+3.lo");
    set_model(Model::Large);
    object("far_buf", array_of(basic(INT_TYPE), {4}), Initializer{});
    Type fp = with(basic(INT_TYPE), list_of({pointer()}));
    Symbol* r = object("r", fp, expr(decay(use("far_buf"))));
    // After set_model(Model::Large), the same kind of pointer takes both a .lo and a .hi part of
    // the address.
    EXPECT_EQ(items(r), "&far_buf+0.lo | &far_buf+0.hi");
}

TEST_F(Init, AddressesInProgramMemoryCountWords) {
    object("tab", array_of(basic(CHAR_TYPE, ROM_LOCATION), {10}), Initializer{});
    Type p = with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()}));
    Symbol* odd = object("q", p, expr(do_unary_expression(index_expression(use("tab"), pcode_new_constant(signed_constant(3), 7)), '&')));
    // Byte offset 3 becomes word offset 1, and the odd byte is marked by a trailing 80; offset 4
    // gives word 2 and 00.
    EXPECT_EQ(items(odd), "&tab+1.lo | &tab+1.hi | 80");
    Symbol* even = object("e", p, expr(do_unary_expression(index_expression(use("tab"), pcode_new_constant(signed_constant(4), 7)), '&')));
    EXPECT_EQ(items(even), "&tab+2.lo | &tab+2.hi | 00");
    Symbol* text = object("t", p, string("hi"));
    EXPECT_EQ(items(text), "&##string_0+0.lo | &##string_0+0.hi | 00");
    // A pointer keeps the literal's address, so the literal's storage is still emitted, unlike in
    // the character array case.
    EXPECT_EQ(lookup_file("##string_0")->declared_only, 0);  // the literal is still emitted
}

TEST_F(Init, AddressIntoDataMemoryFromProgramMemoryIsAMismatch) {
    Type p = with(basic(CHAR_TYPE), list_of({pointer()}));
    // A string literal given to a pointer into data memory is reported, and the pointer gets a
    // single zero byte.
    EXPECT_EQ(diagnostics_of([&] { EXPECT_EQ(items(object("p", p, string("hi"))), "00"); }), std::vector<int>{1034});
}

TEST_F(Init, NonConstantValueIsReported) {
    object("y", basic(INT_TYPE), Initializer{});
    // y is a variable and not a constant, so 1013 is reported and x is filled with zeros.
    EXPECT_EQ(diagnostics_of([&] { EXPECT_EQ(items(object("x", basic(INT_TYPE), expr(use("y")))), "00 00"); }),
              std::vector<int>{1013});
}

}  // namespace
