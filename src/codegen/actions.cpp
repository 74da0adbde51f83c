// Rule actions: the dispatch over the families, and the refusals. See
// actions.h and action_support.h.
#include "codegen/actions.h"

#include "codegen/action_support.h"
#include "codegen/codegen.h"
#include "codegen/genlayer.h"
#include "codegen/selector.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

using Family = bool (*)(int rule, PcodeNode* node, PcodeNode* kids[4]);

// The families, asked in turn; one line each.
constexpr Family families[] = {
    actions_structure,
    actions_bytes,
    actions_wide,
    actions_byte_conditions,
    actions_conditions,
    actions_calls,
    actions_bitfields,
    actions_pointers,
    actions_rom,
    actions_blocks,
};

// What a rule's operation is, for the message that says it has no code yet.
const char* construct_of(int rule) {
    if (rule >= 791) return "block copies";
    if (rule >= 765) {
        if (rule == 773 || rule == 774 || rule == 777 || rule == 778) return "automatic variables of this size";
        if (rule >= 783) return "16- and 32-bit constants";
        return "program-memory data";
    }
    if (rule >= 744) return "single-bit assignments";
    if (rule >= 723) return "bit fields";
    if (rule >= 580) return "these conditions and comparisons";
    if (rule >= 544) return "calls, returns and switch statements";
    if (rule >= 423) return "conversions between these types";
    if (rule >= 401) return "program-memory data";
    if (rule >= 327) return "pointers";
    if (rule >= 301) return "32-bit operations";
    if (rule >= 268) return "24-bit program-memory pointers";
    if (rule >= 256) return "pointer increments";
    if (rule >= 155) return "16-bit operations";
    if (rule >= 81 && rule <= 84) return "division by a constant in this form";
    return "16-, 24- and 32-bit assignments";
}

[[noreturn]] void refuse(const PcodeNode* node, const char* text, const char* what) {
    int32_t line = current_line();
    set_current_line(node->line);
    report_error_text(text, what);
    set_current_line(line);
    throw FunctionNotCompiled{};
}

}  // namespace

Loc kid_operand(int rule, PcodeNode* kids[4], int i) {
    if (grammar_rule(rule).kid_nonterminals[i] == NT_wreg) return wreg_loc();
    return loc(kids[i]);
}

int bit_number(uint32_t k) {
    if (k == 0 || (k & (k - 1)) != 0) return 0;
    int n = 0;
    while ((k >>= 1) != 0) ++n;
    return n;
}

[[noreturn]] void refuse_operands(int rule, const PcodeNode* node) {
    refuse(node, "code generation for '%s' does not apply to these operands", grammar_rule(rule).text);
}

[[noreturn]] void refuse_with(const PcodeNode* node, const char* message) { refuse(node, "%s", message); }

// The static-only rules can still be chosen for a variable on the software
// stack (as a last resort) or in program memory (which is static too);
// their code would address the wrong memory, so they are refused.
Loc direct(int rule, const PcodeNode* v) {
    if (is_auto(v->value.symbol) || is_rom(v->value.symbol)) refuse_operands(rule, v);
    return var(v);
}

void run_middle_action(int rule, PcodeNode* node) {
    if (rule >= 586 && rule <= 589) {
        // The jump out of a short circuit; its target is set once the
        // second operand's code is known.
        node->join_label = goto_relative(0);
    }
}

void run_rule_action(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    for (Family family : families)
        if (family(rule, node, kids)) return;
    refuse(node, "code generation for %s is not available in this version", construct_of(rule));
}

bool actions_structure(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    (void)kids;
    switch (rule) {
    case 1: function_entry(node->value.symbol, node->frame_size); return true;
    case 2: function_exit(node->value.symbol, node->frame_size); return true;
    case 3: emit_block_begin(); return true;
    case 4: emit_block_end(); return true;
    case 5: emit_declaration(node->value.symbol); return true;
    case 6: emit_label(node->label); return true;
    case 7: return true;
    case 790: emit_inline_asm(node); return true;

    default: return false;
    }
}
