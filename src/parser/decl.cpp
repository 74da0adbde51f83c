// Declaration processing (see decl.h).
//
// Every function here consumes the parse values it is given (they are
// released back to the parse's arena) and returns a new or updated one.
// Types are copied where a declaration fans out into several declarators:
// the list carries the specifiers' Type unchanged, and each declarator
// builds its own Type from a copy, so no declarator inherits another's
// pointer or array parts.
#include "parser/decl.h"

#include <algorithm>
#include <vector>

#include "parser/actions.h"
#include "parser/pragma.h"
#include "semantic/defaults.h"
#include "semantic/function.h"
#include "semantic/ilayer.h"
#include "semantic/init.h"
#include "semantic/size.h"
#include "semantic/struct.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

SpecValue* specs_or_new(SpecValue* s) { return s ? s : hold<SpecValue>(); }

// The earlier of two parameter-scope positions (-1: none).
int first_scope(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

void add_word(OwnedList<uint8_t>& list, int code) { list.append(static_cast<uint8_t>(code)); }

uint8_t default_range(uint8_t location) {
    return location == RAM_LOCATION ? get_ram_range_default() : get_rom_range_default();
}

// Location 0 becomes data memory, range 0 the default of the location.
void default_attributes(Type& t) {
    if (t.location == NO_LOCATION) t.location = RAM_LOCATION;
    if (t.range == NO_RANGE) t.range = default_range(t.location);
}

void resolve_words(const SpecValue* s, Type& t) {
    resolve_qualifiers(s ? s->qualifier_words.get() : nullptr, t.qualifier, t.location, t.range);
}

// A pointer declarator's attributes from the qualifier words after its '*'.
void fill_pointer(Declarator& p, SpecValue* qualifiers) {
    p.type = POINTER_DECLARATOR;
    if (!qualifiers || !qualifiers->qualifier_words) {
        p.qualifier = NO_SQUAL;
        p.location = RAM_LOCATION;
        p.range = get_ram_range_default();
    } else {
        resolve_qualifiers(qualifiers->qualifier_words.get(), p.qualifier, p.location, p.range);
        if (p.location == NO_LOCATION) p.location = RAM_LOCATION;
    }
    drop(qualifiers);
}

// The bank a data-memory object is placed in by the current section
// (section pragmas): -1 while no section fixes one.
int32_t current_section_bank(bool initialized, uint8_t& bank_type) {
    bank_type = initialized ? idata_bank_type() : udata_bank_type();
    return initialized ? idata_bank() : udata_bank();
}

// [declare] for one declarator: enters it into its scope and finds the
// target of its initializer.
void declare(DeclState* st, DeclaratorValue* d, bool first) {
    close_parameter_scope();
    Type t = copy_type(st->carried);
    uint8_t written = t.storage_class;
    append_declarators(d->list, t.declarator_list);
    t.declarator_list = std::move(d->list);
    default_attributes(t);

    bool is_extern = written == EXTERN_CLASS;
    Symbol* existing = is_extern ? lookup_file(d->name) : lookup_current(d->name);
    Symbol* s = nullptr;
    st->target = nullptr;
    if (!existing) {
        s = declare_symbol(d->name, &t, false, is_extern);
        if (is_function(s)) {
            s->declared_only = 1;
            declare_parameters(s);
        }
        s->line = d->line;
        st->target = s;
    } else {
        bool carried_static = false;
        if ((is_extern || written == NO_CLASS) && existing->storage_class == STATIC_CLASS) {
            t.storage_class = STATIC_CLASS;
            carried_static = true;
        }
        s = declare_symbol(d->name, &t, is_extern, is_extern);
        Symbol scratch;
        type_to_symbol(t, &scratch);
        if (scratch.storage_class != EXTERN_CLASS) s->declared_only = is_function(s) ? 1 : 0;
        if (scratch.storage_class == NO_CLASS) scratch.storage_class = s->storage_class;
        if (scratch.storage_class == NO_CLASS) scratch.storage_class = default_storage_class();
        if (match_declaration(s, &scratch, false) != 0) report_message(first ? 1079 : 1098, s->name.c_str());
        // A file-level object takes the value of its one initialized
        // definition wherever that stands (end_declarator refuses a second).
        bool file_level = !current_function() && !is_function(s);
        if (file_level || (s->initializer.kind == 0 && !carried_static)) st->target = s;
    }
    drop(d);
    st->node_mark = pcode_mark();
    // Code that the initializer makes outside a function goes nowhere.
    st->throwaway = begin_throwaway_context();
}

// The bank of the current section, when it fixes one, for a data-memory
// object of static storage placed now (with or without initial data).
void set_section_bank(Symbol* s, bool initialized) {
    if (get_symbol_location(s) != RAM_LOCATION) return;
    if (s->storage_class != STATIC_CLASS && !(s->storage_class == EXTERN_CLASS && !s->declared_only)) return;
    uint8_t bank_type = GPR_BANK;
    int32_t bank = current_section_bank(initialized, bank_type);
    if (bank != -1) {
        s->bank_known = 1;
        s->bank_type = bank_type;
        s->bank = bank;
    }
}

// The object's bytes are written: its initializer's trees, and any code the
// initializer made, are of no further use (a file of many initialized tables
// would otherwise hold them all to its end). Only the fact that it had an
// initializer is kept.
void forget_initializer(Symbol* s) {
    s->init_data.reset();
    uint8_t had_initializer = s->initializer.kind;
    s->initializer = Initializer{};
    s->initializer.kind = had_initializer;
}

void append_member(OwnedList<Symbol>& members, Symbol&& s) {
    Symbol* e = members.make().append();
    check_allocation(e);
    *e = std::move(s);
}

// One member record from the list's carried type and a member declarator.
void add_member(MemberListValue* list, MemberDeclValue* m) {
    // A member never gets a body: the parameter scopes of its function
    // parts end with it, before the structure's tag is completed.
    close_parameter_scopes_from(m->parameter_scope);
    Symbol s;
    set_name(s.name, m->name);
    Type t = copy_type(list->carried);
    append_declarators(m->list, t.declarator_list);
    t.declarator_list = std::move(m->list);
    type_to_symbol(t, &s);
    s.initializer = Initializer{};
    s.offset = 0;
    s.line = m->line;
    if (list->typed && is_pointer(&s)) {
        if (s.location == NO_LOCATION) s.location = RAM_LOCATION;
        if (s.range == NO_RANGE) s.range = get_ram_range_default();
    }
    if (m->width != 0) {
        s.type = BITFIELD_SYMBOL;
        s.bit_offset = 0;
        s.bit_width = m->width;
        if (list->typed && !is_bitfield_basetype(s.basetype)) report_message(1106);
    }
    append_member(list->members, std::move(s));
    drop(m);
}

ParamValue* make_parameter(Type t, DeclaratorValue* named, DeclListValue* abstract) {
    auto* p = hold<ParamValue>();
    Symbol& s = p->symbol;
    set_name(s.name, named ? named->name : new_param_name());
    DeclaratorList own;
    if (named) own = std::move(named->list);
    else if (abstract) own = std::move(abstract->list);
    // The declarator's own elements describe the outer levels, the
    // specifiers' (a typedef's) the inner ones, as in any declaration.
    append_declarators(own, t.declarator_list);
    t.declarator_list = std::move(own);
    // A parameter declared as an array is a pointer to its first element:
    // the caller passes the address of its array.
    if (is_array(t)) {
        Declarator* d = t.declarator_list->first();
        d->type = POINTER_DECLARATOR;
        d->count = 0;
    }
    // One declared as a function is a pointer to that function: the caller
    // passes the function's address (`void foo(int f(int))`).
    if (is_function(t)) {
        Declarator* d = t.declarator_list.make().push();
        check_allocation(d);
        fill_pointer(*d, nullptr);
    }
    type_to_symbol(t, &s);
    if (s.storage_class == NO_CLASS) s.storage_class = get_static_locals_default() ? STATIC_CLASS : AUTO_CLASS;
    if (s.location == NO_LOCATION) s.location = RAM_LOCATION;
    if (s.range == NO_RANGE) s.range = default_range(s.location);
    s.line = named ? named->line : current_line();
    drop(named);
    drop(abstract);
    return p;
}

TypeValue* make_type_name(Type t, DeclListValue* abstract) {
    auto* v = hold<TypeValue>();
    // A type name never gets a body: the parameter scopes of its function
    // parts end with it.
    if (abstract) close_parameter_scopes_from(abstract->parameter_scope);
    if (abstract) {
        append_declarators(abstract->list, t.declarator_list);
        t.declarator_list = std::move(abstract->list);
    }
    drop(abstract);
    if (t.location == NO_LOCATION) t.location = RAM_LOCATION;
    if (t.storage_class == NO_CLASS) t.storage_class = default_storage_class();
    v->type = std::move(t);
    return v;
}

// A second body of a defined tag is compared with the first as the layout
// left it: members without a location are in data memory.
bool second_body_differs(const SueDef* s, OwnedList<Symbol>& members) {
    if (members)
        for (Symbol& m : *members) {
            if (get_symbol_location(&m) == NO_LOCATION) set_symbol_location(&m, RAM_LOCATION);
            if (m.location == NO_LOCATION) m.location = RAM_LOCATION;
        }
    return match_member_lists(s->members.get(), members.get());
}

Symbol* begin_definition(Type t, DeclaratorValue* d) {
    append_declarators(d->list, t.declarator_list);
    t.declarator_list = std::move(d->list);
    std::string name = std::move(d->name);
    int32_t line = d->line;
    drop(d);
    return begin_function_definition(name, t, line);
}

}  // namespace

// --- Specifiers ------------------------------------------------------------

int type_word(int code) {
    report_message(code == LONG_WORD ? 1064 : 1063);
    return code;
}

SpecValue* specs_storage(SpecValue* s, int storage_class, bool conflict_reported) {
    s = specs_or_new(s);
    if (conflict_reported && s->storage_class != NO_CLASS && s->storage_class != storage_class) {
        report_message(1088);
        return s;
    }
    s->storage_class = static_cast<uint8_t>(storage_class);
    return s;
}

SpecValue* specs_qualifier(SpecValue* s, int word) {
    s = specs_or_new(s);
    add_word(s->qualifier_words, word);
    return s;
}

SpecValue* specs_storage_or_qualifier(SpecValue* s, int value, bool conflict_reported) {
    if (value & storage_word_flag) return specs_storage(s, value & ~storage_word_flag, conflict_reported);
    return specs_qualifier(s, value);
}

SpecValue* specs_type_word(SpecValue* s, int word) {
    s = specs_or_new(s);
    add_word(s->type_words, word);
    return s;
}

SpecValue* specs_tag(SpecValue* s, SueDef* sue) {
    s = specs_or_new(s);
    s->kind = TAG_SPECS;
    s->sue = sue;
    return s;
}

SpecValue* specs_typedef(SpecValue* s, IdentValue* name) {
    s = specs_or_new(s);
    s->kind = TYPEDEF_SPECS;
    if (const Symbol* t = name->symbol) {
        s->basetype = t->basetype;
        s->sue = t->SUE_def;
        s->declarators = copy_declarators(t->declarator_list);
        s->typedef_symbol = name->symbol;
        // The typedef's own attributes come first, as words.
        OwnedList<uint8_t> words;
        add_word(words, t->qualifier);
        if (t->range == NEAR_RANGE) add_word(words, NEAR_WORD);
        else if (t->range == FAR_RANGE) add_word(words, FAR_WORD);
        if (t->location == ROM_LOCATION) add_word(words, ROM_WORD);
        append_words(words, s->qualifier_words);
        s->qualifier_words = std::move(words);
    }
    drop(name);
    return s;
}

TypeValue* specs_to_type(SpecValue* s) {
    auto* v = hold<TypeValue>();
    Type& t = v->type;
    t.storage_class = s->storage_class;
    if (s->kind == BASIC_SPECS) t.basetype = resolve_basetype(s->type_words.get());
    resolve_words(s, t);
    if (s->kind == TAG_SPECS) {
        if (s->sue && s->sue->type == SUE_ENUM_TYPE) {
            t.basetype = INT_TYPE;
        } else {
            t.basetype = NO_TYPE;
            t.SUE_def = s->sue;
        }
    } else if (s->kind == TYPEDEF_SPECS) {
        t.basetype = s->basetype;
        t.SUE_def = s->sue;
        t.declarator_list = std::move(s->declarators);
    }
    drop(s);
    return v;
}

Type untyped_type(const SpecValue* s) {
    Type t;
    t.storage_class = s ? s->storage_class : uint8_t{NO_CLASS};
    t.basetype = INT_TYPE;
    resolve_words(s, t);
    return t;
}

// --- Declarators -------------------------------------------------------------

DeclaratorValue* bare_name(IdentValue* name) {
    auto* d = hold<DeclaratorValue>();
    d->name = std::move(name->name);
    d->line = current_line();
    drop(name);
    return d;
}

DeclaratorValue* add_pointer(DeclaratorValue* d, SpecValue* qualifiers) {
    fill_pointer(*insert_pointer_declarator(d->list), qualifiers);
    return d;
}

DeclaratorValue* add_suffix(DeclaratorValue* d, DeclListValue* suffix) {
    d->parameter_scope = first_scope(d->parameter_scope, suffix->parameter_scope);
    append_declarators(d->list, suffix->list);
    drop(suffix);
    return d;
}

DeclaratorValue* finish_declarator(DeclaratorValue* d) {
    List<Declarator>* list = d->list.get();
    if (!list) return d;
    if (list->empty()) internal_check("decl!=NULL", "cparse", __LINE__);
    if (list->first()->type != ARRAY_DECLARATOR) return d;
    // The leading run of arrays takes, from its end backwards, the
    // attributes of the element after each array.
    std::vector<Declarator*> run;
    const Declarator* after = nullptr;
    for (Declarator& e : *list) {
        if (e.type != ARRAY_DECLARATOR) {
            after = &e;
            break;
        }
        run.push_back(&e);
    }
    const Declarator* source = (after && after->type == POINTER_DECLARATOR) ? after : nullptr;
    for (std::size_t i = run.size(); i-- > 0;) {
        if (source) {
            run[i]->qualifier = source->qualifier;
            run[i]->range = source->range;
            run[i]->location = source->location;
        }
        source = run[i];
    }
    return d;
}

DeclaratorValue* old_style_core(DeclaratorValue* d, NameListValue* names) {
    d->old_style_names = std::move(names->names);
    drop(names);
    Declarator f;
    f.type = FUNCTION_DECLARATOR;
    f.qualifier = NO_SQUAL;
    f.location = ROM_LOCATION;
    f.range = get_rom_range_default();
    d->list.append(f);
    return d;
}

DeclListValue* array_suffix(DeclListValue* list, const RawConst* size) {
    if (!list) list = hold<DeclListValue>();
    Declarator a;
    a.type = ARRAY_DECLARATOR;
    a.qualifier = NO_SQUAL;
    a.location = RAM_LOCATION;
    a.range = get_ram_range_default();
    if (size) {
        ConstValue c = const_of(*size);
        if (!const_is_integral(c)) {
            report_message(1004);
        } else {
            bool is_unsigned = c.const_type == UNSIGNED_CHAR_TYPE || c.const_type == UNSIGNED_TYPE ||
                               c.const_type == UNSIGNED_SHORT_TYPE || c.const_type == UNSIGNED_LONG_TYPE;
            int64_t written = is_unsigned ? static_cast<int64_t>(const_bits_of(c)) : const_value_of(c);
            a.count = checked_array_count(written);
        }
    }
    list->list.append(a);
    return list;
}

DeclListValue* function_suffix(ParamListValue* params, bool prototyped, int scope) {
    auto* v = hold<DeclListValue>();
    v->parameter_scope = scope;
    Declarator f;
    f.type = FUNCTION_DECLARATOR;
    f.qualifier = NO_SQUAL;
    f.location = ROM_LOCATION;
    f.range = get_rom_range_default();
    f.prototyped = prototyped ? 1 : 0;
    if (params) f.arguments = std::move(params->list);
    drop(params);
    v->list.append(f);
    return v;
}

DeclListValue* abstract_pointer(DeclListValue* list, SpecValue* qualifiers) {
    if (!list) list = hold<DeclListValue>();
    fill_pointer(*insert_pointer_declarator(list->list), qualifiers);
    return list;
}

DeclListValue* add_abstract_suffix(DeclListValue* list, DeclListValue* suffix) {
    list->parameter_scope = first_scope(list->parameter_scope, suffix->parameter_scope);
    append_declarators(list->list, suffix->list);
    drop(suffix);
    return list;
}

NameListValue* add_name(NameListValue* list, IdentValue* name) {
    if (!list) list = hold<NameListValue>();
    list->names.push_back(std::move(name->name));
    drop(name);
    return list;
}

// --- Declarations ------------------------------------------------------------

DeclState* declare_typed(TypeValue* specs, DeclaratorValue* d) {
    auto* st = hold<DeclState>();
    st->carried = copy_type(specs->type);
    declare(st, d, true);
    return st;
}

DeclState* declare_untyped(SpecValue* specs, DeclaratorValue* d) {
    auto* st = hold<DeclState>();
    st->carried = untyped_type(specs);
    declare(st, d, true);
    return st;
}

DeclState* declare_next(DeclState* list, DeclaratorValue* d) {
    declare(list, d, false);
    return list;
}

DeclState* end_declarator(DeclState* list, InitValue* init) {
    if (list->throwaway) {
        list->throwaway = false;
        // An initializer that needed code (a call, `&&`, `||`, `?:`, a
        // comma) cannot be an initial value.
        if (end_throwaway_context() && init) {
            report_message(1013);
            drop(init);
            init = nullptr;
        }
    }
    Symbol* s = list->target;
    list->target = nullptr;
    if (!s) {
        drop(init);
        return list;
    }
    bool written = init != nullptr;
    bool file_object = !current_function() && !s->declared_only && s->storage_class != TYPEDEF_CLASS;
    if (file_object && s->emitted) {
        // A redeclaration of a file-level object already placed: only an
        // initialized definition changes it, and there can be one only.
        if (written) {
            if (s->initializer.kind != 0) {
                report_message(1091, s->name.c_str());
            } else {
                s->initializer = std::move(init->init);
                generate_initializer(s);
                set_section_bank(s, true);
                if (s->init_data) define_object(s, s->init_data.get());
                forget_initializer(s);
            }
        }
        drop(init);
        pcode_release_since(list->node_mark);
        return list;
    }
    s->initializer = written ? std::move(init->init) : Initializer{};
    drop(init);
    if (written) {
        if (s->storage_class == AUTO_CLASS) generate_local_initializer(s, current_line());
        else generate_initializer(s);
    }
    set_section_bank(s, written);
    if (file_object) {
        define_object(s, s->init_data.get());
        s->emitted = 1;
        forget_initializer(s);
        pcode_release_since(list->node_mark);
    }
    return list;
}

InitValue* expression_initializer(PcodeNode* e) {
    auto* v = hold<InitValue>();
    v->init.kind = 1;
    v->init.expression = e;
    return v;
}

InitValue* list_initializer(InitListValue* list) {
    auto* v = hold<InitValue>();
    v->init.kind = 2;
    v->init.list = std::move(list->list);
    drop(list);
    return v;
}

InitListValue* add_initializer(InitListValue* list, InitValue* init) {
    if (!list) list = hold<InitListValue>();
    Initializer* e = list->list.make().append();
    check_allocation(e);
    *e = std::move(init->init);
    drop(init);
    return list;
}

// --- Structures, unions, enumerations ---------------------------------------

SueDef* untagged_body(int kind, MemberListValue* members) {
    SueDef* s = define_tag(new_tag_name(), static_cast<uint8_t>(kind), std::move(members->members));
    drop(members);
    return s;
}

SueDef* tag_begin(IdentValue* tag, int kind) { return define_tag(tag->name, static_cast<uint8_t>(kind)); }

SueDef* tag_end(SueDef* begun, IdentValue* tag, int kind, MemberListValue* members) {
    SueDef* s = begun;
    if (s && s->type != kind) {
        // A tag of another kind: reported when the body began.
    } else if (!s || !s->members) {
        s = define_tag(tag->name, static_cast<uint8_t>(kind), std::move(members->members));
    } else if (second_body_differs(s, members->members)) {
        report_message(1089, tag->name.c_str());
    }
    drop(members);
    drop(tag);
    return s;
}

SueDef* tag_reference(IdentValue* tag, int kind) {
    SueDef* s = lookup_tag(tag->name);
    if (s) {
        if (s->type != kind) report_message(1089, tag->name.c_str());
    } else {
        s = define_tag(tag->name, static_cast<uint8_t>(kind));
    }
    drop(tag);
    return s;
}

SueDef* untagged_enum(EnumListValue* list) {
    SueDef* s = define_enum_tag(new_enum_name(), std::move(list->constants));
    drop(list);
    return s;
}

SueDef* enum_end(SueDef* begun, IdentValue* tag, EnumListValue* list) {
    // A tag of another kind was reported when the body began.
    SueDef* s = begun && begun->type != SUE_ENUM_TYPE ? begun : define_enum_tag(tag->name, std::move(list->constants));
    drop(list);
    drop(tag);
    return s;
}

EnumListValue* enumerator(EnumListValue* list, IdentValue* name, EnumValue value) {
    if (!list) list = hold<EnumListValue>();
    int32_t v = value.written ? value.value : list->next_value;
    list->next_value = static_cast<int32_t>(static_cast<uint32_t>(v) + 1u);
    if (lookup_current(name->name)) {
        report_message(1020, name->name.c_str());
    } else {
        Type t;
        t.storage_class = STATIC_CLASS;
        t.qualifier = CONST_SQUAL;
        t.location = RAM_LOCATION;
        t.range = NEAR_RANGE;
        t.basetype = INT_TYPE;
        Symbol* s = declare_symbol(name->name, &t, false, true);
        s->type = ENUM_CONSTANT_SYMBOL;
        s->value = v;
        s->line = name->line;
        list->constants.append(s);
    }
    drop(name);
    return list;
}

MemberDeclValue* member_declarator(DeclaratorValue* d, int32_t width) {
    auto* m = hold<MemberDeclValue>();
    m->width = width;
    m->line = current_line();
    if (d) {
        m->name = std::move(d->name);
        m->list = std::move(d->list);
        m->line = d->line;
        m->parameter_scope = d->parameter_scope;
        drop(d);
    }
    return m;
}

MemberListValue* first_typed_member(TypeValue* specs, MemberDeclValue* m) {
    auto* list = hold<MemberListValue>();
    list->carried = copy_type(specs->type);
    list->typed = true;
    drop(specs);
    add_member(list, m);
    return list;
}

MemberListValue* first_untyped_member(SpecValue* specs, MemberDeclValue* m) {
    auto* list = hold<MemberListValue>();
    list->carried = untyped_type(specs);
    list->typed = false;
    drop(specs);
    add_member(list, m);
    return list;
}

MemberListValue* next_member(MemberListValue* list, MemberDeclValue* m) {
    add_member(list, m);
    return list;
}

MemberListValue* unnamed_member(SpecValue* specs) {
    auto* list = hold<MemberListValue>();
    Symbol s;
    s.type = UNNAMED_MEMBER_SYMBOL;
    s.SUE_def = specs->sue;
    s.line = current_line();
    resolve_qualifiers(specs->qualifier_words.get(), s.qualifier, s.location, s.range);
    drop(specs);
    append_member(list->members, std::move(s));
    return list;
}

MemberListValue* join_members(MemberListValue* list, MemberListValue* more) {
    if (more->members)
        for (Symbol& s : *more->members) append_member(list->members, std::move(s));
    drop(more);
    return list;
}

// --- Parameters and type names ----------------------------------------------

ParamValue* typed_parameter(TypeValue* specs, DeclaratorValue* named, DeclListValue* abstract) {
    Type t = copy_type(specs->type);
    drop(specs);
    return make_parameter(std::move(t), named, abstract);
}

ParamValue* untyped_parameter(SpecValue* specs, DeclaratorValue* named, DeclListValue* abstract) {
    Type t = untyped_type(specs);
    drop(specs);
    return make_parameter(std::move(t), named, abstract);
}

ParamListValue* add_parameter(ParamListValue* list, ParamValue* p) {
    if (!list) list = hold<ParamListValue>();
    if (!list->list) {
        list->list = std::make_shared<List<Symbol>>();
    }
    Symbol* e = list->list->append();
    check_allocation(e);
    *e = std::move(p->symbol);
    drop(p);
    return list;
}

ParamListValue* parameter_type_list(ParamListValue* list, bool ellipsis) {
    if (!list || !list->list) internal_check("yyvsp[0].parameter_declaration_list.list", "cparse", __LINE__);
    if (ellipsis) {
        report_message(1066);
        return list;
    }
    if (list->list->count == 1) {
        const Symbol* only = list->list->first();
        if (only->basetype == VOID_TYPE && !only->declarator_list) {
            list->list.reset();
            return list;
        }
    }
    int32_t offset = -1;
    for (Symbol& p : *list->list) {
        offset -= size_of_symbol(&p);
        p.offset = offset;
    }
    return list;
}

TypeValue* typed_type_name(TypeValue* specs, DeclListValue* abstract) {
    Type t = copy_type(specs->type);
    drop(specs);
    return make_type_name(std::move(t), abstract);
}

TypeValue* untyped_type_name(SpecValue* specs, DeclListValue* abstract) {
    Type t = untyped_type(specs);
    drop(specs);
    return make_type_name(std::move(t), abstract);
}

// --- Function definitions and the end of the unit ---------------------------

Symbol* begin_typed_function(TypeValue* specs, DeclaratorValue* d) {
    return begin_definition(copy_type(specs->type), d);
}

Symbol* begin_untyped_function(SpecValue* specs, DeclaratorValue* d) {
    // Storage class and qualifiers as written; the base type is left for
    // the definition to default.
    Type t;
    if (specs) {
        t.storage_class = specs->storage_class;
        resolve_words(specs, t);
    }
    return begin_definition(std::move(t), d);
}

void function_parameters(Symbol* function) { declare_parameters(function); }

void function_end(Symbol* function) {
    end_function_definition(function, current_line());
}

namespace {

// The parameter names of the old-style definition whose head was read and
// whose body has not opened yet.
std::vector<std::string> old_style_pending;
bool old_style_scope_open = false;

DeclaratorValue* old_style_head(Type t, DeclaratorValue* d) {
    if (t.basetype == NO_TYPE && !t.SUE_def) t.basetype = INT_TYPE;
    default_attributes(t);
    // The function's type is the declarator's list followed by the
    // specifiers'; without its first (function) part it is what returns give.
    DeclaratorList list = copy_declarators(d->list);
    append_declarators(list, t.declarator_list);
    t.declarator_list = std::move(list);
    if (is_function(t)) drop_first_declarator(t);
    t.storage_class = NO_CLASS;

    close_parameter_scope();
    begin_throwaway_context();
    push_scope();
    old_style_scope_open = true;
    set_return_type(t);
    old_style_pending = d->old_style_names;
    return d;
}

}  // namespace

DeclaratorValue* old_style_typed(TypeValue* specs, DeclaratorValue* d) {
    Type t = copy_type(specs->type);
    drop(specs);
    return old_style_head(std::move(t), d);
}

DeclaratorValue* old_style_untyped(SpecValue* specs, DeclaratorValue* d) {
    Type t;
    if (specs) {
        t.storage_class = specs->storage_class;
        resolve_words(specs, t);
    }
    drop(specs);
    return old_style_head(std::move(t), d);
}

void old_style_body() {
    if (!old_style_scope_open) return;
    for (const std::string& name : old_style_pending) {
        if (lookup_current(name)) continue;
        Type t;
        t.basetype = INT_TYPE;
        default_attributes(t);
        declare_symbol(name, &t, false, false);
    }
    old_style_pending.clear();
}

void reset_old_style() {
    old_style_pending.clear();
    old_style_scope_open = false;
}

void old_style_definition(DeclaratorValue* d) {
    report_message(1068);
    if (old_style_scope_open) {
        pop_scope();
        old_style_scope_open = false;
    }
    old_style_pending.clear();
    drop(d);
}

namespace {
// The node mark where the current file-level declaration began.
uint64_t external_declaration_mark = 0;
}  // namespace

void end_external_declaration() {
    // The parser reads no token ahead that carries a node, so everything
    // made since the mark belongs to the declaration just finished.
    pcode_release_since(external_declaration_mark);
    external_declaration_mark = pcode_mark();
}

void end_of_unit() {
    external_declaration_mark = 0;
    List<Symbol*>* symbols = file_symbols();
    if (!symbols) return;
    for (Symbol* s : *symbols) {
        if (is_function(s)) {
            if (s->storage_class == STATIC_CLASS && s->declared_only && s->referenced) {
                int32_t line = current_line();
                set_current_line(s->line);
                report_message(1087, s->name.c_str());
                set_current_line(line);
            }
            continue;
        }
        if (s->declared_only || s->storage_class == TYPEDEF_CLASS || s->emitted) continue;
        if (s->initializer.kind != 0) generate_initializer(s);
        define_object(s, s->init_data.get());
        s->emitted = 1;
    }
}
