// Function definitions: prototypes and definitions matched by name,
// parameters and their copies, the bracketing of a body, and the sink that
// receives each body once it has been translated.
//
// A parameter of static storage is passed through a data-memory variable of
// its own, "<function>_param<k>", recorded on the parameter entry of the
// function's declarator (has_param_copy/param_copy) so callers and the body
// agree on it; the definition hands the copy to the object sink (init.h).
// Automatic parameters live below the frame at negative offsets. At the
// closing brace the function's statement list goes to the function sink,
// which the driver installs: code generation for a normal run, the
// statement-list dump for -T. The semantic layer never calls the back end
// itself.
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
// The closing brace: exit label, unresolved labels, then the function sink.
void end_function_definition(Symbol* function, int32_t line);

// Receives every function definition that reaches its closing brace, with
// its statement list (bracketed by I_BEGINFUNCTION and I_ENDFUNCTION), its
// frame size and the label of its exit. It is called whether or not errors
// have been counted, so a sink that generates code checks the count itself.
using FunctionSink = void (*)(Symbol* function, List<PcodeNode*>& statements, int32_t frame, Symbol* exit_label);
// Installs the sink (null: finished bodies are dropped).
void set_function_sink(FunctionSink sink);

// Entries of the function's first declarator's parameter list.
int parameter_count(const Symbol* function);
// The current function's return type.
const Type& return_type();
// The type that return statements are checked against in a body parsed
// outside a function definition (an old-style definition).
void set_return_type(const Type& t);
// The list of labels the current function uses (declared by label
// statements, gotos and inline assembly); null outside a function.
List<Symbol*>* used_labels();
// Adds a label to that list (inline assembly declares its labels here).
void add_used_label(Symbol* label);

// The sink of -T: prints the statement list (dump_statement_list).
void dump_function(Symbol* function, List<PcodeNode*>& statements, int32_t frame, Symbol* exit_label);
// Prints a statement list, one line per node, kids indented four blanks per
// level: the opcode, then labels, jump targets, variable names and constant
// values, and the switch attributes.
void dump_statement_list(const List<PcodeNode*>& statements);

// The name of the copy of parameter k of `function`: the function's name
// shortened as needed so the suffix survives the 71-character limit.
std::string parameter_copy_name(std::string_view function, int k);
