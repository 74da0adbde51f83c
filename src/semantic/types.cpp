// The type model: symbol names, resolution of specifier and qualifier
// words, copies and derivations of types, declarator-list building,
// predicates, effective location and range, and the type comparisons.
//
// Symbol, Type and PcodeNode share their type fields by name, so most
// operations are written once as templates over "a typed record" and
// exported in the three forms.
#include "semantic/types.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "semantic/defaults.h"
#include "semantic/pcode.h"
#include "support/cerror.h"

// Reports message 100 when an allocation came back null; it does not stop the caller, so store()
// goes on after the report.
void check_allocation(const void* p) {
    if (!p) report_message(100);
}

// --- Names -----------------------------------------------------------------

namespace {

// Cuts a spelling to at most name_length characters and then at its first NUL, so "abc\0def"
// becomes "abc" whatever name_length allows.
std::string_view cut_name(std::string_view text) {
    text = text.substr(0, std::min<std::size_t>(text.size(), name_length));
    if (auto z = text.find('\0'); z != std::string_view::npos) text = text.substr(0, z);
    return text;
}

}  // namespace

// clear_inline() first gives this name a valid inline state, so the release() inside the copy
// assignment frees nothing.
SymbolName::SymbolName(const SymbolName& other) {
    clear_inline();
    *this = other;
}

// The source's bytes move over as they are, including any heap block pointer; clearing the source
// afterwards leaves exactly one owner of that block.
SymbolName::SymbolName(SymbolName&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.clear_inline();
}

// An inline source is copied byte for byte. A heap source goes through store(), so this name gets
// its own block; copying the bytes would leave both names pointing at, and later freeing, one
// block.
SymbolName& SymbolName::operator=(const SymbolName& other) {
    if (this == &other) return *this;
    if (!other.on_heap()) {
        release();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    } else {
        store(other.view(), other.has_whole() ? other.whole() : std::string_view());
    }
    return *this;
}

SymbolName& SymbolName::operator=(SymbolName&& other) noexcept {
    if (this != &other) {
        release();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.clear_inline();
    }
    return *this;
}

// The block pointer is kept in the first bytes of bytes_; memcpy reads it back without relying on
// the char array's alignment.
const char* SymbolName::heap_text() const {
    const char* block;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
}

// The whole spelling's length is stored as a uint32_t starting at byte 9, after the block pointer
// and the one-byte cut length at byte 8.
std::size_t SymbolName::whole_size() const {
    uint32_t size;
    std::memcpy(&size, bytes_ + 9, sizeof size);
    return size;
}

// Only a heap name owns memory; an inline name's text lives in bytes_ and needs no freeing.
void SymbolName::release() {
    if (on_heap()) delete[] heap_text();
}

// assign() keeps only the cut form and drops any earlier whole spelling, because it passes an
// empty whole.
void SymbolName::assign(std::string_view text) { store(cut_name(text), std::string_view()); }

// Keeps the current cut text and adds the whole spelling. view() may point into this name's own
// bytes, which is why store() copies both texts before it releases anything.
void SymbolName::set_whole(std::string_view whole) { store(view(), whole); }

// Either text may lie in this name's own storage: both are copied before
// the old block is freed.
void SymbolName::store(std::string_view cut, std::string_view whole) {
    // A short name with no whole spelling stays inline. Any whole spelling forces a heap block,
    // even when both texts are short.
    if (whole.empty() && cut.size() <= inline_capacity) {
        // The text is built in a zeroed local buffer, so the bytes past the name are NUL, and the
        // source is read before release() can free it.
        char text[inline_capacity + 1] = {};
        std::memcpy(text, cut.data(), cut.size());
        release();
        std::memcpy(bytes_, text, sizeof bytes_);
        // The last inline byte records the room left. A name of exactly inline_capacity characters
        // leaves 0 there.
        bytes_[inline_capacity] = static_cast<char>(inline_capacity - cut.size());
        return;
    }
    // The cut name, its terminator, then the whole spelling and its own.
    const std::size_t size = cut.size() + 1 + (whole.empty() ? 0 : whole.size() + 1);
    // The nothrow form returns null on failure; that null is reported through check_allocation
    // rather than raised as an exception.
    char* block = new (std::nothrow) char[size];
    check_allocation(block);
    std::memcpy(block, cut.data(), cut.size());
    block[cut.size()] = '\0';
    if (!whole.empty()) {
        std::memcpy(block + cut.size() + 1, whole.data(), whole.size());
        block[size - 1] = '\0';
    }
    release();
    // release() has freed the old block; clear_inline() resets the bytes so no stale inline text
    // remains beside the new pointer fields.
    clear_inline();
    const auto whole_size = static_cast<uint32_t>(whole.size());
    std::memcpy(bytes_, &block, sizeof block);
    bytes_[8] = static_cast<char>(cut.size());
    std::memcpy(bytes_ + 9, &whole_size, sizeof whole_size);
    // The heap tag in the last byte is what on_heap() tells apart from an inline name's room-left
    // count.
    bytes_[inline_capacity] = static_cast<char>(heap_tag);
}

void set_name(SymbolName& name, std::string_view text) { name.assign(text); }

// The full spelling is preferred when one was kept; otherwise the cut name stands.
std::string_view symbol_name(const Symbol* s) { return s->name.has_whole() ? s->name.whole() : name_of(s->name); }

// ---------------------------------------------------------------------------
// Specifier and qualifier words

namespace {

constexpr const char* type_word_text[] = {"int", "long", "char", "short", "signed", "unsigned", "double", "float", "void"};
constexpr const char* qualifier_word_text[] = {"", "const", "volatile", "near", "far", "ram", "rom"};

// Each word becomes one bit of a 16-bit mask, so a set of seen words is a single integer and a
// conflict test is one AND.
constexpr uint16_t bit(int word) { return static_cast<uint16_t>(1u << word); }

// For each type word, the words it may not be combined with.
constexpr uint16_t type_conflicts[] = {
    /* int */ bit(CHAR_WORD) | bit(FLOAT_WORD) | bit(DOUBLE_WORD) | bit(VOID_WORD),
    /* long */ bit(CHAR_WORD) | bit(SHORT_WORD) | bit(FLOAT_WORD) | bit(VOID_WORD),
    /* char */ bit(INT_WORD) | bit(LONG_WORD) | bit(SHORT_WORD) | bit(FLOAT_WORD) | bit(DOUBLE_WORD) | bit(VOID_WORD),
    /* short */ bit(LONG_WORD) | bit(CHAR_WORD) | bit(FLOAT_WORD) | bit(DOUBLE_WORD) | bit(VOID_WORD),
    /* signed */ bit(UNSIGNED_WORD) | bit(FLOAT_WORD) | bit(DOUBLE_WORD) | bit(VOID_WORD),
    /* unsigned */ bit(SIGNED_WORD) | bit(FLOAT_WORD) | bit(DOUBLE_WORD) | bit(VOID_WORD),
    /* double */ bit(INT_WORD) | bit(CHAR_WORD) | bit(SHORT_WORD) | bit(SIGNED_WORD) | bit(UNSIGNED_WORD) |
        bit(FLOAT_WORD) | bit(VOID_WORD),
    /* float */ bit(INT_WORD) | bit(LONG_WORD) | bit(CHAR_WORD) | bit(SHORT_WORD) | bit(SIGNED_WORD) |
        bit(UNSIGNED_WORD) | bit(DOUBLE_WORD) | bit(VOID_WORD),
    /* void */ bit(INT_WORD) | bit(LONG_WORD) | bit(CHAR_WORD) | bit(SHORT_WORD) | bit(SIGNED_WORD) |
        bit(UNSIGNED_WORD) | bit(DOUBLE_WORD) | bit(FLOAT_WORD),
};

}  // namespace

// Folds the type words into a basetype. For example "unsigned char" gives UNSIGNED_CHAR_TYPE,
// "long double" gives LONG_DOUBLE_TYPE, and "short int" gives SHORT_TYPE. A null list gives
// NO_TYPE.
uint8_t resolve_basetype(const List<uint8_t>* words) {
    if (!words) return NO_TYPE;
    uint16_t seen = 0;
    bool error = false;
    for (uint8_t w : *words) {
        // Words past VOID_WORD are not type words and are skipped here.
        if (w > VOID_WORD) continue;
        // A repeated word such as "long long" reports 1054. A conflicting pair such as "short
        // char" reports 1094, because char's conflicts include short. Either case stops at the
        // first error and yields NO_TYPE.
        if (seen & bit(w)) {
            report_message(1054, type_word_text[w]);
            error = true;
        } else if (seen & type_conflicts[w]) {
            report_message(1094);
            error = true;
        }
        seen |= bit(w);
        if (error) break;
    }
    auto has = [&](int w) { return (seen & bit(w)) != 0; };
    if (error) return NO_TYPE;
    // The checks run from the most decisive word down. For example "signed char" reaches the char
    // test and gives CHAR_TYPE, and "signed" alone gives INT_TYPE.
    if (has(VOID_WORD)) return VOID_TYPE;
    if (has(DOUBLE_WORD)) return has(LONG_WORD) ? LONG_DOUBLE_TYPE : DOUBLE_TYPE;
    if (has(FLOAT_WORD)) return FLOAT_TYPE;
    if (has(CHAR_WORD)) return has(UNSIGNED_WORD) ? UNSIGNED_CHAR_TYPE : CHAR_TYPE;
    if (has(UNSIGNED_WORD)) return has(LONG_WORD) ? UNSIGNED_LONG_TYPE : has(SHORT_WORD) ? UNSIGNED_SHORT_TYPE : UNSIGNED_TYPE;
    if (has(INT_WORD) || has(SIGNED_WORD)) return has(LONG_WORD) ? LONG_TYPE : has(SHORT_WORD) ? SHORT_TYPE : INT_TYPE;
    if (has(LONG_WORD)) return LONG_TYPE;
    if (has(SHORT_WORD)) return SHORT_TYPE;
    return NO_TYPE;
}

// Resets all three outputs, then applies each qualifier word. It returns 0 after a near/far or
// ram/rom conflict and 1 otherwise; a repeated word only warns with 1053.
int resolve_qualifiers(const List<uint8_t>* words, uint8_t& qualifier, uint8_t& location, uint8_t& range) {
    qualifier = NO_SQUAL;
    location = NO_LOCATION;
    range = NO_RANGE;
    bool seen[7] = {};
    bool error = false;
    bool warned = false;
    if (words) {
        for (uint8_t w : *words) {
            if (w < CONST_WORD || w > ROM_WORD) continue;
            if (seen[w]) report_message(1053, qualifier_word_text[w]);
            seen[w] = true;
            switch (w) {
                case CONST_WORD: qualifier = CONST_SQUAL; break;
                // const wins in either order: "const volatile" keeps CONST_SQUAL here, and
                // "volatile const" is overwritten by the later const word.
                case VOLATILE_WORD: qualifier = seen[CONST_WORD] ? CONST_SQUAL : VOLATILE_SQUAL; break;
                case NEAR_WORD: range = NEAR_RANGE; break;
                case FAR_WORD: range = FAR_RANGE; break;
                case RAM_WORD: location = RAM_LOCATION; break;
                case ROM_WORD: location = ROM_LOCATION; break;
            }
            // A conflict stops the loop. Range defaulting below still runs, so the outputs stay
            // usable after message 1078.
            if ((seen[NEAR_WORD] && seen[FAR_WORD]) || (seen[RAM_WORD] && seen[ROM_WORD])) {
                report_message(1078);
                error = true;
                break;
            }
            // rom together with volatile warns once (2003), however many more words follow.
            if (seen[ROM_WORD] && seen[VOLATILE_WORD] && !warned) {
                report_message(2003);
                warned = true;
            }
        }
    }
    // With no near or far word, the range comes from the default for program memory when rom was
    // given. It comes from the data-memory default in every other case, including when there was
    // no location word.
    if (range == NO_RANGE) range = location == ROM_LOCATION ? get_rom_range_default() : get_ram_range_default();
    return error ? 0 : 1;
}

// After the call, second is always null. Its list is either moved whole into an empty first or
// appended word by word and then reset.
void append_words(OwnedList<uint8_t>& first, OwnedList<uint8_t>& second) {
    if (!second) return;
    if (!first) {
        first = std::move(second);
        return;
    }
    for (uint8_t w : *second) first.append(w);
    second.reset();
}

// ---------------------------------------------------------------------------
// Copies and derivations

namespace {

// storage_class is not among these fields; only the symbol conversions carry it, so a node never
// holds one.
template <typename From, typename To>
void copy_type_fields(const From& from, To& to) {
    to.qualifier = from.qualifier;
    to.location = from.location;
    to.range = from.range;
    to.basetype = from.basetype;
    to.declarator_list = from.declarator_list;
    to.SUE_def = from.SUE_def;
    to.typedef_def = from.typedef_def;
}

// An empty declarator list becomes null. Checks such as `!lo != !ln` in match_declaration would
// otherwise count an empty list as declarators.
void normalise(DeclaratorList& list) {
    if (list && list->count == 0) list.reset();
}

}  // namespace

Type type_from_symbol(const Symbol* s) {
    Type t;
    copy_type_fields(*s, t);
    t.storage_class = s->storage_class;
    return t;
}

void type_to_symbol(const Type& t, Symbol* s) {
    copy_type_fields(t, *s);
    s->storage_class = t.storage_class;
}

// A node marked is_address carries one pointer declarator beyond the value it stands for, such as
// a structure held by its address; dropping the object pointer gives that value's type.
void type_from_node(Type& t, const PcodeNode* n) {
    copy_type_fields(*n, t);
    if (n->is_address) drop_object_declarator(t);
}

void type_to_node(const Type& t, PcodeNode* n) { copy_type_fields(t, *n); }

Type copy_type(const Type& t) { return t; }

// Removes the outermost declarator. For example, an array of 3 pointers becomes a pointer; a list
// emptied this way becomes null.
void drop_first_declarator(DeclaratorList& list) {
    QRN_CHECK(list.get() != nullptr, "types");
    QRN_CHECK(list->count > 0, "types");
    list->pop();
    normalise(list);
}

void drop_first_declarator(Type& t) {
    if (!t.declarator_list) internal_check("p->declarator_list", "types", __LINE__);
    if (t.declarator_list->count <= 0) internal_check("p->declarator_list->count > 0", "types", __LINE__);
    drop_first_declarator(t.declarator_list);
}

// Removes the object's own pointer, which is the last of the leading pointer run, or the first
// declarator when no pointer leads. For example [ptr a, ptr b, array] becomes [ptr a, array].
void drop_object_declarator(DeclaratorList& list) {
    QRN_CHECK(list.get() != nullptr, "types");
    QRN_CHECK(list->count > 0, "types");
    Declarator* target = const_cast<Declarator*>(object_pointer(list.get()));
    if (!target) target = list->first();
    list->remove(target);
    normalise(list);
}

void drop_object_declarator(Type& t) {
    if (!t.declarator_list) internal_check("p->declarator_list", "types", __LINE__);
    if (t.declarator_list->count <= 0) internal_check("p->declarator_list->count > 0", "types", __LINE__);
    drop_object_declarator(t.declarator_list);
}

// Yields what the type points at, or the element or return type for an array or function.
Type derive_type(const Type& t) {
    Type d = t;
    drop_object_declarator(d);
    return d;
}

Type element_type_of_symbol(const Symbol* s) { return derive_type(type_from_symbol(s)); }

// ---------------------------------------------------------------------------
// Declarator-list building

Declarator* insert_pointer_declarator(DeclaratorList& list) {
    // make() supplies a list when there is none. The new pointer goes right after the last array
    // or function declarator anywhere in the list; when the list has neither, it goes in by
    // push().
    List<Declarator>& l = list.make();
    Declarator* after = nullptr;
    for (Declarator& d : l)
        if (d.type == ARRAY_DECLARATOR || d.type == FUNCTION_DECLARATOR) after = &d;
    Declarator* d = after ? l.insert_after(after) : l.push();
    check_allocation(d);
    d->type = POINTER_DECLARATOR;
    return d;
}

void append_declarators(DeclaratorList& first, DeclaratorList& second) {
    if (!second) return;
    if (!first) {
        first = std::move(second);
        normalise(first);
        return;
    }
    for (const Declarator& d : *second) first.append(d);
    second.reset();
}

DeclaratorList copy_declarators(const DeclaratorList& list) { return list; }

// Returns the last pointer of the leading pointer run, or null when the list is null or does not
// start with a pointer. Its attributes describe the object itself.
const Declarator* object_pointer(const List<Declarator>* list) {
    if (!list) return nullptr;
    const Declarator* last = nullptr;
    for (const Declarator& d : *list) {
        if (d.type != POINTER_DECLARATOR) break;
        last = &d;
    }
    return last;
}

// ---------------------------------------------------------------------------
// Predicates

namespace {

// A list whose count is nonzero but has no first element is an internal inconsistency and fails
// the check.
bool first_is(const List<Declarator>* list, uint8_t kind) {
    if (!list || list->count == 0) return false;
    const Declarator* d = list->first();
    if (!d) internal_check("decl != NULL", "types", __LINE__);
    return d->type == kind;
}

bool has_declarators(const List<Declarator>* list) { return list && list->count > 0; }

template <typename R>
bool arithmetic_of(const R& r) {
    // Any declarator, such as a pointer or an array, makes the value non-arithmetic even when its
    // basetype is numeric.
    return r.basetype >= CHAR_TYPE && r.basetype <= LONG_DOUBLE_TYPE && !has_declarators(r.declarator_list.get());
}
template <typename R>
bool integral_of(const R& r) {
    return r.basetype >= CHAR_TYPE && r.basetype <= UNSIGNED_LONG_TYPE && !has_declarators(r.declarator_list.get());
}
template <typename R>
bool sue_of_kind(const R& r, uint8_t kind) {
    return !has_declarators(r.declarator_list.get()) && r.SUE_def && r.SUE_def->type == kind;
}
template <typename R>
bool plain_sue_of(const R& r) {
    return !has_declarators(r.declarator_list.get()) && r.SUE_def;
}
template <typename R>
bool void_pointer_of(const R& r) {
    const List<Declarator>* l = r.declarator_list.get();
    return r.basetype == VOID_TYPE && l && l->count == 1 && l->first()->type == POINTER_DECLARATOR;
}
template <typename R>
bool points_to_function_of(const R& r) {
    const List<Declarator>* l = r.declarator_list.get();
    if (!first_is(l, POINTER_DECLARATOR)) return false;
    // The copy is taken so that removing the object pointer leaves the caller's list untouched; a
    // pointer to a function then shows a function declarator first.
    DeclaratorList rest = r.declarator_list;
    drop_object_declarator(rest);
    return first_is(rest.get(), FUNCTION_DECLARATOR);
}
template <typename R>
bool const_of(const R& r) {
    const List<Declarator>* l = r.declarator_list.get();
    bool answer = r.qualifier == CONST_SQUAL;
    if (!l) return answer;
    for (const Declarator& d : *l) {
        if (d.type != POINTER_DECLARATOR) break;
        answer = d.qualifier == CONST_SQUAL;
    }
    return answer;
}

template <typename R>
uint8_t location_of(const R& r) {
    const List<Declarator>* l = r.declarator_list.get();
    // A function is always in program memory, whatever its fields hold.
    if (first_is(l, FUNCTION_DECLARATOR)) return ROM_LOCATION;
    const Declarator* p = object_pointer(l);
    return p ? p->location : r.location;
}
template <typename R>
uint8_t range_of(const R& r) {
    const Declarator* p = object_pointer(r.declarator_list.get());
    return p ? p->range : r.range;
}

// The declarator whose location (and range) is the object's own, or null
// when the base attributes are.
template <typename R>
Declarator* object_declarator_of(R& r) {
    List<Declarator>* l = r.declarator_list.get();
    if (first_is(l, FUNCTION_DECLARATOR)) return l->first();
    return const_cast<Declarator*>(object_pointer(l));
}

}  // namespace

bool is_pointer(const List<Declarator>* list) { return first_is(list, POINTER_DECLARATOR); }
bool is_array(const List<Declarator>* list) { return first_is(list, ARRAY_DECLARATOR); }
bool is_function(const List<Declarator>* list) { return first_is(list, FUNCTION_DECLARATOR); }
bool is_pointer(const Type& t) { return is_pointer(t.declarator_list.get()); }
bool is_array(const Type& t) { return is_array(t.declarator_list.get()); }
bool is_function(const Type& t) { return is_function(t.declarator_list.get()); }
bool is_pointer(const Symbol* s) { return is_pointer(s->declarator_list.get()); }
bool is_array(const Symbol* s) { return is_array(s->declarator_list.get()); }
bool is_function(const Symbol* s) { return is_function(s->declarator_list.get()); }
bool is_pointer(const PcodeNode* n) { return is_pointer(n->declarator_list.get()); }
bool is_array(const PcodeNode* n) { return is_array(n->declarator_list.get()); }
bool is_function(const PcodeNode* n) { return is_function(n->declarator_list.get()); }

bool is_type_arithmetic(const Type& t) { return arithmetic_of(t); }
bool is_type_integral(const Type& t) { return integral_of(t); }
bool is_scalar_or_address(const Type& t) { return arithmetic_of(t) || is_pointer(t) || is_array(t); }
bool is_struct(const Type& t) { return sue_of_kind(t, SUE_STRUCT_TYPE); }
bool is_union(const Type& t) { return sue_of_kind(t, SUE_UNION_TYPE); }
bool is_struct_or_array(const Type& t) { return is_array(t) || is_struct(t); }
bool is_plain_sue(const Type& t) { return plain_sue_of(t); }
bool is_void_pointer(const Type& t) { return void_pointer_of(t); }
bool points_to_function(const Type& t) { return points_to_function_of(t); }
bool is_const(const Type& t) { return const_of(t); }

bool is_symbol_arithmetic(const Symbol* s) { return arithmetic_of(*s); }
bool is_symbol_integral(const Symbol* s) { return integral_of(*s); }
bool is_struct(const Symbol* s) { return sue_of_kind(*s, SUE_STRUCT_TYPE); }
bool is_union(const Symbol* s) { return sue_of_kind(*s, SUE_UNION_TYPE); }
bool is_plain_sue(const Symbol* s) { return plain_sue_of(*s); }
bool is_void_pointer(const Symbol* s) { return void_pointer_of(*s); }
bool points_to_function(const Symbol* s) { return points_to_function_of(*s); }
bool is_const(const Symbol* s) { return const_of(*s); }
bool is_bitfield_basetype(uint8_t b) {
    return b == CHAR_TYPE || b == UNSIGNED_CHAR_TYPE || b == INT_TYPE || b == UNSIGNED_TYPE || b == LONG_TYPE ||
           b == UNSIGNED_LONG_TYPE;
}

bool is_pcode_arithmetic(const PcodeNode* n) { return arithmetic_of(*n); }
bool is_pcode_integral(const PcodeNode* n) { return integral_of(*n); }
bool is_scalar_or_address(const PcodeNode* n) { return arithmetic_of(*n) || is_pointer(n) || is_array(n); }
bool is_struct(const PcodeNode* n) { return sue_of_kind(*n, SUE_STRUCT_TYPE); }
bool is_union(const PcodeNode* n) { return sue_of_kind(*n, SUE_UNION_TYPE); }
bool is_struct_or_array(const PcodeNode* n) { return is_array(n) || is_struct(n); }
bool is_plain_sue(const PcodeNode* n) { return plain_sue_of(*n); }
bool is_void_pointer(const PcodeNode* n) { return void_pointer_of(*n); }
bool points_to_function(const PcodeNode* n) { return points_to_function_of(*n); }
bool is_const(const PcodeNode* n) { return const_of(*n); }

// ---------------------------------------------------------------------------
// Effective location and range

uint8_t get_type_location(const Type& t) { return location_of(t); }
uint8_t get_type_range(const Type& t) { return range_of(t); }
uint8_t get_symbol_location(const Symbol* s) { return location_of(*s); }
uint8_t get_symbol_range(const Symbol* s) { return range_of(*s); }
uint8_t get_node_location(const PcodeNode* n) { return location_of(*n); }
uint8_t get_node_range(const PcodeNode* n) { return range_of(*n); }

// The location goes to the object's own declarator when there is one, so a pointer's own placement
// is changed rather than that of what it points at.
void set_symbol_location(Symbol* s, uint8_t location) {
    if (Declarator* d = object_declarator_of(*s)) d->location = location;
    else s->location = location;
}

void set_type_location(Type& t, uint8_t location) {
    if (Declarator* d = object_declarator_of(t)) d->location = location;
    else t.location = location;
}

void set_type_range(Type& t, uint8_t range) {
    if (Declarator* d = object_declarator_of(t)) d->range = range;
    else t.range = range;
}

// Requires a function type and reads the range kept on its function declarator.
uint8_t function_range(const Symbol* s) {
    const List<Declarator>* l = s->declarator_list.get();
    const Declarator* d = l ? l->first() : nullptr;
    if (!d) internal_check("decl != NULL", "types", __LINE__);
    if (d->type != FUNCTION_DECLARATOR) internal_check("decl->type == FUNCTION_DECLARATOR", "types", __LINE__);
    return d->range;
}

// ---------------------------------------------------------------------------
// Comparisons

bool same_type(const Type& a, const Type& b) {
    const List<Declarator>* la = a.declarator_list.get();
    const List<Declarator>* lb = b.declarator_list.get();
    const Declarator* da = la ? la->first() : nullptr;
    const Declarator* db = lb ? lb->first() : nullptr;
    while (da || db) {
        if (!da || !db || da->type != db->type) return false;
        const Declarator* na = List<Declarator>::next(da);
        const Declarator* nb = List<Declarator>::next(db);
        bool compare = da->type == ARRAY_DECLARATOR ||
                       (da->type == POINTER_DECLARATOR && na && nb && na->type == POINTER_DECLARATOR &&
                        nb->type == POINTER_DECLARATOR);
        if (compare && (da->qualifier != db->qualifier || da->location != db->location || da->range != db->range))
            return false;
        da = na;
        db = nb;
    }
    // The structure tag is compared by identity; the base qualifier, location and range are not
    // compared.
    return a.basetype == b.basetype && a.SUE_def == b.SUE_def;
}

bool same_node_type(const PcodeNode* a, const PcodeNode* b) {
    Type ta, tb;
    type_from_node(ta, a);
    type_from_node(tb, b);
    return same_type(ta, tb);
}

namespace {

// Structure pairs whose comparison is under way: a self-referential
// structure meets its own pair again through a member and counts as equal
// there.
std::vector<std::pair<const SueDef*, const SueDef*>> sue_pairs_in_progress;

// Keeps a pair on the in-progress list for the scope of one structure comparison. The destructor
// pops it on every return path.
struct InProgress {
    InProgress(const SueDef* a, const SueDef* b) { sue_pairs_in_progress.emplace_back(a, b); }
    ~InProgress() { sue_pairs_in_progress.pop_back(); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;
};

// Pairs are matched in either order, so a comparison of (a, b) also stops a nested comparison of
// (b, a).
bool in_progress(const SueDef* a, const SueDef* b) {
    for (const auto& [x, y] : sue_pairs_in_progress)
        if ((x == a && y == b) || (x == b && y == a)) return true;
    return false;
}

// Returns 0 on a match. It returns 5 when only one side has a parameter list while the other is
// prototyped, or when the counts differ, and 6 when any parameter pair scores above 1. Lists
// missing on both sides match.
int match_parameters(const Declarator& a, const Declarator& b) {
    const List<Symbol>* pa = a.arguments.get();
    const List<Symbol>* pb = b.arguments.get();
    if (a.prototyped && !pa && pb) return 5;
    if (pa && b.prototyped && !pb) return 5;
    if (!pa || !pb) return 0;
    if (pa->count != pb->count) return 5;
    const Symbol* x = pa->first();
    const Symbol* y = pb->first();
    for (; x && y; x = List<Symbol>::next(x), y = List<Symbol>::next(y)) {
        int code = match_declaration(x, y, false);
        if (code != 0 && code != 1) return 6;
    }
    return 0;
}

}  // namespace

// When several positions differ, the code from the last of them is kept. At one position the kind
// wins over the qualifier, then the range, then the location, then the parameters.
int match_declarators(const List<Declarator>* a, const List<Declarator>* b) {
    if (!a || !b) return 0;
    int code = 0;
    const Declarator* x = a->first();
    const Declarator* y = b->first();
    for (; x && y; x = List<Declarator>::next(x), y = List<Declarator>::next(y)) {
        int c = 0;
        if (x->type != y->type) c = 1;
        else if (x->qualifier != y->qualifier) c = 2;
        else if (x->range != y->range) c = 4;
        else if (x->location != y->location) c = 3;
        else if (x->type == FUNCTION_DECLARATOR) c = match_parameters(*x, *y);
        if (c) code = c;
    }
    // Lists of different lengths never describe the same type.
    if (x || y) code = 1;
    return code;
}

// Returns 0 for the same declaration and otherwise the first difference found. Range (5) is
// checked before location (4), so a pair differing in both gives 5. Names count only when
// check_members is set.
int match_declaration(const Symbol* o, const Symbol* n, bool check_members) {
    if (!o && !n) return 0;
    if (!o || !n) return 1;
    if (o->basetype != n->basetype) return 2;
    if (o->qualifier != n->qualifier) return 3;
    if (o->range != n->range) return 5;
    if (o->location != n->location) return 4;
    if (o->storage_class != n->storage_class) return 6;
    if (!o->SUE_def != !n->SUE_def) return 2;
    // match_sue returns true when the tags differ, so a nonzero result here means a mismatch.
    if (o->SUE_def && match_sue(o->SUE_def, n->SUE_def)) return 2;
    const List<Declarator>* lo = o->declarator_list.get();
    const List<Declarator>* ln = n->declarator_list.get();
    if (!lo != !ln) return 7;
    if (lo && match_declarators(lo, ln) != 0) return 7;
    if (check_members && name_of(o->name) != name_of(n->name)) return 1;
    return 0;
}

// Returns true when the lists differ. Members are paired in order with their names compared, and a
// length difference also reports 1097.
bool match_member_lists(const List<Symbol>* a, const List<Symbol>* b) {
    if (!a && !b) return false;
    if (!a || !b) return true;
    const Symbol* x = a->first();
    const Symbol* y = b->first();
    bool differ = false;
    for (; x && y; x = List<Symbol>::next(x), y = List<Symbol>::next(y))
        if (match_declaration(x, y, true) != 0) differ = true;
    if (x || y) {
        report_message(1097);
        differ = true;
    }
    return differ;
}

// Returns true when the tags differ. An identical tag, or a pair already being compared further
// up, counts as equal, which ends the recursion through self-referential members.
bool match_sue(const SueDef* a, const SueDef* b) {
    if (!a && !b) return false;
    if (!a || !b) return true;
    if (a == b || in_progress(a, b)) return false;
    if (a->type != b->type || a->size != b->size) {
        report_message(1097);
        return true;
    }
    InProgress guard(a, b);
    // Enumerations are compared by their constants instead, in the same ordered, pairwise way.
    if (a->type != SUE_ENUM_TYPE) return match_member_lists(a->members.get(), b->members.get());
    const List<Symbol*>* ca = a->constants.get();
    const List<Symbol*>* cb = b->constants.get();
    if (!ca && !cb) return false;
    if (!ca || !cb) return true;
    Symbol* const* x = ca->first();
    Symbol* const* y = cb->first();
    bool differ = false;
    for (; x && y; x = List<Symbol*>::next(x), y = List<Symbol*>::next(y))
        if (match_declaration(*x, *y, true) != 0) differ = true;
    if (x || y) {
        report_message(1097);
        differ = true;
    }
    return differ;
}

// Returns true when the types differ. The base fields are compared on the derived types, which
// drop each side's function declarator, but the declarator lists compared are those of the whole
// original types.
bool match_return_types(const Type& a, const Type& b) {
    Type da = derive_type(a);
    Type db = derive_type(b);
    if (da.basetype != db.basetype || da.location != db.location || da.range != db.range || da.SUE_def != db.SUE_def)
        return true;
    return match_declarators(a.declarator_list.get(), b.declarator_list.get()) != 0;
}
