// Entries for calls through function pointers: which functions need one,
// and the entry symbols this file made (see pointer_entries.h).
#include "semantic/pointer_entries.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "semantic/size.h"
#include "support/cerror.h"

namespace {

struct Registry {
    std::vector<PointerEntry> entries;
    std::vector<std::unique_ptr<Symbol>> symbols;
    std::unordered_map<const Symbol*, Symbol*> by_function;
};
Registry registry;

const List<Symbol>* parameters_of(const Symbol* f) {
    if (!f || !f->declarator_list) return nullptr;
    const Declarator* d = f->declarator_list->first();
    return d && d->type == FUNCTION_DECLARATOR ? d->arguments.get() : nullptr;
}

// What a call through a pointer needs of the function: nothing (no
// static parameter is pushed), an entry (every parameter static, with its
// copy), or nothing it can be given (static and automatic parameters
// mixed, so the pushed static arguments would move the automatic ones).
enum class Need { none, entry, impossible };

Need need_of(const List<Symbol>* parameters, bool function) {
    if (!parameters) return Need::none;
    bool pushes_static = false, has_auto = false, copies = true;
    int k = 0;
    for (const Symbol& p : *parameters) {
        if (p.storage_class == AUTO_CLASS) has_auto = true;
        else if (pushed_through_pointer(&p, k, size_of_symbol(&p))) pushes_static = true;
        if (function && p.storage_class != AUTO_CLASS && (!p.has_param_copy || !p.param_copy)) copies = false;
        ++k;
    }
    if (!pushes_static) return Need::none;
    if (has_auto || !copies) return Need::impossible;
    return Need::entry;
}

Symbol* make_entry(Symbol* f) {
    auto entry = std::make_unique<Symbol>();
    const std::string_view name = symbol_name(f);
    constexpr std::string_view suffix = "$ptr";
    std::string whole = std::string(name) + std::string(suffix);
    set_name(entry->name, whole);
    if (whole.size() > static_cast<std::size_t>(name_length)) entry->name.set_whole(whole);
    // The function's type without its parameters (they are the function's,
    // not the entry's), and private to this file.
    Type t = type_from_symbol(f);
    if (t.declarator_list && t.declarator_list->first()) t.declarator_list->first()->arguments = nullptr;
    t.storage_class = STATIC_CLASS;
    type_to_symbol(t, entry.get());
    entry->line = f->line;
    entry->generated = 1;
    Symbol* s = entry.get();
    registry.symbols.push_back(std::move(entry));
    registry.entries.push_back(PointerEntry{f, s});
    registry.by_function.emplace(f, s);
    return s;
}

}  // namespace

bool pushed_through_pointer(const Symbol* p, int k, int32_t size) {
    if (!p) return false;
    if (p->storage_class == AUTO_CLASS) return true;
    return !(k == 0 && size <= 2);
}

Symbol* address_target(Symbol* s) {
    if (!s || !is_function(s)) return s;
    auto found = registry.by_function.find(s);
    if (found != registry.by_function.end()) return found->second;
    switch (need_of(parameters_of(s), true)) {
    case Need::none: return s;
    case Need::entry: return make_entry(s);
    case Need::impossible:
        report_error_text("the address of '%s' cannot be taken: a call through a pointer cannot pass its static "
                          "parameters beside automatic ones (declare all of its parameters auto or all static)",
                          s->name.c_str());
        registry.by_function.emplace(s, s);  // reported once
        return s;
    }
    return s;
}

bool pointer_call_possible(const List<Symbol>* parameters) {
    return need_of(parameters, false) != Need::impossible;
}

const std::vector<PointerEntry>& pointer_entries() { return registry.entries; }

void reset_pointer_entries() { registry = Registry{}; }
