// The instruction list's view of Symbols: the type model's records and the
// scopes' global declarations. Installed as the default GenSymbolOps, so the
// list works with real Symbols without any set-up; unit tests install their
// own accessors with genSetSymbolOps.
#include "machine/genlayer.h"
#include "semantic/ilayer.h"
#include "semantic/types.h"

namespace {

Symbol* declare_global(const GenGlobalSpec& spec) {
    Type t;
    t.storage_class = spec.storage_class;
    t.basetype = spec.basetype;
    t.qualifier = spec.qualifier;
    t.range = spec.range;
    t.location = spec.location;
    if (spec.is_function) {
        Declarator function;
        function.type = FUNCTION_DECLARATOR;
        function.prototyped = 1;
        function.qualifier = NO_SQUAL;
        function.range = spec.function_range;
        function.location = ROM_LOCATION;
        t.declarator_list.append(function);
    }
    Symbol* s = declare_symbol(spec.name, &t, true, true);
    if (s) {
        s->bank_known = spec.bank_known;
        s->bank = spec.bank;
        s->bank_type = spec.bank_type;
    }
    return s;
}

}  // namespace

GenSymbolOps genTypeModelSymbolOps() {
    GenSymbolOps o;
    o.name = [](const Symbol* s) -> const char* { return s->name; };
    o.range = [](const Symbol* s) -> uint8_t { return s->range; };
    o.bank_known = [](const Symbol* s) { return s->bank_known; };
    o.bank = [](const Symbol* s) { return s->bank; };
    o.bank_type = [](const Symbol* s) -> uint8_t { return s->bank_type; };
    o.offset = [](const Symbol* s) { return s->offset; };
    o.set_offset = [](Symbol* s, int32_t v) { s->offset = v; };
    o.declare_global = declare_global;
    o.find_global = [](const char* name) { return lookup_file(name); };
    return o;
}
