// Function definitions: prototypes and definitions matched by name,
// parameters and their copies, the bracketing of a body, and the settings
// that decide what happens to each body once it has been translated.
//
// A parameter of static storage is passed through a data-memory variable of
// its own, "<function>_param<k>", recorded on the parameter entry of the
// function's declarator (has_param_copy/param_copy) so callers and the body
// agree on it. Automatic parameters live below the frame at negative
// offsets. At the closing brace the function's statement list is handed to
// code generation and the object layer, only while no error has been
// counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "semantic/types.h"

void set_context_optimization(bool on);
void set_register_optimizer(bool on);
bool get_context_optimization();
bool get_register_optimizer();

// The declarator of a function definition has been read. `declaration` is
// the assembled type (the declarator's own list followed by the
// specifiers'; basetype, location, range and storage class as written, 0
// where none was). Returns the function Symbol, or null after an error
// (1020, 1092) that ends the parse.
Symbol* begin_function_definition(std::string_view name, const Type& declaration, int32_t line);
// Declares the parameters: for a definition (at its body) in the current
// scope, with their offsets and copies; for a prototype (or an implicit
// declaration) only the copies of static parameters.
void declare_parameters(Symbol* function);
// The closing brace: exit label, unresolved labels, then code generation
// and the object layer when no error has been counted.
void end_function_definition(Symbol* function, int32_t line);

// Entries of the function's first declarator's parameter list.
int parameter_count(const Symbol* function);
// The current function's return type.
const Type& return_type();
// The list of labels the current function uses (declared by label
// statements, gotos and inline assembly); null outside a function.
List<Symbol*>* used_labels();
// Adds a label to that list (inline assembly declares its labels here).
void add_used_label(Symbol* label);

// With the dump on, end_function_definition prints each function's
// statement list (dump_statement_list) before code generation.
void set_function_dump(bool on);
bool get_function_dump();
// Prints a statement list, one line per node, kids indented four blanks per
// level: the opcode, then labels, jump targets, variable names and constant
// values, and the switch attributes.
void dump_statement_list(const List<PcodeNode*>& statements);

// The name of the copy of parameter k of `function`: the function's name
// shortened as needed so the suffix survives the 71-character limit.
std::string parameter_copy_name(std::string_view function, int k);
