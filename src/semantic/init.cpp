// Initializers (see init.h).
//
// Both walks follow the object's layout and the initializer together: an
// element cursor moves through the current brace list; an aggregate element
// met by a brace list enters it (what is left over is 1031), and met by a
// single expression takes its elements from the enclosing list (braces
// elided). A union is initialized through its first member. A string
// literal for a character array is expanded into a list of character
// constants first and then walked like any list.
//
// Static data is built as items: every scalar gives one run of bytes of its
// size (or address parts for an address), bit fields sharing a byte give
// that byte once, and missing elements, union padding and unused members give
// one zero run each. Addresses into program memory are word addresses: the
// relocation offset is the byte offset halved, and the third byte of a
// 24-bit pointer is 0x80 when the byte offset is odd.
#include "semantic/init.h"

#include <memory>
#include <vector>

#include "semantic/assign.h"
#include "semantic/convert.h"
#include "semantic/ilayer.h"
#include "semantic/inter.h"
#include "semantic/pointer_entries.h"
#include "semantic/pointers.h"
#include "semantic/size.h"
#include "semantic/struct.h"
#include "support/cerror.h"

namespace {

using Element = const Initializer*;

Element first_of(const Initializer* list) { return list && list->list ? list->list->first() : nullptr; }
Element next_of(Element e) { return e ? List<Initializer>::next(e) : nullptr; }


// Lists made by expanding strings inside aggregates live for one walk.
struct Walk {
    Symbol* symbol = nullptr;
    std::vector<std::unique_ptr<Initializer>> expansions;
};

// --- String literals -------------------------------------------------------

Symbol* string_literal_of(const PcodeNode* n) {
    if (n && n->op == I_REF_ROM24) n = n->kids[0];
    if (!n || n->op != I_VARIABLE || !n->value.symbol || !n->value.symbol->is_string) return nullptr;
    return n->value.symbol;
}

Symbol* string_element(Element e) { return e && e->kind == 1 ? string_literal_of(e->expression) : nullptr; }

bool is_char_vector(const Type& t) {
    return is_array(t) && t.declarator_list->count == 1 &&
           (t.basetype == CHAR_TYPE || t.basetype == UNSIGNED_CHAR_TYPE) && !t.SUE_def;
}

// The string's characters and terminator as a list of constants; the
// literal itself is no longer emitted.
Initializer expand_string(Symbol* literal, int32_t line) {
    literal->declared_only = 1;
    Initializer list;
    list.kind = 2;
    list.list.make();
    if (literal->init_data) {
        for (const InitItem& item : *literal->init_data) {
            for (uint8_t byte : item.bytes) {
                Initializer c;
                c.kind = 1;
                c.expression = pcode_new_constant(signed_constant(byte), line);
                list.list.append(c);
            }
        }
    }
    return list;
}

// --- Items --------------------------------------------------------------------

void add_bytes(OwnedList<InitItem>& items, std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    InitItem item;
    item.kind = 0;
    item.bytes = std::move(bytes);
    items.append(std::move(item));
}

void add_zeros(OwnedList<InitItem>& items, int32_t size) {
    if (size > 0) add_bytes(items, std::vector<uint8_t>(static_cast<std::size_t>(size), 0));
}

void add_address(OwnedList<InitItem>& items, Symbol* symbol, int32_t offset, int32_t part) {
    InitItem item;
    item.kind = 1;
    item.symbol = symbol;
    item.offset = offset;
    item.part = part;
    items.append(std::move(item));
}

// A run of `size` bytes holding the constant, little-endian.
void data_item(OwnedList<InitItem>& items, int32_t size, ConstValue c) {
    QRN_CHECK(size <= 4, "init");
    if (!const_is_floating(c)) const_convert(c, LONG_TYPE);
    add_bytes(items, std::vector<uint8_t>(c.const_value, c.const_value + std::max(size, 0)));
}

bool is_conversion(const PcodeNode* n) {
    if (n->op >= I_I8UTOF && n->op <= I_I32STOI32U) return true;
    if (n->op >= I_I8UTORAM8 && n->op <= I_CVT32_TO_ROM24) return true;
    return n->op == I_NOP && n->kids[0];
}

const PcodeNode* skip_conversions(const PcodeNode* n) {
    while (n && is_conversion(n)) n = n->kids[0];
    return n;
}

// The address of `variable` plus `byte_offset` as `size` bytes of items.
void address_item(OwnedList<InitItem>& items, int32_t size, const PcodeNode* variable, int32_t byte_offset) {
    bool program = get_node_location(variable) == ROM_LOCATION;
    int32_t offset = program ? byte_offset / 2 : byte_offset;
    Symbol* symbol = address_target(variable->value.symbol);
    if (size < 1 || size > 3) report_message(999, "unexpected sizeof result in initializers");
    // Only the third byte of a 24-bit pointer tells an odd byte: a 16-bit
    // (word) program-memory address would silently name the byte before.
    if (program && size < 3 && (byte_offset & 1))
        report_error_text("byte %d of '%s' cannot be reached through a 16-bit program-memory pointer",
                          static_cast<int>(byte_offset), symbol->name.c_str());
    add_address(items, symbol, offset, 0);
    if (size >= 2) add_address(items, symbol, offset, 1);
    if (size == 3) add_bytes(items, {static_cast<uint8_t>(program && (byte_offset & 1) ? 0x80 : 0)});
}

bool is_address_of_variable(const PcodeNode* n) {
    return n && is_ref_opcode(n->op) && n->kids[0] && n->kids[0]->op == I_VARIABLE;
}

bool is_pointer_add(int op) {
    switch (op) {
        case I_ADD8U: case I_ADD16U: case I_ADD16RAM: case I_ADD16ROM: case I_ADD24ROM: return true;
        default: return false;
    }
}

bool is_pointer_sub(int op) {
    switch (op) {
        case I_SUB8U: case I_SUB16U: case I_SUB16RAM: case I_SUB16ROM: case I_SUB24ROM: return true;
        default: return false;
    }
}

// An address plus or minus a constant.
void offset_address_item(OwnedList<InitItem>& items, int32_t size, const PcodeNode* x) {
    const PcodeNode* base = x->kids[0];
    const PcodeNode* amount = x->kids[1];
    // An addition may hold the constant on either side.
    if (is_pointer_add(x->op) && base && is_constant_opcode(base->op) && !is_constant_opcode(amount->op))
        std::swap(base, amount);
    int32_t value = 0;
    if (!amount || !is_constant_opcode(amount->op)) {
        report_message(1013);
    } else if (!is_pcode_integral(amount)) {
        report_message(1038);
    } else {
        value = const_value_of(constant_of(amount));
        // Offsets on 16-bit program-memory pointers count words.
        if (x->op == I_ADD16ROM || x->op == I_SUB16ROM) value *= 2;
    }
    base = skip_conversions(base);
    if (!is_address_of_variable(base)) {
        report_message(1033);
        add_zeros(items, size);
        return;
    }
    const PcodeNode* v = base->kids[0];
    int32_t byte_offset = is_pointer_sub(x->op) ? v->value.offset - value : v->value.offset + value;
    address_item(items, size, v, byte_offset);
}

// One scalar of type t from element e (zeros when e is absent).
void scalar_initializer(OwnedList<InitItem>& items, const Type& t, Element e) {
    int32_t size = SizeofType(t);
    if (!e) {
        add_zeros(items, size);
        return;
    }
    if (e->kind != 1 || !e->expression) {
        report_message(1035);
        add_zeros(items, size);
        return;
    }
    PcodeNode* v = e->expression;
    if (!is_assignable(t, v, false)) {
        report_message(1034);
        add_zeros(items, size);
        return;
    }
    if (is_constant_opcode(v->op)) {
        ConstValue c = constant_of(v);
        if (is_type_arithmetic(t) && c.const_type != t.basetype) const_convert(c, t.basetype);
        if (size > 4) add_zeros(items, size);
        else data_item(items, size, c);
        return;
    }
    const PcodeNode* x = skip_conversions(v);
    if (is_address_of_variable(x)) {
        address_item(items, size, x->kids[0], x->kids[0]->value.offset);
    } else if (x && (is_pointer_add(x->op) || is_pointer_sub(x->op))) {
        offset_address_item(items, size, x);
    } else {
        report_message(1013);
        add_zeros(items, size);
    }
}

Element aggregate_initializer(Walk& w, OwnedList<InitItem>& items, const Type& t, Element e);
void union_initializer(Walk& w, OwnedList<InitItem>& items, const Type& t, Element e);

// The list `e` entered for an aggregate of type t: what it leaves over is
// 1031.
void enter_list(Walk& w, OwnedList<InitItem>& items, const Type& t, Element e) {
    if (aggregate_initializer(w, items, t, first_of(e))) report_message(1031, w.symbol->name.c_str());
}

// One element or member of aggregate type t; returns the next element.
Element aggregate_member(Walk& w, OwnedList<InitItem>& items, const Type& t, Element e) {
    if (!e) {
        add_zeros(items, SizeofType(t));
        return nullptr;
    }
    if (e->kind == 2) {
        enter_list(w, items, t, e);
        return next_of(e);
    }
    if (is_char_vector(t)) {
        if (Symbol* literal = string_element(e)) {
            // Characters beyond the element's length are dropped.
            Initializer chars = expand_string(literal, e->expression->line);
            aggregate_initializer(w, items, t, first_of(&chars));
            return next_of(e);
        }
    }
    return aggregate_initializer(w, items, t, e);
}

// One element or member of any type; returns the next element.
Element member_initializer(Walk& w, OwnedList<InitItem>& items, const Type& t, Element e) {
    if (is_struct_or_array(t)) return aggregate_member(w, items, t, e);
    if (is_union(t)) union_initializer(w, items, t, e);
    else scalar_initializer(items, t, e);
    return next_of(e);
}

// The value of a bit field from element e (0 when absent or in error).
uint8_t bitfield_value(const Symbol& m, Element e) {
    if (!e) return 0;
    if (e->kind != 1 || !e->expression) {
        report_message(1035);
        return 0;
    }
    const PcodeNode* v = e->expression;
    if (!is_pcode_integral(v)) {
        report_message(1034);
        return 0;
    }
    if (!is_constant_opcode(v->op)) {
        report_message(1013);
        return 0;
    }
    uint32_t mask = (1u << m.bit_width) - 1;
    return static_cast<uint8_t>((const_bits_of(constant_of(v)) & mask) << m.bit_offset);
}

Element structure_initializer(Walk& w, OwnedList<InitItem>& items, const Type& t, Element e) {
    int32_t bits_offset = -1;  // byte the pending bit fields share
    uint8_t bits = 0;
    auto flush = [&] {
        if (bits_offset >= 0) add_bytes(items, {bits});
        bits_offset = -1;
        bits = 0;
    };
    for (const Symbol& m : *t.SUE_def->members) {
        if (m.type == BITFIELD_SYMBOL) {
            if (bits_offset != m.offset) flush();
            bits_offset = m.offset;
            if (m.name.empty()) continue;  // unnamed fields take no value
            bits |= bitfield_value(m, e);
            e = next_of(e);
            continue;
        }
        flush();
        e = member_initializer(w, items, type_from_symbol(&m), e);
    }
    flush();
    return e;
}

// The number of elements an array of element type t takes from e on, when
// its size comes from the initializer.
int32_t count_elements(const Type& t, Element e);

// The element after those an object of type t takes from e on.
Element skip(const Type& t, Element e) {
    if (!e) return nullptr;
    if (!is_struct_or_array(t) || e->kind == 2 || (is_char_vector(t) && string_element(e))) return next_of(e);
    if (is_array(t)) {
        Type element = derive_type(t);
        for (int32_t i = 0; i < t.declarator_list->first()->count && e; ++i) e = skip(element, e);
        return e;
    }
    for (const Symbol& m : *t.SUE_def->members) {
        if (!e) break;
        if (m.type == BITFIELD_SYMBOL && m.name.empty()) continue;
        e = skip(type_from_symbol(&m), e);
    }
    return e;
}

int32_t count_elements(const Type& t, Element e) {
    int32_t n = 0;
    for (; e; ++n) e = skip(t, e);
    return n;
}

Element aggregate_initializer(Walk& w, OwnedList<InitItem>& items, const Type& t, Element e) {
    if (is_array(t)) {
        Type element = derive_type(t);
        int32_t n = t.declarator_list->first()->count;
        for (int32_t i = 0; i < n; ++i) e = member_initializer(w, items, element, e);
        return e;
    }
    if (is_struct(t) && t.SUE_def->members) return structure_initializer(w, items, t, e);
    report_message(999, "invalid type in generate_aggregate_initializers");
    return e;
}

void union_initializer(Walk& w, OwnedList<InitItem>& items, const Type& t, Element e) {
    const Symbol* member = t.SUE_def && t.SUE_def->members ? t.SUE_def->members->first() : nullptr;
    QRN_CHECK(member != nullptr, "init");
    Type mt = type_from_symbol(member);
    if (e && e->kind == 2 && !is_struct_or_array(mt)) {
        // The braces of the union itself.
        if (e->list && e->list->count != 1) report_message(1031, w.symbol->name.c_str());
        member_initializer(w, items, mt, first_of(e));
    } else {
        member_initializer(w, items, mt, e);
    }
    add_zeros(items, SizeofType(t) - SizeofType(mt));
}

// Sets the count of an array declared without one from its initializer.
void complete_array_count(Symbol* s, const Type& t, const Initializer& list) {
    Declarator* d = s->declarator_list->first();
    if (d->count != 0) return;
    d->count = count_elements(derive_type(t), first_of(&list));
}

// For an array or structure: the string expansion, then the list check.
bool prepare_aggregate(Symbol* s, const Type& t) {
    if (is_char_vector(t) && s->initializer.kind == 1) {
        if (Symbol* literal = string_literal_of(s->initializer.expression))
            s->initializer = expand_string(literal, s->initializer.expression->line);
    }
    if (s->initializer.kind != 2) {
        report_message(1032, s->name.c_str());
        return false;
    }
    if (is_array(t)) complete_array_count(s, t, s->initializer);
    return true;
}

// --- Automatic locals ---------------------------------------------------------

// The value of a scalar from element e, or null (after 1031 or 1035).
PcodeNode* single_initializer(Walk& w, Element e, int32_t line) {
    if (!e) return pcode_new_constant(signed_constant(0), line);
    if (e->kind == 2) {
        if (!e->list || e->list->count != 1) {
            report_message(1031, w.symbol->name.c_str());
            return nullptr;
        }
        e = first_of(e);
    }
    QRN_CHECK(e != nullptr, "init");
    if (e->kind != 1 || !e->expression) {
        report_message(1035);
        return nullptr;
    }
    return e->expression;
}

void assign_value(Walk& w, PcodeNode* target, Element e, int32_t line) {
    PcodeNode* value = single_initializer(w, e, line);
    if (!value) return;
    Type t;
    type_from_node(t, target);
    if (!is_assignable(t, value, false)) {
        report_message(1034);
        return;
    }
    append_statement(assign(target, value, false));
}

Element local_aggregate(Walk& w, PcodeNode* node, Element e, int32_t line);

// A member or element node of the local, initialized from e; returns the
// next element.
Element local_member(Walk& w, PcodeNode* node, Element e, int32_t line) {
    Type t;
    type_from_node(t, node);
    if (is_struct_or_array(t)) {
        if (e && e->kind == 2) {
            if (local_aggregate(w, node, first_of(e), line)) report_message(1031, w.symbol->name.c_str());
            return next_of(e);
        }
        if (is_char_vector(t)) {
            if (Symbol* literal = string_element(e)) {
                w.expansions.push_back(std::make_unique<Initializer>(expand_string(literal, line)));
                local_aggregate(w, node, first_of(w.expansions.back().get()), line);
                return next_of(e);
            }
        }
        return local_aggregate(w, node, e, line);
    }
    if (is_union(t)) {
        const Symbol* first = t.SUE_def->members ? t.SUE_def->members->first() : nullptr;
        QRN_CHECK(first != nullptr, "init");
        node = member_access(node, name_of(first->name), 0, line);
    }
    assign_value(w, node, e, line);
    return next_of(e);
}

// The member m of the local structure `node`.
PcodeNode* local_member_node(PcodeNode* node, const Symbol& m, int32_t line) {
    PcodeNode* copy = pcode_copy_tree(node, line);
    if (!m.name.empty()) return member_access(copy, name_of(m.name), 0, line);
    // An unnamed structure or union member: the same variable further on.
    copy->value.offset += m.offset;
    Type mt = type_from_symbol(&m);
    set_type_location(mt, get_node_location(node));
    set_type_range(mt, get_node_range(node));
    type_to_node(mt, copy);
    return copy;
}

Element local_aggregate(Walk& w, PcodeNode* node, Element e, int32_t line) {
    Type t;
    type_from_node(t, node);
    if (is_array(t)) {
        int32_t n = t.declarator_list->first()->count;
        for (int32_t i = 0; i < n; ++i) {
            PcodeNode* index = pcode_new_constant(unsigned_constant(static_cast<uint32_t>(i)), line);
            PcodeNode* element = index_expression(pcode_copy_tree(node, line), index);
            e = local_member(w, element, e, line);
        }
        return e;
    }
    if (is_struct(t) && t.SUE_def->members) {
        for (const Symbol& m : *t.SUE_def->members) {
            if (m.type == BITFIELD_SYMBOL && m.name.empty()) continue;
            e = local_member(w, local_member_node(node, m, line), e, line);
        }
        return e;
    }
    report_message(999, "invalid type in generate_local_aggregate_initializers");
    return e;
}

ObjectSink object_sink = nullptr;

}  // namespace

void set_object_sink(ObjectSink sink) { object_sink = sink; }

void define_object(Symbol* object, const List<InitItem>* init_data) {
    if (object_sink) object_sink(object, init_data);
}

void generate_initializer(Symbol* s) {
    if (!s || s->initializer.kind == 0) return;
    s->init_data.reset(new (std::nothrow) List<InitItem>());
    check_allocation(s->init_data.get());
    Walk w;
    w.symbol = s;
    Type t = type_from_symbol(s);
    if (is_struct_or_array(t)) {
        if (!prepare_aggregate(s, t)) {
            s->init_data.reset();
            return;
        }
        t = type_from_symbol(s);
        // Elements left over at the outermost level are ignored.
        aggregate_initializer(w, s->init_data, t, first_of(&s->initializer));
        return;
    }
    Element e = &s->initializer;
    if (e->kind == 2) {
        if (!e->list || e->list->count != 1) {
            report_message(1031, s->name.c_str());
            s->init_data.reset();
            return;
        }
        e = first_of(e);
    }
    if (is_union(t)) union_initializer(w, s->init_data, t, e);
    else scalar_initializer(s->init_data, t, e);
}

void generate_local_initializer(Symbol* s, int32_t line) {
    if (!s || s->initializer.kind == 0) return;
    Walk w;
    w.symbol = s;
    Type t = type_from_symbol(s);
    if (is_struct_or_array(t)) {
        int32_t size_before = size_of_symbol(s);
        if (!prepare_aggregate(s, t)) return;
        // The frame took the array's bytes before its count was known.
        if (s->storage_class == AUTO_CLASS && current_function()) grow_frame(size_of_symbol(s) - size_before);
        local_aggregate(w, pcode_new_variable(s, line), first_of(&s->initializer), line);
        return;
    }
    PcodeNode* v = pcode_new_variable(s, line);
    if (is_union(t)) {
        const Symbol* first = t.SUE_def && t.SUE_def->members ? t.SUE_def->members->first() : nullptr;
        QRN_CHECK(first != nullptr, "init");
        v = member_access(v, name_of(first->name), 0, line);
    }
    assign_value(w, v, &s->initializer, line);
}
