// Intermediate code (pcode): opcode table, node constructors, copies, the
// freeing of shared trees and the tree dump.
//
// Names and arities come from the same table as the enumeration. Nodes are
// made in the slots of a chunked arena and linked into the pool, a doubly
// linked list in the order of making: taking a node out is constant time,
// and the nodes made after a mark are the list's tail.
// Walks over trees (copy, free, dump) use an explicit stack: a long
// expression makes a deep tree, and the host stack must not limit it.
#include "semantic/pcode.h"

#include <cstdio>
#include <new>
#include <unordered_set>
#include <vector>

#include "support/cerror.h"

namespace {

struct OpcodeInfo {
    const char* name;
    int kids;
};

constexpr OpcodeInfo opcode_table[] = {
#define QRN_PCODE_INFO(name, kids) {#name, kids},
    QRN_PCODE_OPCODES(QRN_PCODE_INFO)
#undef QRN_PCODE_INFO
};
static_assert(sizeof(opcode_table) / sizeof(opcode_table[0]) == I_OPCODE_ENDVAL - I_OPCODE_STARTVAL + 1);

struct Pool {
    PcodeNode* first = nullptr;
    PcodeNode* last = nullptr;
    std::size_t live = 0;
    uint64_t made = 0;  // serial of the latest node
};
Pool node_pool;
int dump_level = 0;

// The nodes' storage: chunks of slots handed out in order, the node of
// serial s in slot s - 1. Releasing the nodes made after a mark gives their
// slots back (the next node made reuses the first of them), so a function's
// nodes cost no allocation once an earlier function has made as many; a
// node freed alone keeps its slot until then. The chunks stay for reuse
// until pcode_release_all.
constexpr std::size_t kChunkNodes = 256;
std::vector<PcodeNode*> chunks;

PcodeNode* slot_of(uint64_t serial) {
    std::size_t index = static_cast<std::size_t>(serial - 1);
    return chunks[index / kChunkNodes] + index % kChunkNodes;
}

PcodeNode* allocate_node() {
    uint64_t serial = node_pool.made + 1;
    if (static_cast<std::size_t>(serial - 1) == chunks.size() * kChunkNodes) {
        void* chunk = ::operator new(kChunkNodes * sizeof(PcodeNode), std::nothrow);
        if (!chunk) report_message(100);
        chunks.push_back(static_cast<PcodeNode*>(chunk));
    }
    auto* n = new (slot_of(serial)) PcodeNode();
    node_pool.made = serial;
    n->pool.serial = serial;
    n->pool.prev = node_pool.last;
    (node_pool.last ? node_pool.last->pool.next : node_pool.first) = n;
    node_pool.last = n;
    ++node_pool.live;
    return n;
}

void free_node(PcodeNode* n) {
    QRN_CHECK(n->pool.serial != 0 && node_pool.live > 0, "pcode");
    (n->pool.prev ? n->pool.prev->pool.next : node_pool.first) = n->pool.next;
    (n->pool.next ? n->pool.next->pool.prev : node_pool.last) = n->pool.prev;
    --node_pool.live;
    n->~PcodeNode();
}

// Every distinct node of the trees rooted at `roots`, kids before parents.
void collect(std::vector<PcodeNode*> roots, std::vector<PcodeNode*>& order,
             std::unordered_set<PcodeNode*>& seen) {
    struct Frame {
        PcodeNode* node;
        int kid;
    };
    std::vector<Frame> stack;
    for (PcodeNode* root : roots) {
        if (!root || seen.count(root)) continue;
        seen.insert(root);
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.kid < 2) {
                PcodeNode* k = f.node->kids[f.kid++];
                if (k && !seen.count(k)) {
                    seen.insert(k);
                    stack.push_back({k, 0});
                }
                continue;
            }
            order.push_back(f.node);
            stack.pop_back();
        }
    }
}

void free_collected(const std::vector<PcodeNode*>& order) {
    for (PcodeNode* n : order) free_node(n);
}

}  // namespace

const char* pcode_opcode_name(int opcode) {
    if (opcode < I_OPCODE_STARTVAL || opcode > I_OPCODE_ENDVAL) return "I_UNKNOWN";
    return opcode_table[opcode - I_OPCODE_STARTVAL].name;
}

int pcode_arity(int opcode) {
    if (opcode < I_OPCODE_STARTVAL || opcode > I_OPCODE_ENDVAL) return 0;
    return opcode_table[opcode - I_OPCODE_STARTVAL].kids;
}

PcodeNode* pcode_new(int op, PcodeNode* kid0, PcodeNode* kid1, int32_t line) {
    PcodeNode* n = allocate_node();
    n->op = static_cast<int16_t>(op);
    n->kids[0] = kid0;
    n->kids[1] = kid1;
    n->line = line;
    return n;
}

namespace {

// The value type of a node from a Symbol or another node (the declarator
// list copied).
template <typename From>
void copy_value_type(PcodeNode* to, const From& from) {
    to->basetype = from.basetype;
    to->declarator_list = from.declarator_list;
    to->SUE_def = from.SUE_def;
    to->typedef_def = from.typedef_def;
    to->qualifier = from.qualifier;
    to->range = from.range;
    to->location = from.location;
}

}  // namespace

PcodeNode* pcode_new_variable(Symbol* s, int32_t line) {
    PcodeNode* n = pcode_new(I_VARIABLE, nullptr, nullptr, line);
    n->value.symbol = s;
    n->value.offset = 0;
    copy_value_type(n, *s);
    n->lvalue = !(is_array(s) || is_function(s));
    return n;
}

PcodeNode* pcode_new_constant(uint8_t const_type, int32_t const_value, int32_t line) {
    int op = I_NOP;
    if (const_type == CHAR_TYPE || const_type == UNSIGNED_CHAR_TYPE) op = I_CONSTANT8;
    else if (const_type == LONG_TYPE || const_type == UNSIGNED_LONG_TYPE) op = I_CONSTANT32;
    else if (const_type >= FLOAT_TYPE && const_type <= LONG_DOUBLE_TYPE) op = I_CONSTANTF;
    else if (const_type >= INT_TYPE && const_type <= UNSIGNED_SHORT_TYPE) op = I_CONSTANT16;
    PcodeNode* n = pcode_new(op, nullptr, nullptr, line);
    n->value.const_type = const_type;
    n->value.const_value = const_value;
    n->lvalue = 0;
    n->basetype = const_type;
    n->qualifier = CONST_SQUAL;
    return n;
}

PcodeNode* pcode_new_constant(const ConstValue& c, int32_t line) {
    // Only the bytes of the constant's width are meaningful.
    int width = 4;
    if (c.const_type == CHAR_TYPE || c.const_type == UNSIGNED_CHAR_TYPE) width = 1;
    else if (c.const_type >= INT_TYPE && c.const_type <= UNSIGNED_SHORT_TYPE) width = 2;
    uint32_t bits = 0;
    for (int i = width - 1; i >= 0; --i) bits = (bits << 8) | c.const_value[i];
    return pcode_new_constant(c.const_type, static_cast<int32_t>(bits), line);
}

void pcode_copy_type(PcodeNode* destination, const PcodeNode* source) {
    if (source) copy_value_type(destination, *source);
}

PcodeNode* pcode_copy_tree(const PcodeNode* n, int32_t line) {
    if (!n) return nullptr;
    // Copy the nodes top-down with an explicit stack of (source, slot).
    PcodeNode* root = nullptr;
    struct Pending {
        const PcodeNode* from;
        PcodeNode** into;
    };
    std::vector<Pending> stack{{n, &root}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        PcodeNode* copy = allocate_node();
        PcodeNode::PoolLink link = copy->pool;
        *copy = *p.from;  // every field, the declarator list deeply
        copy->pool = link;
        copy->line = line;
        *p.into = copy;
        for (int k = 0; k < 2; ++k) {
            copy->kids[k] = nullptr;
            if (p.from->kids[k]) stack.push_back({p.from->kids[k], &copy->kids[k]});
        }
    }
    return root;
}

void pcode_free_chain(PcodeNode* first) {
    std::vector<PcodeNode*> roots;
    std::unordered_set<PcodeNode*> chain_seen;
    for (PcodeNode* n = first; n && chain_seen.insert(n).second; n = n->next) roots.push_back(n);
    std::vector<PcodeNode*> order;
    std::unordered_set<PcodeNode*> seen;
    collect(std::move(roots), order, seen);
    free_collected(order);
}

void pcode_free_node(PcodeNode* n) {
    if (n) free_node(n);
}

void pcode_free_trees(const List<PcodeNode*>& trees) {
    std::vector<PcodeNode*> roots;
    for (PcodeNode* n : trees) roots.push_back(n);
    std::vector<PcodeNode*> order;
    std::unordered_set<PcodeNode*> seen;
    collect(std::move(roots), order, seen);
    free_collected(order);
}

void pcode_dump_tree(const PcodeNode* n) {
    // Pre-order with an explicit stack; the level counter follows the walk
    // (up before a node's kids, down after them) and ends where it began.
    struct Frame {
        const PcodeNode* node;
        int kid;
    };
    std::vector<Frame> stack;
    if (n) stack.push_back({n, -1});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.kid < 0) {
            std::printf("%*s%s\n", dump_level * 4, "", pcode_opcode_name(f.node->op));
            ++dump_level;
            f.kid = 0;
        }
        if (f.kid < 2) {
            const PcodeNode* k = f.node->kids[f.kid++];
            if (k) stack.push_back({k, -1});
            continue;
        }
        --dump_level;
        stack.pop_back();
    }
}

int pcode_dump_level() { return dump_level; }

std::size_t pcode_live_nodes() { return node_pool.live; }

uint64_t pcode_mark() { return node_pool.made; }

void pcode_release_since(uint64_t mark) {
    while (node_pool.last && node_pool.last->pool.serial > mark) free_node(node_pool.last);
    // No node made after the mark is alive: their slots are free again.
    if (mark < node_pool.made) node_pool.made = mark;
}

void pcode_release_all() {
    pcode_release_since(0);
    for (PcodeNode* chunk : chunks) ::operator delete(chunk);
    chunks.clear();
    dump_level = 0;
}
