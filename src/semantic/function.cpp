// Function definitions (see function.h).
//
// A definition is matched with an earlier prototype by its file-scope name.
// The prototype's parameter entries are what callers' argument nodes point
// at, so when the definition replaces the prototype's declarator list the
// parameter copies are carried over entry by entry, and the replaced list is
// kept alive to the end of the compilation (argument nodes made before the
// definition still refer to its entries).
//
// Parameter copies are named "<function>_param<k>"; the function's name is
// shortened so the suffix always fits the 71-character name limit, and a
// copy name that already belongs to something else (a user's symbol, the
// copy of another function whose shortened name is the same) is reported
// rather than shared. A copy records the function it was made for: that
// function's symbol is in the copy's scope or the file's, so it is alive
// whenever the copy can be found.
//
// end_function_definition closes the body and hands the statement list to
// the function sink the driver installed (code generation, or the tree dump
// of -T).
#include "semantic/function.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "semantic/control.h"
#include "semantic/defaults.h"
#include "semantic/ilayer.h"
#include "semantic/init.h"
#include "semantic/size.h"
#include "support/cerror.h"

namespace {
bool context_optimization = true;
bool register_optimizer = true;
FunctionSink function_sink = nullptr;

// State of the function being defined.
Type current_return_type;
std::unique_ptr<List<Symbol*>> labels_used;

// The node mark taken where the function's definition began: its trees are
// released once the function sink has taken them.
uint64_t function_node_mark = 0;

// The definition of a parameter copy: a data-memory variable without
// initial data.
void define_parameter_copy(Symbol* copy) {
    define_object(copy, nullptr);
    copy->emitted = 1;
}

Declarator* first_declarator(const Symbol* s) {
    return s && s->declarator_list && s->declarator_list->first() ? s->declarator_list->first() : nullptr;
}

List<Symbol>* parameter_list(const Symbol* function) {
    Declarator* d = first_declarator(function);
    return d && d->type == FUNCTION_DECLARATOR ? d->arguments.get() : nullptr;
}

bool is_generated_name(std::string_view name) { return name.substr(0, 2) == "##"; }

// The copy of parameter k, made (or found, when this function made it
// before) in the current scope; null after 1020.
Symbol* make_parameter_copy(Symbol* function, const Symbol& parameter, int k) {
    std::string name = parameter_copy_name(name_of(function->name), k);
    Symbol* existing = lookup_current(name);
    if (!existing) existing = lookup_file(name);
    if (existing) {
        if (existing->is_param_copy && existing->copy_owner &&
            name_of(existing->copy_owner->name) == name_of(function->name))
            return existing;
        report_message(1020, name.c_str());
        return nullptr;
    }
    Type t = type_from_symbol(&parameter);
    t.storage_class = function->storage_class;
    Symbol* copy = declare_symbol(name, &t, false, true);
    copy->is_param_copy = 1;
    copy->copy_owner = function;
    copy->declared_only = function->declared_only;
    return copy;
}

const char* dump_name(const Symbol* s) { return s ? s->name.c_str() : "(none)"; }

// One line per node: the opcode and what it refers to.
void dump_node(const PcodeNode* n, int level) {
    std::printf("%*s%s", level * 4, "", pcode_opcode_name(n->op));
    switch (n->op) {
        case I_LABEL: std::printf(" %s", dump_name(n->label)); break;
        case I_GOTO:
        case I_IF:
        case I_CASE8: std::printf(" -> %s", dump_name(n->target)); break;
        case I_VARIABLE:
            std::printf(" %s", dump_name(n->value.symbol));
            if (n->value.offset) std::printf("%+d", n->value.offset);
            break;
        case I_CONSTANT8:
        case I_CONSTANT16:
        case I_CONSTANT32: {
            ConstValue c = make_constant(n->value.const_type, static_cast<uint32_t>(n->value.const_value));
            std::printf(" %d", const_value_of(c));
            break;
        }
        case I_DECLARATION:
        case I_BEGINFUNCTION:
        case I_ENDFUNCTION: std::printf(" %s", dump_name(n->value.symbol)); break;
        default: break;
    }
    if (n->op == I_BEGINFUNCTION || n->op == I_ENDFUNCTION) std::printf(" frame=%d", n->frame_size);
    if (n->op == I_SWITCH8)
        std::printf(" table=%d default=%s exit=%s after=%s max=%d first=%d", n->jump_table,
                    dump_name(n->default_label), dump_name(n->exit_label), dump_name(n->after_label),
                    n->case_max, n->case_first);
    if (n->op == I_CASE8) std::printf(" table=%d", n->jump_table);
    std::printf("\n");
    for (int k = 0; k < pcode_arity(n->op) || (k < 2 && n->kids[k]); ++k)
        if (k < 2 && n->kids[k]) dump_node(n->kids[k], level + 1);
}

}  // namespace

void set_context_optimization(bool on) { context_optimization = on; }
void set_register_optimizer(bool on) { register_optimizer = on; }
bool get_context_optimization() { return context_optimization; }
bool get_register_optimizer() { return register_optimizer; }
void set_function_sink(FunctionSink sink) { function_sink = sink; }

std::string parameter_copy_name(std::string_view function, int k) {
    std::string suffix = "_param" + std::to_string(k);
    std::size_t room = suffix.size() < static_cast<std::size_t>(name_length) ? name_length - suffix.size() : 0;
    return std::string(function.substr(0, std::min(function.size(), room))) + suffix;
}

int parameter_count(const Symbol* function) {
    Declarator* d = first_declarator(function);
    QRN_CHECK(d != nullptr && d->type == FUNCTION_DECLARATOR, "function");
    return d->arguments ? static_cast<int>(d->arguments->count) : 0;
}

const Type& return_type() { return current_return_type; }
void set_return_type(const Type& t) { current_return_type = copy_type(t); }
List<Symbol*>* used_labels() { return labels_used.get(); }

void add_used_label(Symbol* label) {
    if (!labels_used) return;
    Symbol** slot = labels_used->append();
    check_allocation(slot);
    *slot = label;
}

Symbol* begin_function_definition(std::string_view name, const Type& declaration, int32_t line) {
    Type t = copy_type(declaration);
    if (t.basetype == NO_TYPE && !t.SUE_def) t.basetype = INT_TYPE;
    if (t.location == NO_LOCATION) t.location = RAM_LOCATION;
    if (t.range == NO_RANGE) t.range = get_ram_range_default();
    if (t.storage_class == NO_CLASS) t.storage_class = EXTERN_CLASS;

    Symbol* s = lookup_file(name);
    if (!s) {
        s = declare_symbol(name, &t, true, true);
        set_symbol_location(s, ROM_LOCATION);
        s->declared_only = 0;
        if (!is_function(s)) {
            report_message(1092);
            return nullptr;
        }
        report_message(2000, s->name.c_str());
    } else if (!s->declared_only) {
        report_message(1020, s->name.c_str());
        return nullptr;
    } else {
        s->declared_only = 0;
        if (!is_function(s) || !is_function(t)) {
            report_message(1092);
            return nullptr;
        }
        List<Symbol>* old_parameters = parameter_list(s);
        List<Symbol>* new_parameters = t.declarator_list->first()->arguments.get();
        std::size_t old_count = old_parameters ? old_parameters->count : 0;
        std::size_t new_count = new_parameters ? new_parameters->count : 0;
        // A declaration written f() says nothing of the parameters, so any
        // list matches it; a prototype's count must be the definition's.
        bool unprototyped = !old_parameters && !first_declarator(s)->prototyped;
        bool counts_differ = !unprototyped && old_count != new_count;
        if (counts_differ || match_return_types(type_from_symbol(s), t)) report_message(1077, s->name.c_str());
        if (counts_differ) report_message(1067);
        if (old_count == new_count && old_parameters && new_parameters) {
            Symbol* to = new_parameters->first();
            for (Symbol& from : *old_parameters) {
                to->has_param_copy = from.has_param_copy;
                to->param_copy = from.param_copy;
                to = List<Symbol>::next(to);
            }
        }
        // The declaration's list goes: the argument nodes that pointed at
        // its parameter entries belonged to functions already written, and
        // were released with them.
        s->declarator_list = std::move(t.declarator_list);
    }
    s->line = line;
    labels_used.reset(new (std::nothrow) List<Symbol*>());
    check_allocation(labels_used.get());
    reset_control_state();
    function_node_mark = pcode_mark();
    begin_function(s, line);
    current_return_type = type_from_symbol(s);
    current_return_type.storage_class = NO_CLASS;
    drop_first_declarator(current_return_type);
    return s;
}

void declare_parameters(Symbol* function) {
    List<Symbol>* parameters = parameter_list(function);
    if (!parameters) return;
    bool defining = function->declared_only == 0;
    int k = 0;
    int32_t param_offset = -1;
    for (Symbol& p : *parameters) {
        if (p.storage_class != AUTO_CLASS && p.storage_class != STATIC_CLASS) {
            report_message(1043, k);
            return;
        }
        if (p.storage_class == AUTO_CLASS) param_offset -= size_of_symbol(&p);
        Symbol* local = nullptr;
        if (defining && !is_generated_name(name_of(p.name))) {
            Type t = type_from_symbol(&p);
            local = declare_symbol(name_of(p.name), &t, false, false, true);
            local->offset = param_offset;
        }
        if (p.storage_class == STATIC_CLASS) {
            if (!p.has_param_copy) {
                if (Symbol* copy = make_parameter_copy(function, p, k)) {
                    p.has_param_copy = 1;
                    p.param_copy = copy;
                }
            }
            if (defining && p.has_param_copy) {
                // The body reads the parameter where callers put it; the
                // definition is where the copy is defined.
                if (local) {
                    local->has_param_copy = 1;
                    local->param_copy = p.param_copy;
                }
                if (p.param_copy->declared_only) {
                    p.param_copy->declared_only = 0;
                }
                define_parameter_copy(p.param_copy);
            }
        }
        ++k;
    }
}

void end_function_definition(Symbol* function, int32_t line) {
    PcodeNode* exit_node = pcode_new(I_LABEL, nullptr, nullptr, line);
    Symbol* exit_label = new_label(exit_node);
    append_statement(exit_node);
    std::unique_ptr<List<PcodeNode*>> statements = end_function(line);
    int32_t frame = frame_size();

    if (labels_used) {
        for (Symbol* l : *labels_used)
            if (!l->label_node && !l->asm_label) report_message(1105, l->name.c_str());
        labels_used.reset();
    }
    reset_control_state();
    if (!statements) return;
    if (!statements->empty()) {
        for (PcodeNode* end : {*statements->first(), *statements->last()}) {
            end->value.symbol = function;
            end->frame_size = frame;
        }
    }
    if (function_sink) function_sink(function, *statements, frame, exit_label);
    // Written (or dumped): nothing refers to the function's nodes any more.
    statements.reset();
    pcode_release_since(function_node_mark);
}

void dump_function(Symbol*, List<PcodeNode*>& statements, int32_t, Symbol*) { dump_statement_list(statements); }

void dump_statement_list(const List<PcodeNode*>& statements) {
    for (const PcodeNode* n : statements) dump_node(n, 0);
}
