// Calls, `&&`/`||` and operands that are never evaluated: the statements
// they leave in the function's list, in order.
#include <gtest/gtest.h>

#include "expression_fixture.h"
#include "semantic/assign.h"
#include "source/tokens.h"

namespace semantic_test {
namespace {

// Fixture with a char global c, int globals x, y and z, two one-parameter int functions f and g
// and a two-parameter int function h. It then opens a function, so the statements an expression
// leaves behind go to that function's list, which statements() renders and statement_list()
// returns.
class CallTest : public ExpressionTest {
public:
    void SetUp() override {
        ExpressionTest::SetUp();
        c = global("c", basic(CHAR_TYPE));
        x = global("x", basic(INT_TYPE));
        y = global("y", basic(INT_TYPE));
        z = global("z", basic(INT_TYPE));
        f = function_symbol("f", basic(INT_TYPE), {basic(INT_TYPE)});
        g = function_symbol("g", basic(INT_TYPE), {basic(INT_TYPE)});
        h = function_symbol("h", basic(INT_TYPE), {basic(INT_TYPE), basic(INT_TYPE)});
        open_function();
    }
    // Copies the arguments in order into a List. No arguments passes nullptr instead of an empty
    // list, the same as call_expression(var(x), nullptr) in ArgumentDiagnostics.
    PcodeNode* call(Symbol* fn, std::initializer_list<PcodeNode*> args) {
        List<PcodeNode*> list;
        for (PcodeNode* a : args) *list.append() = a;
        return call_expression(var(fn), args.size() ? &list : nullptr);
    }
    Symbol *c, *x, *y, *z, *f, *g, *h;
};

// The argument goes into the statement list as an ARG16, while the call itself stays in the
// returned tree, so the argument sits directly before the statement that uses the call.
TEST_F(CallTest, ACallAloneKeepsItsArgumentsRightBeforeIt) {
    PcodeNode* r = assignment_expression(var(x), call(f, {signed_c(1)}), '=');
    EXPECT_EQ(statements(), "ARG16(CONSTANT16 i 1)");
    EXPECT_EQ(render(r), "MOV16(VARIABLE x, CALL(REF_ROM16(VARIABLE f)))");
    // The ARG16 is the last statement. It carries its position among the arguments and a link to
    // the matching parameter in f's first declarator.
    PcodeNode* arg = *statement_list()->last();
    EXPECT_EQ(arg->arg_index, 0);
    EXPECT_EQ(arg->param, f->declarator_list->first()->arguments->first());
}

TEST_F(CallTest, CallsInsideExpressionsAreMovedIntoLocals) {
    // x = f(1) + g(2): each result is saved right after its own arguments,
    // in a local of the calling function (g may overwrite the temporary
    // area while f's result waits).
    PcodeNode* left = call(f, {signed_c(1)});
    PcodeNode* right = call(g, {signed_c(2)});
    PcodeNode* r = assignment_expression(var(x), additive_expression(left, right, '+'), '=');
    // g's result is named __result_1 and f's is named __result_2. SettlingOrderDoesNotMatter shows
    // that settling f first numbers it 1, so here the right operand was settled first, yet f's
    // statements still come first.
    EXPECT_EQ(statements(),
              "ARG16(CONSTANT16 i 1); DECLARATION; MOV16(VARIABLE __result_2, CALL(REF_ROM16(VARIABLE f))); "
              "ARG16(CONSTANT16 i 2); DECLARATION; MOV16(VARIABLE __result_1, CALL(REF_ROM16(VARIABLE g)))");
    EXPECT_EQ(render(r), "MOV16(VARIABLE x, ADD16S(VARIABLE __result_2, VARIABLE __result_1))");
    // The first MOV16 in the list stores f's result. The check compares the symbol itself, not
    // only its rendered name.
    PcodeNode* first_move = nullptr;
    for (PcodeNode* n : *statement_list())
        if (!first_move && n->op == I_MOV16) first_move = n;
    ASSERT_NE(first_move, nullptr);
    // f's local on the left, static like other locals by default.
    EXPECT_EQ(r->kids[1]->kids[0]->value.symbol, first_move->kids[0]->value.symbol);
    EXPECT_EQ(first_move->kids[0]->value.symbol->storage_class, STATIC_CLASS);
}

// Settling f and then g numbers their results 1 and 2. Either way, each call's statements follow
// the order in which the calls were built.
TEST_F(CallTest, SettlingOrderDoesNotMatter) {
    PcodeNode* first = call(f, {signed_c(1)});
    PcodeNode* second = call(g, {signed_c(2)});
    call_operand(first);
    call_operand(second);
    EXPECT_EQ(statements(),
              "ARG16(CONSTANT16 i 1); DECLARATION; MOV16(VARIABLE __result_1, CALL(REF_ROM16(VARIABLE f))); "
              "ARG16(CONSTANT16 i 2); DECLARATION; MOV16(VARIABLE __result_2, CALL(REF_ROM16(VARIABLE g)))");
    // A call's result is moved once; a node that is not a call is left alone.
    EXPECT_EQ(call_operand(first), first);
    PcodeNode* v = var(x);
    EXPECT_EQ(call_operand(v), v);
}

TEST_F(CallTest, AnOperandEvaluatedLaterCannotDisturbWaitingArguments) {
    // x = y * z + f(c): f's result is taken before y * z is computed.
    PcodeNode* product = multiplicative_expression(var(y), var(z), '*');
    PcodeNode* r = assignment_expression(var(x), additive_expression(product, call(f, {var(c)}), '+'), '=');
    EXPECT_EQ(statements(),
              "ARG16(I8STOI16S(VARIABLE c)); DECLARATION; MOV16(VARIABLE __result_1, CALL(REF_ROM16(VARIABLE f)))");
    // The local holding the call's result is the left operand of ADD16S, and the product is the
    // right operand.
    EXPECT_EQ(render(r), "MOV16(VARIABLE x, ADD16S(VARIABLE __result_1, MUL16S(VARIABLE y, VARIABLE z)))");
}

// Both inner results are stored before any of h's own ARG16 statements. Those are then emitted
// from the last argument to the first: __result_1 (g, the second argument) comes before __result_2
// (f).
TEST_F(CallTest, NestedCallArgumentsDoNotInterleave) {
    call(h, {call(f, {signed_c(1)}), call(g, {signed_c(2)})});
    EXPECT_EQ(statements(),
              "ARG16(CONSTANT16 i 1); DECLARATION; MOV16(VARIABLE __result_2, CALL(REF_ROM16(VARIABLE f))); "
              "ARG16(CONSTANT16 i 2); DECLARATION; MOV16(VARIABLE __result_1, CALL(REF_ROM16(VARIABLE g))); "
              "ARG16(VARIABLE __result_1); ARG16(VARIABLE __result_2)");
    List<PcodeNode*>& list = *statement_list();
    PcodeNode* last = *list.last();
    EXPECT_EQ(last->arg_index, 0);  // the first argument is passed last
}

// A constant 0 on the left of && makes the right operand dead. Calls built there leave no
// statements, and the division by zero reports nothing. logical_end folds the whole expression to
// 0 and clears the dead state. release_temporaries adds nothing afterwards either.
TEST_F(CallTest, DeadOperandsLeaveNothingBehind) {
    logical_begin(signed_c(0), AND_OP);
    EXPECT_TRUE(short_circuit_dead());
    PcodeNode* inner = call(f, {call(g, {signed_c(1)})});
    capture();
    multiplicative_expression(var(x), signed_c(0), '/');  // never evaluated: no 1017
    EXPECT_EQ(reported(), std::vector<int>{});
    PcodeNode* r = logical_end(inner);
    EXPECT_FALSE(short_circuit_dead());
    EXPECT_EQ(render(r), "CONSTANT8 uc 0");
    EXPECT_EQ(statements(), "");
    release_temporaries();
    EXPECT_EQ(statements(), "");

    // Inside sizeof, neither the call nor the post-increment leaves a statement. The result is
    // int's size, 2, as an unsigned char constant.
    sizeof_begin();
    PcodeNode* s = sizeof_expression(call(f, {increment(var(x), POST_INCREMENT)}));
    EXPECT_EQ(render(s), "CONSTANT8 uc 2");
    EXPECT_EQ(statements(), "");
}

// 1 || c folds to 1. For 5 && c only the right side decides, so the result is a test of c against
// 0.
TEST_F(CallTest, ConstantLeftOperands) {
    logical_begin(signed_c(1), OR_OP);
    EXPECT_EQ(render(logical_end(var(c))), "CONSTANT8 uc 1");
    logical_begin(signed_c(5), AND_OP);
    EXPECT_EQ(render(logical_end(var(c))), "NE8S(VARIABLE c, CONSTANT8 c 0)");
}

// When neither side leaves statements, a single LAND node of type unsigned char is the result, and
// no register or label is used.
TEST_F(CallTest, PureOperandsGiveOneShortCircuitNode) {
    logical_begin(relational_expression(var(x), var(y), '<'), AND_OP);
    PcodeNode* r = logical_end(equality_expression(var(c), signed_c(3), EQ_OP));
    EXPECT_EQ(render(r), "LAND(LT16S(VARIABLE x, VARIABLE y), EQ8S(VARIABLE c, CONSTANT8 c 3))");
    EXPECT_EQ(r->basetype, UNSIGNED_CHAR_TYPE);
    release_temporaries();
    EXPECT_EQ(statements(), "");
}

// The call's argument statement must not run when c is 0, so the code branches into an allocated
// REG8. If c is 0, it jumps to label_0 and sets 0. Otherwise it passes the argument; a nonzero
// call result jumps to label_1 and sets 1, and a zero result falls through to label_0 and sets 0.
TEST_F(CallTest, OperandsWithStatementsBranch) {
    logical_begin(var(c), AND_OP);
    PcodeNode* r = logical_end(call(f, {signed_c(1)}));
    EXPECT_EQ(statements(),
              "ALLOCREG8(REG8); IF ->##label_0(LNOT8(VARIABLE c)); ARG16(CONSTANT16 i 1); "
              "IF ->##label_1(CALL(REF_ROM16(VARIABLE f))); LABEL ##label_0; MOV8(REG8, CONSTANT8 c 0); "
              "GOTO ->##label_2; LABEL ##label_1; MOV8(REG8, CONSTANT8 c 1); LABEL ##label_2");
    EXPECT_EQ(render(r), "REG8");
    EXPECT_EQ(r->basetype, UNSIGNED_CHAR_TYPE);
}

// With ||, a true c and a nonzero call result both jump to label_0, which sets 1. The fall-through
// path sets 0 and skips past it.
TEST_F(CallTest, OrBranchesToTheSetLabel) {
    logical_begin(var(c), OR_OP);
    logical_end(call(f, {signed_c(1)}));
    EXPECT_EQ(statements(),
              "ALLOCREG8(REG8); IF ->##label_0(VARIABLE c); ARG16(CONSTANT16 i 1); "
              "IF ->##label_0(CALL(REF_ROM16(VARIABLE f))); MOV8(REG8, CONSTANT8 c 0); GOTO ->##label_1; "
              "LABEL ##label_0; MOV8(REG8, CONSTANT8 c 1); LABEL ##label_1");
}

// The codes seen here: 1000 when the argument count does not match the parameters, 1001 when an
// int constant goes to a pointer parameter, and 1007 when the called expression is the variable x,
// which is not a function.
TEST_F(CallTest, ArgumentDiagnostics) {
    Type const_int = basic(INT_TYPE);
    const_int.qualifier = CONST_SQUAL;
    Symbol* k = function_symbol("k", basic(VOID_TYPE), {const_int});
    Symbol* none = function_symbol("none", basic(INT_TYPE), {}, false);
    Symbol* pointer_taker =
        function_symbol("pointer_taker", basic(VOID_TYPE), {with(basic(INT_TYPE), list_of({pointer()}))});
    capture();
    call(f, {signed_c(1), signed_c(2)});
    EXPECT_EQ(reported(), std::vector<int>{1000});
    capture();
    // A const parameter restricts the function's body, not its callers.
    call(k, {signed_c(1)});
    EXPECT_EQ(reported(), std::vector<int>{});
    capture();
    call(pointer_taker, {signed_c(1)});
    EXPECT_EQ(reported(), std::vector<int>{1001});
    capture();
    call(none, {signed_c(1)});  // declared without parameters: no arguments
    EXPECT_EQ(reported(), std::vector<int>{1000});
    capture();
    call_expression(var(x), nullptr);
    EXPECT_EQ(reported(), std::vector<int>{1007});
}

// Calling the unknown name q reports 2006 and creates a file-scope symbol of type IMPLICIT_SYMBOL
// returning int. Its parameter list is taken from the two arguments of this first call, so a later
// one-argument call reports 1000.
TEST_F(CallTest, UndeclaredFunctionsAreDeclaredByTheirFirstCall) {
    List<PcodeNode*> two;
    *two.append() = signed_c(1);
    *two.append() = var(x);
    capture();
    PcodeNode* r = call_expression(identifier_node(nullptr, "q"), &two);
    EXPECT_EQ(reported(), std::vector<int>{2006});
    Symbol* q = lookup_file("q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->type, IMPLICIT_SYMBOL);
    EXPECT_EQ(r->basetype, INT_TYPE);
    ASSERT_TRUE(q->declarator_list->first()->arguments);
    EXPECT_EQ(q->declarator_list->first()->arguments->count, 2);
    capture();
    call(q, {signed_c(1)});
    EXPECT_EQ(reported(), std::vector<int>{1000});
    // A placeholder for a name that has meanwhile been declared at file scope
    // calls that function.
    PcodeNode* early = identifier_node(nullptr, "q");
    capture();
    PcodeNode* later = call_expression(early, &two);
    EXPECT_EQ(reported(), std::vector<int>{2006});
    EXPECT_EQ(later->op, I_CALL);
    // The call's first kid is the REF_ROM16, and its kid is the VARIABLE node that names q.
    EXPECT_EQ(later->kids[0]->kids[0]->value.symbol, q);
}

// The parameter is a pointer to rom char, so the int constant 0 is passed as a three-byte ARG24
// rather than the ARG16 its own type would give.
TEST_F(CallTest, ArgumentsAreSizedByThePrototype) {
    Symbol* s = function_symbol("s", basic(VOID_TYPE), {with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()}))});
    call(s, {signed_c(0)});
    EXPECT_EQ(statements(), "ARG24(CONSTANT16 u 0)");
}

}  // namespace
}  // namespace semantic_test
