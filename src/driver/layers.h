// The connections between the layers of one compilation, made and undone
// by the driver.
//
// The layers below the driver never call upward: the lexer reaches the
// inline assembler, the semantic layer reaches code generation, and the
// parser and semantic layer reach the object layer only through hooks. This
// module installs all of them for a compilation and removes them again, and
// holds the one release of everything a compilation leaves behind, which
// the command-line run and the in-process runs (fuzzer, corpus replay) share.
#pragma once

#include <cstdint>

#include "support/list.h"

struct Symbol;
struct PcodeNode;

// Installs every hook: the function sink (code generation, or the
// statement-list dump when `dump_functions`), the object sink (the object
// layer's definitions), the pragma readers with the object layer and the
// temporary area as their target, the inline assembler, and the object
// layer's record of source files entered and left.
void install_layer_hooks(bool dump_functions);
// Removes every hook install_layer_hooks set.
void remove_layer_hooks();

// The function sink of a normal run: code generation of the function while
// no error has been counted.
void compile_function(Symbol* function, List<PcodeNode*>& statements, int32_t frame, Symbol* exit_label);

// Ends a compilation, however it ended: removes the hooks, frees the object
// layer, the instruction list, the preprocessor's tables and the input
// sources, the scopes with their symbols and pcode nodes, and closes the
// diagnostics (the error file is deleted when nothing was counted, unless
// `keep_error_file`). Afterwards the next compilation starts as a new
// process would, apart from the diagnostics' counts.
void release_compilation(bool keep_error_file);

// For a process that exits once its compilation is over: release_compilation
// then leaves the memory to the operating system (freeing every symbol and
// table one by one took a few percent of a large compile) and only removes
// the hooks and closes the diagnostics. In-process runs (tests, fuzzing,
// replay) never call it, so each of their compilations starts clean.
void leave_memory_to_exit();
