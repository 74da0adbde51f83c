// Expression translation: one operation per expression reduction.
//
// Each operation receives the already translated operand trees, checks the
// operand types, folds constants in the operands' own width (there are no
// integer promotions), applies the implicit conversions and returns the tree
// of the result. Opcodes are chosen here from width, signedness and pointer
// kind, so the code generator never looks at C types. New nodes take the
// current source line.
//
// Some operations place statements before their value: a call appends its
// argument nodes; `&&` and `||` with side effects append a branch sequence
// that leaves the result in a temporary. A call that becomes an operand of
// another operation (or an argument of another call) has its result moved
// into a temporary right after its own argument statements, so nothing
// evaluated later can disturb the arguments waiting for it. Operands that
// are never evaluated (the operand of sizeof, the right side of a `&&` or
// `||` decided by a constant) leave no statements behind.
//
// Operators are given by their token numbers (source/tokens.h): the
// character for single-character operators and LEFT_OP, EQ_OP, AND_OP,
// MUL_ASSIGN ... for the others.
#pragma once

#include <cstdint>
#include <string_view>

#include "semantic/pcode.h"
#include "semantic/types.h"
#include "support/list.h"

// The four forms of ++ and --.
enum increment_form : int {
    PRE_INCREMENT = 0,
    POST_INCREMENT = 1,
    PRE_DECREMENT = 2,
    POST_DECREMENT = 3,
};

// A name used in an expression: the Symbol found by the scanner's lookup,
// or none (an I_NOP placeholder carrying the name).
PcodeNode* identifier_node(Symbol* symbol, std::string_view name);
// True for the placeholder of an undefined name.
bool is_placeholder(const PcodeNode* n);
PcodeNode* string_literal_node(std::string_view text);
// An array or function used as a value becomes a pointer; others unchanged.
PcodeNode* decay(PcodeNode* x);
PcodeNode* index_expression(PcodeNode* a, PcodeNode* b);
// f(args): args in source order, or null for ().
PcodeNode* call_expression(PcodeNode* f, List<PcodeNode*>* args);
// Unary '&', '*', '+', '-', '~', '!'.
PcodeNode* do_unary_expression(PcodeNode* x, int op);
PcodeNode* increment(PcodeNode* x, int form);

// The operand of sizeof: sizeof_begin is called where the operand starts;
// sizeof_expression and sizeof_type end it and remove whatever statements
// and temporaries the operand made.
void sizeof_begin();
PcodeNode* sizeof_expression(PcodeNode* x);
PcodeNode* sizeof_type(const Type& t);

PcodeNode* multiplicative_expression(PcodeNode* a, PcodeNode* b, int op);
// no_scale: the integer operand is already a byte count.
PcodeNode* additive_expression(PcodeNode* a, PcodeNode* b, int op, bool no_scale = false);
PcodeNode* shift_expression(PcodeNode* a, PcodeNode* b, int op);
PcodeNode* relational_expression(PcodeNode* a, PcodeNode* b, int op);
PcodeNode* equality_expression(PcodeNode* a, PcodeNode* b, int op);
PcodeNode* bitwise_expression(PcodeNode* a, PcodeNode* b, int op);

// `a && b` and `a || b` (op AND_OP or OR_OP): logical_begin after the left
// operand, logical_end with the right one gives the result. They nest.
void logical_begin(PcodeNode* a, int op);
PcodeNode* logical_end(PcodeNode* b);
// Set while an operand is translated that will never be evaluated.
bool short_circuit_dead();

// `=` and the compound assignments (op '=' or MUL_ASSIGN ... OR_ASSIGN).
PcodeNode* assignment_expression(PcodeNode* a, PcodeNode* b, int op);

// A call's result used as an operand: moved into a temporary right after
// the call's argument statements; the temporary is returned. Other nodes
// are returned unchanged.
PcodeNode* call_operand(PcodeNode* n);

// The type of `c ? x : y` from its two values, for the conditional
// operator: both arithmetic (brought to a common type), the same structure
// or union, both void, pointers of the same type, a pointer and a constant
// zero, a pointer and a void pointer. x and y are converted in place to the
// result type. False, after 1097, when the two values do not agree.
bool conditional_type(PcodeNode*& x, PcodeNode*& y, Type& result);

// True when evaluating the tree changes something beyond giving its value
// (increments, assignments, stores, calls).
bool has_side_effects(const PcodeNode* n);
// Ends the innermost operand opened by sizeof_begin (nothing when none is
// open): its statements, temporaries and pending calls are dropped.
void end_dead_operand();

// Forgets the expression state of an abandoned parse (open `&&`/`||`,
// sizeof operands, pending calls).
void reset_expression_state();
