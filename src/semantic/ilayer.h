// Symbol tables and scopes, the function context and generated names.
//
// Each scope is a ScopeTable of three name-keyed hash tables (ordinary
// identifiers, tags, labels) plus the list of its symbols in the order they
// were entered. Two stacks hold the scopes currently open, innermost first:
// `symtbl_list` (the tables) and `symlist_list` (their symbol lists); the
// last entry is the file scope, the second entry when pushed becomes the
// function scope, which holds every label of the function. Popping a scope
// only unlinks it: every table made during a compilation stays alive until
// release_scopes, so Symbols stay valid for code generation and the object
// layer.
//
// Function declarators open parameter scopes, and these nest (a parameter
// that is itself a function pointer opens its own). They are kept on a stack:
// closing a declarator closes all of them, and a function body takes over the
// first one opened, closing the others.
//
// The function context (current function, statement list, frame offsets,
// temporaries) is valid between begin_function and end_function.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "semantic/pcode.h"
#include "semantic/types.h"
#include "support/hashtable.h"
#include "support/list.h"

// Keys of the scope tables: names cut to 71 characters, hashed over the
// cut name and compared over at most 71 characters.
template <typename Record>
struct NameKeyTraits {
    using Key = std::string_view;
    static std::string_view cut(Key k) {
        k = k.substr(0, std::min<std::size_t>(k.size(), name_length));
        if (auto z = k.find('\0'); z != std::string_view::npos) k = k.substr(0, z);
        return k;
    }
    static uint32_t hash(Key k) { return elf_hash_string(cut(k)); }
    static bool matches(Key k, const Record& r) { return cut(k) == name_of(r.name); }
    static void store(Record& r, Key k) { set_name(r.name, k); }
};

using SymbolTable = HashTable<Symbol, NameKeyTraits<Symbol>>;
using TagTable = HashTable<SueDef, NameKeyTraits<SueDef>>;

constexpr std::size_t scope_buckets = 512;

// One scope. Its tables are made on first use (most scopes hold no tags or
// labels, and many hold no symbols).
struct ScopeTable {
    std::unique_ptr<SymbolTable> symbols;
    std::unique_ptr<TagTable> tags;
    std::unique_ptr<SymbolTable> labels;
    List<Symbol*> symbol_list;  // the symbols in the order entered
};

// --- Scopes -------------------------------------------------------------

// The file scope: made before anything is declared, released at the end of
// the compilation together with every scope, symbol, tag and pcode node.
void create_file_scope();
void release_scopes();

// A scope right inside the file's frees the labels and the block scopes of
// the function before (the scopes whose symbols nothing can name later).
void push_scope();
void pop_scope();
// Opens the scope of a function declarator's parameters; returns its
// position among the open parameter scopes (their count before it).
int open_parameter_scope();
// Closes every open parameter scope.
void close_parameter_scope();
// Closes the parameter scope at `position` and every one opened after it:
// those of a declarator that never gets a body (a type name, a member).
void close_parameter_scopes_from(int position);
int open_parameter_scopes();
void begin_block(int32_t line);
void end_block(int32_t line);

ScopeTable* current_table();
List<Symbol*>* current_symbols();
ScopeTable* file_table();
List<Symbol*>* file_symbols();
ScopeTable* function_scope();
// Number of scopes currently open.
int scope_depth();

// --- Declaring and looking up ------------------------------------------

// Enters (or finds) `name` in the current scope, or the file scope when
// `at_file_scope`; `type` may be null. `parameter` marks a function's
// parameter declared in its scope (no frame space: parameters have their
// own offsets).
Symbol* declare_symbol(std::string_view name, const Type* type, bool at_file_scope, bool no_storage,
                       bool parameter = false);
Symbol* declare_label(std::string_view name);
Symbol* lookup_symbol(std::string_view name);
Symbol* lookup_current(std::string_view name);
Symbol* lookup_file(std::string_view name);
Symbol* lookup_label(std::string_view name);
SueDef* lookup_tag(std::string_view name);
SueDef* lookup_current_tag(std::string_view name);
SueDef* enter_tag(std::string_view name);
// Deletes the file-scope symbol of that name (and its place in the file
// scope's symbol list).
void remove_file_symbol(std::string_view name);
uint8_t default_storage_class();
// True when `s` is a parameter declared in the scope of `function`.
bool is_parameter(const Symbol* function, const Symbol* s);

// --- Function context ---------------------------------------------------

Symbol* current_function();
void begin_function(Symbol* function, int32_t line);
// Ends the function and hands over its statement list.
std::unique_ptr<List<PcodeNode*>> end_function(int32_t line);
// The current function's statement list (null outside a function).
List<PcodeNode*>* statement_list();
void append_statement(PcodeNode* n);
void remove_statement(PcodeNode* n);
int32_t frame_size();
int32_t frame_offset();
// Takes `bytes` more frame space in the current block: the automatic array
// declared last, whose count its initializer has just given.
void grow_frame(int32_t bytes);
// A new temporary of 1, 2, 3 or 4 bytes: its allocation node (appended to
// the statement list); kid 0 is the I_REGn node that stands for it.
PcodeNode* new_temporary(int width_code);
void release_temporaries();
// The length of the statement list and of the temporary stack at one point
// of a translation, and the cut back to such a point: the statements
// appended since are removed and the temporaries made since are forgotten
// (an operand that is never evaluated leaves nothing behind).
struct StatementMark {
    int32_t statements = 0;
    int32_t temporaries = 0;
};
StatementMark statement_mark();
void cut_back_statements(const StatementMark& mark);

// --- Generated names ------------------------------------------------------

Symbol* new_label(PcodeNode* label_node);
std::string new_param_name();
std::string new_tag_name();
std::string new_enum_name();
std::string new_string_name();
