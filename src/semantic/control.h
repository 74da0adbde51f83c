// Statements and control flow: the operations the parser calls while it
// reduces the statements of a function body, and the conditional operator.
//
// Every statement becomes trees appended to the current function's
// statement list, which stays flat: control flow is expressed with I_LABEL,
// I_GOTO, I_IF (jump when kid 0 is true), I_SWITCH8/I_CASE8 and I_RET...
// nodes. Labels are Symbols from new_label; a jump names its label in the
// node's `target`.
//
// Loops, switches and conditional expressions nest properly, so their open
// labels are kept on stacks owned here: the break and continue stacks (the
// innermost enclosing targets), the switch stack (case lists and default
// labels) and private stacks for the labels each open loop or `?:` still
// needs. The parser therefore hands back only what the grammar carries
// naturally (the I_IF of an `if`, the `goto` of its `else`, the expressions).
// reset_control_state clears everything at the start of each function, so a
// parse abandoned in the middle of a function leaves nothing behind.
#pragma once

#include <cstdint>
#include <string_view>

#include "semantic/constexpr.h"
#include "semantic/pcode.h"

// Clears the break, continue and switch stacks and the loop and `?:`
// records (called when a function definition begins).
void reset_control_state();

// The tree that is true when c is false.
PcodeNode* negate_condition(PcodeNode* c);
// Reports 1080 when c cannot be tested (not arithmetic, a pointer or an
// array); true when it can.
bool check_condition(const PcodeNode* c);

// `if (c)`: appends I_IF(!c) with an open target and returns it.
PcodeNode* if_begin(PcodeNode* c, int32_t line);
// `else`: appends the jump over the else branch, points the I_IF at the
// else branch and returns the jump.
PcodeNode* if_else(PcodeNode* n, int32_t line);
// After the statement of `if` (n the I_IF) or of `else` (n the jump).
void if_end(PcodeNode* n, int32_t line);

// `while`: while_top at the keyword (before the condition is read) places
// the loop's top label, so whatever the condition appends (argument moves,
// temporaries of && || ?:) is redone on every iteration; while_begin after
// `while (c)` places it itself when while_top was not called.
void while_top(int32_t line);
void while_begin(PcodeNode* c, int32_t line);
void while_end(int32_t line);

// `do body while (c);`: do_begin at `do`; do_condition at the `while` after
// the body (places the continue label before the condition's statements;
// do_end does it when do_condition was not called); do_end after `;`.
void do_begin(int32_t line);
void do_condition(int32_t line);
void do_end(PcodeNode* c, int32_t line);

// `for (init; cond; step) body`: each expression may be null (not written).
void for_init(PcodeNode* init, int32_t line);
void for_condition(PcodeNode* cond, int32_t line);
void for_step(PcodeNode* step, int32_t line);
void for_end(int32_t line);

// `switch (e) body`: switch_begin after `switch (e)`, switch_end with e
// after the body (the value is tested at the dispatch placed after the
// body); case_label and default_statement at `case v:` and `default:`.
void switch_begin(int32_t line);
void switch_end(PcodeNode* e, int32_t line);
void case_label(const ConstValue& value, int32_t line);
void default_statement(int32_t line);

void break_statement(int32_t line);
void continue_statement(int32_t line);
void label_statement(std::string_view name, int32_t line);
void goto_statement(std::string_view name, int32_t line);
// `return e;` or, with e null, `return;`.
void return_statement(PcodeNode* e, int32_t line);

// `c ? x : y`: conditional_begin after `c ?`, conditional_middle after
// `x :`, conditional_end after y, which returns the value of the whole.
void conditional_begin(PcodeNode* c, int32_t line);
void conditional_middle(PcodeNode* x, int32_t line);
PcodeNode* conditional_end(PcodeNode* y, int32_t line);
