// The assembly optimizer's control-flow passes: branch threading (/Ob) and
// unreachable-code removal (/Ou). See optasm.h.
//
// Branch threading walks the instructions once. A goto whose target holds
// a goto takes over that goto's operand; one whose target holds return or
// retlw becomes that instruction. A btfsc or btfss followed by a goto over
// exactly one instruction tests the other bit value and the goto goes:
//     btfsc x, 1 / goto $+2 / I     becomes     btfss x, 1 / I
// That rewrite is made only where it means the same: the goto is no
// branch's target and has no label in front of it (code arriving there
// would now run I), and the bit test is not itself guarded by a skip (the
// skip would now skip the test and run I instead of the goto).
//
// Unreachable-code removal deletes the instructions of every block, other
// than the first, that no branch reaches, up to six times over, since a
// dead block that ended in a branch kept its successors alive for one more
// round. A block holding a label the user wrote stays: assembly can reach
// such a label in ways the optimizer does not follow (lcall, or a computed
// jump through PCL).
#include <cstring>
#include <vector>

#include "codegen/genlayer.h"
#include "codegen/optasm_internal.h"
#include "machine/mginst.h"

namespace optasm {

void thread_branches(AsmCode& code) {
    const int32_t n = code.size();
    // Instructions that control can reach other than from the one before
    // them: branch targets and instructions behind a label.
    std::vector<char>& entered = code.scratch.entered;
    entered.assign(static_cast<size_t>(n), 0);
    for (int32_t p = 0; p < n; ++p) {
        if (!code.facts[p].branch) continue;
        const int64_t to = int64_t{p} + code.target_at(p);
        if (to != p && to >= 0 && to < n) entered[to] = 1;
    }
    for (const MachineInstruction* e : code.entries)
        if (e->kind == LABEL_ENTRY && e->offset >= 0 && e->offset < n) entered[e->offset] = 1;

    for (int32_t i = 0; i < n;) {
        MachineInstruction& e = *code.at[i];
        if (e.opcode == OP_GOTO && !e.no_optimize) {
            const int32_t t = code.target_at(i);
            MachineInstruction* g = t != 0 ? code.instruction(i + t) : nullptr;
            if (g) {
                if (g->opcode == OP_GOTO) {
                    e.operand[0] = g->operand[0];
                } else if (g->opcode == OP_RETURN) {
                    e.opcode = OP_RETURN;
                    e.operand[0] = Operand{};
                } else if (g->opcode == OP_RETLW) {
                    e.opcode = OP_RETLW;
                    e.operand[0] = g->operand[0];
                }
                code.refresh(i);
                ++i;
                continue;
            }
        }
        if ((e.opcode == OP_BTFSC || e.opcode == OP_BTFSS) && i + 1 < n) {
            MachineInstruction& g = *code.at[i + 1];
            const bool guarded = i > 0 && is_skip(code.at[i - 1]->opcode);
            if (g.opcode == OP_GOTO && !e.no_optimize && !g.no_optimize && !entered[i + 1] && !guarded &&
                code.target_at(i + 1) == 2) {
                e.opcode = e.opcode == OP_BTFSC ? OP_BTFSS : OP_BTFSC;
                code.refresh(i);
                code.mark(g);
                i += 2;
                continue;
            }
        }
        ++i;
    }
}

namespace {

// Marks the positions with a label the user wrote (C or assembly) in
// front; the compiler's own labels begin "##".
void mark_user_labels(const AsmCode& code, std::vector<char>& at) {
    const GenSymbolOps& o = genSymbolOps();
    at.assign(static_cast<size_t>(code.size()), 0);
    for (const MachineInstruction* e : code.entries) {
        if (e->kind != LABEL_ENTRY || !e->symbol || e->offset < 0 || e->offset >= code.size()) continue;
        const char* name = o.name(e->symbol);
        if (name && std::strncmp(name, "##", 2) != 0) at[e->offset] = 1;
    }
}

}  // namespace

void remove_unreachable_code(AsmCode& code) {
    for (int repeat = 0; repeat < 6; ++repeat) {
        const size_t count = code.entries.size();
        const std::vector<Block>& blocks = basic_blocks(code);
        std::vector<char>& labelled = code.scratch.labelled;
        mark_user_labels(code, labelled);
        std::vector<char>& reached = code.scratch.reached;
        reached.assign(blocks.size(), 0);
        for (const Block& b : blocks)
            for (int32_t k = 0; k < b.successors; ++k) reached[b.successor[k]] = 1;
        for (size_t k = 1; k < blocks.size(); ++k) {
            if (reached[k]) continue;
            const Block& b = blocks[k];
            bool kept = false;
            for (int32_t i = b.first; i < b.end && !kept; ++i)
                kept = code.entries[i]->kind == INSTRUCTION_ENTRY && labelled[code.entries[i]->offset];
            if (kept) continue;
            for (int32_t i = b.first; i < b.end; ++i)
                if (code.entries[i]->kind == INSTRUCTION_ENTRY) code.mark(*code.entries[i]);
        }
        delete_marked(code);
        if (code.entries.size() >= count) break;
    }
}

}  // namespace optasm
