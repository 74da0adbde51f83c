// Statements and control flow (see control.h).
//
// Each operation appends its trees at the end of the current function's
// statement list. The open constructs are kept on stacks: `loops` holds the
// labels of every open while/do/for, `switches` the case lists, `conditionals`
// the pieces of every open `?:`, and the break and continue stacks the
// innermost targets of `break` and `continue`. The grammar brackets them
// properly, so each end operation works on the top record.
#include "semantic/control.h"

#include <cstring>
#include <utility>
#include <vector>

#include "semantic/assign.h"
#include "semantic/cast.h"
#include "semantic/function.h"
#include "semantic/ilayer.h"
#include "semantic/inter.h"
#include "semantic/pointers.h"
#include "semantic/size.h"
#include "support/cerror.h"

namespace {

// One open loop. top is the label at the loop head and exit the label after the loop; a while
// continues at top, while do and for continue at cont. A for loop is laid out as: init; TOP: if
// !cond goto EXIT; goto BODY; STEP: step; goto TOP; BODY: body; goto STEP; EXIT.
struct LoopRecord {
    enum Kind : uint8_t { WHILE_LOOP, DO_LOOP, FOR_LOOP } kind = WHILE_LOOP;
    Symbol* top = nullptr;
    Symbol* cont = nullptr;  // do: the continue label; for: STEP
    Symbol* exit = nullptr;
    Symbol* body = nullptr;  // for: BODY
    PcodeNode* test = nullptr;  // while: the I_IF of the test
    bool begun = false;         // while: the condition has been seen
    bool cont_placed = false;   // do: the continue label is placed
};

struct CaseEntry {
    ConstValue value;
    Symbol* label = nullptr;
};

// One open switch. dispatch_jump is the goto emitted ahead of the body, which switch_end points at
// the compare code it emits after the body: goto DISPATCH; body; goto EXIT; DISPATCH: I_SWITCH8;
// AFTER: I_CASE8 ...; goto DEFAULT; EXIT.
struct SwitchRecord {
    std::vector<CaseEntry> cases;  // in the order written
    Symbol* default_label = nullptr;
    PcodeNode* dispatch_jump = nullptr;
    Symbol* exit = nullptr;
};

// One open ?:. For a folded condition only constant and truth matter and no test or labels are
// emitted; otherwise the layout is ALLOC; I_IF(!c) FALSE; MOV R,x; goto END; FALSE: MOV R,y; END,
// with R the register under alloc.
struct ConditionalRecord {
    bool constant = false;
    bool truth = false;
    PcodeNode* test = nullptr;   // I_IF(!c) -> FALSE
    PcodeNode* alloc = nullptr;  // I_ALLOCREGn of the temporary (none for void)
    PcodeNode* move = nullptr;   // I_MOVn(R, x)
    PcodeNode* jump = nullptr;   // goto END
    PcodeNode* x = nullptr;
    bool x_void = false;
};

// break and continue targets are stacked apart because a switch pushes only a break target, so a
// continue inside a switch jumps to the enclosing loop's target.
std::vector<Symbol*> break_stack;
std::vector<Symbol*> continue_stack;
std::vector<LoopRecord> loops;
std::vector<SwitchRecord> switches;
std::vector<ConditionalRecord> conditionals;

// --- Small builders -----------------------------------------------------

// Appends the I_LABEL node that places `label`.
void place(Symbol* label, int32_t line) {
    // Storing the node in label_node lets label_statement tell that a label has already been
    // placed.
    PcodeNode* n = pcode_new(I_LABEL, nullptr, nullptr, line);
    n->label = label;
    label->label_node = n;
    append_statement(n);
}

Symbol* make_label() { return new_label(nullptr); }

Symbol* make_and_place(int32_t line) {
    Symbol* l = make_label();
    place(l, line);
    return l;
}

// The target may be null and set later: if_else, switch_begin and conditional_middle emit such
// forward jumps before their label exists.
PcodeNode* jump_to(Symbol* target, int32_t line) {
    PcodeNode* n = pcode_new(I_GOTO, nullptr, nullptr, line);
    n->target = target;
    append_statement(n);
    return n;
}

// The jump is taken when condition holds: callers pass the negated condition to skip a block (if,
// while, for, ?:) and the plain one to loop back (do).
PcodeNode* branch_if(PcodeNode* condition, Symbol* target, int32_t line) {
    PcodeNode* n = pcode_new(I_IF, condition, nullptr, line);
    n->target = target;
    append_statement(n);
    return n;
}

bool is_constant(const PcodeNode* n) { return n && is_constant_opcode(n->op); }

bool constant_is_zero(const PcodeNode* n) {
    // A floating constant keeps its bit pattern in const_value; masking the sign bit makes -0.0,
    // 0x80000000, count as zero.
    if (n->op == I_CONSTANTF) return (static_cast<uint32_t>(n->value.const_value) & 0x7fffffffu) == 0;
    return n->value.const_value == 0;
}

bool is_void_value(const PcodeNode* n) { return n && n->basetype == VOID_TYPE && !n->declarator_list; }

// while_end compares this with its saved test to find out whether the loop body appended anything.
PcodeNode* last_statement() {
    List<PcodeNode*>* list = statement_list();
    return list && list->last() ? *list->last() : nullptr;
}

// The inverse of a comparison opcode; 0 for anything else (the 24-bit
// orderings have no inverse the code generator could use).
int inverse_comparison(int op) {
    static constexpr std::pair<int16_t, int16_t> pairs[] = {
        {I_LT8U, I_GTE8U},   {I_LT16U, I_GTE16U}, {I_LT32U, I_GTE32U}, {I_LT8S, I_GTE8S},
        {I_LT16S, I_GTE16S}, {I_LT32S, I_GTE32S}, {I_GT8U, I_LTE8U},   {I_GT16U, I_LTE16U},
        {I_GT32U, I_LTE32U}, {I_GT8S, I_LTE8S},   {I_GT16S, I_LTE16S}, {I_GT32S, I_LTE32S},
        {I_EQ8U, I_NE8U},    {I_EQ16U, I_NE16U},  {I_EQ24, I_NE24},    {I_EQ32U, I_NE32U},
        {I_EQ8S, I_NE8S},    {I_EQ16S, I_NE16S},  {I_EQ32S, I_NE32S},  {I_FLT, I_FGTE},
        {I_FGT, I_FLTE},     {I_FEQ, I_FNE},
    };
    // Each pair is searched in both directions, so I_GTE16U gives I_LT16U just as I_LT16U gives
    // I_GTE16U.
    for (const auto& [a, b] : pairs) {
        if (op == a) return b;
        if (op == b) return a;
    }
    return 0;
}

// The basetype and opcode of a temporary of `size` bytes.
struct TemporaryShape {
    int16_t mov, reg, alloc;
    uint8_t alloc_type;
};
// Indexed by size - 1: a 3-byte temporary uses the 24-bit move, register and I_ALLOCREG24.
constexpr TemporaryShape temporary_shapes[] = {
    {I_MOV8, I_REG8, I_ALLOCREG8, UNSIGNED_CHAR_TYPE},
    {I_MOV16, I_REG16, I_ALLOCREG16, UNSIGNED_TYPE},
    {I_MOV24, I_REG24, I_ALLOCREG24, VOID_TYPE},
    {I_MOV32, I_REG32, I_ALLOCREG32, UNSIGNED_LONG_TYPE},
};

// Takes the innermost loop record, which must be of the kind given.
LoopRecord end_loop(LoopRecord::Kind kind) {
    QRN_CHECK(!loops.empty() && loops.back().kind == kind, "control");
    // A copy is returned because pop_back destroys the stored record.
    LoopRecord r = loops.back();
    loops.pop_back();
    return r;
}

void pop_break_and_continue() {
    // Each loop end pops one entry from each stack; an empty stack is skipped rather than
    // underflowed.
    if (!break_stack.empty()) break_stack.pop_back();
    if (!continue_stack.empty()) continue_stack.pop_back();
}

}  // namespace

void reset_control_state() {
    // Discards every open construct, so the calls that follow start with empty stacks.
    break_stack.clear();
    continue_stack.clear();
    loops.clear();
    switches.clear();
    conditionals.clear();
}

// --- Conditions ---------------------------------------------------------

PcodeNode* negate_condition(PcodeNode* c) {
    if (!c) return c;
    // A comparison becomes its inverse opcode over the same kids, e.g. I_LT8U over a, b becomes
    // I_GTE8U over a, b; the original node is not changed.
    if (int inverse = inverse_comparison(c->op)) {
        PcodeNode* n = pcode_new(inverse, c->kids[0], c->kids[1], c->line);
        pcode_copy_type(n, c);
        return n;
    }
    // A constant is flipped in place, 5 to 0 and 0 to 1 (1.0f for a floating zero), so the
    // caller's node changes too.
    if (is_constant(c)) {
        bool zero = constant_is_zero(c);
        if (c->op == I_CONSTANTF) {
            float f = zero ? 1.0f : 0.0f;
            std::memcpy(&c->value.const_value, &f, sizeof f);
        } else {
            c->value.const_value = zero ? 1 : 0;
        }
        return c;
    }
    // A logical not of 8, 16 or 32 bits or of a floating value is removed instead of being
    // doubled.
    if (c->op == I_LNOT8 || c->op == I_LNOT16 || c->op == I_LNOT32 || c->op == I_LNOTF) {
        return c->kids[0];
    }
    // Anything else is wrapped in a logical not chosen by size: 3 bytes gives I_LNOT24, 4 bytes
    // I_LNOTF for a floating value and I_LNOT32 otherwise, other sizes I_LNOT8; the result is an
    // unsigned char.
    int op = I_LNOT8;
    switch (SizeofExpression(c)) {
        case 2: op = I_LNOT16; break;
        case 3: op = I_LNOT24; break;
        case 4: op = is_pcode_arithmetic(c) && !is_pcode_integral(c) ? I_LNOTF : I_LNOT32; break;
        default: break;
    }
    PcodeNode* n = pcode_new(op, c, nullptr, c->line);
    n->basetype = UNSIGNED_CHAR_TYPE;
    return n;
}

bool check_condition(const PcodeNode* c) {
    // A missing condition or a placeholder is accepted silently; only a value that is neither
    // scalar nor an address is reported.
    if (!c || is_placeholder(c) || is_scalar_or_address(c)) return true;
    report_message(1080);
    return false;
}

// --- if ---------------------------------------------------------------------

PcodeNode* if_begin(PcodeNode* c, int32_t line) {
    check_condition(c);
    // The I_IF is returned with no target; if_else or if_end points it at the label it places, so
    // the calls run if_begin, then if_else when there is an else, then if_end.
    return branch_if(negate_condition(c), nullptr, line);
}

PcodeNode* if_else(PcodeNode* n, int32_t line) {
    // Emits the goto that ends the then-branch, then places the else label and aims the test at
    // it; the returned goto is what the caller hands to if_end.
    PcodeNode* jump = jump_to(nullptr, line);
    Symbol* l = make_and_place(line);
    if (n) n->target = l;
    return jump;
}

void if_end(PcodeNode* n, int32_t line) {
    Symbol* l = make_and_place(line);
    // n is the test when there is no else and the then-branch's goto when there is, so either way
    // it lands after the whole statement.
    if (n) n->target = l;
}

// --- while ------------------------------------------------------------------

void while_top(int32_t line) {
    LoopRecord r;
    r.kind = LoopRecord::WHILE_LOOP;
    // The head label is placed before the condition's code is appended, so each iteration
    // evaluates the condition again.
    r.top = make_and_place(line);
    loops.push_back(r);
}

void while_begin(PcodeNode* c, int32_t line) {
    // A record is made here when while_top was not called for this loop, or when the innermost
    // record is an enclosing while whose condition was already seen.
    if (loops.empty() || loops.back().kind != LoopRecord::WHILE_LOOP || loops.back().begun) while_top(line);
    LoopRecord& r = loops.back();
    r.begun = true;
    r.exit = make_label();
    continue_stack.push_back(r.top);
    check_condition(c);
    // A non-constant condition gets I_IF(!c) EXIT, kept in test; a zero constant becomes an
    // unconditional exit, and any other constant emits no test at all.
    if (!is_constant(c)) r.test = branch_if(negate_condition(c), r.exit, line);
    else if (constant_is_zero(c)) jump_to(r.exit, line);
    break_stack.push_back(r.exit);
}

void while_end(int32_t line) {
    LoopRecord r = end_loop(LoopRecord::WHILE_LOOP);
    // For `while (i < n);` the head test I_IF(i >= n) EXIT becomes I_IF(i < n) TOP; EXIT is then
    // never placed, since nothing jumps to it.
    if (r.test && last_statement() == r.test) {
        // The body emitted nothing: one test at the head that loops back.
        r.test->kids[0] = negate_condition(r.test->kids[0]);
        r.test->target = r.top;
    } else {
        jump_to(r.top, line);
        place(r.exit, line);
    }
    pop_break_and_continue();
}

// --- do -----------------------------------------------------------------------

void do_begin(int32_t line) {
    LoopRecord r;
    r.kind = LoopRecord::DO_LOOP;
    r.top = make_and_place(line);
    // cont is placed only by do_condition, after the body and before the condition's code, so
    // continue evaluates the condition again.
    r.cont = make_label();
    r.exit = make_label();
    loops.push_back(r);
    break_stack.push_back(r.exit);
    continue_stack.push_back(r.cont);
}

void do_condition(int32_t line) {
    // Places cont at most once; do_end calls this again, and it does nothing when the grammar
    // already did.
    if (loops.empty() || loops.back().kind != LoopRecord::DO_LOOP || loops.back().cont_placed) return;
    place(loops.back().cont, line);
    loops.back().cont_placed = true;
}

void do_end(PcodeNode* c, int32_t line) {
    do_condition(line);
    LoopRecord r = end_loop(LoopRecord::DO_LOOP);
    check_condition(c);
    // The plain condition jumps back while true; a nonzero constant becomes an unconditional back
    // jump and a zero one falls through to the exit.
    if (!is_constant(c)) branch_if(c, r.top, line);
    else if (!constant_is_zero(c)) jump_to(r.top, line);
    place(r.exit, line);
    pop_break_and_continue();
}

// --- for ----------------------------------------------------------------------

void for_init(PcodeNode* init, int32_t line) {
    // init is appended ahead of TOP, so it runs only once.
    append_statement(init);
    LoopRecord r;
    r.kind = LoopRecord::FOR_LOOP;
    r.top = make_and_place(line);
    loops.push_back(r);
}

void for_condition(PcodeNode* cond, int32_t line) {
    QRN_CHECK(!loops.empty() && loops.back().kind == LoopRecord::FOR_LOOP, "control");
    LoopRecord& r = loops.back();
    r.exit = make_label();
    r.body = make_label();
    break_stack.push_back(r.exit);
    // Without a condition no test is emitted, and only a break or jump leaves the loop.
    if (cond) {
        check_condition(cond);
        if (!is_constant(cond)) branch_if(negate_condition(cond), r.exit, line);
        else if (constant_is_zero(cond)) jump_to(r.exit, line);
    }
    // The step's code comes before the body's, so the head jumps over it to BODY, and the body's
    // end jumps back to STEP, which is cont.
    jump_to(r.body, line);
    r.cont = make_and_place(line);
    continue_stack.push_back(r.cont);
}

void for_step(PcodeNode* step, int32_t line) {
    QRN_CHECK(!loops.empty() && loops.back().kind == LoopRecord::FOR_LOOP, "control");
    append_statement(step);
    // After the step control returns to TOP for the test; BODY is placed next, so the body's code
    // follows it.
    jump_to(loops.back().top, line);
    place(loops.back().body, line);
}

void for_end(int32_t line) {
    LoopRecord r = end_loop(LoopRecord::FOR_LOOP);
    // The end of the body runs the step through STEP; EXIT follows.
    jump_to(r.cont, line);
    place(r.exit, line);
    pop_break_and_continue();
}

// --- switch -------------------------------------------------------------------

void switch_begin(int32_t line) {
    SwitchRecord r;
    // The head jump is emitted before any case code and gets its target only in switch_end.
    r.dispatch_jump = jump_to(nullptr, line);
    r.exit = make_label();
    break_stack.push_back(r.exit);
    switches.push_back(std::move(r));
}

void case_label(const ConstValue& value, int32_t line) {
    if (switches.empty()) {
        report_error_text("'case' outside switch statement");
        return;
    }
    SwitchRecord& r = switches.back();
    int32_t v = const_value_of(value);
    // Duplicates are found by value read through const_value_of, so 5 typed CHAR_TYPE clashes with
    // 5 typed INT_TYPE; a duplicate is reported with 1019 and gets no label.
    for (const CaseEntry& e : r.cases) {
        if (const_value_of(e.value) == v) {
            report_message(1019, v);
            return;
        }
    }
    r.cases.push_back({value, make_and_place(line)});
}

void default_statement(int32_t line) {
    if (switches.empty()) {
        report_error_text("'default' outside switch statement");
        return;
    }
    SwitchRecord& r = switches.back();
    // A second default is reported with 1026, and no label is placed for it.
    if (r.default_label) {
        report_message(1026);
        return;
    }
    r.default_label = make_and_place(line);
}

namespace {

// A case value as an 8-bit constant node: the dispatch compares bytes, so a
// value folded to a wider type keeps its low byte (signed when negative).
PcodeNode* case_constant(ConstValue v, int32_t line) {
    // INT_TYPE -5 becomes CHAR_TYPE 0xFB and INT_TYPE 200 becomes UNSIGNED_CHAR_TYPE 200;
    // switch_end has already checked that every value fits one of the two byte ranges.
    if (const_width(v.const_type) != 1) {
        const_convert(v, const_value_of(v) < 0 ? CHAR_TYPE : UNSIGNED_CHAR_TYPE);
    }
    return pcode_new_constant(v, line);
}

}  // namespace

void switch_end(PcodeNode* e, int32_t line) {
    if (switches.empty()) report_message(999, "switch statement stack underflow");
    SwitchRecord r = std::move(switches.back());
    switches.pop_back();
    // Pops the switch's own break target; the switch pushed no continue target.
    if (!break_stack.empty()) break_stack.pop_back();

    // Falling off the end of the body skips the dispatch code.
    jump_to(r.exit, line);
    Symbol* dispatch = make_and_place(line);
    r.dispatch_jump->target = dispatch;

    if (r.cases.empty()) {
        // Nothing to compare with: the value is still evaluated for its
        // effects, then control goes to the default or out.
        append_statement(e);
        if (r.default_label) jump_to(r.default_label, line);
        place(r.exit, line);
        return;
    }
    int32_t first = const_value_of(r.cases.front().value);
    int32_t max = first, min = first;
    // Consecutive means every value is nonnegative and each is one more than the value written
    // before it: 3, 4, 5, 6 qualifies, while 3, 5 or 4, 3 does not; the 64-bit sum keeps previous
    // + 1 from overflowing at INT32_MAX.
    bool consecutive = first >= 0;
    int32_t previous = first;
    for (std::size_t i = 1; i < r.cases.size(); ++i) {
        int32_t v = const_value_of(r.cases[i].value);
        if (v > max) max = v;
        if (v < min) min = v;
        if (v < 0 || static_cast<int64_t>(v) != static_cast<int64_t>(previous) + 1) consecutive = false;
        previous = v;
    }
    // All values must fit one byte range, 0..255 or -128..127. Cases -1 and 200 fit neither, so
    // 1090 is reported and no dispatch is emitted; the exit is still placed, since the body's
    // gotos jump to it.
    bool fits_unsigned = min >= 0 && max < 256;
    bool fits_signed = min >= -128 && max < 128;
    if (!fits_unsigned && !fits_signed) {
        report_message(1090);
        place(r.exit, line);
        return;
    }
    // A jump table needs at least four consecutive cases; case_first and case_max give its bounds,
    // 3 and 6 for cases 3 to 6.
    int jump_table = consecutive && r.cases.size() >= 4 ? 1 : 0;
    // The value is compared as one unsigned byte, like the byte constants from case_constant.
    PcodeNode* value = cast_to_basetype(UNSIGNED_CHAR_TYPE, e);
    Symbol* after = make_label();
    PcodeNode* sw = pcode_new(I_SWITCH8, value, nullptr, line);
    sw->jump_table = jump_table;
    sw->default_label = r.default_label;
    sw->exit_label = r.exit;
    sw->after_label = after;
    sw->case_max = max;
    sw->case_first = first;
    append_statement(sw);
    // AFTER marks the start of the I_CASE8 list that follows the I_SWITCH8.
    place(after, line);
    for (const CaseEntry& c : r.cases) {
        PcodeNode* n = pcode_new(I_CASE8, case_constant(c.value, line), nullptr, line);
        n->target = c.label;
        n->jump_table = jump_table;
        append_statement(n);
    }
    // When no case matches, control goes to default if there is one, otherwise to the exit.
    if (r.default_label) jump_to(r.default_label, line);
    place(r.exit, line);
}

// --- Jumps ----------------------------------------------------------------------

void break_statement(int32_t line) {
    // Reported with 1048 when no loop or switch has pushed a break target.
    if (break_stack.empty()) report_message(1048);
    else jump_to(break_stack.back(), line);
}

void continue_statement(int32_t line) {
    if (continue_stack.empty()) report_message(1049);
    else jump_to(continue_stack.back(), line);
}

namespace {

Symbol* function_label(std::string_view name) {
    // A label first seen in a goto is declared here and recorded through add_used_label; later
    // lookups by name return the same symbol, so label_statement can place it.
    Symbol* l = lookup_label(name);
    if (!l) {
        l = declare_label(name);
        add_used_label(l);
    }
    return l;
}

}  // namespace

void label_statement(std::string_view name, int32_t line) {
    Symbol* l = function_label(name);
    // Placed before by a C label statement or by an assembly block.
    if (l->label_node || l->asm_label) {
        report_message(1021, l->name.c_str());
        return;
    }
    PcodeNode* n = pcode_new(I_LABEL, nullptr, nullptr, line);
    n->label = l;
    // line records where the label is placed.
    l->line = line;
    l->label_node = n;
    append_statement(n);
}

void goto_statement(std::string_view name, int32_t line) { jump_to(function_label(name), line); }

void return_statement(PcodeNode* e, int32_t line) {
    const Type& t = return_type();
    bool is_void = t.basetype == VOID_TYPE && !t.declarator_list;
    // A returned value must be assignable to the return type; it is converted as for assignment
    // and the return opcode is chosen by size, so a 3-byte type uses I_RET24.
    if (!is_void && e) {
        e = whole_value(e);
        if (!is_assignable(t, e, false)) {
            report_message(1097);
            return;
        }
        PcodeNode* v = convert_for_assignment(t, e);
        static constexpr int16_t returns[] = {I_RET8, I_RET16, I_RET24, I_RET32};
        int32_t size = SizeofType(t);
        // Types outside 1 to 4 bytes, such as larger structures, cannot be returned and give 1062.
        if (size < 1 || size > 4) {
            report_message(1062);
            return;
        }
        append_statement(pcode_new(returns[size - 1], v, nullptr, line));
        return;
    }
    // A value in a void function is dropped without being appended, and a missing value in a
    // valued function still emits a plain return; both only warn.
    if (is_void && e) report_warning_text("return of value in 'void' function");
    if (!is_void && !e) report_warning_text("value expected for 'return'");
    append_statement(pcode_new(I_RET, pcode_new(I_NOP, nullptr, nullptr, line), nullptr, line));
}

// --- ?: --------------------------------------------------------------------------

void conditional_begin(PcodeNode* c, int32_t line) {
    ConditionalRecord r;
    check_condition(c);
    // A constant condition emits no test and no labels; conditional_end just picks one branch.
    if (is_constant(c)) {
        r.constant = true;
        r.truth = !constant_is_zero(c);
        report_message_text("condition is always %s in ?:", r.truth ? "true" : "false");
    } else {
        // The test's target, the FALSE label, is placed by conditional_middle after the true
        // branch.
        r.test = branch_if(negate_condition(c), nullptr, line);
    }
    conditionals.push_back(r);
}

void conditional_middle(PcodeNode* x, int32_t line) {
    QRN_CHECK(!conditionals.empty(), "control");
    ConditionalRecord& r = conditionals.back();
    r.x = x;
    r.x_void = is_void_value(x);
    if (r.constant) {
        // With a folded condition only a void true branch is appended, for its effects; a valued x
        // is held for conditional_end, and a void x under a false condition is dropped.
        if (r.truth && r.x_void) append_statement(x);
        return;
    }
    if (r.x_void) {
        append_statement(x);
    } else {
        // The temporary is allocated ahead of the test, where it is live on
        // both branches.
        r.alloc = new_temporary(1);
        List<PcodeNode*>* list = statement_list();
        if (list) {
            // The allocation is taken out of the list and put back ahead of the test: a slot is
            // inserted after the test, the test moves into it, and the allocation takes the test's
            // old slot.
            remove_statement(r.alloc);
            // The comparator returns 0 on a match.
            PcodeNode** test_slot = list->find(r.test, [](PcodeNode* const& e, PcodeNode* key) { return e == key ? 0 : 1; });
            if (test_slot) {
                PcodeNode** moved = list->insert_after(test_slot);
                check_allocation(moved);
                *moved = r.test;
                *test_slot = r.alloc;
            }
        }
        // The move is sized from x for now; conditional_end rewrites its opcode and type once the
        // type agreed with y is known. A size outside 1 to 4 reports 1062 and falls back to 1
        // byte.
        int32_t size = SizeofExpression(x);
        if (size < 1 || size > 4) {
            report_message(1062);
            size = 1;
        }
        r.move = pcode_new(temporary_shapes[size - 1].mov, r.alloc->kids[0], x, line);
        pcode_copy_type(r.move, x);
        append_statement(r.move);
    }
    // The goto over the false branch gets its END target in conditional_end; the FALSE label is
    // placed here, so y's code follows it.
    r.jump = jump_to(nullptr, line);
    r.test->target = make_and_place(line);
}

PcodeNode* conditional_end(PcodeNode* y, int32_t line) {
    QRN_CHECK(!conditionals.empty(), "control");
    ConditionalRecord r = conditionals.back();
    conditionals.pop_back();
    PcodeNode* x = r.x;
    Type rt;
    // conditional_type gives the common type of x and y in rt, and the return value tells whether
    // they agree.
    bool agree = conditional_type(x, y, rt);
    bool rt_void = agree && rt.basetype == VOID_TYPE && !rt.declarator_list;

    PcodeNode* result = nullptr;
    // Only the chosen branch survives: under a true condition y is dropped, and under a false one
    // x was never appended; a void or missing result becomes a void I_NOP.
    if (r.constant) {
        if (r.truth) {
            result = x;
        } else if (is_void_value(y)) {
            append_statement(y);
        } else {
            result = y;
        }
        if (!result || (r.truth && r.x_void)) {
            result = pcode_new(I_NOP, nullptr, nullptr, line);
            result->basetype = VOID_TYPE;
        }
        return result;
    }

    if (!agree || (rt_void && !r.alloc)) {
        // Both void (or no agreement): y is a statement of its own.
        if (!agree && r.alloc) {
            result = r.alloc->kids[0];
        } else {
            append_statement(y);
            result = pcode_new(I_NOP, nullptr, nullptr, line);
            result->basetype = VOID_TYPE;
        }
    } else {
        if (!r.alloc) {
            // A void true branch with a valued false branch cannot agree;
            // conditional_type has reported it.
            result = pcode_new(I_NOP, nullptr, nullptr, line);
            result->basetype = VOID_TYPE;
        } else {
            int32_t size = SizeofType(rt);
            if (size < 1 || size > 4) {
                report_message(1062);
                size = 1;
            }
            // The temporary is reshaped for the agreed type: for a 4-byte rt the allocation, the
            // register and the first move all take their 32-bit forms, whatever size x had.
            const TemporaryShape& shape = temporary_shapes[size - 1];
            PcodeNode* reg = r.alloc->kids[0];
            reg->op = shape.reg;
            r.alloc->op = shape.alloc;
            r.alloc->basetype = shape.alloc_type;
            r.move->op = shape.mov;
            r.move->kids[1] = x;
            type_to_node(rt, r.move);
            type_to_node(rt, reg);
            // The false branch moves y into the same register, so both paths leave the result in
            // reg.
            PcodeNode* second = pcode_new(shape.mov, reg, y, line);
            type_to_node(rt, second);
            append_statement(second);
            result = reg;
        }
    }
    // END follows the false branch, and the true branch's goto is aimed at it.
    Symbol* end = make_and_place(line);
    if (r.jump) r.jump->target = end;
    return result;
}
