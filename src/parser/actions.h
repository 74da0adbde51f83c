// The parser's own part of expressions and statements: the glue between
// the grammar and the translation operations.
//
// It covers what the grammar itself decides: string-literal lists cut to
// the token buffer's 511 characters, argument lists, the check of operands
// that name undefined symbols (1102), the comma operator, constant
// expressions, the nesting of sizeof operands, the end of each statement,
// assembly statements and block brackets. Blocks and initializers met
// outside any function (the body of an old-style definition, a file-scope
// initializer) run inside a throwaway function context, so the statement
// and expression operations always have a statement list to work on; the
// trees they leave there are dropped.
#pragma once

#include <cstdint>

#include "parser/parse_values.h"

RawConst float_as_integer(RawConst c);
TextValue* first_string(TextValue* s);
TextValue* append_string(TextValue* list, TextValue* s);

// False (after 1102 with the name) for the placeholder of an undefined name.
bool defined_operand(PcodeNode* n);

NodeListValue* first_argument(PcodeNode* a);
NodeListValue* next_argument(NodeListValue* list, PcodeNode* a);

// The operand of sizeof: nested operands are counted.
void sizeof_enter();
void sizeof_leave();
bool parser_in_sizeof();

PcodeNode* comma_expression(PcodeNode* left, PcodeNode* right);
// The value of a constant expression: 1013 and a NO_TYPE 0 when the tree is
// not a constant.
RawConst constant_value(PcodeNode* n);

// After every statement but an assembly statement: the temporaries of the
// statement are released.
void statement_done();
void assembly_statement(AsmValue* block);

// Block brackets ('{' and the block's end); a block holding declarations
// only first warns 2004.
void open_block();
void close_block(bool declarations_only);

// The throwaway context for code met outside a function: begin returns
// false when a function (real or throwaway) is already current; end
// returns true when code was left in it (statements other than
// declarations).
bool begin_throwaway_context();
bool end_throwaway_context();
bool in_throwaway_context();

// Forgets the parser's expression and block state (a new parse).
void reset_action_state();
