// Rule actions for block copies of structures (I_BLKCPY, the byte count in
// the node's step): two named static objects, or two addresses computed
// into locations. The emitters are in emit_blocks.cpp.
#include "codegen/action_support.h"
#include "codegen/emit.h"
#include "semantic/pcode.h"

bool actions_blocks(int rule, PcodeNode* node, PcodeNode* kids[4]) {
    switch (rule) {
    case 791:
    case 792: {
        const Loc x = direct(rule, node->kids[0]->kids[0]);
        const Loc y = direct(rule, node->kids[1]->kids[0]);
        emit_copy_block_direct(x.symbol, x.offset, y.symbol, y.offset, node->step);
        return true;
    }
    case 793:
    case 794: {
        const Loc p = loc(kids[0]);
        const Loc q = loc(kids[1]);
        emit_copy_block_indirect(p.symbol, p.offset, q.symbol, q.offset, node->step, rule == 794);
        return true;
    }
    default: return false;
    }
}
