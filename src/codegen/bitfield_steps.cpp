// Increments and decrements of bit fields, made into field assignments
// before a tree is selected.
//
// The front end builds ++s.f like any increment: I_PREINC8S over the field's
// read (I_GETBITF, or I_GETBITF_RAM8/16 through a pointer), which no
// instruction pattern covers. A field is only ever written by a field store,
// so the step becomes one: s.f = s.f + 1, the read copied, the store's node
// taking the increment's place. A store whose value is used leaves the
// field's new value in W, which is the value of a prefix step; the value of
// a postfix step is the old one, worked out from the new value as
// (new - step) cut to the field's width, its sign extended for a signed
// field. A field reached through a pointer expression with side effects
// would have that expression evaluated twice, so such a step is left alone
// (and reported as not covered).
#include <vector>

#include "codegen/codegen.h"
#include "semantic/pcode.h"
#include "semantic/types.h"

namespace {

bool is_step(int op) {
    switch (op) {
    case I_PREINC8U: case I_PREINC8S: case I_PREDEC8U: case I_PREDEC8S:
    case I_PSTINC8U: case I_PSTINC8S: case I_PSTDEC8U: case I_PSTDEC8S: return true;
    default: return false;
    }
}

bool is_decrement(int op) {
    return op == I_PREDEC8U || op == I_PREDEC8S || op == I_PSTDEC8U || op == I_PSTDEC8S;
}

bool is_postfix(int op) {
    return op == I_PSTINC8U || op == I_PSTINC8S || op == I_PSTDEC8U || op == I_PSTDEC8S;
}

int field_store(int read) {
    switch (read) {
    case I_GETBITF: return I_SETBITF;
    case I_GETBITF_RAM8: return I_SETBITF_RAM8;
    case I_GETBITF_RAM16: return I_SETBITF_RAM16;
    default: return 0;
    }
}

// Whether evaluating the tree twice does what evaluating it once does: it
// is made of variables, constants, addresses, address arithmetic and reads
// only.
bool repeatable(const PcodeNode* root) {
    std::vector<const PcodeNode*> pending{root};
    while (!pending.empty()) {
        const PcodeNode* n = pending.back();
        pending.pop_back();
        if (!n) continue;
        switch (n->op) {
        case I_VARIABLE: case I_CONSTANT8: case I_CONSTANT16: case I_REF_RAM8: case I_REF_RAM16:
        case I_ADD8U: case I_SUB8U: case I_MUL8U: case I_ADD16RAM: case I_SUB16RAM:
        case I_RD8_RAM8: case I_RD16_RAM8: case I_RD8_RAM16: case I_RD16_RAM16: break;
        default: return false;
        }
        pending.push_back(n->kids[0]);
        pending.push_back(n->kids[1]);
    }
    return true;
}

PcodeNode* byte_constant(int32_t value, int32_t line) {
    return pcode_new_constant(UNSIGNED_CHAR_TYPE, value & 0xFF, line);
}

PcodeNode* byte_op(int op, PcodeNode* a, PcodeNode* b, uint8_t basetype, int32_t line) {
    PcodeNode* n = pcode_new(op, a, b, line);
    n->basetype = basetype;
    return n;
}

// The step node n over the field read g, made into the field's store.
void rewrite(PcodeNode* n, bool value_used) {
    PcodeNode* g = n->kids[0];
    const int32_t line = n->line;
    const int32_t step = n->step ? n->step : 1;
    const uint8_t type = g->basetype;
    PcodeNode* read = pcode_copy_tree(g, line);
    PcodeNode* sum = byte_op(is_decrement(n->op) ? I_SUB8U : I_ADD8U, read, byte_constant(step, line), type, line);
    if (!is_postfix(n->op) || !value_used) {
        // The step's node becomes the store, over the read's own operand.
        n->op = static_cast<int16_t>(field_store(g->op));
        pcode_copy_type(n, g);
        n->bit_offset = g->bit_offset;
        n->bit_width = g->bit_width;
        n->kids[0] = g->kids[0];
        n->kids[1] = sum;
        n->lvalue = 0;
        pcode_free_node(g);
        return;
    }
    PcodeNode* store = pcode_copy_tree(g, line);
    store->op = static_cast<int16_t>(field_store(g->op));
    store->kids[1] = sum;
    store->lvalue = 0;
    pcode_free_chain(g);
    // The old value: (new - step) within the field's width, sign extended
    // for a signed field as (v ^ m) - m with m its sign bit. The step's node
    // becomes the outermost operation.
    const int32_t width = store->bit_width;
    const int32_t mask = width >= 8 ? 0xFF : (1 << width) - 1;
    PcodeNode* back =
        byte_op(is_decrement(n->op) ? I_ADD8U : I_SUB8U, store, byte_constant(step, line), type, line);
    PcodeNode* old = back;
    if (width < 8) old = byte_op(I_AND8, back, byte_constant(mask, line), type, line);
    if (type == CHAR_TYPE && width < 8) {
        const int32_t m = 1 << (width - 1);
        old = byte_op(I_SUB8U, byte_op(I_XOR8, old, byte_constant(m, line), type, line), byte_constant(m, line),
                      type, line);
    }
    n->op = old->op;
    n->kids[0] = old->kids[0];
    n->kids[1] = old->kids[1];
    n->basetype = type;
    n->step = 0;
    pcode_free_node(old);
}

}  // namespace

void rewrite_bitfield_steps(PcodeNode* tree) {
    // Pre-order with the parent's view of the value: a step at the root of a
    // statement has its value discarded.
    struct Item {
        PcodeNode* node;
        bool value_used;
    };
    // Kept from tree to tree: every statement of every function comes here.
    static std::vector<Item> pending;
    pending.clear();
    pending.push_back({tree, false});
    while (!pending.empty()) {
        Item it = pending.back();
        pending.pop_back();
        PcodeNode* n = it.node;
        if (!n) continue;
        if (is_step(n->op) && n->kids[0] && field_store(n->kids[0]->op) != 0 &&
            repeatable(n->kids[0]->kids[0])) {
            rewrite(n, it.value_used);
        }
        pending.push_back({n->kids[0], true});
        pending.push_back({n->kids[1], true});
    }
}
