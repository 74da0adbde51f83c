// Addresses, indirection and constant pointer offsets (see pointers.h).
#include "semantic/pointers.h"

#include "semantic/size.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

// The qualifier of the object itself.
uint8_t object_qualifier(const PcodeNode* n) {
    // With an object pointer declarator in the list, that declarator's qualifier is used;
    // otherwise the node's own.
    const Declarator* p = object_pointer(n->declarator_list.get());
    return p ? p->qualifier : n->qualifier;
}

// Read opcodes by pointer kind (rows) and size 1..4 (columns); 0 where the
// kind cannot read that size.
constexpr int16_t read_opcodes[5][4] = {
    {0, 0, 0, 0},
    {I_RD8_RAM8, I_RD16_RAM8, I_RD24_RAM8, I_RD32_RAM8},
    {I_RD8_RAM16, I_RD16_RAM16, I_RD24_RAM16, I_RD32_RAM16},
    {0, I_RD16_ROM16, I_RD24_ROM16, I_RD32_ROM16},
    {I_RD8_ROM24, 0, 0, 0},
};

// Indexed by the same pointer kind as the rows of read_opcodes; kind 0 has no add.
constexpr int16_t add_opcodes[5] = {0, I_ADD8U, I_ADD16RAM, I_ADD16ROM, I_ADD24ROM};

}  // namespace

// Any kind or size outside the table gives 0, as do its 0 cells: kind 3 with size 1 is 0, and kind
// 2 with size 4 is I_RD32_RAM16.
int read_opcode(uint8_t kind, int32_t size) {
    return kind < 5 && size >= 1 && size <= 4 ? read_opcodes[kind][size - 1] : 0;
}

// These range tests depend on the order of the opcode table in pcode.h; reordering entries there
// changes what they accept.
bool is_ref_opcode(int op) { return op >= I_REF_RAM8 && op <= I_REF_ROM24; }
bool is_read_opcode(int op) { return op >= I_RD8_RAM8 && op <= I_RD32_ROM16; }
bool is_constant_opcode(int op) { return op >= I_CONSTANT8 && op <= I_CONSTANTF; }

// The new pointer declarator goes right after the list's object pointer when there is one,
// otherwise it is pushed.
void add_object_pointer(DeclaratorList& list, uint8_t location, uint8_t range, uint8_t qualifier) {
    List<Declarator>& l = list.make();
    Declarator* last = const_cast<Declarator*>(object_pointer(&l));
    Declarator* d = last ? l.insert_after(last) : l.push();
    check_allocation(d);
    d->type = POINTER_DECLARATOR;
    d->location = location;
    d->range = range;
    d->qualifier = qualifier;
}

PcodeNode* address_of(PcodeNode* x) {
    // An address left by dereference as its own pointer: clearing the mark gives the address back
    // with no new node.
    if (x->is_address) {
        x->is_address = 0;
        return x;
    }
    if (is_ref_opcode(x->op) && points_to_function(x)) return x;
    // Taking the address of a read gives back the pointer it read through; only the read node is
    // freed.
    if (is_read_opcode(x->op)) {
        PcodeNode* pointer = x->kids[0];
        pcode_free_node(x);
        return pointer;
    }
    uint8_t location = get_node_location(x);
    uint8_t range = get_node_range(x);
    int op;
    // A far data object gets I_REF_RAM16 and a near one I_REF_RAM8; a program-memory object of
    // size 1 gets I_REF_ROM24, otherwise I_REF_ROM16.
    if (is_function(x)) op = I_REF_ROM16;
    else if (location == RAM_LOCATION) op = range == FAR_RANGE ? I_REF_RAM16 : I_REF_RAM8;
    else if (location == ROM_LOCATION) op = SizeofExpression(x) == 1 ? I_REF_ROM24 : I_REF_ROM16;
    else {
        // After the report, x is returned unchanged.
        report_message(999, "object pcode w/o a location specifier found");
        return x;
    }
    PcodeNode* n = pcode_new(op, x, nullptr, current_line());
    pcode_copy_type(n, x);
    add_object_pointer(n->declarator_list, location, range, object_qualifier(x));
    return n;
}

PcodeNode* dereference(PcodeNode* p) {
    // Indirection through a reference unwraps it: the object takes the reference's type minus one
    // object declarator and becomes an lvalue again.
    if (is_ref_opcode(p->op) && p->kids[0]) {
        PcodeNode* object = p->kids[0];
        pcode_copy_type(object, p);
        drop_object_declarator(object->declarator_list);
        object->lvalue = 1;
        pcode_free_node(p);
        return object;
    }
    if (points_to_function(p)) return p;
    const List<Declarator>* l = p->declarator_list.get();
    // A node with only a pointer declarator and a struct/union/enum definition stays the address
    // and is marked, so address_of undoes it without a node.
    if (l && l->count == 1 && is_pointer(p) && p->SUE_def) {
        p->is_address = 1;
        return p;
    }
    Type rest;
    type_from_node(rest, p);
    drop_object_declarator(rest);
    if (is_array(rest)) {
        // A row of an array: the same address, as a pointer to its elements.
        rest.declarator_list->first()->type = POINTER_DECLARATOR;
        type_to_node(rest, p);
        p->lvalue = 0;
        p->decayed = 1;
        return p;
    }
    // The read is chosen by the pointed-to size and the pointer kind; 0 means that kind cannot
    // read that size.
    int32_t size = SizeofType(rest);
    uint8_t kind = pointer_kind_of_node(p);
    int op = read_opcode(kind, size);
    if (op == 0) internal_check("read size matches pointer kind", "pointers", __LINE__);
    PcodeNode* n = pcode_new(op, p, nullptr, current_line());
    type_to_node(rest, n);
    n->lvalue = 1;
    return n;
}

PcodeNode* pointer_add_bytes(PcodeNode* p, int32_t bytes, int32_t line) {
    if (bytes == 0) return p;
    // An address of a variable absorbs the offset into the variable, making no node.
    if (is_ref_opcode(p->op) && p->kids[0] && p->kids[0]->op == I_VARIABLE) {
        p->kids[0]->value.offset += bytes;
        return p;
    }
    uint8_t kind = pointer_kind_of_node(p);
    if (kind == NOT_A_POINTER) internal_check("pointer_kind != 0", "pointers", __LINE__);
    int32_t amount = bytes;
    // This kind counts in two-byte steps: 6 bytes becomes 3, and an odd count is reported.
    if (kind == ROM16) {
        if (bytes % 2) report_error_text("offset %d cannot be reached through a 16-bit program-memory pointer", bytes);
        amount = bytes / 2;
    }
    bool data = kind == RAM8 || kind == RAM16;
    uint8_t const_type = data ? UNSIGNED_CHAR_TYPE : UNSIGNED_TYPE;
    uint32_t mask = data ? 0xFFu : 0xFFFFu;
    int op = add_opcodes[kind];
    // A constant already added through the same opcode takes the new amount, wrapped: on a data
    // pointer 250 plus 10 gives 260 & 0xFF = 4.
    if (p->op == op && p->kids[1] && is_constant_opcode(p->kids[1]->op)) {
        PcodeNode* c = p->kids[1];
        c->value.const_value = static_cast<int32_t>((static_cast<uint32_t>(c->value.const_value) + amount) & mask);
        return p;
    }
    PcodeNode* c = pcode_new_constant(const_type, static_cast<int32_t>(static_cast<uint32_t>(amount) & mask), line);
    PcodeNode* n = pcode_new(op, p, c, line);
    pcode_copy_type(n, p);
    return n;
}
