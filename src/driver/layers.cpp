// Installing, removing and releasing the connections between the layers
// (see layers.h).
#include "driver/layers.h"

#include <string>

#include "codegen/codegen.h"
#include "codegen/genlayer.h"
#include "object/objlayer.h"
#include "parser/inline_asm.h"
#include "parser/pragma.h"
#include "semantic/function.h"
#include "semantic/ilayer.h"
#include "semantic/init.h"
#include "source/input.h"
#include "source/preprocessor.h"
#include "source/scanner.h"
#include "support/cerror.h"

namespace {

// Adapts objFile to the source-file hook's signature, passing the name and include line through
// unchanged.
void object_file_begins(const std::string& name, uint16_t include_line) { objFile(name, include_line); }

}  // namespace

void compile_function(Symbol* function, List<PcodeNode*>& statements, int32_t frame, Symbol* exit_label) {
    // Once any error has been counted, this function and every later one skip code generation.
    if (get_error_count() > 0) return;
    codegen_function(function, statements, frame, exit_label);
}

void install_layer_hooks(bool dump_functions) {
    // dump_function is installed directly, so /T dumps every function without the error check that
    // compile_function makes.
    set_function_sink(dump_functions ? dump_function : compile_function);
    set_object_sink(objVariable);
    PragmaTarget target;
    target.listing = objListing;
    target.select_section = objSection;
    target.temporary_area = tmp_area;
    install_pragma_handlers(target);
    install_inline_assembler();
    set_source_file_hooks(object_file_begins, objEndOfFile);
}

void remove_layer_hooks() {
    set_function_sink(nullptr);
    set_object_sink(nullptr);
    install_pragma_handlers(PragmaTarget{});
    set_line_directive_handler(nullptr);
    set_pragma_directive_handler(nullptr);
    set_assembly_block_reader(nullptr);
    set_source_file_hooks(nullptr, nullptr);
}

namespace {

// Cleared by leave_memory_to_exit.
bool free_at_end = true;

}  // namespace

void leave_memory_to_exit() { free_at_end = false; }

void release_compilation(bool keep_error_file) {
    // The hooks come off first and in both modes, so no layer can reach the object layer after it
    // is freed.
    remove_layer_hooks();
    // After leave_memory_to_exit, these four releases are skipped, but the diagnostics below are
    // still closed.
    if (free_at_end) {
        objFree();
        genFreeInstructionList();
        preprocessor_release();
        release_scopes();
    }
    close_diagnostics(keep_error_file);
}
