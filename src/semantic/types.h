// The type model: symbols, declarators and type attributes.
//
// A type is a base type, four one-byte attributes (storage class,
// qualifier, location, range), an optional structure/union/enumeration
// definition, an optional typedef link and an ordered declarator list. The
// first declarator describes the object itself, the next the object one
// level down, except that a run of consecutive pointers is kept in the order
// of the '*'s in the source, so the last pointer of a run describes the
// object at that level. Wherever a leading pointer is removed (the type of
// *p, of a call) it is therefore the run's last pointer that goes.
//
// Symbol, Type and PcodeNode carry the same attributes; the predicates exist
// for all three. Declarator lists are owned by the record that holds them
// (OwnedList copies deeply), SueDef and typedef links are plain references,
// and a function declarator's parameter list is shared between the copies of
// that declarator, so a parameter entry keeps its identity however often the
// function's type is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "semantic/attributes.h"
#include "support/list.h"

struct Symbol;
struct SueDef;
struct PcodeNode;

constexpr int name_length = 71;  // names are cut to 71 characters

// The name of a symbol or tag, owned by its record: cut to 71 characters
// and at its first NUL, always NUL-terminated. A name of up to 15
// characters is held in the record itself; a longer one lives in one heap
// block that goes with the record, so the names of a function's locals and
// labels are freed with them. A symbol the compiler makes from a file name
// may also carry its whole spelling, longer than the cut (see
// symbol_name); it then shares the block, after the cut name.
//
// Held inline, the last of the 16 bytes is 15 minus the length, so a name of
// exactly 15 characters ends on it as its terminator; a heap name has 0xFF
// there, the block's address in the first 8 bytes, the cut length in the
// ninth and the whole spelling's length (0: none) in the next four.
class SymbolName {
public:
    SymbolName() noexcept { clear_inline(); }
    SymbolName(const SymbolName& other);
    SymbolName(SymbolName&& other) noexcept;
    SymbolName& operator=(const SymbolName& other);
    SymbolName& operator=(SymbolName&& other) noexcept;
    ~SymbolName() { release(); }

    // Stores `text` cut to 71 characters and at its first NUL; a whole
    // spelling held before is dropped.
    void assign(std::string_view text);
    // Keeps `whole` as the whole spelling beside the cut name (an empty one
    // drops it).
    void set_whole(std::string_view whole);

    const char* c_str() const { return on_heap() ? heap_text() : bytes_; }
    std::string_view view() const {
        return on_heap() ? std::string_view(heap_text(), heap_size()) : std::string_view(bytes_, inline_size());
    }
    bool empty() const { return c_str()[0] == '\0'; }
    bool has_whole() const { return on_heap() && whole_size() != 0; }
    // The whole spelling, NUL-terminated; only when has_whole().
    const char* whole_c_str() const { return heap_text() + heap_size() + 1; }
    std::string_view whole() const { return std::string_view(whole_c_str(), whole_size()); }

private:
    static constexpr std::size_t inline_capacity = 15;
    static constexpr unsigned char heap_tag = 0xFF;

    bool on_heap() const { return static_cast<unsigned char>(bytes_[inline_capacity]) == heap_tag; }
    std::size_t inline_size() const {
        return inline_capacity - static_cast<unsigned char>(bytes_[inline_capacity]);
    }
    const char* heap_text() const;
    std::size_t heap_size() const { return static_cast<unsigned char>(bytes_[8]); }
    std::size_t whole_size() const;
    void clear_inline() {
        for (char& c : bytes_) c = '\0';
        bytes_[inline_capacity] = static_cast<char>(inline_capacity);
    }
    // Frees the heap block, if any; leaves the bytes as they are.
    void release();
    // Stores the cut name and the whole spelling (possibly empty).
    void store(std::string_view cut, std::string_view whole);

    alignas(8) char bytes_[inline_capacity + 1];
};

// Reports the fatal out-of-memory diagnostic when `p` is null.
void check_allocation(const void* p);

// A nullable owning pointer to a List whose copies are deep (a copy of every
// element). "No list" and "empty list" are kept apart by the callers: the
// type operations never leave an empty declarator list behind.
template <typename T>
class OwnedList {
public:
    OwnedList() = default;
    OwnedList(std::nullptr_t) {}
    explicit OwnedList(List<T>* list) : list_(list) {}
    OwnedList(const OwnedList& other) : list_(clone(other.list_.get())) {}
    OwnedList& operator=(const OwnedList& other) {
        if (this != &other) list_.reset(clone(other.list_.get()));
        return *this;
    }
    OwnedList(OwnedList&&) noexcept = default;
    OwnedList& operator=(OwnedList&&) noexcept = default;

    List<T>* get() const { return list_.get(); }
    List<T>* operator->() const { return list_.get(); }
    List<T>& operator*() const { return *list_; }
    explicit operator bool() const { return list_ != nullptr; }
    void reset(List<T>* list = nullptr) { list_.reset(list); }
    List<T>* release() { return list_.release(); }
    // The list, created empty when there is none.
    List<T>& make() {
        if (!list_) {
            list_.reset(new (std::nothrow) List<T>());
            check_allocation(list_.get());
        }
        return *list_;
    }
    // A new element at the end (the list is created when needed).
    T* append(const T& value) {
        T* e = make().append();
        check_allocation(e);
        *e = value;
        return e;
    }
    T* append(T&& value) {
        T* e = make().append();
        check_allocation(e);
        *e = std::move(value);
        return e;
    }

private:
    static List<T>* clone(const List<T>* from) {
        if (!from) return nullptr;
        auto* copy = new (std::nothrow) List<T>();
        check_allocation(copy);
        std::unique_ptr<List<T>> guard(copy);
        for (const T& element : *from) {
            T* e = copy->append();
            check_allocation(e);
            *e = element;
        }
        return guard.release();
    }

    std::unique_ptr<List<T>> list_;
};

// One element of a declarator list.
struct Declarator {
    std::shared_ptr<List<Symbol>> arguments;  // functions: the parameters
    int32_t count = 0;       // arrays: element count (0 when not written)
    uint8_t type = POINTER_DECLARATOR;
    uint8_t prototyped = 0;  // functions: a parameter list was written
    uint8_t qualifier = NO_SQUAL;
    uint8_t range = NO_RANGE;
    uint8_t location = NO_LOCATION;
};
// A declarator list is copied with every type, so the fields are ordered
// to leave no holes: the shared pointer, then 9 bytes.
static_assert(sizeof(Declarator) <= 2 * sizeof(void*) + 16);

using DeclaratorList = OwnedList<Declarator>;

// A structure, union or enumeration definition. Structures and unions hold
// their member records in `members`; enumerations hold references to their
// constants in `constants`. Neither exists until the body has been seen.
struct SueDef {
    SymbolName name;
    OwnedList<Symbol> members;
    OwnedList<Symbol*> constants;
    int32_t size = 0;
    uint8_t type = SUE_ENUM_TYPE;

    bool has_body() const { return members || constants; }
};

// An initializer as written: none, one expression, or a braced list.
struct Initializer {
    PcodeNode* expression = nullptr;      // kind 1
    OwnedList<Initializer> list;          // kind 2
    uint8_t kind = 0;                    // 0 none, 1 expression, 2 list
};

// One initial-value item handed to the object layer.
struct InitItem {
    uint8_t kind = 0;                // 0 data bytes, 1 an address part
    std::vector<uint8_t> bytes;      // kind 0 (their number is the count)
    Symbol* symbol = nullptr;        // kind 1
    int32_t offset = 0;              // kind 1
    int32_t part = 0;                // kind 1: 0 low byte, 1 high byte
};

// The working form of a type while declarations are assembled and
// expressions are checked.
struct Type {
    uint8_t storage_class = NO_CLASS;
    uint8_t qualifier = NO_SQUAL;
    uint8_t location = NO_LOCATION;
    uint8_t range = NO_RANGE;
    uint8_t basetype = NO_TYPE;
    DeclaratorList declarator_list;
    SueDef* SUE_def = nullptr;
    Symbol* typedef_def = nullptr;
};

// Every named thing: objects, functions, parameters, members, enumeration
// constants, labels, string literals. Its fields are ordered by width so
// that a record carries next to no padding (one byte); the one-byte fields
// that are flags hold 0 or 1.
struct Symbol {
    SymbolName name;
    PcodeNode* label_node = nullptr;
    DeclaratorList declarator_list;
    SueDef* SUE_def = nullptr;
    Symbol* typedef_def = nullptr;
    Symbol* param_copy = nullptr;
    // For a parameter copy: the function whose parameter it holds (a
    // symbol of the copy's scope or of the file's, so it lives as long as
    // the copy can be found).
    const Symbol* copy_owner = nullptr;
    OwnedList<InitItem> init_data;
    // The one-byte fields below fill the initializer's tail padding.
    [[no_unique_address]] Initializer initializer;
    uint8_t type = ORDINARY_SYMBOL;
    uint8_t bank_type = SFR_BANK;
    uint8_t storage_class = NO_CLASS;
    uint8_t qualifier = NO_SQUAL;
    uint8_t location = NO_LOCATION;
    uint8_t range = NO_RANGE;
    uint8_t basetype = NO_TYPE;
    uint8_t bit_offset = 0;  // a bit field's first bit in its byte (0-7)
    uint8_t generated = 0;
    uint8_t bank_known = 0;
    uint8_t asm_label = 0;
    uint8_t declared_only = 0;
    uint8_t emitted = 0;
    uint8_t referenced = 0;
    uint8_t has_param_copy = 0;
    uint8_t is_string = 0;
    // 1 for a function's parameter declared in its scope (set when it is
    // declared, so a block-local of the same name is never taken for it).
    uint8_t is_param = 0;
    // 1 for the data-memory copy a static parameter is passed in.
    uint8_t is_param_copy = 0;
    int32_t line = 0;
    int32_t offset = 0;
    int32_t bank = 0;
    int32_t bit_width = 0;
    int32_t value = 0;
};

// Stores `text` as a name, cut to 71 characters.
void set_name(SymbolName& name, std::string_view text);
// The name, up to its terminator.
inline std::string_view name_of(const SymbolName& name) { return name.view(); }
// The symbol's name as the object file and the listing spell it: its whole
// spelling when it has one, else its name.
std::string_view symbol_name(const Symbol* s);

// --- Specifier and qualifier words ---------------------------------------

// Codes of the type words, in the order the parser collects them.
enum type_word : uint8_t {
    INT_WORD = 0, LONG_WORD = 1, CHAR_WORD = 2, SHORT_WORD = 3, SIGNED_WORD = 4,
    UNSIGNED_WORD = 5, DOUBLE_WORD = 6, FLOAT_WORD = 7, VOID_WORD = 8,
};
// Codes of the qualifier words.
enum qualifier_word : uint8_t {
    CONST_WORD = 1, VOLATILE_WORD = 2, NEAR_WORD = 3, FAR_WORD = 4, RAM_WORD = 5, ROM_WORD = 6,
};

// The base type of a list of type words in source order (1054 for a
// repeated word, 1094 for conflicting words; NO_TYPE after an error).
uint8_t resolve_basetype(const List<uint8_t>* words);
// Qualifier, location and range of a list of qualifier words (1053 for a
// repeated word, 1078 for near/far or ram/rom together, 2003 for rom with
// volatile). Returns 1 when no conflict was found, 0 otherwise.
int resolve_qualifiers(const List<uint8_t>* words, uint8_t& qualifier, uint8_t& location, uint8_t& range);
// Appends the words of `second` to `first` (taking `second` when `first` is
// null); `second` is emptied.
void append_words(OwnedList<uint8_t>& first, OwnedList<uint8_t>& second);

// --- Copies and derivations ----------------------------------------------

Type type_from_symbol(const Symbol* s);
void type_to_symbol(const Type& t, Symbol* s);
// A node's type; storage class is left as `t` had it. A node that denotes an
// address loses the declarator of the object it points at.
void type_from_node(Type& t, const PcodeNode* n);
void type_to_node(const Type& t, PcodeNode* n);
Type copy_type(const Type& t);

// Removes the first element of the declarator list (checks that there is
// one); an emptied list becomes null.
void drop_first_declarator(Type& t);
void drop_first_declarator(DeclaratorList& list);
// Removes the declarator that describes the object itself: the last pointer
// of a leading pointer run, otherwise the first element.
void drop_object_declarator(Type& t);
void drop_object_declarator(DeclaratorList& list);
// The type one level down (*p, a[i], f()).
Type derive_type(const Type& t);
Type element_type_of_symbol(const Symbol* s);

// --- Declarator-list building --------------------------------------------

// A new element inserted after the last array or function declarator (at
// the front when there is none); the list is created when null.
Declarator* insert_pointer_declarator(DeclaratorList& list);
// Appends copies of the elements of `second` to `first` (taking `second`
// itself when `first` is null); `second` is destroyed.
void append_declarators(DeclaratorList& first, DeclaratorList& second);
DeclaratorList copy_declarators(const DeclaratorList& list);
// The leading run of pointers: the first element, and the last pointer of
// the run (null when the list does not start with a pointer).
const Declarator* object_pointer(const List<Declarator>* list);

// --- Predicates ------------------------------------------------------------

bool is_pointer(const List<Declarator>* list);
bool is_array(const List<Declarator>* list);
bool is_function(const List<Declarator>* list);
bool is_pointer(const Type& t);
bool is_array(const Type& t);
bool is_function(const Type& t);
bool is_pointer(const Symbol* s);
bool is_array(const Symbol* s);
bool is_function(const Symbol* s);
bool is_pointer(const PcodeNode* n);
bool is_array(const PcodeNode* n);
bool is_function(const PcodeNode* n);

bool is_type_arithmetic(const Type& t);
bool is_type_integral(const Type& t);
bool is_scalar_or_address(const Type& t);
bool is_struct(const Type& t);
bool is_union(const Type& t);
bool is_struct_or_array(const Type& t);
bool is_plain_sue(const Type& t);
bool is_void_pointer(const Type& t);
bool points_to_function(const Type& t);
bool is_const(const Type& t);

bool is_symbol_arithmetic(const Symbol* s);
bool is_symbol_integral(const Symbol* s);
bool is_struct(const Symbol* s);
bool is_union(const Symbol* s);
bool is_plain_sue(const Symbol* s);
bool is_void_pointer(const Symbol* s);
bool points_to_function(const Symbol* s);
bool is_const(const Symbol* s);
bool is_bitfield_basetype(uint8_t basetype);

bool is_pcode_arithmetic(const PcodeNode* n);
bool is_pcode_integral(const PcodeNode* n);
bool is_scalar_or_address(const PcodeNode* n);
bool is_struct(const PcodeNode* n);
bool is_union(const PcodeNode* n);
bool is_struct_or_array(const PcodeNode* n);
bool is_plain_sue(const PcodeNode* n);
bool is_void_pointer(const PcodeNode* n);
bool points_to_function(const PcodeNode* n);
bool is_const(const PcodeNode* n);

// --- Effective location and range ------------------------------------------

uint8_t get_type_location(const Type& t);
uint8_t get_type_range(const Type& t);
uint8_t get_symbol_location(const Symbol* s);
uint8_t get_symbol_range(const Symbol* s);
uint8_t get_node_location(const PcodeNode* n);
uint8_t get_node_range(const PcodeNode* n);
// Sets the location (or range) that get_*_location (range) reads: the base
// one for plain objects and arrays, the object's own pointer declarator for
// pointers, the function declarator for functions.
void set_symbol_location(Symbol* s, uint8_t location);
void set_type_location(Type& t, uint8_t location);
void set_type_range(Type& t, uint8_t range);
// The range by which a function is called (its function declarator's).
uint8_t function_range(const Symbol* s);

// --- Comparisons ------------------------------------------------------------

bool same_type(const Type& a, const Type& b);
bool same_node_type(const PcodeNode* a, const PcodeNode* b);
// 0 when the declarations agree, else a code: 1 one missing (or, with
// check_members, different names), 2 basetype or structure, 3 qualifier,
// 4 location, 5 range, 6 storage class, 7 declarators.
int match_declaration(const Symbol* old_symbol, const Symbol* new_symbol, bool check_members);
// 0 when the lists agree, else the code of the last differing pair: 1 kind
// (or different lengths), 2 qualifier, 3 location, 4 range, 5 parameter
// count, 6 a parameter's type.
int match_declarators(const List<Declarator>* a, const List<Declarator>* b);
// True when the definitions differ (1097 for a different kind, size or
// member count).
bool match_sue(const SueDef* a, const SueDef* b);
// The member walk of match_sue: true when two member lists differ (1097
// when one is longer).
bool match_member_lists(const List<Symbol>* a, const List<Symbol>* b);
// True when two function types differ in what they return or in their
// declarator lists.
bool match_return_types(const Type& a, const Type& b);
