// The instruction list's view of Symbols: the type model's records and the
// scopes' global declarations. Installed as the default GenSymbolOps, so the
// list works with real Symbols without any set-up; unit tests install their
// own accessors with genSetSymbolOps.
#include "codegen/genlayer.h"
#include "semantic/ilayer.h"
#include "semantic/types.h"

namespace {

Symbol* declare_global(const GenGlobalSpec& desc) {
    Type t;
    t.storage_class = desc.storage_class;
    t.basetype = desc.basetype;
    t.qualifier = desc.qualifier;
    t.range = desc.range;
    t.location = desc.location;
    if (desc.is_function) {
        Declarator function;
        function.type = FUNCTION_DECLARATOR;
        function.prototyped = 1;
        function.qualifier = NO_SQUAL;
        function.range = desc.function_range;
        function.location = ROM_LOCATION;
        t.declarator_list.append(function);
    }
    Symbol* s = declare_symbol(desc.name, &t, true, true);
    if (s) {
        s->bank_known = desc.bank_known;
        s->bank = desc.bank;
        s->bank_type = desc.bank_type;
    }
    return s;
}

}  // namespace

GenSymbolOps genTypeModelSymbolOps() {
    GenSymbolOps o;
    o.name = [](const Symbol* s) -> const char* {
        return s->name.has_whole() ? s->name.whole_c_str() : s->name.c_str();
    };
    // The range of the object itself: for a pointer variable its own
    // declarator's, not that of the memory it points into.
    o.range = [](const Symbol* s) -> uint8_t { return get_symbol_range(s); };
    o.bank_known = [](const Symbol* s) -> int32_t { return s->bank_known; };
    o.bank = [](const Symbol* s) { return s->bank; };
    o.bank_type = [](const Symbol* s) -> uint8_t { return s->bank_type; };
    o.offset = [](const Symbol* s) { return s->offset; };
    o.set_offset = [](Symbol* s, int32_t v) { s->offset = v; };
    o.declare_global = declare_global;
    o.find_global = [](const char* name) { return lookup_file(name); };
    return o;
}
