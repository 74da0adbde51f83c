// Tags, member layout and member access (see struct.h).
#include "semantic/struct.h"

#include <algorithm>
#include <vector>

#include "semantic/ilayer.h"
#include "semantic/inter.h"
#include "semantic/pointers.h"
#include "semantic/size.h"
#include "support/cerror.h"
#include "support/hashtable.h"

namespace {

int32_t clamp_size(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

// A bit field of an impossible width is reported and laid out as an
// ordinary member of its type.
void check_bitfield_width(Symbol& m) {
    if (m.type != BITFIELD_SYMBOL || (m.bit_width >= 1 && m.bit_width <= 8)) return;
    report_error_text("bit field width must be between 1 and 8");
    m.type = ORDINARY_SYMBOL;
    m.bit_width = 0;
}

void lay_out(SueDef* s) {
    int64_t count = 0;
    int32_t bits = 0;
    bool is_struct = s->type == SUE_STRUCT_TYPE;
    for (Symbol& m : *s->members) {
        if (get_symbol_location(&m) == NO_LOCATION) set_symbol_location(&m, RAM_LOCATION);
        if (m.location == NO_LOCATION) m.location = RAM_LOCATION;
        // A function is no object: neither a structure nor a union holds one.
        if (is_function(&m)) {
            report_error_text("function prototypes not allowed in structures");
            continue;
        }
        check_bitfield_width(m);
        if (!is_struct) {
            m.offset = 0;
            count = std::max<int64_t>(count, size_of_symbol(&m));
            continue;
        }
        if (m.type == BITFIELD_SYMBOL) {
            if (m.bit_width + bits > 8) {
                bits = 0;
                ++count;
            }
            m.offset = clamp_size(count);
            m.bit_offset = bits;
            bits += m.bit_width;
        } else {
            if (bits != 0) {
                bits = 0;
                ++count;
            }
            m.offset = clamp_size(count);
            count += size_of_symbol(&m);
        }
    }
    int64_t size = count + (bits != 0 ? 1 : 0);
    check_object_size(s->name.c_str(), size);
    s->size = clamp_size(size);
}

SueDef* declare_tag(std::string_view name, uint8_t kind) {
    SueDef* s = lookup_current_tag(name);
    if (s && s->has_body()) {
        report_message(1020, s->name.c_str());
        return nullptr;
    }
    if (!s) {
        s = enter_tag(name);
        s->type = kind;
    } else if (s->type != kind) {
        report_message(1098, s->name.c_str());
        return nullptr;
    }
    return s;
}

Symbol* find_in(const SueDef* sue, std::string_view name, int32_t base, int32_t* offset,
                std::vector<const SueDef*>& path) {
    if (!sue || !sue->members) return nullptr;
    if (std::find(path.begin(), path.end(), sue) != path.end()) return nullptr;
    path.push_back(sue);
    Symbol* found = nullptr;
    for (Symbol& m : *sue->members) {
        if (!m.name.empty() && names_equal_n(name_of(m.name), name, name_length)) {
            if (offset) *offset = base + m.offset;
            found = &m;
            break;
        }
        if (m.name.empty() && m.SUE_def) {
            found = find_in(m.SUE_def, name, base + m.offset, offset, path);
            if (found) break;
        }
    }
    path.pop_back();
    return found;
}

uint8_t bitfield_value_type(const Symbol* m) {
    switch (m->basetype) {
        case CHAR_TYPE:
        case INT_TYPE: return CHAR_TYPE;
        case UNSIGNED_CHAR_TYPE:
        case UNSIGNED_TYPE: return UNSIGNED_CHAR_TYPE;
        default: report_message(999, "Invalid type detected on bitfield"); return CHAR_TYPE;
    }
}

// The member's type, placed where the structure object is.
Type placed_member_type(const Symbol* m, uint8_t location, uint8_t range) {
    Type t = type_from_symbol(m);
    if (!is_function(t)) {
        set_type_location(t, location);
        set_type_range(t, range);
    }
    return t;
}

PcodeNode* bitfield_read(int op, PcodeNode* kid, const Symbol* m, uint8_t location, uint8_t range, int32_t line) {
    PcodeNode* n = pcode_new(op, kid, nullptr, line);
    n->bit_offset = m->bit_offset;
    n->bit_width = m->bit_width;
    n->lvalue = 1;
    n->basetype = bitfield_value_type(m);
    n->qualifier = m->qualifier;
    n->location = location;
    n->range = range;
    return n;
}

// A bit field read through the pointer p, by p's pointer kind.
PcodeNode* bitfield_through(PcodeNode* p, const Symbol* m, uint8_t location, uint8_t range, int32_t line) {
    switch (pointer_kind_of_node(p)) {
        case RAM8: return bitfield_read(I_GETBITF_RAM8, p, m, location, range, line);
        case RAM16: return bitfield_read(I_GETBITF_RAM16, p, m, location, range, line);
        case ROM16: report_message(999, "bitfield in ROM. what happened???"); break;
        case ROM24: report_message(999, "24 bit point to structure member, what happened???"); break;
        default: report_message(999, "structure access did not yield a pointer"); break;
    }
    return p;
}

// p, a pointer to the structure, becomes the member: an array member
// decays to a pointer to its first element, any other member is read.
PcodeNode* member_through(PcodeNode* p, const Symbol* m, uint8_t location, uint8_t range) {
    Type t = placed_member_type(m, location, range);
    const Declarator* own = object_pointer(t.declarator_list.get());
    uint8_t qualifier = own ? own->qualifier : t.qualifier;
    type_to_node(t, p);
    p->is_address = 0;
    if (is_array(t)) {
        p->declarator_list->first()->type = POINTER_DECLARATOR;
        p->lvalue = 0;
        p->decayed = 1;
        return p;
    }
    add_object_pointer(p->declarator_list, location, range, qualifier);
    return dereference(p);
}

PcodeNode* dot_on_object(PcodeNode* x, const Symbol* m, int32_t offset, int32_t line) {
    bool bitfield = m->type == BITFIELD_SYMBOL;
    // A member of a call's result beyond its first byte, or a bit field of
    // it, is read from the local that keeps the result, as for any call
    // used as an operand: the call's arguments stay next to it, and the
    // member is a byte offset into a variable. It is not an lvalue.
    bool result = x->op == I_CALL && (offset != 0 || bitfield);
    if (result) x = call_operand(x);
    uint8_t location = get_node_location(x);
    uint8_t range = get_node_range(x);
    if (x->op == I_VARIABLE || (offset == 0 && !bitfield)) {
        if (x->op == I_VARIABLE) x->value.offset += offset;
        type_to_node(placed_member_type(m, location, range), x);
        if (x->op == I_VARIABLE) x->lvalue = !result && !(is_array(x) || is_function(x));
        if (!bitfield) return x;
        PcodeNode* field = bitfield_read(I_GETBITF, x, m, location, range, line);
        field->lvalue = !result;
        return field;
    }
    PcodeNode* p = pointer_add_bytes(address_of(x), offset, line);
    if (bitfield) return bitfield_through(p, m, location, range, line);
    return member_through(p, m, location, range);
}

// A member whose address is a byte pointer into program memory: a byte, or
// an array of bytes (which decays to a pointer to its first byte).
bool byte_member(const Symbol* m) {
    Type t = type_from_symbol(m);
    if (is_function(t) || m->type == BITFIELD_SYMBOL) return false;
    if (is_array(t)) drop_object_declarator(t);
    return !is_array(t) && SizeofType(t) == 1;
}

// A 16-bit (word) program-memory pointer as a 24-bit (byte) pointer to the
// low byte of its word, typed as a pointer to bytes so that a member's
// byte offset, odd or even, can be added to it.
PcodeNode* word_to_byte_pointer(PcodeNode* x, int32_t line) {
    PcodeNode* n = pcode_new(I_ROM16TOROM24, x, nullptr, line);
    pcode_copy_type(n, x);
    n->basetype = UNSIGNED_CHAR_TYPE;
    n->SUE_def = nullptr;
    n->lvalue = 0;
    return n;
}

PcodeNode* arrow(PcodeNode* x, std::string_view name, int32_t line) {
    int32_t saved = x->is_address;
    x->is_address = 0;
    int32_t offset = 0;
    Symbol* m = find_member(x->SUE_def, name, &offset);
    if (!m) {
        x->is_address = saved;
        report_message(1042, std::string(name).c_str());
        return x;
    }
    Type pointed;
    type_from_node(pointed, x);
    drop_object_declarator(pointed);
    uint8_t location = get_type_location(pointed);
    uint8_t range = get_type_range(pointed);
    // A byte member of a program-memory structure is reached through a
    // byte pointer: a word pointer cannot name an odd byte.
    if (location == ROM_LOCATION && !is_ref_opcode(x->op) && pointer_kind_of_node(x) == ROM16 && byte_member(m))
        x = word_to_byte_pointer(x, line);
    PcodeNode* p = pointer_add_bytes(x, offset, line);
    if (m->type == BITFIELD_SYMBOL) return bitfield_through(p, m, location, range, line);
    return member_through(p, m, location, range);
}

bool pointer_to_sue(const PcodeNode* x) {
    const List<Declarator>* l = x->declarator_list.get();
    return l && l->count == 1 && is_pointer(x) && x->SUE_def;
}

}  // namespace

SueDef* define_tag(std::string_view name, uint8_t kind, OwnedList<Symbol> members) {
    SueDef* s = declare_tag(name, kind);
    if (!s) return lookup_current_tag(name);
    if (kind == SUE_ENUM_TYPE) {
        s->size = 2;
        return s;
    }
    if (members) {
        s->members = std::move(members);
        lay_out(s);
    }
    return s;
}

void declare_tag_forward(const SueDef* referenced) {
    if (!referenced || referenced->type == SUE_ENUM_TYPE) return;
    std::string_view name = name_of(referenced->name);
    if (lookup_current_tag(name) == referenced) return;
    define_tag(name, referenced->type);
}

SueDef* define_enum_tag(std::string_view name, OwnedList<Symbol*> constants) {
    SueDef* s = declare_tag(name, SUE_ENUM_TYPE);
    if (!s) return lookup_current_tag(name);
    if (constants) s->constants = std::move(constants);
    s->size = 2;
    return s;
}

Symbol* find_member(const SueDef* sue, std::string_view name, int32_t* offset) {
    std::vector<const SueDef*> path;
    return find_in(sue, name, 0, offset, path);
}

PcodeNode* member_access(PcodeNode* x, std::string_view name, int selector, int32_t line) {
    if (selector == 1) {
        // An array of structures used with `->` stands for a pointer to its
        // first element, as it does everywhere else.
        if (is_array(x) && !x->is_address) x = decay(x);
        if (x->is_address || !pointer_to_sue(x)) {
            report_message(1006);
            return x;
        }
    } else if (selector == 0) {
        bool object = !x->declarator_list || x->is_address;
        if (!object || !x->SUE_def) {
            report_message(1018);
            return x;
        }
    } else {
        report_message(999, "bad type in structure access");
        return x;
    }
    if (!x->SUE_def->members) {
        report_message(1030, x->SUE_def->name.c_str());
        return x;
    }
    if (selector == 1 || x->is_address) return arrow(x, name, line);
    int32_t offset = 0;
    Symbol* m = find_member(x->SUE_def, name, &offset);
    if (!m) {
        report_message(1042, std::string(name).c_str());
        return x;
    }
    return dot_on_object(x, m, offset, line);
}
