// Addresses and indirection: the opcode by pointer kind and size, the
// pointer that describes the object itself, and constant pointer offsets.
#include "semantic/pointers.h"

#include "semantic/size.h"
#include "semantic_fixture.h"

using namespace semantic_test;

namespace {

class Pointers : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        create_file_scope();
    }
    PcodeNode* variable(const Type& t) {
        std::string name = "v" + std::to_string(serial_++);
        return pcode_new_variable(declare_symbol(name, &t, true, false), 1);
    }
    int serial_ = 0;
};

TEST_F(Pointers, AddressOfByLocationRangeAndSize) {
    struct Case {
        const char* source;
        Type type;
        int op;
    } cases[] = {
        {"char c", basic(CHAR_TYPE), I_REF_RAM8},
        {"far int i", basic(INT_TYPE, RAM_LOCATION, FAR_RANGE), I_REF_RAM16},
        {"rom char c", basic(CHAR_TYPE, ROM_LOCATION), I_REF_ROM24},
        {"rom int i", basic(INT_TYPE, ROM_LOCATION), I_REF_ROM16},
        {"int f()", with(basic(INT_TYPE), list_of({function()})), I_REF_ROM16},
        {"char * rom p", with(basic(CHAR_TYPE), list_of({pointer(ROM_LOCATION)})), I_REF_ROM24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PcodeNode* x = variable(c.type);
        PcodeNode* a = address_of(x);
        EXPECT_EQ(a->op, c.op);
        EXPECT_EQ(a->kids[0], x);
        EXPECT_TRUE(is_pointer(a));
        // The address points back at the object: dereferencing gives it again.
        Type pointed;
        type_from_node(pointed, a);
        pointed = derive_type(pointed);
        Type original;
        type_from_node(original, x);
        EXPECT_TRUE(same_type(pointed, original));
        EXPECT_EQ(get_type_location(pointed), get_node_location(x));
    }
}

TEST_F(Pointers, AddressOfAPointerAppendsToItsRun) {
    // &p for char * rom * p: the new pointer describes the new object and
    // the old ones keep their meaning.
    PcodeNode* p = variable(with(basic(CHAR_TYPE), list_of({pointer(ROM_LOCATION), pointer()})));
    PcodeNode* a = address_of(p);
    ASSERT_EQ(a->declarator_list->count, 3);
    Type pointed;
    type_from_node(pointed, a);
    pointed = derive_type(pointed);
    EXPECT_EQ(get_type_location(pointed), RAM_LOCATION);
    EXPECT_EQ(get_type_location(derive_type(pointed)), ROM_LOCATION);
}

TEST_F(Pointers, DereferenceReadsByKindAndSize) {
    struct Case {
        const char* source;
        Type type;
        int op;
    } cases[] = {
        {"char *p", with(basic(CHAR_TYPE), list_of({pointer()})), I_RD8_RAM8},
        {"int *p", with(basic(INT_TYPE), list_of({pointer()})), I_RD16_RAM8},
        {"far int *p", with(basic(INT_TYPE, RAM_LOCATION, FAR_RANGE), list_of({pointer()})), I_RD16_RAM16},
        {"rom char *p", with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()})), I_RD8_ROM24},
        {"rom int *p", with(basic(INT_TYPE, ROM_LOCATION), list_of({pointer()})), I_RD16_ROM16},
        {"rom char **p", with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer(), pointer()})), I_RD24_RAM8},
        // p points at a far object (the pointer written with far).
        {"rom char * far *p", with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer(RAM_LOCATION, FAR_RANGE), pointer()})),
         I_RD24_RAM16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PcodeNode* p = variable(c.type);
        PcodeNode* r = dereference(p);
        EXPECT_EQ(r->op, c.op);
        EXPECT_EQ(r->kids[0], p);
        EXPECT_EQ(r->lvalue, 1);
    }
}

TEST_F(Pointers, DereferenceKeepsTheConstOfWhatIsPointedAt) {
    // char * const * p: *p is const; char ** const p: *p is not.
    Declarator const_pointer = pointer(RAM_LOCATION, 0, CONST_SQUAL);
    PcodeNode* a = dereference(variable(with(basic(CHAR_TYPE), list_of({const_pointer, pointer()}))));
    EXPECT_TRUE(is_const(a));
    PcodeNode* b = dereference(variable(with(basic(CHAR_TYPE), list_of({pointer(), const_pointer}))));
    EXPECT_FALSE(is_const(b));
    EXPECT_TRUE(is_pointer(b));
}

TEST_F(Pointers, DereferenceSpecialCases) {
    // *&x is x.
    PcodeNode* x = variable(basic(INT_TYPE));
    PcodeNode* back = dereference(address_of(x));
    EXPECT_EQ(back, x);
    EXPECT_EQ(back->lvalue, 1);
    EXPECT_FALSE(back->declarator_list);
    // &*p is p, the read is discarded.
    PcodeNode* p = variable(with(basic(CHAR_TYPE), list_of({pointer()})));
    std::size_t live = pcode_live_nodes();
    PcodeNode* read = dereference(p);
    EXPECT_EQ(pcode_live_nodes(), live + 1);
    EXPECT_EQ(address_of(read), p);
    EXPECT_EQ(pcode_live_nodes(), live);
    // A function pointer stays as it is.
    PcodeNode* fp = variable(with(basic(INT_TYPE), list_of({pointer(), function()})));
    EXPECT_EQ(dereference(fp), fp);
    // A pointer to a row of an array gives the row as a pointer to its
    // elements.
    PcodeNode* rp = variable(with(basic(INT_TYPE), list_of({pointer(), array(3)})));
    PcodeNode* row = dereference(rp);
    EXPECT_EQ(row, rp);
    EXPECT_TRUE(is_pointer(row));
    EXPECT_EQ(row->declarator_list->count, 1);
    EXPECT_EQ(pointee_size_of_node(row), 2);
    EXPECT_EQ(row->lvalue, 0);
}

TEST_F(Pointers, ConstantOffsets) {
    struct Case {
        const char* source;
        Type type;
        int32_t bytes;
        int op;
        int32_t amount;
    } cases[] = {
        {"near", with(basic(INT_TYPE), list_of({pointer()})), 3, I_ADD8U, 3},
        {"far", with(basic(INT_TYPE, RAM_LOCATION, FAR_RANGE), list_of({pointer()})), 3, I_ADD16RAM, 3},
        {"rom int (words)", with(basic(INT_TYPE, ROM_LOCATION), list_of({pointer()})), 4, I_ADD16ROM, 2},
        {"rom char", with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()})), 5, I_ADD24ROM, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PcodeNode* p = variable(c.type);
        EXPECT_EQ(pointer_add_bytes(p, 0, 1), p);
        PcodeNode* sum = pointer_add_bytes(p, c.bytes, 1);
        EXPECT_EQ(sum->op, c.op);
        EXPECT_EQ(sum->kids[0], p);
        EXPECT_EQ(sum->kids[1]->value.const_value, c.amount);
        // A second offset is folded into the first.
        EXPECT_EQ(pointer_add_bytes(sum, c.bytes, 1), sum);
        EXPECT_EQ(sum->kids[1]->value.const_value, 2 * c.amount);
    }
    // An odd byte offset cannot be reached with a word address.
    PcodeNode* rp = variable(with(basic(INT_TYPE, ROM_LOCATION), list_of({pointer()})));
    capture();
    pointer_add_bytes(rp, 3, 1);
    EXPECT_EQ(reported(), std::vector<int>{0});
    // An addressed variable takes the offset itself.
    PcodeNode* v = variable(basic(INT_TYPE));
    PcodeNode* a = address_of(v);
    EXPECT_EQ(pointer_add_bytes(a, 6, 1), a);
    EXPECT_EQ(v->value.offset, 6);
}

}  // namespace
