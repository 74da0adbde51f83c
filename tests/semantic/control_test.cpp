// Statements and control flow: the layout of every statement in the
// statement list, condition negation, the break/continue/switch stacks and
// their diagnostics, labels and returns.
#include "semantic/control.h"

#include "semantic/struct.h"
#include "statement_fixture.h"

using namespace semantic_test;

namespace {

// Adds nothing to StatementTest; each test brackets its control calls between begin(), which
// returns the function symbol, and finish(f), which returns the text dump that is compared.
class Control : public StatementTest {};

// Every expected dump starts with this line and ends with one I_LABEL followed by the matching
// I_ENDFUNCTION line.
constexpr const char* head = "I_BEGINFUNCTION f frame=0\n";

// The I_IF jumps to its target when its test holds. So the condition a < b is emitted as its
// inverse a >= b (I_GTE16S), and a false a < b skips the body to L0, which if_end places.
TEST_F(Control, IfWithComparisonTestsTheInverse) {
    Symbol* f = begin();
    // if_begin returns the I_IF node; if_end needs it to place that node's target label.
    PcodeNode* n = if_begin(node(I_LT16S, var("a"), var("b")), 7);
    append_statement(var("x"));
    if_end(n, 8);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_IF -> L0\n"
                             "    I_GTE16S\n"
                             "        I_VARIABLE a\n"
                             "        I_VARIABLE b\n"
                             "I_VARIABLE x\n"
                             "I_LABEL L0\n"
                             "I_LABEL L1\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// A plain variable has no comparison to invert, so c is wrapped in I_LNOT16. The then-branch ends
// with a goto over the else branch to L1, and L0, the target of the failed test, starts the else
// branch.
TEST_F(Control, IfElseJumpsOverTheElseBranch) {
    Symbol* f = begin();
    PcodeNode* n = if_begin(var("c"), 7);
    append_statement(var("x"));
    // if_else places n's label L0 and returns the I_GOTO ending the then-branch. if_end must then
    // be given this jump rather than n, so that L1 lands after the else branch.
    PcodeNode* jump = if_else(n, 8);
    append_statement(var("y"));
    if_end(jump, 9);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_IF -> L0\n"
                             "    I_LNOT16\n"
                             "        I_VARIABLE c\n"
                             "I_VARIABLE x\n"
                             "I_GOTO -> L1\n"
                             "I_LABEL L0\n"
                             "I_VARIABLE y\n"
                             "I_LABEL L1\n"
                             "I_LABEL L2\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// while_top places L0 before the statements the condition needs, so the back-jump at the end of
// the body reruns the I_ARG8 before every test. A false n jumps to the exit L1.
TEST_F(Control, WhileRedoesTheConditionStatementsOnEveryIteration) {
    Symbol* f = begin();
    while_top(7);
    append_statement(node(I_ARG8, var("a")));  // a statement the condition needs
    while_begin(var("n"), 7);
    append_statement(var("x"));
    while_end(8);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_LABEL L0\n"
                             "I_ARG8\n"
                             "    I_VARIABLE a\n"
                             "I_IF -> L1\n"
                             "    I_LNOT16\n"
                             "        I_VARIABLE n\n"
                             "I_VARIABLE x\n"
                             "I_GOTO -> L0\n"
                             "I_LABEL L1\n"
                             "I_LABEL L2\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// With no body, no negation and no goto are produced: the loop is one uninverted test at L0 that
// jumps back to L0 while n holds.
TEST_F(Control, WhileWithEmptyBodyIsOneTestAtTheHead) {
    Symbol* f = begin();
    while_top(7);
    while_begin(var("n"), 7);
    while_end(7);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_LABEL L0\n"
                             "I_IF -> L0\n"
                             "    I_VARIABLE n\n"
                             "I_LABEL L1\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// Without while_top, while_begin places the top label itself. Constant 1 gives no test, only the
// body and a goto back to L0, with L1 as the exit. Constant 0 gives a goto to the exit L3 that
// skips the body, but the body and its back-jump to L2 are still emitted.
TEST_F(Control, WhileWithConstantConditions) {
    Symbol* f = begin();
    while_begin(constant(CHAR_TYPE, 1), 7);  // no while_top: placed here
    append_statement(var("x"));
    while_end(7);
    while_begin(constant(CHAR_TYPE, 0), 8);
    append_statement(var("y"));
    while_end(8);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_LABEL L0\n"
                             "I_VARIABLE x\n"
                             "I_GOTO -> L0\n"
                             "I_LABEL L1\n"
                             "I_LABEL L2\n"
                             "I_GOTO -> L3\n"
                             "I_VARIABLE y\n"
                             "I_GOTO -> L2\n"
                             "I_LABEL L3\n"
                             "I_LABEL L4\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// do_begin places the top L0, and do_condition places the continue label L1 before the condition's
// own statements, so a continue also reruns the I_ARG8. do_end emits an uninverted I_IF back to
// L0, then the exit L2.
TEST_F(Control, DoPlacesTheContinueLabelBeforeTheCondition) {
    Symbol* f = begin();
    do_begin(7);
    append_statement(var("x"));
    do_condition(8);
    append_statement(node(I_ARG8, var("a")));
    do_end(var("c"), 8);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_LABEL L0\n"
                             "I_VARIABLE x\n"
                             "I_LABEL L1\n"
                             "I_ARG8\n"
                             "    I_VARIABLE a\n"
                             "I_IF -> L0\n"
                             "    I_VARIABLE c\n"
                             "I_LABEL L2\n"
                             "I_LABEL L3\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// do_condition is not called here, yet each loop still gets top, continue and exit labels (L0 to
// L2, then L3 to L5). Constant 0 emits no jump at all. Constant 1 emits an unconditional goto to
// the top L3 after the continue label L4.
TEST_F(Control, DoWithConstantConditions) {
    Symbol* f = begin();
    do_begin(7);
    append_statement(var("x"));
    do_end(constant(CHAR_TYPE, 0), 7);  // falls out: no test
    do_begin(8);
    append_statement(var("y"));
    do_end(constant(CHAR_TYPE, 1), 8);  // loops for ever
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_LABEL L0\n"
                             "I_VARIABLE x\n"
                             "I_LABEL L1\n"
                             "I_LABEL L2\n"
                             "I_LABEL L3\n"
                             "I_VARIABLE y\n"
                             "I_LABEL L4\n"
                             "I_GOTO -> L3\n"
                             "I_LABEL L5\n"
                             "I_LABEL L6\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// The init runs once before L0. At L0 a false test (negated to GTE16S) jumps to the exit L1, and
// otherwise the goto enters the body at L2. The step is emitted before the body under L3 and jumps
// back to L0. The body ends with a goto to L3, so the step runs between iterations.
TEST_F(Control, ForLayout) {
    Symbol* f = begin();
    for_init(var("i"), 7);
    for_condition(node(I_LT16S, var("i"), var("n")), 7);
    for_step(var("s"), 7);
    append_statement(var("x"));
    for_end(8);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_VARIABLE i\n"
                             "I_LABEL L0\n"
                             "I_IF -> L1\n"
                             "    I_GTE16S\n"
                             "        I_VARIABLE i\n"
                             "        I_VARIABLE n\n"
                             "I_GOTO -> L2\n"
                             "I_LABEL L3\n"
                             "I_VARIABLE s\n"
                             "I_GOTO -> L0\n"
                             "I_LABEL L2\n"
                             "I_VARIABLE x\n"
                             "I_GOTO -> L3\n"
                             "I_LABEL L1\n"
                             "I_LABEL L4\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// Null expressions drop the init statement, the I_IF and the step statement, but the goto layout
// of the loop stays: L0 goes to the body L1, the body goes to L2, and L2 goes back to L0.
TEST_F(Control, ForWithoutExpressionsHasNoTestAndNoStep) {
    Symbol* f = begin();
    for_init(nullptr, 7);
    for_condition(nullptr, 7);
    for_step(nullptr, 7);
    append_statement(var("x"));
    for_end(8);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_LABEL L0\n"
                             "I_GOTO -> L1\n"
                             "I_LABEL L2\n"
                             "I_GOTO -> L0\n"
                             "I_LABEL L1\n"
                             "I_VARIABLE x\n"
                             "I_GOTO -> L2\n"
                             "I_LABEL L3\n"
                             "I_LABEL L4\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// The body comes first, behind a goto to the dispatch L0. Case labels L1 to L4 and default L5 sit
// inside it, and the break and the end of the body both jump to the exit L6. At L0, I_SWITCH8
// carries the table flag, the default, exit and after labels, the largest value (max) and the
// first value. The I_CASE8 entries, one per case in order, follow at L7, then a goto to the
// default.
TEST_F(Control, SwitchDispatchesAfterTheBody) {
    Symbol* f = begin();
    switch_begin(7);
    for (int v : {0, 1, 2, 3}) {
        // The case values are 0 to 3, given as char constants in ascending order, which the first
        // table row below also covers.
        case_label(make_constant(CHAR_TYPE, static_cast<uint32_t>(v)), 8);
        append_statement(var("x"));
    }
    default_statement(9);
    break_statement(9);
    // switch_end receives the controlling expression only at the end, after every case label is
    // known.
    switch_end(var("u", basic(UNSIGNED_CHAR_TYPE)), 10);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_GOTO -> L0\n"
                             "I_LABEL L1\n"
                             "I_VARIABLE x\n"
                             "I_LABEL L2\n"
                             "I_VARIABLE x\n"
                             "I_LABEL L3\n"
                             "I_VARIABLE x\n"
                             "I_LABEL L4\n"
                             "I_VARIABLE x\n"
                             "I_LABEL L5\n"
                             "I_GOTO -> L6\n"
                             "I_GOTO -> L6\n"
                             "I_LABEL L0\n"
                             "I_SWITCH8 table=1 default=L5 exit=L6 after=L7 max=3 first=0\n"
                             "    I_VARIABLE u\n"
                             "I_LABEL L7\n"
                             "I_CASE8 -> L1 table=1\n"
                             "    I_CONSTANT8 0\n"
                             "I_CASE8 -> L2 table=1\n"
                             "    I_CONSTANT8 1\n"
                             "I_CASE8 -> L3 table=1\n"
                             "    I_CONSTANT8 2\n"
                             "I_CASE8 -> L4 table=1\n"
                             "    I_CONSTANT8 3\n"
                             "I_GOTO -> L5\n"
                             "I_LABEL L6\n"
                             "I_LABEL L8\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// The switch line of a switch over the given case values.
std::string switch_line(const std::string& dump) {
    // Returns an empty string when no switch was emitted. If no newline follows, find returns npos
    // and substr clamps the length to the end of the dump.
    std::size_t at = dump.find("I_SWITCH8");
    return at == std::string::npos ? "" : dump.substr(at, dump.find('\n', at) - at);
}

// One row: the case values in the order they are given, and the attribute text expected after
// "I_SWITCH8 ".
struct JumpTableCase {
    std::vector<int32_t> values;
    const char* attributes;
};

// Only the ascending runs of at least four values starting at zero or above get table=1: the
// reversed run, the three values and the run from -1 get 0. max is the largest value, first the
// first one given (3 for the reversed run). With n cases, L0 is the dispatch and L1 to Ln are the
// cases, so exit is L(n+1) and after is L(n+2), e.g. L5/L6 for four values.
TEST_F(Control, JumpTableNeedsFourConsecutiveNonNegativeValuesInOrder) {
    const JumpTableCase cases[] = {
        {{0, 1, 2, 3}, "table=1 default=(none) exit=L5 after=L6 max=3 first=0"},
        {{3, 2, 1, 0}, "table=0 default=(none) exit=L5 after=L6 max=3 first=3"},
        {{5, 6, 7}, "table=0 default=(none) exit=L4 after=L5 max=7 first=5"},
        {{-1, 0, 1, 2}, "table=0 default=(none) exit=L5 after=L6 max=2 first=-1"},
        {{10, 11, 12, 13, 14}, "table=1 default=(none) exit=L6 after=L7 max=14 first=10"},
    };
    for (const JumpTableCase& c : cases) {
        // Restarts the state so that label numbering begins again at L0 for each row.
        reset();
        Symbol* f = begin();
        switch_begin(7);
        for (int32_t v : c.values) case_label(signed_constant(v), 8);
        switch_end(var("u", basic(UNSIGNED_CHAR_TYPE)), 9);
        // The row's first value is printed on failure to tell the rows apart.
        EXPECT_EQ(switch_line(finish(f)), std::string("I_SWITCH8 ") + c.attributes) << c.values.front();
    }
}

// Two values pass only if both fit one 8-bit range, unsigned 0 to 255 or signed -128 to 127. So
// 200 with -5 fails although each value alone fits, and 256 and -129 fail on their own.
TEST_F(Control, CaseValuesMustFitEightBits) {
    struct RangeCase {
        int32_t a, b;
        bool accepted;
    };
    const RangeCase cases[] = {{200, -5, false}, {255, 0, true}, {-128, 127, true}, {256, 0, false}, {-129, 0, false}};
    for (const RangeCase& c : cases) {
        reset();
        Symbol* f = begin();
        switch_begin(7);
        case_label(signed_constant(c.a), 8);
        case_label(signed_constant(c.b), 8);
        switch_end(var("u", basic(UNSIGNED_CHAR_TYPE)), 9);
        // The switch is closed either way: a later break has nothing to
        // leave.
        break_statement(10);
        std::string dump = finish(f);
        // Every row reports 1048 for the break after the switch. Rejected rows report 1090 first,
        // since switch_end runs before the break.
        EXPECT_EQ(numbers(), c.accepted ? std::vector<int>{1048} : (std::vector<int>{1090, 1048}))
            << c.a << " " << c.b;
        // A rejected switch produces no I_SWITCH8 line at all.
        EXPECT_EQ(dump.find("I_SWITCH8") != std::string::npos, c.accepted);
    }
}

// Case constants of wider types still become I_CONSTANT8 entries and report nothing when their
// value fits eight bits. The int 200 keeps 200, and the two cases take L1 and L2 behind the
// dispatch label L0.
TEST_F(Control, WideCaseValueBecomesAnEightBitConstant) {
    Symbol* f = begin();
    switch_begin(7);
    case_label(make_constant(INT_TYPE, 200), 8);
    case_label(make_constant(CHAR_TYPE, 1), 8);
    switch_end(var("u", basic(UNSIGNED_CHAR_TYPE)), 9);
    switch_begin(10);
    // Cast to uint32_t, -3 is the bit pattern of 4294967293 in an int constant; the case entry
    // must come out as the 8-bit -3.
    case_label(make_constant(INT_TYPE, static_cast<uint32_t>(-3)), 11);
    switch_end(var("u", basic(UNSIGNED_CHAR_TYPE)), 12);
    std::string dump = finish(f);
    EXPECT_NE(dump.find("I_CASE8 -> L1 table=0\n    I_CONSTANT8 200\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("I_CASE8 -> L2 table=0\n    I_CONSTANT8 1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("    I_CONSTANT8 -3\n"), std::string::npos) << dump;
    EXPECT_TRUE(diagnostics.empty()) << diagnostics;
}

// Both outside-switch reports come from the first two calls. Inside the switch, the second case 1
// is a duplicate and the second default is extra, and the continue is misplaced because only a
// switch encloses it. The break after switch_end has nothing to leave. The EXPECT_LT checks
// require the last four messages to appear in call order.
TEST_F(Control, SwitchDiagnosticsInOrder) {
    Symbol* f = begin();
    case_label(signed_constant(1), 7);  // outside any switch
    default_statement(7);
    switch_begin(8);
    case_label(signed_constant(1), 9);
    case_label(signed_constant(1), 10);
    default_statement(11);
    default_statement(12);
    continue_statement(13);  // a switch is no loop
    switch_end(var("u", basic(UNSIGNED_CHAR_TYPE)), 14);
    break_statement(15);
    finish(f);
    const std::string& shown_text = diagnostics;
    EXPECT_NE(shown_text.find("'case' outside switch statement"), std::string::npos);
    EXPECT_NE(shown_text.find("'default' outside switch statement"), std::string::npos);
    EXPECT_NE(shown_text.find("duplicate case label value '1'"), std::string::npos);
    EXPECT_NE(shown_text.find("extra 'default' statement in switch"), std::string::npos);
    EXPECT_NE(shown_text.find("misplaced 'continue' statement"), std::string::npos);
    EXPECT_NE(shown_text.find("misplaced 'break' statement"), std::string::npos);
    EXPECT_LT(shown_text.find("duplicate case label"), shown_text.find("extra 'default'"));
    EXPECT_LT(shown_text.find("extra 'default'"), shown_text.find("misplaced 'continue'"));
    EXPECT_LT(shown_text.find("misplaced 'continue'"), shown_text.find("misplaced 'break'"));
}

// With no case labels, no I_SWITCH8 is emitted: the dispatch at L0 only evaluates u as a statement
// and jumps to the default L1. The body ends with a goto to the exit L2.
TEST_F(Control, SwitchWithoutCasesDispatchesNothing) {
    Symbol* f = begin();
    switch_begin(7);
    default_statement(8);
    append_statement(var("x"));
    switch_end(var("u", basic(UNSIGNED_CHAR_TYPE)), 9);
    EXPECT_EQ(finish(f), std::string(head) +
                             "I_GOTO -> L0\n"
                             "I_LABEL L1\n"
                             "I_VARIABLE x\n"
                             "I_GOTO -> L2\n"
                             "I_LABEL L0\n"
                             "I_VARIABLE u\n"
                             "I_GOTO -> L1\n"
                             "I_LABEL L2\n"
                             "I_LABEL L3\n"
                             "I_ENDFUNCTION f frame=0\n");
}

// Inside the switch, break takes the switch's exit, while continue skips the switch and goes to
// the loop top. After switch_end, break takes the loop's exit again.
TEST_F(Control, BreakAndContinueInsideASwitchInsideALoop) {
    Symbol* f = begin();
    while_top(7);
    while_begin(var("n"), 7);
    switch_begin(8);
    case_label(signed_constant(1), 9);
    break_statement(9);     // leaves the switch
    continue_statement(9);  // goes to the loop's top
    switch_end(var("u", basic(UNSIGNED_CHAR_TYPE)), 10);
    break_statement(11);  // leaves the loop
    while_end(12);
    std::string dump = finish(f);
    // L0 top, L1 loop exit, L2 dispatch, L3 case, L4 switch exit.
    EXPECT_NE(dump.find("I_LABEL L3\nI_GOTO -> L4\nI_GOTO -> L0\nI_GOTO -> L4\nI_LABEL L2\n"), std::string::npos)
        << dump;
    // After the switch exit L4 come the loop's break to L1, while_end's back-jump to L0 and the
    // loop exit itself.
    EXPECT_NE(dump.find("I_LABEL L4\nI_GOTO -> L1\nI_GOTO -> L0\nI_LABEL L1\n"), std::string::npos) << dump;
}

TEST_F(Control, LabelsAndGotos) {
    Symbol* f = begin();
    goto_statement("later", 7);
    label_statement("later", 8);
    // The duplicate-label report takes its line from here, shown right-aligned as "t.c(   9)".
    set_current_line(9);
    label_statement("later", 9);  // defined twice
    goto_statement("nowhere", 10);
    Symbol* from_asm = declare_label("asm_only");
    from_asm->asm_label = 1;
    add_used_label(from_asm);
    set_current_line(20);
    std::string dump = finish(f, 20);
    const std::string& text = diagnostics;
    EXPECT_NE(text.find("t.c(   9): 1021: duplicate label 'later'"), std::string::npos) << text;
    EXPECT_NE(text.find("t.c(  20): 1105: unresolved label 'nowhere'"), std::string::npos) << text;
    EXPECT_EQ(text.find("asm_only"), std::string::npos) << text;
    EXPECT_EQ(dump, std::string(head) +
                        "I_GOTO -> later\n"
                        "I_LABEL later\n"
                        "I_GOTO -> nowhere\n"
                        "I_LABEL L0\n"
                        "I_ENDFUNCTION f frame=0\n");
}

// Each comparison becomes its inverse opcode over the very same operands, e.g. LT becomes GTE, not
// GT. The kids[0] check compares pointers, so no operand is rebuilt.
TEST_F(Control, NegateCondition) {
    Symbol* f = begin();
    struct NegateCase {
        int op, inverse;
    };
    const NegateCase cases[] = {{I_LT8U, I_GTE8U}, {I_GT16S, I_LTE16S}, {I_EQ24, I_NE24},  {I_NE32S, I_EQ32S},
                                {I_FLT, I_FGTE},   {I_FEQ, I_FNE},      {I_LTE32U, I_GT32U}};
    for (const NegateCase& c : cases) {
        PcodeNode* a = var("a");
        PcodeNode* n = negate_condition(node(c.op, a, var("b")));
        EXPECT_EQ(n->op, c.inverse) << pcode_opcode_name(c.op);
        EXPECT_EQ(n->kids[0], a);
    }
    // The 24-bit orderings have no inverse: a logical not over them.
    PcodeNode* lt24 = node(I_LT24, var("a"), var("b"));
    PcodeNode* n = negate_condition(lt24);
    EXPECT_EQ(n->op, I_LNOT8);
    EXPECT_EQ(n->kids[0], lt24);
    // A double negation disappears.
    PcodeNode* inner = var("a");
    // Negating a logical not returns the inner node itself, with no new node.
    EXPECT_EQ(negate_condition(node(I_LNOT16, inner)), inner);
    // Constants fold in place.
    EXPECT_EQ(negate_condition(constant(CHAR_TYPE, 0))->value.const_value, 1);
    EXPECT_EQ(negate_condition(constant(INT_TYPE, 300))->value.const_value, 0);
    // Other values by their size.
    EXPECT_EQ(negate_condition(var("c1", basic(CHAR_TYPE)))->op, I_LNOT8);
    EXPECT_EQ(negate_condition(var("l", basic(LONG_TYPE)))->op, I_LNOT32);
    EXPECT_EQ(negate_condition(var("fl", basic(FLOAT_TYPE)))->op, I_LNOTF);
    // A pointer to program-memory char; the I_LNOT24 over it yields an unsigned char result.
    PcodeNode* rom_pointer = var("rp", with(basic(CHAR_TYPE, ROM_LOCATION), list_of({pointer()})));
    PcodeNode* not24 = negate_condition(rom_pointer);
    EXPECT_EQ(not24->op, I_LNOT24);
    EXPECT_EQ(not24->basetype, UNSIGNED_CHAR_TYPE);
    finish(f);
}

// Each of the four statements with a structure condition (if, while, do, for) reports 1080 once.
// The final if over the scalar a adds nothing, so exactly four reports are expected.
TEST_F(Control, ConditionsMustBeScalar) {
    Symbol* f = begin();
    Type st = basic(NO_TYPE);
    st.SUE_def = define_tag("s", SUE_STRUCT_TYPE, {});
    PcodeNode* n = if_begin(var("sv", st), 7);
    if_end(n, 7);
    while_begin(var("sv", st), 8);
    while_end(8);
    do_begin(9);
    do_end(var("sv", st), 9);
    for_init(nullptr, 10);
    for_condition(var("sv", st), 10);
    for_step(nullptr, 10);
    for_end(10);
    if_end(if_begin(var("a"), 11), 11);
    finish(f);
    EXPECT_EQ(numbers(), (std::vector<int>{1080, 1080, 1080, 1080}));
}

}  // namespace
