// Translation of one finished function into machine code.
//
// The statement list is a flat sequence of trees bracketed by
// I_BEGINFUNCTION and I_ENDFUNCTION. This translator covers the statements
// every function is made of: function entry and exit with the frame, block
// markers, declarations (static locals are defined where they are
// declared), labels, empty statements and inline assembly. Trees that
// compute values need the instruction selector, which this version does not
// have; a function containing one is reported as an error (so no object
// file is written) rather than compiled into wrong code.
//
// Each entry records the line of the statement it was made for. The
// finished list is resolved (references to compiler labels become function
// offsets, /S prints the listing) and walked by the object layer.
#include "codegen/codegen.h"
#include "codegen/genlayer.h"
#include "object/objlayer.h"
#include "semantic/pcode.h"
#include "semantic/types.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

bool is_structural(const PcodeNode* n) {
    switch (n->op) {
    case I_BEGINFUNCTION:
    case I_ENDFUNCTION:
    case I_BEGINBLOCK:
    case I_ENDBLOCK:
    case I_DECLARATION:
    case I_LABEL:
    case I_NOP:
    case I_ASM:
        return true;
    default:
        return false;
    }
}

void translate(const PcodeNode* n, Symbol* function) {
    switch (n->op) {
    case I_BEGINFUNCTION: function_entry(function, n->frame_size); break;
    case I_ENDFUNCTION: function_exit(function, n->frame_size); break;
    case I_BEGINBLOCK: emit_block_begin(); break;
    case I_ENDBLOCK: emit_block_end(); break;
    case I_DECLARATION: emit_declaration(n->value.symbol); break;
    case I_LABEL: emit_label(n->label); break;
    case I_ASM: emit_inline_asm(n); break;
    default: break;  // I_NOP
    }
}

}  // namespace

void codegen_function(Symbol* function, List<PcodeNode*>& statements, int32_t frame, Symbol* exit_label) {
    (void)frame;
    (void)exit_label;
    for (const PcodeNode* n : statements) {
        if (n && !is_structural(n)) {
            int32_t line = current_line();
            set_current_line(n->line);
            report_error_text("function '%s': code generation for its statements is not available in this version",
                              function->name);
            set_current_line(line);
            return;
        }
    }

    int32_t line = current_line();
    genNewInstructionList();
    for (const PcodeNode* n : statements) {
        if (!n) continue;
        set_current_line(n->line);
        translate(n, function);
    }
    set_current_line(line);
    genResolveOperands(function);
    objWalkInstructionList(*genInstructionList());
    genFreeInstructionList();
}
