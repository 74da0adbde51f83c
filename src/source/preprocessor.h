// The preprocessor: macro table, conditional groups and directive lines.
//
// It is not a separate pass: the lexer calls into it from its rules. A
// directive's action reads the rest of its line as tokens in the LINE start
// condition (where the newline is the token 10) and returns the lexer to
// INITIAL. Macros are stored as text (each token preceded by a blank) and
// expanded by pushing that text, and the texts of the arguments, as input
// sources. Conditional groups keep a stack of frames that sets the lexer's
// `skipping` flag.
//
// The line and pragma directives are carried out by hooks that the pragma
// module installs; they read their tokens through the directive look-ahead
// below and leave unread tokens of the line to be scanned as program text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "semantic/constexpr.h"
#include "source/macro.h"

// Creates the tables and defines the command-line macros (in order; a later
// one of the same name replaces an earlier one) and then the predefined
// macros (a command-line macro of a predefined name keeps its own text).
void preprocessor_start(const std::vector<MacroDefinition>& definitions);
// Reports 1051 "missing #endif" when a group is still open and no error was
// counted, then releases as preprocessor_release does.
void preprocessor_cleanup();
// Releases the macro table, the conditional and directive state, an
// assembly block the parser never took, and the input sources' stacks,
// without any diagnostic (also for a compilation that ended abruptly).
void preprocessor_release();

// Directive rules of the lexer: the rule numbers of the directive names.
enum DirectiveRule : int {
    UNDEF_RULE = 1,
    IFNDEF_RULE = 2,
    IFDEF_RULE = 3,
    IF_RULE = 4,
    ELSE_RULE = 5,
    ENDIF_RULE = 6,
    ELIF_RULE = 7,
    INCLUDE_RULE = 8,
    ERROR_RULE = 9,
    DEFINE_RULE = 14,
    LINE_RULE = 16,
    PRAGMA_RULE = 17,
};
// Runs the action of a directive whose name the lexer has just matched.
void run_directive(DirectiveRule rule);
// An identifier after '#' that names no directive: 1104 and the rest of the
// line is dropped.
void unknown_directive(std::string_view name);

// The identifier rule's macro work: a parameter of the macro whose text is
// being read is replaced by its argument; a macro name (not read literally,
// not already expanding, not in a skipped group) is expanded.
enum class MacroAction { NONE, EXPANDED, UNFINISHED };
MacroAction expand_identifier(std::string_view name);

// Macro table queries.
bool macro_defined(std::string_view name);
// The stored replacement text of a macro, or nothing.
std::optional<std::string> macro_text(std::string_view name);

// The directive readers' one-token look-ahead: the current token (read from
// the lexer when there is none), advancing (always reads the next token),
// and clearing it (every reader does when it returns).
int directive_token();
void directive_advance();
void directive_clear();

// The value of a directive line's constant expression (the #if grammar),
// read from the current token on; the token that ends it is dropped. An
// empty or invalid expression gives 0 and reports 1013 when `report_invalid`.
ConstValue evaluate_condition(bool report_invalid = true);

// Hooks for the line and pragma directives: called with the lexer in LINE
// right after the directive's name. The default line handler sets the line
// (and file name) as written; the default pragma handler drops the line.
using DirectiveHandler = void (*)();
void set_line_directive_handler(DirectiveHandler handler);
void set_pragma_directive_handler(DirectiveHandler handler);
// Drops the tokens up to the newline (or the end of the input).
void drop_rest_of_line();
