// Conversions, assignment and casts: the opcode tables, compile-time
// conversion of constants, the compatibility rules of assignment and the
// first-match order of casts with their diagnostics.
#include <gtest/gtest.h>

#include <limits>

#include "expression_fixture.h"
#include "semantic/assign.h"
#include "semantic/cast.h"
#include "semantic/size.h"
#include "source/tokens.h"

namespace semantic_test {
namespace {

// Opcode names read source width and sign, then target. Same width with differing sign still needs
// a node (I_I8STOI8U, I_I16STOI16U). Same width and sign need none (0), as do float to long double
// and any row from NO_TYPE. The double target shares the F opcodes of float.
TEST(ConversionOpcode, FollowsWidthAndSignedness) {
    struct Row {
        uint8_t from, to;
        int op;
    } rows[] = {
        {CHAR_TYPE, INT_TYPE, I_I8STOI16S},
        {UNSIGNED_CHAR_TYPE, INT_TYPE, I_I8UTOI16S},
        {CHAR_TYPE, UNSIGNED_CHAR_TYPE, I_I8STOI8U},
        {INT_TYPE, UNSIGNED_CHAR_TYPE, I_I16STOI8U},
        {UNSIGNED_TYPE, CHAR_TYPE, I_I16UTOI8S},
        {INT_TYPE, UNSIGNED_TYPE, I_I16STOI16U},
        {UNSIGNED_SHORT_TYPE, LONG_TYPE, I_I16UTOI32S},
        {LONG_TYPE, UNSIGNED_CHAR_TYPE, I_I32STOI8U},
        {INT_TYPE, SHORT_TYPE, 0},
        {UNSIGNED_TYPE, UNSIGNED_SHORT_TYPE, 0},
        {CHAR_TYPE, CHAR_TYPE, 0},
        {CHAR_TYPE, FLOAT_TYPE, I_I8STOF},
        {UNSIGNED_LONG_TYPE, DOUBLE_TYPE, I_I32UTOF},
        {FLOAT_TYPE, UNSIGNED_TYPE, I_FTOI16U},
        {FLOAT_TYPE, LONG_DOUBLE_TYPE, 0},
        {NO_TYPE, INT_TYPE, 0},
    };
    // The types are printed as int because a uint8_t would be streamed as a character.
    for (const Row& r : rows)
        EXPECT_EQ(arithmetic_conversion_opcode(r.from, r.to), r.op) << int(r.from) << " -> " << int(r.to);
}

// Adds nothing to ExpressionTest.
class ConvertTest : public ExpressionTest {};

TEST_F(ConvertTest, ConstantsAreConvertedWithoutANode) {
    // u = -1 for an unsigned u: the constant becomes 65535 at compile time.
    PcodeNode* n = convert_arithmetic(UNSIGNED_TYPE, signed_c(-1));
    EXPECT_EQ(render(n), "CONSTANT16 u 65535");
    // 1000 to unsigned char keeps the low byte.
    EXPECT_EQ(render(convert_arithmetic(UNSIGNED_CHAR_TYPE, signed_c(1000))), "CONSTANT8 uc 232");
    // A negative value stays negative in a 32-bit constant. By contrast, 1000 to unsigned char is
    // 1000 - 3*256 = 232.
    EXPECT_EQ(render(convert_arithmetic(LONG_TYPE, signed_c(-2))), "CONSTANT32 l -2");
}

// usual_conversion replaces the node pointers a and b in place. Only the operand whose type code
// is lower (c < uc < i < u) is wrapped. Equal types are left alone, and afterwards both operands
// share one basetype.
TEST_F(ConvertTest, UsualConversionWidensTheSmallerCode) {
    Symbol* c = global("c", basic(CHAR_TYPE));
    Symbol* uc = global("uc", basic(UNSIGNED_CHAR_TYPE));
    Symbol* i = global("i", basic(INT_TYPE));
    Symbol* u = global("u", basic(UNSIGNED_TYPE));
    struct Row {
        Symbol *a, *b;
        const char *ra, *rb;
    } rows[] = {
        {c, c, "VARIABLE c", "VARIABLE c"},
        {c, uc, "I8STOI8U(VARIABLE c)", "VARIABLE uc"},
        {c, i, "I8STOI16S(VARIABLE c)", "VARIABLE i"},
        {i, uc, "VARIABLE i", "I8UTOI16S(VARIABLE uc)"},
        {i, u, "I16STOI16U(VARIABLE i)", "VARIABLE u"},
    };
    for (const Row& r : rows) {
        PcodeNode* a = var(r.a);
        PcodeNode* b = var(r.b);
        usual_conversion(a, b);
        EXPECT_EQ(render(a), r.ra);
        EXPECT_EQ(render(b), r.rb);
        EXPECT_EQ(a->basetype, b->basetype);
    }
}

// --- Assignment -------------------------------------------------------------------

TEST_F(ConvertTest, NullPointerConstantTakesThePointersSizeClass) {
    // Zero assigned to a data pointer becomes an unsigned 8-bit constant moved by MOV8.
    Symbol* p = global("p", with(basic(CHAR_TYPE), list_of({pointer()})));
    Symbol* rp = global("rp", with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()})));
    EXPECT_EQ(render(assign(var(p), signed_c(0), true)), "MOV8(VARIABLE p, CONSTANT8 uc 0)");
    // A 24-bit program-memory pointer: a 16-bit zero, stored by MOV24.
    EXPECT_EQ(render(assign(var(rp), signed_c(0), true)), "MOV24(VARIABLE rp, CONSTANT16 u 0)");
}

// capture() before each assignment restarts collection, so reported() holds only that assignment's
// diagnostic numbers. A string literal decays to a program-memory pointer, which matches rp but
// reports 1097 for p. A store into the const int k also reports 1097.
TEST_F(ConvertTest, AssignmentCompatibility) {
    open_function();
    SueDef* big = enter_tag("big");
    big->type = SUE_STRUCT_TYPE;
    big->size = 5;
    Type bt = basic(NO_TYPE);
    bt.SUE_def = big;
    Symbol* s1 = global("s1", bt);
    Symbol* s2 = global("s2", bt);
    Symbol* p = global("p", with(basic(CHAR_TYPE), list_of({pointer()})));
    Symbol* rp = global("rp", with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()})));
    Type ct = basic(INT_TYPE);
    ct.qualifier = CONST_SQUAL;
    Symbol* k = global("k", ct);

    capture();
    PcodeNode* copy = assign(var(s1), var(s2), true);  // five bytes: copied as a block
    EXPECT_EQ(reported(), std::vector<int>{});
    EXPECT_EQ(render(copy), "BLKCPY(REF_RAM8(VARIABLE s1), REF_RAM8(VARIABLE s2))");
    // step carries the byte count of the block copy, here the structure's size of 5.
    EXPECT_EQ(copy->step, 5);
    capture();
    assign(var(p), decay(string_literal_node("abc")), true);  // data pointer, string in program memory
    EXPECT_EQ(reported(), std::vector<int>{1097});
    capture();
    PcodeNode* ok = assign(var(rp), decay(string_literal_node("abc")), true);
    EXPECT_EQ(reported(), std::vector<int>{});
    EXPECT_EQ(ok->op, I_MOV24);
    capture();
    assign(var(k), signed_c(1), true);
    EXPECT_EQ(reported(), std::vector<int>{1097});
}

// A two-byte structure moves as 16 bits. A store through the pointer is one LD16_RAM8 over the
// pointer and the source, while a read is an RD16_RAM8 under an ordinary MOV16.
TEST_F(ConvertTest, StructuresThroughPointersAreReadAndWritten) {
    SueDef* pair = enter_tag("pair");
    pair->type = SUE_STRUCT_TYPE;
    pair->size = 2;
    Type st = basic(NO_TYPE);
    st.SUE_def = pair;
    Symbol* s = global("s", st);
    Symbol* ps = global("ps", with(st, list_of({pointer()})));
    // *ps = s stores through the pointer; s = *ps reads through it.
    EXPECT_EQ(render(assignment_expression(do_unary_expression(var(ps), '*'), var(s), '=')),
              "LD16_RAM8(VARIABLE ps, VARIABLE s)");
    EXPECT_EQ(render(assignment_expression(var(s), do_unary_expression(var(ps), '*'), '=')),
              "MOV16(VARIABLE s, RD16_RAM8(VARIABLE ps))");
}

// A structure no move carries is copied as a block between two addresses:
// through pointers, into array elements, and for each link of a chain (the
// second copy reads the first one's destination). Three- and four-byte
// structures go the same way where no move pattern reaches them: stored
// through a pointer, or four bytes read through one.
TEST_F(ConvertTest, LargeStructuresAreCopiedAsBlocks) {
    // The function context gives statement_list() a list to append to, which the chained copy
    // below needs.
    open_function();
    // Builds a structure type of the given byte size under a new tag.
    auto tag = [](const char* name, int32_t size) {
        SueDef* sue = enter_tag(name);
        sue->type = SUE_STRUCT_TYPE;
        sue->size = size;
        Type t = basic(NO_TYPE);
        t.SUE_def = sue;
        return t;
    };
    Type big = tag("big", 6);
    Type three = tag("three", 3);
    Type four = tag("four", 4);
    Symbol* a = global("a", big);
    Symbol* b = global("b", big);
    Symbol* c = global("c", big);
    Symbol* pb = global("pb", with(big, list_of({pointer()})));
    Symbol* t3 = global("t3", three);
    Symbol* u3 = global("u3", three);
    Symbol* p3 = global("p3", with(three, list_of({pointer()})));
    Symbol* t4 = global("t4", four);
    Symbol* p4 = global("p4", with(four, list_of({pointer()})));
    capture();
    EXPECT_EQ(render(assignment_expression(do_unary_expression(var(pb), '*'), var(a), '=')),
              "BLKCPY(VARIABLE pb, REF_RAM8(VARIABLE a))");
    EXPECT_EQ(render(assignment_expression(var(a), do_unary_expression(var(pb), '*'), '=')),
              "BLKCPY(REF_RAM8(VARIABLE a), VARIABLE pb)");
    // Inner is built first and is not yet part of any statement.
    PcodeNode* inner = assignment_expression(var(b), var(c), '=');
    List<PcodeNode*>* list = statement_list();
    ASSERT_NE(list, nullptr);
    const int32_t before = list->count;
    EXPECT_EQ(render(assignment_expression(var(a), inner, '=')), "BLKCPY(REF_RAM8(VARIABLE a), REF_RAM8(VARIABLE b))");
    // The chained copy appends the inner copy b = c as its own statement, exactly one, and the
    // outer copy then reads from b's address.
    ASSERT_EQ(list->count, before + 1);
    EXPECT_EQ(*list->last(), inner);
    // Three bytes stored through a pointer and four bytes read through one have no move pattern,
    // so they are block copies too.
    EXPECT_EQ(render(assignment_expression(do_unary_expression(var(p3), '*'), var(t3), '=')),
              "BLKCPY(VARIABLE p3, REF_RAM8(VARIABLE t3))");
    EXPECT_EQ(render(assignment_expression(var(t4), do_unary_expression(var(p4), '*'), '=')),
              "BLKCPY(REF_RAM8(VARIABLE t4), VARIABLE p4)");
    // Moves that have patterns stay moves.
    EXPECT_EQ(render(assignment_expression(var(t3), var(u3), '=')), "MOV24(VARIABLE t3, VARIABLE u3)");
    EXPECT_EQ(render(assignment_expression(var(t3), do_unary_expression(var(p3), '*'), '=')),
              "MOV24(VARIABLE t3, RD24_RAM8(VARIABLE p3))");
    // None of these copies reports a diagnostic.
    EXPECT_EQ(reported(), std::vector<int>{});
}

// --- Casts ---------------------------------------------------------------------------

TEST_F(ConvertTest, CastRules) {
    Symbol* p = global("p", with(basic(CHAR_TYPE), list_of({pointer()})));
    Symbol* i = global("i", basic(INT_TYPE));
    Type char_pointer = with(basic(CHAR_TYPE), list_of({pointer()}));
    Type rom_char_pointer = with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()}));

    // A data pointer becomes int through a conversion node from the 8-bit RAM pointer class.
    EXPECT_EQ(render(cast_to(basic(INT_TYPE), var(p))), "RAM8TOI16S(VARIABLE p)");
    // A constant cast to a pointer folds: 0x20 becomes the unsigned 8-bit constant 32 with no
    // node.
    EXPECT_EQ(render(cast_to(char_pointer, signed_c(0x20))), "CONSTANT8 uc 32");
    // A non-constant int becomes a pointer through a conversion node.
    EXPECT_EQ(render(cast_to(char_pointer, var(i))), "I16STORAM8(VARIABLE i)");
    EXPECT_EQ(render(cast_to(basic(INT_TYPE), signed_c(200))), "CONSTANT16 i 200");

    capture();
    cast_to(rom_char_pointer, var(p));  // a pointer's location cannot change
    // Only 1074 is reported, for the change of location.
    EXPECT_EQ(reported(), std::vector<int>{1074});

    capture();
    cast_to(with(basic(CHAR_TYPE), list_of({array(3)})), var(i));  // no cast to an array
    // Only 1039 is reported, for the array target.
    EXPECT_EQ(reported(), std::vector<int>{1039});

    // A constant pointer cast to int takes the constant opcode of int.
    PcodeNode* c = cast_to(basic(INT_TYPE), cast_to(char_pointer, signed_c(0x20)));
    EXPECT_EQ(render(c), "CONSTANT16 i 32");

    // A cast is not an lvalue.
    EXPECT_EQ(cast_to(basic(INT_TYPE), var(i))->lvalue, 0);
}

TEST_F(ConvertTest, StructureAndIntegerOfOneSizeAreRetyped) {
    SueDef* two = enter_tag("two");
    two->type = SUE_STRUCT_TYPE;
    two->size = 2;
    Type st = basic(NO_TYPE);
    st.SUE_def = two;
    Symbol* i = global("i", basic(INT_TYPE));
    // A two-byte structure and a two-byte int convert by retyping: the node stays the same
    // VARIABLE, and only its SUE_def now names the structure.
    PcodeNode* n = cast_to(st, var(i));
    EXPECT_EQ(render(n), "VARIABLE i");
    EXPECT_EQ(n->SUE_def, two);
    capture();
    cast_to(basic(CHAR_TYPE), cast_to(st, var(i)));  // 2 bytes to 1: not a scalar
    // The retyped structure is no scalar, so the cast to char reports 1080.
    EXPECT_EQ(reported(), std::vector<int>{1080});
}

TEST_F(ConvertTest, PointerConversionsWithoutCodeAreErrors) {
    // The large model is set before the far pointer is declared.
    set_model(Model::Large);
    Symbol* far_p = global("fp", with(basic(CHAR_TYPE), list_of({pointer(RAM_LOCATION, FAR_RANGE)})));
    Symbol* rom_ip = global("rip", with(basic(INT_TYPE, ROM_LOCATION), list_of({pointer()})));
    Type near_char = with(basic(CHAR_TYPE, RAM_LOCATION, NEAR_RANGE), list_of({pointer()}));
    Type rom_char = with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()}));
    capture();
    EXPECT_EQ(cast_to(near_char, var(far_p))->op, I_RAM16TORAM8);
    EXPECT_EQ(cast_to(rom_char, var(rom_ip))->op, I_ROM16TOROM24);
    // Both casts still produce their conversion nodes, but each reports an error that has only
    // text, which reported() lists as number 0.
    EXPECT_EQ(reported(), (std::vector<int>{0, 0}));  // free-text errors
}

// Conversions truncate toward zero (-2.7 to -2) and reduce out-of-range values modulo 2^32: 3e9 as
// a long is 3e9 - 4294967296 = -1294967296. Infinities and NaN become 0, and -1.0 to the 16-bit
// unsigned type is 65535.
TEST_F(ConvertTest, FloatingConstantsOutOfRangeConvertWithoutUndefinedBehaviour) {
    struct Row {
        float value;
        uint8_t type;
        int32_t expected;
    } rows[] = {
        {-2.7f, INT_TYPE, -2},
        {4294967296.0f + 8192.0f, UNSIGNED_LONG_TYPE, 8192},  // modulo 2^32
        {-4294967296.0f - 512.0f, UNSIGNED_LONG_TYPE, -512},
        {3e9f, LONG_TYPE, -1294967296},
        {std::numeric_limits<float>::infinity(), INT_TYPE, 0},
        {-std::numeric_limits<float>::infinity(), LONG_TYPE, 0},
        {std::numeric_limits<float>::quiet_NaN(), UNSIGNED_CHAR_TYPE, 0},
        {-1.0f, UNSIGNED_TYPE, 65535},
    };
    for (const Row& r : rows) {
        ConstValue c = make_float_constant(r.value);
        const_convert(c, r.type);
        // const_value_of returns the signed 32-bit pattern, so the unsigned long result of
        // -4294967296 - 512 compares as -512.
        EXPECT_EQ(const_value_of(c), r.expected) << r.value;
    }
}

}  // namespace
}  // namespace semantic_test
