// Declaration processing: the parser's actions for declaration specifiers,
// declarators, declarations, structure and enumeration bodies, parameters,
// type names, function-definition heads and the end of the translation unit.
//
// Specifier words are collected as one-byte codes (type words and qualifier
// words in lists, one storage class) and resolved into a Type when the
// collection is complete. A declarator is a name, a declarator list and a
// line; pointers are inserted after the last array or function element and
// suffixes appended, which gives the list order of the type model. Each
// declarator of a declaration is entered into its scope as soon as it is
// complete ([declare]), so the lexer already sees it while the initializer
// and the following declarators are read; the end of the declarator then
// hands the initializer on and defines file-level objects.
#pragma once

#include <cstdint>

#include "parser/parse_values.h"

// --- Specifiers ------------------------------------------------------------

// A storage-or-qualifier value with this bit set is a storage class.
constexpr int storage_word_flag = 0x100;

// A type word as read: long reports 1064, float and double 1063.
int type_word(int code);
// Adds a storage class; `conflict_reported`: a different second class gives
// 1088 and the first stays (otherwise the later one replaces it).
SpecValue* specs_storage(SpecValue* s, int storage_class, bool conflict_reported);
SpecValue* specs_qualifier(SpecValue* s, int word);
SpecValue* specs_storage_or_qualifier(SpecValue* s, int value, bool conflict_reported);
SpecValue* specs_type_word(SpecValue* s, int word);
SpecValue* specs_tag(SpecValue* s, SueDef* sue);
SpecValue* specs_typedef(SpecValue* s, IdentValue* name);
// The collected specifiers as a Type (the collection is released).
TypeValue* specs_to_type(SpecValue* s);
// The type of the untyped forms: the storage class written, INT_TYPE and
// the qualifier words.
Type untyped_type(const SpecValue* s);

// --- Declarators -------------------------------------------------------------

DeclaratorValue* bare_name(IdentValue* name);
DeclaratorValue* add_pointer(DeclaratorValue* d, SpecValue* qualifiers);
DeclaratorValue* add_suffix(DeclaratorValue* d, DeclListValue* suffix);
// declarator: name-declarator (a leading run of arrays takes the
// attributes of the element after it).
DeclaratorValue* finish_declarator(DeclaratorValue* d);
DeclaratorValue* old_style_core(DeclaratorValue* d, NameListValue* names);
DeclListValue* array_suffix(DeclListValue* list, const RawConst* size);
// `scope` is the position of the parameter scope opened at its '('.
DeclListValue* function_suffix(ParamListValue* params, bool prototyped, int scope);
DeclListValue* abstract_pointer(DeclListValue* list, SpecValue* qualifiers);
DeclListValue* add_abstract_suffix(DeclListValue* list, DeclListValue* suffix);
NameListValue* add_name(NameListValue* list, IdentValue* name);

// --- Declarations ------------------------------------------------------------

// [declare] for the first declarator of a typed or untyped declaration and
// for a following one.
DeclState* declare_typed(TypeValue* specs, DeclaratorValue* d);
DeclState* declare_untyped(SpecValue* specs, DeclaratorValue* d);
DeclState* declare_next(DeclState* list, DeclaratorValue* d);
// The end of a declarator, after its initializer part (null: none).
DeclState* end_declarator(DeclState* list, InitValue* init);

InitValue* expression_initializer(PcodeNode* e);
InitValue* list_initializer(InitListValue* list);
InitListValue* add_initializer(InitListValue* list, InitValue* init);

// --- Structures, unions, enumerations ---------------------------------------

SueDef* untagged_body(int kind, MemberListValue* members);
SueDef* tag_begin(IdentValue* tag, int kind);
SueDef* tag_end(SueDef* begun, IdentValue* tag, int kind, MemberListValue* members);
SueDef* tag_reference(IdentValue* tag, int kind);
SueDef* untagged_enum(EnumListValue* list);
SueDef* enum_end(SueDef* begun, IdentValue* tag, EnumListValue* list);
EnumListValue* enumerator(EnumListValue* list, IdentValue* name, EnumValue value);

MemberDeclValue* member_declarator(DeclaratorValue* d, int32_t width);
MemberListValue* first_typed_member(TypeValue* specs, MemberDeclValue* m);
MemberListValue* first_untyped_member(SpecValue* specs, MemberDeclValue* m);
MemberListValue* next_member(MemberListValue* list, MemberDeclValue* m);
MemberListValue* unnamed_member(SpecValue* specs);
MemberListValue* join_members(MemberListValue* list, MemberListValue* more);

// --- Parameters and type names ----------------------------------------------

ParamValue* typed_parameter(TypeValue* specs, DeclaratorValue* named, DeclListValue* abstract);
ParamValue* untyped_parameter(SpecValue* specs, DeclaratorValue* named, DeclListValue* abstract);
ParamListValue* add_parameter(ParamListValue* list, ParamValue* p);
ParamListValue* parameter_type_list(ParamListValue* list, bool ellipsis);

TypeValue* typed_type_name(TypeValue* specs, DeclListValue* abstract);
TypeValue* untyped_type_name(SpecValue* specs, DeclListValue* abstract);

// --- Function definitions and the end of the unit ---------------------------

// [function-begin]: null when the definition was refused (the parse ends).
Symbol* begin_typed_function(TypeValue* specs, DeclaratorValue* d);
Symbol* begin_untyped_function(SpecValue* specs, DeclaratorValue* d);
void function_parameters(Symbol* function);
void function_end(Symbol* function);
// An old-style definition is parsed as a function body that is never
// compiled: its head opens a scope for the parameter declarations and a
// throwaway function context returning the declared type; the names not
// declared by then are ints when the body opens (old_style_body); the
// definition's end reports it and closes the scope.
DeclaratorValue* old_style_typed(TypeValue* specs, DeclaratorValue* d);
DeclaratorValue* old_style_untyped(SpecValue* specs, DeclaratorValue* d);
void old_style_body();
// Forgets an old-style definition left unfinished by an abandoned parse.
void reset_old_style();
void old_style_definition(DeclaratorValue* d);

// A file-level declaration or function definition is complete: what it
// made lives on in its symbols' types, initial data and object entries,
// and its pcode nodes (declarator sizes, parameter lists, initializers) are
// released.
void end_external_declaration();
void end_of_unit();
