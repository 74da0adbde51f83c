// Operators: opcodes by width, signedness and pointer kind, folding in the
// operands' own width, pointer arithmetic, indexing and the diagnostics of
// each operator.
#include <gtest/gtest.h>

#include "expression_fixture.h"
#include "semantic/assign.h"
#include "semantic/cast.h"
#include "source/tokens.h"

namespace semantic_test {
namespace {

// Fixture that declares file-scope scalars, data and program-memory pointers, a data-memory int
// array and a program-memory int array, then opens a function body in which each test builds its
// expressions.
class OperatorTest : public ExpressionTest {
public:
    void SetUp() override {
        ExpressionTest::SetUp();
        // The four scalar objects c, uc, i and u cover both signednesses at 8 and 16 bits, as the
        // 8- and 16-bit opcodes built on them below show.
        c = global("c", basic(CHAR_TYPE));
        uc = global("uc", basic(UNSIGNED_CHAR_TYPE));
        i = global("i", basic(INT_TYPE));
        u = global("u", basic(UNSIGNED_TYPE));
        p = global("p", with(basic(INT_TYPE), list_of({pointer()})));
        cp = global("cp", with(basic(CHAR_TYPE), list_of({pointer()})));
        // rip and rcp point into program memory; their arithmetic renders as ADD16ROM and
        // ADD24ROM, so the element type decides the pointer's width.
        rip = global("rip", with(basic(INT_TYPE, ROM_LOCATION), list_of({pointer()})));
        rcp = global("rcp", with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()})));
        // a lies in data memory and tab in program memory; both index to byte offsets of 2 per int
        // element.
        a = global("a", with(basic(INT_TYPE), list_of({array(10)})));
        tab = global("tab", with(basic(INT_TYPE, ROM_LOCATION), list_of({array(10)})));
        open_function();
    }
    // Set anew in SetUp for every test; row lambdas reach them through the fixture reference they
    // receive, since a captureless lambda stored as a plain function pointer cannot capture.
    Symbol *c, *uc, *i, *u, *p, *cp, *rip, *rcp, *a, *tab;
};

TEST_F(OperatorTest, ArithmeticStaysInTheOperandsWidth) {
    // Each row pairs a captureless function that builds one expression from the fixture with the
    // exact rendering that expression must produce.
    struct Row {
        PcodeNode* (*make)(OperatorTest&);
        const char* tree;
    } rows[] = {
        {[](OperatorTest& t) { return assignment_expression(t.var(t.c), additive_expression(t.var(t.c), signed_c(1), '+'), '='); },
         "MOV8(VARIABLE c, ADD8S(VARIABLE c, CONSTANT8 c 1))"},
        {[](OperatorTest& t) { return additive_expression(t.var(t.uc), t.var(t.i), '+'); },
         "ADD16S(I8UTOI16S(VARIABLE uc), VARIABLE i)"},
        {[](OperatorTest& t) { return multiplicative_expression(t.var(t.u), t.var(t.c), '/'); },
         "DIV16U(VARIABLE u, I8STOI16U(VARIABLE c))"},
        {[](OperatorTest& t) { return multiplicative_expression(t.var(t.c), t.var(t.c), '%'); },
         "MOD8S(VARIABLE c, VARIABLE c)"},
        {[](OperatorTest& t) { return shift_expression(t.var(t.i), t.var(t.u), RIGHT_OP); },
         "SHR16(VARIABLE i, I16UTOI8U(VARIABLE u))"},
        {[](OperatorTest& t) { return shift_expression(t.var(t.c), t.var(t.c), LEFT_OP); },
         "SHL8(VARIABLE c, VARIABLE c)"},
        {[](OperatorTest& t) { return relational_expression(t.var(t.c), t.var(t.uc), LE_OP); },
         "LTE8U(I8STOI8U(VARIABLE c), VARIABLE uc)"},
        {[](OperatorTest& t) { return relational_expression(t.var(t.i), signed_c(5), '>'); },
         "GT16S(VARIABLE i, CONSTANT16 i 5)"},
        {[](OperatorTest& t) { return equality_expression(t.var(t.u), t.var(t.u), NE_OP); },
         "NE16U(VARIABLE u, VARIABLE u)"},
        {[](OperatorTest& t) { return bitwise_expression(t.var(t.uc), t.var(t.i), '^'); },
         "XOR16(I8UTOI16S(VARIABLE uc), VARIABLE i)"},
        {[](OperatorTest& t) { return do_unary_expression(t.var(t.i), '~'); }, "NOT16(VARIABLE i)"},
        {[](OperatorTest& t) { return do_unary_expression(t.var(t.uc), '-'); },
         "MUL8U(VARIABLE uc, CONSTANT8 uc 255)"},
        {[](OperatorTest& t) { return do_unary_expression(t.var(t.i), '!'); }, "LNOT16(VARIABLE i)"},
        {[](OperatorTest& t) { return do_unary_expression(equality_expression(t.var(t.c), t.var(t.c), EQ_OP), '!'); },
         "NE8S(VARIABLE c, VARIABLE c)"},
        {[](OperatorTest& t) { return increment(t.var(t.c), POST_INCREMENT); }, "PSTINC8S(VARIABLE c)"},
        {[](OperatorTest& t) { return increment(t.var(t.u), PRE_DECREMENT); }, "PREDEC16U(VARIABLE u)"},
        {[](OperatorTest& t) { return increment(t.var(t.rcp), POST_DECREMENT); }, "PSTDEC24ROM(VARIABLE rcp)"},
    };
    // Each rendering names the opcode with width and signedness: uc + i widens uc to 16-bit signed
    // first, c <= uc converts c to 8-bit unsigned instead of widening, and a shift count is
    // narrowed to 8 bits whatever its type. Negating uc multiplies by 255, which is -1 modulo 256,
    // and !(c == c) folds into the opposite comparison NE8S.
    for (const Row& r : rows) EXPECT_EQ(render(r.make(*this)), r.tree);
}

// Adding 0 or multiplying by 1 returns the operand's own node, multiplying by 0 or taking % 1
// yields a zero constant of i's type, and none of the four emits a statement.
TEST_F(OperatorTest, IdentitiesKeepTheOperand) {
    EXPECT_EQ(render(additive_expression(var(i), signed_c(0), '+')), "VARIABLE i");
    EXPECT_EQ(render(multiplicative_expression(var(i), signed_c(1), '*')), "VARIABLE i");
    EXPECT_EQ(render(multiplicative_expression(var(i), signed_c(0), '*')), "CONSTANT16 i 0");
    EXPECT_EQ(render(multiplicative_expression(var(i), signed_c(1), '%')), "CONSTANT16 i 0");
    EXPECT_EQ(statement_count(), 0);
}

TEST_F(OperatorTest, IdentitiesTakeTheWiderType) {
    // c + (int)0 is an int: the char is widened, not returned as it is.
    PcodeNode* zero = cast_to(basic(INT_TYPE), signed_c(0));
    PcodeNode* one = cast_to(basic(INT_TYPE), signed_c(1));
    // The constant is the wider operand here, so the identity result is c converted to int rather
    // than c itself; division by 1 follows the same rule.
    EXPECT_EQ(render(additive_expression(var(c), zero, '+')), "I8STOI16S(VARIABLE c)");
    EXPECT_EQ(render(multiplicative_expression(var(c), one, '*')), "I8STOI16S(VARIABLE c)");
    EXPECT_EQ(render(multiplicative_expression(var(c), one, '/')), "I8STOI16S(VARIABLE c)");
}

TEST_F(OperatorTest, AConstantResultKeepsTheOperandsSideEffects) {
    // x * 0 and x % 1 still evaluate x.
    PcodeNode* r = multiplicative_expression(increment(var(i), POST_INCREMENT), signed_c(0), '*');
    EXPECT_EQ(render(r), "CONSTANT16 i 0");
    r = multiplicative_expression(increment(var(c), PRE_INCREMENT), signed_c(1), '%');
    EXPECT_EQ(render(r), "CONSTANT8 c 0");
    // The increments in the dropped operands are moved into the statement list in the order the
    // expressions were built, so their side effects survive although both results are constants.
    EXPECT_EQ(statements(), "PSTINC16S(VARIABLE i); PREINC8S(VARIABLE c)");
}

// Each row folds at build time in the type the operands already have, with no promotion to int:
// 200 + 100 in unsigned char is 300 - 256 = 44, while casting 200 to int first keeps 300.
TEST_F(OperatorTest, ConstantsFoldInTheirOwnWidth) {
    struct Row {
        PcodeNode* tree;
        const char* folded;
    } rows[] = {
        {additive_expression(unsigned_c(200), unsigned_c(100), '+'), "CONSTANT8 uc 44"},
        {additive_expression(cast_to(basic(INT_TYPE), unsigned_c(200)), unsigned_c(100), '+'), "CONSTANT16 i 300"},
        {multiplicative_expression(signed_c(7), do_unary_expression(signed_c(3), '-'), '%'), "CONSTANT8 c 1"},
        {multiplicative_expression(do_unary_expression(signed_c(7), '-'), signed_c(2), '/'), "CONSTANT8 c -3"},
        {shift_expression(do_unary_expression(signed_c(1), '-'), signed_c(1), RIGHT_OP), "CONSTANT8 c 127"},
        {do_unary_expression(unsigned_c(200), '-'), "CONSTANT8 uc 56"},
        {multiplicative_expression(cast_to(basic(INT_TYPE), signed_c(-32767 - 1)), signed_c(-1), '/'),
         "CONSTANT16 i -32768"},
        {multiplicative_expression(cast_to(basic(INT_TYPE), signed_c(-32767 - 1)), signed_c(-1), '%'),
         "CONSTANT16 i 0"},
        {relational_expression(signed_c(3), signed_c(5), '<'), "CONSTANT16 i 1"},
        {equality_expression(signed_c(3), signed_c(5), EQ_OP), "CONSTANT8 c 0"},
        {bitwise_expression(unsigned_c(0xF0), signed_c(0x3C), '&'), "CONSTANT8 uc 48"},
        {do_unary_expression(signed_c(0), '!'), "CONSTANT8 c 1"},
    };
    // Traced: 7 % -3 is 1 and -7 / 2 is -3, both truncating toward zero; -1 >> 1 gives 127, the
    // 8-bit pattern 0xFF shifted as unsigned to 0x7F; -200 in 8 unsigned bits is 256 - 200 = 56;
    // -32768 / -1 would be 32768, which wraps to -32768 in 16 bits, with remainder 0; 0xF0 & 0x3C
    // is 0x30, 48. A relational result folds to an int constant, an equality result to a char
    // constant.
    for (const Row& r : rows) EXPECT_EQ(render(r.tree), r.folded);
}

// Builds a two-byte struct object s with no basic type of its own, then checks that each misuse
// reports exactly one message number; several different misuses share a number, so the rows pin
// the number each operator chooses.
TEST_F(OperatorTest, OperandDiagnostics) {
    SueDef* sd = enter_tag("sd");
    sd->type = SUE_STRUCT_TYPE;
    sd->size = 2;
    Type st = basic(NO_TYPE);
    st.SUE_def = sd;
    Symbol* s = global("s", st);
    struct Row {
        PcodeNode* (*make)(OperatorTest&, Symbol*);
        int message;
    } rows[] = {
        {[](OperatorTest& t, Symbol* s) { return multiplicative_expression(t.var(s), t.var(t.i), '*'); }, 1070},
        {[](OperatorTest& t, Symbol*) { return multiplicative_expression(t.var(t.i), t.value(t.p), '%'); }, 1070},
        {[](OperatorTest& t, Symbol*) { return multiplicative_expression(t.var(t.i), signed_c(0), '/'); }, 1017},
        {[](OperatorTest& t, Symbol* s) { return additive_expression(t.var(s), t.var(t.i), '+'); }, 1003},
        {[](OperatorTest& t, Symbol*) { return additive_expression(t.value(t.p), t.value(t.p), '+'); }, 1038},
        {[](OperatorTest& t, Symbol*) { return additive_expression(t.var(t.i), t.value(t.p), '-'); }, 1002},
        {[](OperatorTest& t, Symbol*) { return shift_expression(t.var(t.i), t.value(t.p), LEFT_OP); }, 1038},
        {[](OperatorTest& t, Symbol*) { return relational_expression(t.value(t.p), t.value(t.cp), '<'); }, 1097},
        {[](OperatorTest& t, Symbol*) { return equality_expression(t.value(t.p), t.var(t.i), EQ_OP); }, 1097},
        {[](OperatorTest& t, Symbol*) { return bitwise_expression(t.var(t.i), t.value(t.p), '|'); }, 1038},
        {[](OperatorTest& t, Symbol*) { return index_expression(t.var(t.i), t.var(t.i)); }, 1005},
        {[](OperatorTest& t, Symbol*) { return do_unary_expression(t.var(t.i), '*'); }, 1058},
        {[](OperatorTest& t, Symbol* s) { return do_unary_expression(t.var(s), '!'); }, 1080},
        {[](OperatorTest& t, Symbol*) { return do_unary_expression(t.value(t.p), '-'); }, 1002},
        {[](OperatorTest& t, Symbol*) { return do_unary_expression(t.value(t.p), '~'); }, 1038},
        {[](OperatorTest& t, Symbol*) { return do_unary_expression(additive_expression(t.var(t.i), t.var(t.i), '+'), '&'); }, 1044},
        {[](OperatorTest&, Symbol*) { return increment(signed_c(1), PRE_INCREMENT); }, 1044},
        {[](OperatorTest& t, Symbol*) { return assignment_expression(t.value(t.a), t.var(t.i), '='); }, 1044},
        {[](OperatorTest& t, Symbol*) { return assignment_expression(t.var(t.cp), t.var(t.p), '='); }, 1097},
    };
    // capture is called for each row so reported holds only that row's messages; the streamed
    // number labels a failing row in the test output.
    for (const Row& r : rows) {
        capture();
        r.make(*this, s);
        EXPECT_EQ(reported(), std::vector<int>{r.message}) << r.message;
    }
}

// A const-qualified int object reports a message when incremented, unlike the unqualified globals
// in the other tests.
TEST_F(OperatorTest, ConstObjectsCannotBeIncremented) {
    Type ct = basic(INT_TYPE);
    ct.qualifier = CONST_SQUAL;
    Symbol* k = global("k", ct);
    capture();
    increment(var(k), POST_INCREMENT);
    EXPECT_EQ(reported(), std::vector<int>{1008});
}

// The small model is set first; in it an int data pointer is 8 bits wide, as each ADD8U below
// shows.
TEST_F(OperatorTest, PointerArithmeticByKind) {
    set_model(Model::Small);
    struct Row {
        Symbol* OperatorTest::*pointer;
        PcodeNode* (*offset)();
        const char* tree;
    } rows[] = {
        {&OperatorTest::p, [] { return signed_c(1); }, "ADD8U(VARIABLE p, CONSTANT8 uc 2)"},
        {&OperatorTest::rip, [] { return signed_c(1); }, "ADD16ROM(VARIABLE rip, CONSTANT16 u 1)"},
        {&OperatorTest::rcp, [] { return signed_c(1); }, "ADD24ROM(VARIABLE rcp, CONSTANT16 u 1)"},
        // 200 * 2 wraps at 8 bits: data-memory offsets are bytes within a bank.
        {&OperatorTest::p, [] { return unsigned_c(200); }, "ADD8U(VARIABLE p, CONSTANT8 uc 144)"},
    };
    // An int data pointer steps 2 bytes per element, so p + 1 adds 2, while both program-memory
    // pointers add the element count 1 unscaled; the unsigned offset 200 is 400 bytes, which wraps
    // to 400 - 256 = 144.
    for (const Row& r : rows) EXPECT_EQ(render(additive_expression(value(this->*r.pointer), r.offset(), '+')), r.tree);
    // (p + 2) + 3 is one addition of 5 elements.
    PcodeNode* q = additive_expression(additive_expression(value(rip), signed_c(2), '+'), signed_c(3), '+');
    EXPECT_EQ(render(q), "ADD16ROM(VARIABLE rip, CONSTANT16 u 5)");
    // A variable offset is scaled and narrowed to the data pointer's 8 bits.
    EXPECT_EQ(render(additive_expression(value(p), var(i), '-')),
              "SUB8U(VARIABLE p, MUL8U(I8STOI8U(I16STOI8S(VARIABLE i)), CONSTANT8 uc 2))");
    // The increment node carries its step in bytes, 2 for an int element.
    EXPECT_EQ(increment(var(p), PRE_INCREMENT)->step, 2);
}

// In the compact model a far data pointer renders as ADD16RAM, yet its offset stays an 8-bit
// unsigned constant: 200 elements of 2 bytes wrap to 144 as in the small model.
TEST_F(OperatorTest, FarDataPointersAddAnUnsignedByte) {
    set_model(Model::Compact);
    Symbol* fp = global("fp", with(basic(INT_TYPE, RAM_LOCATION, FAR_RANGE), list_of({pointer(RAM_LOCATION, FAR_RANGE)})));
    EXPECT_EQ(render(additive_expression(value(fp), unsigned_c(200), '+')), "ADD16RAM(VARIABLE fp, CONSTANT8 uc 144)");
}

// Subtracting int data pointers divides the byte difference by the element size 2, char pointers
// need no division, and the 24-bit program-memory char pointer uses its own DIFF24ROM opcode.
TEST_F(OperatorTest, PointerDifferenceCountsElements) {
    EXPECT_EQ(render(additive_expression(value(p), value(p), '-')),
              "DIV8S(SUB8U(VARIABLE p, VARIABLE p), CONSTANT8 c 2)");
    EXPECT_EQ(render(additive_expression(value(cp), value(cp), '-')), "SUB8U(VARIABLE cp, VARIABLE cp)");
    // Program-memory words: a 2-byte element is one word, no division.
    EXPECT_EQ(render(additive_expression(value(rip), value(rip), '-')), "SUB16U(VARIABLE rip, VARIABLE rip)");
    EXPECT_EQ(render(additive_expression(value(rcp), value(rcp), '-')), "DIFF24ROM(VARIABLE rcp, VARIABLE rcp)");
}

// A constant index folds into the variable's address: 3 elements of 2 bytes give a+6, an lvalue
// with an empty declarator list. A variable index into tab instead takes tab's address, widens the
// char index to 16 unsigned bits, adds it unscaled and reads through the sum.
TEST_F(OperatorTest, ConstantIndexIsAnOffsetInBytes) {
    PcodeNode* e = index_expression(value(a), signed_c(3));
    EXPECT_EQ(render(e), "VARIABLE a+6");
    EXPECT_EQ(e->lvalue, 1);
    EXPECT_FALSE(e->declarator_list);
    // tab[3] and *(tab + 3) designate the same program-memory word.
    EXPECT_EQ(render(index_expression(value(tab), signed_c(3))), "VARIABLE tab+6");
    PcodeNode* d = do_unary_expression(additive_expression(value(tab), signed_c(3), '+'), '*');
    EXPECT_EQ(render(d), "VARIABLE tab+6");
    // A variable index reads through the scaled pointer.
    EXPECT_EQ(render(index_expression(value(tab), var(c))),
              "RD16_ROM16(ADD16ROM(REF_ROM16(VARIABLE tab), I8STOI16U(VARIABLE c)))");
}

// Both the addition and the increment on a pointer to a 3-byte program-memory struct report, each
// with message number 0.
TEST_F(OperatorTest, OddElementsCannotBeReachedThroughWordPointers) {
    SueDef* three = enter_tag("three");
    three->type = SUE_STRUCT_TYPE;
    three->size = 3;
    Type st = basic(NO_TYPE, ROM_LOCATION);
    st.SUE_def = three;
    Symbol* r3 = global("r3", with(st, list_of({pointer()})));
    capture();
    additive_expression(value(r3), var(i), '+');
    increment(var(r3), POST_INCREMENT);
    EXPECT_EQ(reported(), (std::vector<int>{0, 0}));
}

// Taking the array's address clears its decayed flag and yields REF_RAM8, & followed by * cancels
// back to the variable, and * through a program-memory char pointer becomes an 8-bit read from a
// 24-bit address.
TEST_F(OperatorTest, AddressesAndIndirection) {
    PcodeNode* addr = do_unary_expression(value(a), '&');
    EXPECT_EQ(addr->decayed, 0);
    EXPECT_EQ(render(addr), "REF_RAM8(VARIABLE a)");
    EXPECT_EQ(render(do_unary_expression(do_unary_expression(var(i), '&'), '*')), "VARIABLE i");
    EXPECT_EQ(render(do_unary_expression(value(rcp), '*')), "RD8_ROM24(VARIABLE rcp)");
    // *p for a pointer to an array is the row: a pointer to its elements.
    Symbol* pa = global("pa", with(basic(INT_TYPE), list_of({pointer(), array(4)})));
    PcodeNode* row = do_unary_expression(value(pa), '*');
    EXPECT_EQ(render(row), "VARIABLE pa");
    EXPECT_TRUE(is_pointer(row));
}

// Comparing a pointer with 0 for equality, on either side, becomes a logical NOT of the pointer,
// and ! on a pointer gives the same tree; != 0 keeps a full comparison against an unsigned char
// zero. An equality result's basetype is unsigned char.
TEST_F(OperatorTest, EqualityShortForms) {
    EXPECT_EQ(render(equality_expression(value(rcp), signed_c(0), EQ_OP)), "LNOT24(VARIABLE rcp)");
    EXPECT_EQ(render(equality_expression(signed_c(0), value(p), EQ_OP)), "LNOT8(VARIABLE p)");
    EXPECT_EQ(render(equality_expression(value(p), signed_c(0), NE_OP)), "NE8U(VARIABLE p, CONSTANT8 uc 0)");
    EXPECT_EQ(render(do_unary_expression(value(rcp), '!')), "LNOT24(VARIABLE rcp)");
    EXPECT_EQ(equality_expression(var(c), var(c), EQ_OP)->basetype, UNSIGNED_CHAR_TYPE);
}

// Each sizeof is preceded by sizeof_begin here; an array operand counts all its elements, 10 chars
// give 10 and 10 ints give 20, rather than a decayed pointer's size, and each result is an
// unsigned char constant.
TEST_F(OperatorTest, SizeofCountsTheDecayedArray) {
    Symbol* s10 = global("s10", with(basic(CHAR_TYPE), list_of({array(10)})));
    sizeof_begin();
    EXPECT_EQ(render(sizeof_expression(value(s10))), "CONSTANT8 uc 10");
    sizeof_begin();
    EXPECT_EQ(render(sizeof_expression(value(a))), "CONSTANT8 uc 20");
    sizeof_begin();
    EXPECT_EQ(render(sizeof_type(basic(LONG_TYPE))), "CONSTANT8 uc 4");
}

// The bit-field is built by hand as a one-bit GETBITF node marked as an lvalue, the shape that &
// must refuse.
TEST_F(OperatorTest, TheAddressOfABitFieldIsRefused) {
    PcodeNode* field = pcode_new(I_GETBITF, var(uc), nullptr, 7);
    field->basetype = UNSIGNED_CHAR_TYPE;
    field->bit_width = 1;
    field->lvalue = 1;
    capture();
    PcodeNode* r = do_unary_expression(field, '&');
    EXPECT_EQ(reported(), std::vector<int>{1044});
    // On refusal exactly one message is reported and the operand node itself is returned.
    EXPECT_EQ(r, field);
    // A one-bit field compared with 1 is the field itself.
    EXPECT_EQ(render(equality_expression(field, signed_c(1), EQ_OP)), "GETBITF(VARIABLE uc)");
}

TEST_F(OperatorTest, CompoundAssignmentEvaluatesItsTargetOnce) {
    // a[i++] += 1: the element's address goes into a temporary first.
    PcodeNode* r = assignment_expression(index_expression(value(a), increment(var(i), POST_INCREMENT)), signed_c(1),
                                         ADD_ASSIGN);
    // The statements allocate an 8-bit register and store the element's address in it, with i's
    // post-increment inside that single store so it runs once.
    EXPECT_EQ(statements(),
              "ALLOCREG8(REG8); MOV8(REG8, ADD8U(REF_RAM8(VARIABLE a), MUL8U(I8STOI8U(I16STOI8S(PSTINC16S(VARIABLE i))), "
              "CONSTANT8 uc 2)))");
    // The assignment writes through REG8 the sum of 1 and the value read through REG8, so the
    // address computation is not repeated.
    EXPECT_EQ(render(r), "LD16_RAM8(REG8, ADD16S(CONSTANT16 i 1, RD16_RAM8(REG8)))");
    EXPECT_EQ(r->kids[0], r->kids[1]->kids[1]->kids[0]);  // one temporary
    // Without side effects the target is simply read again.
    EXPECT_EQ(render(assignment_expression(var(c), var(c), MUL_ASSIGN)), "MOV8(VARIABLE c, MUL8S(VARIABLE c, VARIABLE c))");
}

// conditional_type converts both operand nodes in place and returns their common type through rt:
// 1 and 1000 agree on int, so the 8-bit constant 1 becomes CONSTANT16.
TEST_F(OperatorTest, ConditionalOperandsAgreeOnOneType) {
    PcodeNode* x = signed_c(1);
    PcodeNode* y = signed_c(1000);
    Type rt;
    ASSERT_TRUE(conditional_type(x, y, rt));
    EXPECT_EQ(rt.basetype, INT_TYPE);
    EXPECT_EQ(render(x), "CONSTANT16 i 1");  // the true branch is converted too
    PcodeNode* n = signed_c(0);
    PcodeNode* q = value(p);
    ASSERT_TRUE(conditional_type(n, q, rt));
    // A zero constant against a pointer becomes an unsigned char zero, and the common type is the
    // pointer.
    EXPECT_EQ(render(n), "CONSTANT8 uc 0");
    EXPECT_TRUE(is_pointer(rt));
    PcodeNode* r1 = value(rcp);
    PcodeNode* r2 = value(rcp);
    capture();
    conditional_type(r1, r2, rt);  // a 3-byte value has no temporary
    EXPECT_EQ(reported(), std::vector<int>{0});
    PcodeNode* s1 = value(p);
    PcodeNode* s2 = var(i);
    capture();
    // A pointer against an int has no common type: the call returns false and reports one message.
    EXPECT_FALSE(conditional_type(s1, s2, rt));
    EXPECT_EQ(reported(), std::vector<int>{1097});
}

}  // namespace
}  // namespace semantic_test
