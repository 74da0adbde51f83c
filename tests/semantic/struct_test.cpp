// Structure layout with bit fields, tag definition, member search and
// member access.
#include "semantic/struct.h"

#include "semantic/pointers.h"
#include "semantic/size.h"
#include "semantic_fixture.h"

using namespace semantic_test;

namespace {

// Lays out structures and unions through define_tag and checks the results. For each member it
// checks the byte offset, bit offset and width that find_member gives, then the total size and the
// diagnostic numbers shown. It then builds member access trees with member_access. Members are
// Symbol lists made by members() and unnamed(). Layout gives every test a fresh file scope for its
// tags, and MemberAccess adds one structure S whose layout the access tests rely on. Diagnostics
// come from captured console output through reported() or shown(), so each check sits after a
// capture().
class Layout : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        // reset() has released every scope, and define_tag needs one to hold the tags.
        create_file_scope();
    }
};

struct MemberSpec {
    const char* name;
    Type type;
    int bits;  // 0: an ordinary member, else a bit field of that width
};

// Each spec becomes a Symbol typed by type_to_symbol. Any nonzero width, including the negative
// one of the error cases, turns it into a bit field.
OwnedList<Symbol> members(std::initializer_list<MemberSpec> specs) {
    OwnedList<Symbol> l;
    for (const MemberSpec& m : specs) {
        Symbol s;
        set_name(s.name, m.name);
        type_to_symbol(m.type, &s);
        if (m.bits) {
            s.type = BITFIELD_SYMBOL;
            s.bit_width = m.bits;
        }
        l.append(s);
    }
    return l;
}

// A member with no name that stands for a whole union or structure already laid out; find_member
// looks through it.
Symbol unnamed(SueDef* sue) {
    Symbol s;
    s.type = UNNAMED_MEMBER_SYMBOL;
    s.SUE_def = sue;
    s.location = RAM_LOCATION;
    s.range = NEAR_RANGE;
    return s;
}

// The byte offset is counted from the start of the outer structure; bit offset and width are both
// 0 for an ordinary member.
struct Placement {
    const char* name;
    int32_t offset, bit_offset, bit_width;
};

// The builder is run afresh for each case; messages are the diagnostic numbers in the order shown.
struct LayoutCase {
    const char* source;
    uint8_t kind;
    std::function<OwnedList<Symbol>()> build;
    std::vector<Placement> placements;
    int32_t size;
    std::vector<int> messages;
};

// char takes 1 byte and int 2 in these layouts.
const Type c = basic(CHAR_TYPE), i = basic(INT_TYPE);

TEST_F(Layout, MembersAndBitFields) {
    // In the first case a takes byte 0 and b bytes 1 and 2. c takes bits 0 to 2 of byte 3, and d,
    // needing 4 of the 5 bits left, takes bits 3 to 6. e needs 2 bits but only 1 remains, so it
    // opens byte 4, and f at 5 brings the size to 7. In the error cases, members of width 9 or -1
    // get width 0 and the full size of their type. The function member takes no place, and the
    // 80000-byte structure keeps its computed size although the size is reported.
    const LayoutCase cases[] = {
        {"struct { char a; int b; char c:3; char d:4; char e:2; int f; }", SUE_STRUCT_TYPE,
         [] { return members({{"a", c, 0}, {"b", i, 0}, {"c", c, 3}, {"d", c, 4}, {"e", c, 2}, {"f", i, 0}}); },
         {{"a", 0, 0, 0}, {"b", 1, 0, 0}, {"c", 3, 0, 3}, {"d", 3, 3, 4}, {"e", 4, 0, 2}, {"f", 5, 0, 0}}, 7, {}},
        {"struct { char a:4; char b:4; char c:1; }", SUE_STRUCT_TYPE,
         [] { return members({{"a", c, 4}, {"b", c, 4}, {"c", c, 1}}); },
         {{"a", 0, 0, 4}, {"b", 0, 4, 4}, {"c", 1, 0, 1}}, 2, {}},
        {"struct { char a:3; char b; }", SUE_STRUCT_TYPE, [] { return members({{"a", c, 3}, {"b", c, 0}}); },
         {{"a", 0, 0, 3}, {"b", 1, 0, 0}}, 2, {}},
        {"struct { int a:8; int b:1; }", SUE_STRUCT_TYPE, [] { return members({{"a", i, 8}, {"b", i, 1}}); },
         {{"a", 0, 0, 8}, {"b", 1, 0, 1}}, 2, {}},
        {"union { char a; int b; }", SUE_UNION_TYPE, [] { return members({{"a", c, 0}, {"b", i, 0}}); },
         {{"a", 0, 0, 0}, {"b", 0, 0, 0}}, 2, {}},
        {"union { char a:3; char b[5]; }", SUE_UNION_TYPE,
         [] { return members({{"a", c, 3}, {"b", with(c, list_of({array(5)})), 0}}); },
         {{"a", 0, 0, 3}, {"b", 0, 0, 0}}, 5, {}},
        // Impossible widths are errors; the member is laid out as an
        // ordinary one of its type.
        {"struct { char a:2; int b:9; char c:1; }", SUE_STRUCT_TYPE,
         [] { return members({{"a", c, 2}, {"b", i, 9}, {"c", c, 1}}); },
         {{"a", 0, 0, 2}, {"b", 1, 0, 0}, {"c", 3, 0, 1}}, 4, {0}},
        {"struct { char a:-1; }", SUE_STRUCT_TYPE, [] { return members({{"a", c, -1}}); }, {{"a", 0, 0, 0}}, 1,
         {0}},
        {"struct { char a; int f(); char b; }", SUE_STRUCT_TYPE,
         [] { return members({{"a", c, 0}, {"f", with(i, list_of({function()})), 0}, {"b", c, 0}}); },
         {{"a", 0, 0, 0}, {"b", 1, 0, 0}}, 2, {0}},
        {"struct { char a[40000]; char b[40000]; }", SUE_STRUCT_TYPE,
         [] {
             return members({{"a", with(c, list_of({array(40000)})), 0}, {"b", with(c, list_of({array(40000)})), 0}});
         },
         {{"a", 0, 0, 0}, {"b", 40000, 0, 0}}, 80000, {0}},
    };
    int n = 0;
    for (const LayoutCase& lc : cases) {
        SCOPED_TRACE(lc.source);
        capture();
        // A new name per case, T0, T1 and so on, keeps the cases from redefining one tag.
        SueDef* s = define_tag("T" + std::to_string(n++), lc.kind, lc.build());
        std::vector<int> shown_numbers = reported();
        // Free-text errors are shown with the number 0.
        EXPECT_EQ(shown_numbers, lc.messages);
        // ASSERT ends the test here, since the checks below dereference s.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->size, lc.size);
        for (const Placement& p : lc.placements) {
            int32_t offset = -1;
            // offset starts at -1, so a find_member that never writes it fails the check.
            Symbol* m = find_member(s, p.name, &offset);
            ASSERT_NE(m, nullptr) << p.name;
            EXPECT_EQ(offset, p.offset) << p.name;
            EXPECT_EQ(m->bit_offset, p.bit_offset) << p.name;
            EXPECT_EQ(m->bit_width, p.bit_width) << p.name;
            EXPECT_EQ(get_symbol_location(m), RAM_LOCATION);
        }
    }
}

// The number field is 0 for these free texts; file and line come from reset().
TEST_F(Layout, LayoutErrorTexts) {
    capture();
    define_tag("W", SUE_STRUCT_TYPE, members({{"w", i, 12}}));
    define_tag("F", SUE_STRUCT_TYPE, members({{"f", with(i, list_of({function()})), 0}}));
    // One array of 65536 chars is one byte past the limit.
    define_tag("B", SUE_STRUCT_TYPE, members({{"b", with(c, list_of({array(65536)})), 0}}));
    EXPECT_EQ(shown(),
              "Error   t.c(   7): 0: bit field width must be between 1 and 8\n"
              "Error   t.c(   7): 0: function prototypes not allowed in structures\n"
              "Error   t.c(   7): 0: size of 'B' exceeds 65535 bytes\n");
}

TEST_F(Layout, TagDefinitionAndRedefinition) {
    capture();
    // A tag without a member list is only declared, and its SueDef has no body yet.
    SueDef* s = define_tag("S", SUE_STRUCT_TYPE);
    EXPECT_FALSE(s->has_body());
    // The later body completes the same SueDef and gives it its size, 2 for one int.
    EXPECT_EQ(define_tag("S", SUE_STRUCT_TYPE, members({{"a", i, 0}})), s);
    EXPECT_EQ(s->size, 2);
    EXPECT_EQ(reported(), std::vector<int>{});
    // A second body, even an identical one, at its beginning.
    capture();
    EXPECT_EQ(define_tag("S", SUE_STRUCT_TYPE), s);
    EXPECT_EQ(reported(), std::vector<int>{1020});
    // union U after struct U;
    define_tag("U", SUE_STRUCT_TYPE);
    capture();
    // The conflicting kind is reported, and the tag keeps the kind it was first declared with.
    SueDef* u = define_tag("U", SUE_UNION_TYPE);
    EXPECT_EQ(reported(), std::vector<int>{1098});
    EXPECT_EQ(u->type, SUE_STRUCT_TYPE);
    // An enumeration defined twice: at the start and at the end of the
    // second body.
    OwnedList<Symbol*> constants;
    constants.append(nullptr);
    SueDef* e = define_enum_tag("E", std::move(constants));
    EXPECT_EQ(e->size, 2);
    capture();
    define_tag("E", SUE_ENUM_TYPE);
    OwnedList<Symbol*> again;
    again.append(nullptr);
    define_enum_tag("E", std::move(again));
    EXPECT_EQ(reported(), (std::vector<int>{1020, 1020}));
    // Tags of inner scopes hide outer ones and end with their scope.
    push_scope();
    // The same name inside the pushed scope yields a new SueDef, distinct from the outer S.
    SueDef* inner = define_tag("S", SUE_UNION_TYPE);
    EXPECT_NE(inner, s);
    EXPECT_EQ(lookup_tag("S"), inner);
    pop_scope();
    EXPECT_EQ(lookup_tag("S"), s);
}

// struct O { char x; union { int b; char c; }; char d; }
SueDef* outer_with_unnamed_union() {
    // The union of an int and a char takes 2 bytes. So in O, x is at 0, the union at 1 and 2, and
    // d at 3, for a size of 4.
    SueDef* u = define_tag(new_tag_name(), SUE_UNION_TYPE, members({{"b", i, 0}, {"c", c, 0}}));
    OwnedList<Symbol> l = members({{"x", c, 0}});
    l.append(unnamed(u));
    OwnedList<Symbol> tail = members({{"d", c, 0}});
    l.append(*tail->first());
    return define_tag("O", SUE_STRUCT_TYPE, std::move(l));
}

TEST_F(Layout, FindMemberThroughUnnamedMembers) {
    SueDef* o = outer_with_unnamed_union();
    EXPECT_EQ(o->size, 4);
    int32_t offset = -1;
    // Through the unnamed union, offset adds the union's place in O, 1, to b's own 0.
    Symbol* b = find_member(o, "b", &offset);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(b->offset, 0);  // relative to the union itself
    ASSERT_NE(find_member(o, "c", &offset), nullptr);
    EXPECT_EQ(offset, 1);
    ASSERT_NE(find_member(o, "d", &offset), nullptr);
    EXPECT_EQ(offset, 3);
    // A missing name and an empty name both give null; these calls use the form without the offset
    // output.
    EXPECT_EQ(find_member(o, "y"), nullptr);
    EXPECT_EQ(find_member(o, ""), nullptr);
}

// --- Member access ----------------------------------------------------------

class MemberAccess : public Layout {
protected:
    void SetUp() override {
        // Under the layout rules above, a is at 0 and b at 1. c takes bits 0 to 2 and d bits 3 and
        // 4 of byte 3, and arr starts at 4.
        Layout::SetUp();
        // struct S { char a; int b; char c:3; char d:2; char arr[4]; };
        s = define_tag("S", SUE_STRUCT_TYPE,
                       members({{"a", c, 0}, {"b", i, 0}, {"c", c, 3}, {"d", c, 2},
                                {"arr", with(c, list_of({array(4)})), 0}}));
    }
    Type struct_type(uint8_t location = RAM_LOCATION, uint8_t range = 0) const {
        // NO_TYPE with SUE_def set is how these tests spell a structure type, in the given
        // location and range.
        Type t = basic(NO_TYPE, location, range);
        t.SUE_def = s;
        return t;
    }
    PcodeNode* variable(const char* name, const Type& t) {
        return pcode_new_variable(declare_symbol(name, &t, true, false), 1);
    }
    SueDef* s = nullptr;
};

TEST_F(MemberAccess, DotOnANamedVariable) {
    PcodeNode* v = variable("s", struct_type());
    // Selector 0 is '.'. On a named variable the node itself is reused and takes the member's
    // offset, type and lvalue-ness, so b is v.
    PcodeNode* b = member_access(v, "b", 0, 1);
    EXPECT_EQ(b, v);
    EXPECT_EQ(b->op, I_VARIABLE);
    EXPECT_EQ(b->value.offset, 1);
    EXPECT_EQ(b->basetype, INT_TYPE);
    EXPECT_EQ(b->lvalue, 1);
    EXPECT_EQ(SizeofExpression(b), 2);

    PcodeNode* arr = member_access(variable("s2", struct_type()), "arr", 0, 1);
    EXPECT_EQ(arr->value.offset, 4);
    EXPECT_TRUE(is_array(arr));
    EXPECT_EQ(arr->lvalue, 0);

    // A bit field wraps the variable, moved to the field's byte 3, in an I_GETBITF that carries
    // bit offset 3 and width 2.
    PcodeNode* d = member_access(variable("s3", struct_type()), "d", 0, 1);
    EXPECT_EQ(d->op, I_GETBITF);
    EXPECT_EQ(d->basetype, CHAR_TYPE);
    EXPECT_EQ(d->bit_offset, 3);
    EXPECT_EQ(d->bit_width, 2);
    EXPECT_EQ(d->lvalue, 1);
    EXPECT_EQ(d->kids[0]->value.offset, 3);
}

TEST_F(MemberAccess, MembersStayWhereTheStructureIs) {
    // A structure in ROM or in far RAM passes its location and range on to its members.
    PcodeNode* v = variable("romtab", struct_type(ROM_LOCATION, NEAR_RANGE));
    PcodeNode* b = member_access(v, "b", 0, 1);
    EXPECT_EQ(get_node_location(b), ROM_LOCATION);
    PcodeNode* a = member_access(variable("romtab2", struct_type(ROM_LOCATION, NEAR_RANGE)), "a", 0, 1);
    EXPECT_EQ(get_node_location(a), ROM_LOCATION);
    PcodeNode* far = member_access(variable("farvar", struct_type(RAM_LOCATION, FAR_RANGE)), "b", 0, 1);
    EXPECT_EQ(get_node_range(far), FAR_RANGE);
}

TEST_F(MemberAccess, ArrowThroughAPointer) {
    PcodeNode* p = variable("p", with(struct_type(), list_of({pointer()})));
    // Selector 1 is '->'. b is read 16 bits wide through the near RAM pointer, which is advanced
    // by an 8-bit add of b's offset, 1.
    PcodeNode* b = member_access(p, "b", 1, 5);
    ASSERT_EQ(b->op, I_RD16_RAM8);
    EXPECT_EQ(b->basetype, INT_TYPE);
    EXPECT_EQ(b->lvalue, 1);
    ASSERT_EQ(b->kids[0]->op, I_ADD8U);
    EXPECT_EQ(b->kids[0]->kids[0], p);
    EXPECT_EQ(b->kids[0]->kids[1]->op, I_CONSTANT8);
    EXPECT_EQ(b->kids[0]->kids[1]->value.const_value, 1);

    // A member at offset 0 is read straight through the pointer.
    PcodeNode* a = member_access(variable("q", with(struct_type(), list_of({pointer()}))), "a", 1, 5);
    EXPECT_EQ(a->op, I_RD8_RAM8);
    EXPECT_EQ(a->kids[0]->op, I_VARIABLE);

    // A bit field is read through the pointer advanced to its byte.
    PcodeNode* bf = member_access(variable("r", with(struct_type(), list_of({pointer()}))), "d", 1, 5);
    ASSERT_EQ(bf->op, I_GETBITF_RAM8);
    EXPECT_EQ(bf->basetype, CHAR_TYPE);
    EXPECT_EQ(bf->bit_offset, 3);
    ASSERT_EQ(bf->kids[0]->op, I_ADD8U);
    EXPECT_EQ(bf->kids[0]->kids[1]->value.const_value, 3);

    // An array member decays to a pointer to its first element.
    PcodeNode* arr = member_access(variable("t", with(struct_type(), list_of({pointer()}))), "arr", 1, 5);
    // Here the add itself is the result: an rvalue pointer to char, marked decayed.
    EXPECT_EQ(arr->op, I_ADD8U);
    EXPECT_TRUE(is_pointer(arr));
    EXPECT_EQ(arr->lvalue, 0);
    EXPECT_EQ(arr->decayed, 1);
    EXPECT_EQ(pointee_size_of_node(arr), 1);
}

TEST_F(MemberAccess, FarStructurePointerKeepsItsWidth) {
    // A pointer to a far structure under the small model: the member is
    // reached through a 16-bit pointer too.
    PcodeNode* p = variable("fp", with(struct_type(RAM_LOCATION, FAR_RANGE), list_of({pointer()})));
    // The far pointee makes both the add and the read the 16-bit RAM forms instead of the 8-bit
    // ones.
    PcodeNode* b = member_access(p, "b", 1, 5);
    EXPECT_EQ(b->op, I_RD16_RAM16);
    EXPECT_EQ(b->kids[0]->op, I_ADD16RAM);
}

TEST_F(MemberAccess, DotOnAStructureHeldByItsAddress) {
    PcodeNode* p = variable("p", with(struct_type(), list_of({pointer()})));
    // Dereferencing a structure pointer returns the pointer node marked is_address and sized as
    // the whole structure. So '.' on it reads through the pointer as '->' does.
    PcodeNode* object = dereference(p);
    EXPECT_EQ(object, p);
    EXPECT_EQ(object->is_address, 1);
    EXPECT_EQ(SizeofExpression(object), s->size);
    PcodeNode* b = member_access(object, "b", 0, 5);
    EXPECT_EQ(b->op, I_RD16_RAM8);
    EXPECT_EQ(b->kids[0]->op, I_ADD8U);
}

TEST_F(MemberAccess, AddressedVariableFoldsTheOffset) {
    // (&s)->b is s at offset 1.
    PcodeNode* v = variable("s", struct_type());
    // Taking the address and following it cancel out, leaving the named-variable form at offset 1.
    PcodeNode* b = member_access(address_of(v), "b", 1, 5);
    EXPECT_EQ(b, v);
    EXPECT_EQ(b->value.offset, 1);
    EXPECT_EQ(b->basetype, INT_TYPE);
    EXPECT_EQ(b->lvalue, 1);
}

TEST_F(MemberAccess, UnnamedUnionMemberHasItsRealOffset) {
    SueDef* o = outer_with_unnamed_union();
    Type t = basic(NO_TYPE);
    t.SUE_def = o;
    // b's offset 1 is the union's place in O, not b's 0 inside the union.
    PcodeNode* b = member_access(variable("o", t), "b", 0, 1);
    EXPECT_EQ(b->value.offset, 1);
    EXPECT_EQ(b->basetype, INT_TYPE);
}

TEST_F(MemberAccess, Errors) {
    SueDef* incomplete = define_tag("I", SUE_STRUCT_TYPE);
    Type it = basic(NO_TYPE);
    it.SUE_def = incomplete;
    struct Case {
        const char* source;
        PcodeNode* node;
        const char* member;
        int selector;
        int message;
    } cases[] = {
        {"s->a (s not a pointer)", variable("e1", struct_type()), "a", 1, 1006},
        {"ip->x", variable("e2", with(i, list_of({pointer()}))), "x", 1, 1006},
        {"pp->x (struct S **pp)", variable("e3", with(struct_type(), list_of({pointer(), pointer()}))), "x", 1, 1006},
        {"p.a (p a pointer)", variable("e4", with(struct_type(), list_of({pointer()}))), "a", 0, 1018},
        {"i.a (i an int)", variable("e5", i), "a", 0, 1018},
        {"s.zz", variable("e6", struct_type()), "zz", 0, 1042},
        {"p->zz", variable("e7", with(struct_type(), list_of({pointer()}))), "zz", 1, 1042},
        {"incomplete.a", variable("e8", it), "a", 0, 1030},
        {"incomplete->a", variable("e9", with(it, list_of({pointer()}))), "a", 1, 1030},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.source);
        capture();
        // On each error, member_access returns its operand unchanged and shows exactly one
        // diagnostic.
        EXPECT_EQ(member_access(k.node, k.member, k.selector, 1), k.node);
        EXPECT_EQ(reported(), std::vector<int>{k.message});
    }
    capture();
    // Selector 2 is neither '.' nor '->', and it abandons compilation by exception after showing
    // 999.
    EXPECT_THROW(member_access(variable("e10", struct_type()), "a", 2, 1), AbandonCompilation);
    EXPECT_EQ(reported(), std::vector<int>{999});
}

}  // namespace
