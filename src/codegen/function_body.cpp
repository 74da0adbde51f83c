// The road of one finished function through the back end.
//
// The statement list is a flat sequence of trees bracketed by
// I_BEGINFUNCTION and I_ENDFUNCTION. A new instruction list is started, the
// selector covers every tree in order (its rule actions append the
// instructions, the structural rules the function entry and exit, labels,
// blocks, static locals and inline assembly), operands are resolved (and
// listed with /S), the assembly optimizer rewrites the list (/Or), and the
// object layer walks it into the current code section. A function that
// cannot be compiled has counted its error; its list is dropped and nothing
// reaches the object layer.
#include "codegen/codegen.h"
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "codegen/optasm.h"
#include "codegen/selector.h"
#include "object/objlayer.h"
#include "semantic/function.h"
#include "semantic/pcode.h"
#include "semantic/types.h"
#include "source/position.h"
#include "machine/mginst.h"
#include "support/cerror.h"

namespace {

// The call context (return label, pushed bytes) lives while the function is
// selected.
struct CallContextGuard {
    explicit CallContextGuard(Symbol* exit_label) { calls_begin_function(exit_label); }
    ~CallContextGuard() { calls_end_function(); }
};

}  // namespace

void codegen_function(Symbol* function, List<PcodeNode*>& statements, int32_t frame, Symbol* exit_label) {
    (void)frame;
    const int32_t line = current_line();
    InstructionListGuard list;
    CallContextGuard calls(exit_label);
    for (PcodeNode* tree : statements)
        if (tree) rewrite_bitfield_steps(tree);
    try {
        select_function(statements);
    } catch (const FunctionNotCompiled&) {
        set_current_line(line);
        return;
    }
    set_current_line(line);
    genResolveOperands(function);
    if (get_register_optimizer()) optimizeAsm(function);
    objWalkInstructionList(*genInstructionList());
}

void emit_inline_asm(const PcodeNode* node) {
    if (node->asm_entries) {
        for (const MachineInstruction& record : *node->asm_entries) {
            MachineInstruction* e = nullptr;
            if (record.kind == INSTRUCTION_ENTRY) e = genInstruction(OP_NOP, nullptr);
            else if (record.kind == LABEL_ENTRY) e = genLabel(record.symbol);
            QRN_CHECK(e != nullptr, "0");
            int32_t offset = e->offset;
            *e = record;
            e->offset = offset;
            for (Operand& o : e->operand) inline_operand_home(o);
        }
    }
    genSetCurrentSFRbank(-1);
    genSetCurrentGPRbank(-1);
}
