// Sizes and pointer kinds (see size.h).
#include "semantic/size.h"

#include <algorithm>

#include "semantic/pcode.h"
#include "support/cerror.h"

namespace {

int32_t saturate(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

}  // namespace

int32_t SizeofType(const Type& t) {
    const List<Declarator>* l = t.declarator_list.get();
    if (!l || l->count == 0) {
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
    const Declarator* first = l->first();
    switch (first->type) {
        case POINTER_DECLARATOR: return pointer_kind_size(pointer_kind(t));
        case ARRAY_DECLARATOR: {
            if (first->count <= 0) return 0;
            Type element = t;
            drop_first_declarator(element);
            return saturate(static_cast<int64_t>(SizeofType(element)) * first->count);
        }
        default: return 2;
    }
}

int32_t SizeofExpression(const PcodeNode* n) {
    Type t;
    type_from_node(t, n);
    return SizeofType(t);
}

int32_t size_of_symbol(const Symbol* s) { return SizeofType(type_from_symbol(s)); }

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
    Type rest = derive_type(t);
    int32_t size = SizeofType(rest);
    uint8_t location = get_type_location(rest);
    uint8_t range = get_type_range(rest);
    if (location == RAM_LOCATION) {
        if (range == NEAR_RANGE) return RAM8;
        if (range == FAR_RANGE) return RAM16;
        internal_check("range == NEAR_RANGE || range == FAR_RANGE", "size", __LINE__);
    }
    if (location == ROM_LOCATION) return size == 1 ? ROM24 : ROM16;
    internal_check("location == RAM_LOCATION || location == ROM_LOCATION", "size", __LINE__);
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
