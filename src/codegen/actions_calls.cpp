// Rule actions for calls, arguments, returns, switch dispatch and cases.
//
// A direct call names its function through I_CALL(I_REF_ROM16(I_VARIABLE));
// it is reached with call when the function is near-called and with lcall
// through PCLATH when it is far-called. An indirect call takes the program
// address from W:FSR1 or from a 16-bit location. Results of one or two
// bytes stay in W or W:FSR1; results of three or four bytes are picked up
// into the location the storage pass gave the call node.
#include <vector>

#include "codegen/action_support.h"
#include "codegen/codegen.h"
#include "codegen/emit.h"
#include "codegen/selector.h"
#include "semantic/types.h"

namespace {

// The function of I_CALL(I_REF_ROM16(I_VARIABLE)).
Symbol* called(const PcodeNode* call) { return call->kids[0]->kids[0]->value.symbol; }

void call_direct(const PcodeNode* node, bool far, Symbol* d, int32_t a, int type) {
    if (far) emit_call_far(called(node), d, a, type);
    else emit_call_near(called(node), d, a, type);
}

bool far_called(const PcodeNode* node) { return function_range(called(node)) == FAR_RANGE; }

// The first I_CALL of a tree, in pre-order (an explicit stack: trees may
// be deep).
const PcodeNode* find_call(const PcodeNode* root) {
    std::vector<const PcodeNode*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        const PcodeNode* n = pending.back();
        pending.pop_back();
        if (n->op == I_CALL) return n;
        for (int i = 1; i >= 0; --i)
            if (n->kids[i]) pending.push_back(n->kids[i]);
    }
    return nullptr;
}

// A first argument of a call through a pointer (its parameter has no copy)
// must not wait in PROD while the target address is computed: it is held
// unless the next statement calls through a plain pointer variable, whose
// read leaves PROD alone. A direct call names its function and computes
// nothing.
PcodeNode* hold_for_call(PcodeNode* arg) {
    if (arg->arg_index != 0 || !arg->param || arg->param->has_param_copy) return nullptr;
    const PcodeNode* call = find_call(selector_next_statement());
    if (call && call->kids[0] && call->kids[0]->op == I_VARIABLE) return nullptr;
    return arg;
}

}  // namespace

bool actions_calls(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    switch (rule) {
    // ---- Calls
    case 545: call_direct(node, false, nullptr, 0, 0); return true;
    case 546: call_direct(node, true, nullptr, 0, 0); return true;
    case 549: call_direct(node, false, nullptr, 0, 1); return true;
    case 550: call_direct(node, true, nullptr, 0, 1); return true;
    case 552: call_direct(node, false, nullptr, 0, 2); return true;
    case 553: call_direct(node, true, nullptr, 0, 2); return true;
    // The three- and four-byte direct calls have one rule each, for either
    // reach (the selector lets them stand for a near-called function).
    case 555: call_direct(node, far_called(node), loc(node).symbol, loc(node).offset, 3); return true;
    case 557: call_direct(node, far_called(node), loc(node).symbol, loc(node).offset, 4); return true;
    case 547: emit_call_indirect(nullptr, 0, nullptr, 0, 0); return true;
    case 548: emit_call_indirect(loc(kids[0]).symbol, loc(kids[0]).offset, nullptr, 0, 0); return true;
    case 551: emit_call_indirect(nullptr, 0, nullptr, 0, 1); return true;
    case 554: emit_call_indirect(nullptr, 0, nullptr, 0, 2); return true;
    case 556: emit_call_indirect(nullptr, 0, loc(node).symbol, loc(node).offset, 3); return true;
    case 558: emit_call_indirect(nullptr, 0, loc(node).symbol, loc(node).offset, 4); return true;

    // ---- Arguments
    case 559:
        emit_arg8(node->param, node->arg_index, hold_for_call(node));
        return true;
    case 560:
        emit_arg16(node->param, node->arg_index, nullptr, 0, hold_for_call(node));
        return true;
    case 561:
        emit_arg16(node->param, node->arg_index, loc(kids[0]).symbol, loc(kids[0]).offset, hold_for_call(node));
        return true;
    case 562:
        emit_arg_wide(node->param, loc(kids[0]).symbol, loc(kids[0]).offset, 3);
        return true;
    case 564:
        emit_arg_wide(node->param, loc(kids[0]).symbol, loc(kids[0]).offset, 4);
        return true;
    case 563:
    case 565:
        // The value was computed straight into the parameter's copy.
        if (!node->param || !node->param->has_param_copy) refuse_operands(rule, node);
        return true;

    // ---- Returns
    case 566:
    case 567:
    case 569: emit_return(); return true;
    case 568: emit_return_const8(constant(node->kids[0])); return true;
    case 570: emit_return_wide(loc(kids[0]).symbol, loc(kids[0]).offset, 3); return true;
    case 571: emit_return_wide(loc(kids[0]).symbol, loc(kids[0]).offset, 4); return true;

    // ---- Switch and case
    case 572: emit_switch8(node); return true;
    case 573: emit_case8(constant(node->kids[0]), node->target, node->jump_table != 0); return true;

    default: return false;
    }
}
