// Sizes and pointer kinds (see size.h).
#include "semantic/size.h"

#include <algorithm>
#include <vector>

#include "semantic/pcode.h"
#include "support/cerror.h"

namespace {

int32_t saturate(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

// The size of a type without declarators (of a Type, or the same fields of
// a symbol or a node).
template <typename Typed>
int32_t base_size(const Typed& t) {
    switch (t.basetype) {
        case CHAR_TYPE:
        case UNSIGNED_CHAR_TYPE: return 1;
        case INT_TYPE:
        case SHORT_TYPE:
        case UNSIGNED_TYPE:
        case UNSIGNED_SHORT_TYPE: return 2;
        case LONG_TYPE:
        case UNSIGNED_LONG_TYPE:
        case FLOAT_TYPE:
        case DOUBLE_TYPE:
        case LONG_DOUBLE_TYPE: return 4;
        default: break;
    }
    if (t.SUE_def) return t.SUE_def->size;
    if (t.basetype == VOID_TYPE || t.basetype == LABEL_TYPE || t.basetype == NO_TYPE) return 1;
    report_message(999, "illegal type in SizeofType");
    return 1;
}

// The kind of a pointer to an object of `size` bytes with the location and
// range given.
uint8_t kind_of_pointer_to(int32_t size, uint8_t location, uint8_t range) {
    if (location == RAM_LOCATION) {
        if (range == NEAR_RANGE) return RAM8;
        if (range == FAR_RANGE) return RAM16;
        internal_check("range == NEAR_RANGE || range == FAR_RANGE", "size", __LINE__);
    }
    if (location == ROM_LOCATION) return size == 1 ? ROM24 : ROM16;
    internal_check("location == RAM_LOCATION || location == ROM_LOCATION", "size", __LINE__);
}

// The size of what a Type, a symbol or a node describes, when no pointer
// kind is needed for it (no pointer at the end of the leading run of array
// declarators): worked out from the fields in place, without the copy of
// the declarator list a Type would take. False when a pointer is there.
template <typename Typed>
bool size_in_place(const Typed& t, int32_t& size) {
    constexpr int64_t product_cap = int64_t{INT32_MAX} + 1;
    const List<Declarator>* l = t.declarator_list.get();
    int64_t elements = 1;
    const Declarator* d = l ? l->first() : nullptr;
    for (; d && d->type == ARRAY_DECLARATOR; d = l->next(d)) {
        if (d->count <= 0) {
            size = 0;
            return true;
        }
        elements = std::min(elements * d->count, product_cap);
    }
    if (d && d->type == POINTER_DECLARATOR) return false;
    size = saturate(elements * (d ? 2 : base_size(t)));
    return true;
}

}  // namespace

int32_t SizeofType(const Type& t) {
    const List<Declarator>* l = t.declarator_list.get();
    // A leading run of array declarators multiplies the size of what follows
    // it; the run is walked in one pass (a declarator list may be as long as
    // the source line), with the product held at most one past the largest
    // size so that it cannot overflow.
    constexpr int64_t product_cap = int64_t{INT32_MAX} + 1;
    int64_t elements = 1;
    int arrays = 0;
    const Declarator* d = l ? l->first() : nullptr;
    for (; d && d->type == ARRAY_DECLARATOR; d = l->next(d), ++arrays) {
        if (d->count <= 0) return 0;
        elements = std::min(elements * d->count, product_cap);
    }
    int64_t element_size;
    if (!d) {
        element_size = base_size(t);
    } else if (d->type == POINTER_DECLARATOR) {
        if (arrays == 0) return pointer_kind_size(pointer_kind(t));
        Type element = t;
        for (int i = 0; i < arrays; ++i) drop_first_declarator(element);
        element_size = pointer_kind_size(pointer_kind(element));
    } else {
        element_size = 2;
    }
    return saturate(elements * element_size);
}

int32_t SizeofExpression(const PcodeNode* n) {
    int32_t size;
    if (!n->is_address && size_in_place(*n, size)) return size;
    Type t;
    type_from_node(t, n);
    return SizeofType(t);
}

int32_t size_of_symbol(const Symbol* s) {
    int32_t size;
    if (size_in_place(*s, size)) return size;
    return SizeofType(type_from_symbol(s));
}

int32_t pointee_size(const Type& t) {
    if (!t.declarator_list) internal_check("type->declarator_list", "size", __LINE__);
    return SizeofType(derive_type(t));
}

int32_t pointee_size_of_node(const PcodeNode* n) {
    Type t;
    type_from_node(t, n);
    return pointee_size(t);
}

uint8_t pointer_kind(const Type& t) {
    if (!is_pointer(t)) return NOT_A_POINTER;
    // The pointer that describes the object is the last of the leading run of
    // pointer declarators; what it points to is the same type without it, a
    // pointer again as long as the run lasts. The kinds are found from the
    // innermost pointer outwards, so a long run costs one pass, not one copy
    // of the type per pointer.
    std::vector<const Declarator*> run;
    for (const Declarator& d : *t.declarator_list) {
        if (d.type != POINTER_DECLARATOR) break;
        run.push_back(&d);
    }
    Type pointee = t;
    for (std::size_t i = 0; i < run.size(); ++i) drop_first_declarator(pointee);
    uint8_t kind = kind_of_pointer_to(SizeofType(pointee), get_type_location(pointee), get_type_range(pointee));
    for (std::size_t i = 0; i + 1 < run.size(); ++i)
        kind = kind_of_pointer_to(pointer_kind_size(kind), run[i]->location, run[i]->range);
    return kind;
}

uint8_t pointer_kind_of_node(const PcodeNode* n) {
    Type t;
    type_from_node(t, n);
    return pointer_kind(t);
}

int32_t pointer_kind_size(uint8_t kind) {
    constexpr int32_t sizes[] = {0, 1, 2, 2, 3};
    return kind < 5 ? sizes[kind] : 0;
}

int32_t checked_array_count(int64_t written) {
    if (written < 1) {
        report_message(1004);
        return 0;
    }
    return saturate(written);
}

bool check_object_size(const char* name, int64_t size) {
    if (size <= max_object_size) return true;
    report_error_text("size of '%s' exceeds %d bytes", name, static_cast<int>(max_object_size));
    return false;
}
