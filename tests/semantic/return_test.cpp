// Return statements: conversion to the return type, the warnings for a
// missing or superfluous value, and values that cannot be returned.
#include "semantic/control.h"

#include "statement_fixture.h"

using namespace semantic_test;

namespace {

// Drives return_statement inside a function opened by begin() and closed by finish(), comparing
// the rendered statement list and the diagnostics kept aside. A value is converted to the return
// type. A value in a void function is dropped with a warning, and a bare return in an int function
// also warns. A value that cannot become the return type gives diagnostic 1097 and no return node.
class Return : public StatementTest {};

constexpr const char* head = "I_BEGINFUNCTION f frame=0\n";

TEST_F(Return, ReturnConvertsToTheReturnType) {
    Symbol* f = begin(INT_TYPE);
    // The char constant 5 is widened to the 16-bit int return type, as I_RET16 over I_CONSTANT16
    // 5.
    return_statement(constant(CHAR_TYPE, 5), 7);
    return_statement(nullptr, 8);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_RET16\n"
                             "    I_CONSTANT16 5\n"
                             "I_RET\n"
                             "    I_NOP\n"
                             "I_LABEL L0\n"
                             "I_ENDFUNCTION f frame=0\n");
    EXPECT_TRUE(shows("value expected for 'return'")) << diagnostics;
}

TEST_F(Return, ReturnOfValueInVoidFunctionIsDropped) {
    Symbol* f = begin(VOID_TYPE);
    return_statement(constant(CHAR_TYPE, 5), 7);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_RET\n"
                             "    I_NOP\n"
                             "I_LABEL L0\n"
                             "I_ENDFUNCTION f frame=0\n");
    EXPECT_TRUE(shows("return of value in 'void' function")) << diagnostics;
    EXPECT_EQ(get_error_count(), 0);
}

TEST_F(Return, ReturnOfUnassignableValue) {
    Symbol* f = begin(INT_TYPE);
    // A char pointer returned from an int function leaves only the label and the end in the dump.
    return_statement(var("p", with(basic(CHAR_TYPE), list_of({pointer()}))), 7);
    EXPECT_EQ(finish(f), std::string(head) + "I_LABEL L0\nI_ENDFUNCTION f frame=0\n");
    EXPECT_EQ(numbers(), std::vector<int>{1097});
}

}  // namespace
