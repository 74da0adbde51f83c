// Symbol tables, scope stacks, the function context and generated names
// (see ilayer.h).
#include "semantic/ilayer.h"


#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "semantic/defaults.h"
#include "semantic/size.h"
#include "source/position.h"
#include "source/scanner.h"
#include "support/cerror.h"

namespace {

// Every scope made during the compilation; popping never frees one, but
// the block scopes of a function are freed once it is written (see
// release_function_blocks).
std::vector<std::unique_ptr<ScopeTable>> all_scopes;
// Where the scopes made since the last scope right inside the file's begin
// in all_scopes.
std::size_t function_scopes_begin = 0;
// The scope of the function definition last begun (its parameters and
// outermost locals), until the next scope right inside the file's.
ScopeTable* definition_scope = nullptr;
List<ScopeTable*> symtbl_list;
List<List<Symbol*>*> symlist_list;
ScopeTable* function_scope_table = nullptr;
ScopeTable* loose_labels = nullptr;  // labels made outside every function
// Parameter scopes opened and not yet closed or taken over, oldest first.
std::vector<ScopeTable*> parameter_scopes;

struct FunctionContext {
    Symbol* function = nullptr;
    std::unique_ptr<List<PcodeNode*>> statements;
    PcodeNode* begin_node = nullptr;
    int32_t frame_offset = 0;
    int32_t block_total = 0;
    int32_t frame_max = 0;
    List<PcodeNode*> temporaries;  // newest first
};
FunctionContext context;

struct NameCounters {
    int label = 0, param = 0, tag = 0, enumeration = 0, string = 0;
};
NameCounters counters;

template <typename Table>
Table& table_of(std::unique_ptr<Table>& slot) {
    if (!slot) {
        slot.reset(new (std::nothrow) Table(scope_buckets));
        check_allocation(slot.get());
    }
    return *slot;
}

template <typename Table>
auto* find_in(const std::unique_ptr<Table>& table, std::string_view name) {
    return table ? table->find(name) : nullptr;
}

Symbol* insert_symbol(std::unique_ptr<SymbolTable>& table, std::string_view name) {
    Symbol* s = table_of(table).insert(name);
    check_allocation(s);
    return s;
}

void push_reference(List<Symbol*>& list, Symbol* s) {
    Symbol** slot = list.append();
    check_allocation(slot);
    *slot = s;
}

PcodeNode* append_new(int op, PcodeNode* kid, int32_t line) {
    PcodeNode* n = pcode_new(op, kid, nullptr, line);
    append_statement(n);
    return n;
}

// The prefix followed by the counter in decimal, as "%d" writes it, in
// `buffer`; the counter moves on.
constexpr std::size_t generated_name_size = 32;
std::string_view generated_name(char (&buffer)[generated_name_size], std::string_view prefix, int& counter) {
    QRN_CHECK(prefix.size() <= generated_name_size - 12, "ilayer");
    std::copy(prefix.begin(), prefix.end(), buffer);
    std::to_chars_result written = std::to_chars(buffer + prefix.size(), buffer + generated_name_size, counter++);
    return std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer));
}

std::string generated_name(std::string_view prefix, int& counter) {
    char buffer[generated_name_size];
    return std::string(generated_name(buffer, prefix, counter));
}

}  // namespace

// --- Scopes ----------------------------------------------------------------

namespace {

// The scanner tells typedef names from identifiers through this hook.
SymbolLookup scanner_lookup(std::string_view name) {
    SymbolLookup result;
    result.symbol = lookup_symbol(name);
    result.found = result.symbol != nullptr;
    result.is_typedef = result.found && result.symbol->storage_class == TYPEDEF_CLASS;
    return result;
}

}  // namespace

void create_file_scope() {
    if (symtbl_list.empty()) push_scope();
    set_symbol_lookup(scanner_lookup);
}

void release_scopes() {
    set_symbol_lookup(nullptr);
    symtbl_list.clear();
    symlist_list.clear();
    function_scope_table = nullptr;
    loose_labels = nullptr;
    parameter_scopes.clear();
    context.statements.reset();
    context = FunctionContext{};
    counters = NameCounters{};
    pcode_release_all();
    all_scopes.clear();
    function_scopes_begin = 0;
    definition_scope = nullptr;
}

namespace {

// Whether nothing outside its function can refer to a block scope's
// symbols once the function is written: no tags (their definitions), and
// only objects the block defines. A block-level extern or function
// declaration, or the parameter copies of one, may be what the object
// file's pending references name; a typedef may be what a type description
// names.
bool block_scope_is_private(const ScopeTable& t) {
    if (t.tags && t.tags->size() != 0) return false;
    for (const Symbol* s : t.symbol_list) {
        if (!s || s->declared_only || s->storage_class == EXTERN_CLASS || s->storage_class == TYPEDEF_CLASS ||
            is_function(s))
            return false;
    }
    return true;
}

// Whether a symbol of a function's scope is one of the function's own
// objects, which nothing outside it names: not a parameter copy (calls
// made later store into it), nor anything the block-scope test keeps.
bool function_local_object(const Symbol* s) {
    return s && !s->declared_only && !s->is_param_copy && s->storage_class != EXTERN_CLASS &&
           s->storage_class != TYPEDEF_CLASS && !is_function(s);
}

// Frees the block scopes of the function last written (all the scopes made
// after its own), the function scope's labels, and the local objects of
// the function scope when it was a definition's (its parameter copies and
// any declarations stay). Their symbols, nodes and code are done with; a
// scope whose symbols may be named later is kept.
void release_function_blocks() {
    if (function_scope_table) function_scope_table->labels.reset();
    if (definition_scope && definition_scope == function_scope_table && definition_scope->symbols) {
        ScopeTable& t = *definition_scope;
        t.symbol_list.remove_if([&t](Symbol* const& s) {
            if (!function_local_object(s)) return false;
            t.symbols->erase(name_of(s->name));
            return true;
        });
    }
    definition_scope = nullptr;
    std::size_t kept = function_scopes_begin;
    bool function_scope_freed = false;
    for (std::size_t i = function_scopes_begin; i < all_scopes.size(); ++i) {
        ScopeTable* t = all_scopes[i].get();
        bool keep = t == loose_labels || t == file_table() || !block_scope_is_private(*t);
        // The function's own scope stays while it holds a symbol (a
        // parameter copy made there, a declaration); a prototype's, or a
        // definition's whose locals are gone, is freed like a block's. (Its
        // labels are gone already, and a private scope has no tags.)
        if (t == function_scope_table && !keep) {
            keep = !t->symbol_list.empty();
            function_scope_freed = !keep;
        }
        if (keep)
            all_scopes[kept++] = std::move(all_scopes[i]);
        else
            all_scopes[i].reset();
    }
    all_scopes.resize(kept);
    if (function_scope_freed) function_scope_table = nullptr;
}

}  // namespace

void push_scope() {
    if (symtbl_list.count == 1) {
        // A scope right inside the file's: the function before, if any, has
        // been written.
        release_function_blocks();
        function_scopes_begin = all_scopes.size();
    }
    auto* table = new (std::nothrow) ScopeTable();
    check_allocation(table);
    all_scopes.emplace_back(table);
    ScopeTable** t = symtbl_list.push();
    check_allocation(t);
    *t = table;
    List<Symbol*>** l = symlist_list.push();
    check_allocation(l);
    *l = &table->symbol_list;
    if (symtbl_list.count == 2) function_scope_table = table;
}

void pop_scope() {
    if (symtbl_list.empty()) internal_check("symtbl_list != NULL", "ilayer", __LINE__);
    if (symlist_list.empty()) internal_check("symlist_list != NULL", "ilayer", __LINE__);
    symtbl_list.pop();
    symlist_list.pop();
}

int open_parameter_scope() {
    int position = static_cast<int>(parameter_scopes.size());
    push_scope();
    parameter_scopes.push_back(current_table());
    return position;
}

void close_parameter_scopes_from(int position) {
    while (position >= 0 && static_cast<int>(parameter_scopes.size()) > position) {
        QRN_CHECK(current_table() == parameter_scopes.back(), "ilayer");
        pop_scope();
        parameter_scopes.pop_back();
    }
}

void close_parameter_scope() {
    while (!parameter_scopes.empty()) {
        QRN_CHECK(current_table() == parameter_scopes.back(), "ilayer");
        pop_scope();
        parameter_scopes.pop_back();
    }
}

int open_parameter_scopes() { return static_cast<int>(parameter_scopes.size()); }

void begin_block(int32_t line) {
    PcodeNode* n = append_new(I_BEGINBLOCK, nullptr, line);
    if (!parameter_scopes.empty()) {
        // The body shares the function's own parameter scope; scopes of
        // function declarators nested in its parameters end here.
        while (parameter_scopes.size() > 1) {
            QRN_CHECK(current_table() == parameter_scopes.back(), "ilayer");
            pop_scope();
            parameter_scopes.pop_back();
        }
        QRN_CHECK(current_table() == parameter_scopes.back(), "ilayer");
        parameter_scopes.clear();
    } else {
        push_scope();
    }
    n->scope = current_table();
    n->scope_symbols = current_symbols();
    context.block_total = 0;
}

void end_block(int32_t line) {
    append_new(I_ENDBLOCK, nullptr, line);
    pop_scope();
    context.frame_max = std::max(context.frame_max, context.frame_offset);
    context.frame_offset -= context.block_total;
    context.block_total = 0;
}

ScopeTable* current_table() { return symtbl_list.empty() ? nullptr : *symtbl_list.first(); }
List<Symbol*>* current_symbols() { return symlist_list.empty() ? nullptr : *symlist_list.first(); }
ScopeTable* file_table() { return symtbl_list.empty() ? nullptr : *symtbl_list.last(); }
List<Symbol*>* file_symbols() { return symlist_list.empty() ? nullptr : *symlist_list.last(); }
ScopeTable* function_scope() { return function_scope_table; }
int scope_depth() { return symtbl_list.count; }

// --- Declaring and looking up ------------------------------------------------

uint8_t default_storage_class() {
    if (context.function) return get_static_locals_default() ? STATIC_CLASS : AUTO_CLASS;
    return EXTERN_CLASS;
}

Symbol* declare_symbol(std::string_view name, const Type* type, bool at_file_scope, bool no_storage,
                       bool parameter) {
    if (symtbl_list.empty()) {
        if (context.function) internal_check("current_function == NULL", "ilayer", __LINE__);
        push_scope();
    }
    ScopeTable* table = at_file_scope ? file_table() : current_table();
    List<Symbol*>* symbols = at_file_scope ? file_symbols() : current_symbols();
    if (!table) internal_check("tbl != NULL", "ilayer", __LINE__);
    if (!symbols) internal_check("symlist != NULL", "ilayer", __LINE__);

    Type t;
    if (type) {
        t = *type;
        if (t.storage_class == NO_CLASS && is_function(t)) t.storage_class = EXTERN_CLASS;
        if (t.storage_class == NO_CLASS) t.storage_class = default_storage_class();
        if (is_function(t)) no_storage = true;
    }

    Symbol* s = find_in(table->symbols, name);
    if (!s) {
        s = insert_symbol(table->symbols, name);
        push_reference(*symbols, s);
        if (type) type_to_symbol(t, s);
        s->declared_only = (no_storage || s->storage_class == TYPEDEF_CLASS) ? 1 : 0;
        s->is_param = parameter ? 1 : 0;
        if (type && s->storage_class != TYPEDEF_CLASS && !is_function(t))
            check_object_size(s->name.c_str(), size_of_symbol(s));
        if (context.function) {
            if (s->storage_class == AUTO_CLASS && !is_parameter(context.function, s)) {
                int32_t size = size_of_symbol(s);
                s->offset = context.frame_offset;
                context.frame_offset += size;
                context.block_total += size;
            }
            if (!s->declared_only && s->storage_class != TYPEDEF_CLASS) {
                PcodeNode* d = append_new(I_DECLARATION, nullptr, current_line());
                d->value.symbol = s;
            }
        }
    } else if (context.function && !at_file_scope) {
        if (!no_storage && !s->declared_only) report_message(1091, s->name.c_str());
    } else if (is_array(s)) {
        if (!type || !is_array(t)) {
            report_message(1079, s->name.c_str());
        } else {
            Declarator* old_array = s->declarator_list->first();
            if (old_array->count == 0) old_array->count = t.declarator_list->first()->count;
        }
    }
    if (s->declared_only && s->storage_class != TYPEDEF_CLASS) s->declared_only = no_storage ? 1 : 0;
    return s;
}

Symbol* declare_label(std::string_view name) {
    ScopeTable* table = function_scope_table;
    if (!table) {
        // An expression outside any function (an initializer, the operand
        // of sizeof, an array size) may still make labels for its jumps
        // (`?:`, `&&`, `||`); they go into a table of their own, and the
        // code around them is never generated.
        if (!loose_labels) {
            loose_labels = new (std::nothrow) ScopeTable();
            check_allocation(loose_labels);
            all_scopes.emplace_back(loose_labels);
        }
        table = loose_labels;
    }
    Symbol* s = insert_symbol(table->labels, name);
    s->type = LABEL_SYMBOL;
    s->basetype = LABEL_TYPE;
    return s;
}

namespace {

// The first record of that name in the chosen table of the open scopes,
// innermost first; the name is hashed once for all of them.
template <typename Table>
auto* find_innermost(std::unique_ptr<Table> ScopeTable::*table, std::string_view name) {
    decltype(find_in(std::declval<ScopeTable&>().*table, name)) found = nullptr;
    const uint32_t hash = Table::hash_of(name);
    for (ScopeTable* t : symtbl_list)
        if (const std::unique_ptr<Table>& slot = t->*table; slot && (found = slot->find_hashed(name, hash))) break;
    return found;
}

}  // namespace

Symbol* lookup_symbol(std::string_view name) { return find_innermost(&ScopeTable::symbols, name); }

Symbol* lookup_current(std::string_view name) {
    ScopeTable* t = current_table();
    return t ? find_in(t->symbols, name) : nullptr;
}

Symbol* lookup_file(std::string_view name) {
    ScopeTable* t = file_table();
    return t ? find_in(t->symbols, name) : nullptr;
}

Symbol* lookup_label(std::string_view name) {
    return function_scope_table ? find_in(function_scope_table->labels, name) : nullptr;
}

SueDef* lookup_tag(std::string_view name) { return find_innermost(&ScopeTable::tags, name); }

SueDef* lookup_current_tag(std::string_view name) {
    ScopeTable* t = current_table();
    return t ? find_in(t->tags, name) : nullptr;
}

SueDef* enter_tag(std::string_view name) {
    if (symtbl_list.empty()) push_scope();
    SueDef* s = table_of(current_table()->tags).insert(name);
    check_allocation(s);
    return s;
}

void remove_file_symbol(std::string_view name) {
    ScopeTable* t = file_table();
    Symbol* s = t ? find_in(t->symbols, name) : nullptr;
    if (!s) return;
    if (Symbol** ref = t->symbol_list.find(s, [](Symbol* const& entry, Symbol* key) { return entry == key ? 0 : 1; }))
        t->symbol_list.remove(ref);
    t->symbols->erase(name);
}

bool is_parameter(const Symbol*, const Symbol* s) { return s && s->is_param != 0; }

// --- Function context --------------------------------------------------------

Symbol* current_function() { return context.function; }

void begin_function(Symbol* function, int32_t line) {
    context.statements.reset(new (std::nothrow) List<PcodeNode*>());
    check_allocation(context.statements.get());
    context.function = function;
    definition_scope = function_scope_table;
    context.frame_offset = 0;
    context.frame_max = 0;
    context.block_total = 0;
    context.temporaries.clear();
    context.begin_node = append_new(I_BEGINFUNCTION, nullptr, line);
    context.begin_node->value.symbol = function;
}

std::unique_ptr<List<PcodeNode*>> end_function(int32_t line) {
    append_new(I_ENDFUNCTION, nullptr, line);
    if (context.begin_node) context.begin_node->frame_size = context.frame_max;
    context.function = nullptr;
    context.temporaries.clear();
    return std::move(context.statements);
}

List<PcodeNode*>* statement_list() { return context.statements.get(); }

void append_statement(PcodeNode* n) {
    if (!n || !context.statements) return;
    PcodeNode** slot = context.statements->append();
    check_allocation(slot);
    *slot = n;
}

void remove_statement(PcodeNode* n) {
    if (!n || !context.statements) return;
    PcodeNode** at = context.statements->find(n, [](PcodeNode* const& e, PcodeNode* key) { return e == key ? 0 : 1; });
    if (at) context.statements->remove(at);
}

int32_t frame_size() { return context.begin_node ? context.begin_node->frame_size : 0; }
int32_t frame_offset() { return context.frame_offset; }

void grow_frame(int32_t bytes) {
    context.frame_offset += bytes;
    context.block_total += bytes;
}

PcodeNode* new_temporary(int width_code) {
    static constexpr int16_t regs[] = {I_REG8, I_REG16, I_REG24, I_REG32};
    static constexpr int16_t allocs[] = {I_ALLOCREG8, I_ALLOCREG16, I_ALLOCREG24, I_ALLOCREG32};
    static constexpr uint8_t types[] = {UNSIGNED_CHAR_TYPE, UNSIGNED_TYPE, VOID_TYPE, UNSIGNED_LONG_TYPE};
    QRN_CHECK(width_code >= 1 && width_code <= 4, "ilayer");
    PcodeNode* reg = pcode_new(regs[width_code - 1], nullptr, nullptr, 0);
    PcodeNode* alloc = pcode_new(allocs[width_code - 1], reg, nullptr, 0);
    alloc->basetype = types[width_code - 1];
    append_statement(alloc);
    PcodeNode** slot = context.temporaries.push();
    check_allocation(slot);
    *slot = reg;
    return alloc;
}

void release_temporaries() {
    while (!context.temporaries.empty()) {
        PcodeNode* reg = *context.temporaries.first();
        context.temporaries.pop();
        int op = 0;
        switch (reg->op) {
            case I_REG8: op = I_FREEREG8; break;
            case I_REG16: op = I_FREEREG16; break;
            case I_REG24: op = I_FREEREG24; break;
            case I_REG32: op = I_FREEREG32; break;
            default: internal_check("temporary is an I_REGn node", "ilayer", __LINE__);
        }
        append_new(op, reg, 0);
    }
}

StatementMark statement_mark() {
    StatementMark m;
    m.statements = context.statements ? context.statements->count : 0;
    m.temporaries = context.temporaries.count;
    return m;
}

void cut_back_statements(const StatementMark& mark) {
    if (List<PcodeNode*>* list = context.statements.get(); list && list->count > mark.statements) {
        // Removed in place, so the statements that stay keep their elements.
        PcodeNode** keep = nullptr;
        for (int32_t i = 0; i < mark.statements; ++i) keep = keep ? List<PcodeNode*>::next(keep) : list->first();
        while (list->count > mark.statements) list->remove(keep ? List<PcodeNode*>::next(keep) : list->first());
    }
    while (context.temporaries.count > mark.temporaries) context.temporaries.pop();
}

// --- Generated names -------------------------------------------------------

Symbol* new_label(PcodeNode* label_node) {
    char name[generated_name_size];
    Symbol* s = declare_label(generated_name(name, "##label_", counters.label));
    s->generated = 1;
    s->label_node = label_node;
    if (label_node) label_node->label = s;
    return s;
}

std::string new_param_name() { return generated_name("##param_", counters.param); }
std::string new_tag_name() { return generated_name("##tag_", counters.tag); }
std::string new_enum_name() { return generated_name("##enum_", counters.enumeration); }
std::string new_string_name() { return generated_name("##string_", counters.string); }
