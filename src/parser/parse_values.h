// The parser's semantic values and the arena that owns them.
//
// The parse stacks hold plain records (the generated parser copies them
// with memcpy-like assignments and never runs destructors), so every value
// that owns memory lives in a ParseValue object allocated from the arena of
// the current parse, and the stack holds only a pointer to it. An action
// that consumes such a value releases it at once; whatever is still held
// when the parse ends (normally, after a syntax error, or when a fatal
// report, the error limit or a failed consistency check throws out of an
// action) is freed by the arena's destructor. Identifier values, one per
// identifier token, are the most frequent: the arena keeps the memory of
// released ones for the next (poisoned under AddressSanitizer while it
// waits, so a use after release is still caught). Pcode nodes, Symbols and
// SueDefs are owned by their own pools and scopes and travel as plain
// pointers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "semantic/constexpr.h"
#include "semantic/pcode.h"
#include "semantic/types.h"
#include "support/list.h"

struct MachineInstruction;

// Base of every owned value: linked into its arena, destroyed through it.
struct ParseValue {
    virtual ~ParseValue() = default;
    // Whether the arena keeps the memory of a released value of this kind.
    virtual bool kept_for_reuse() const { return false; }
    ParseValue* arena_prev = nullptr;
    ParseValue* arena_next = nullptr;
};

// IDENTIFIER, TYPE_NAME: the name, the Symbol the lexer found, its line.
struct IdentValue : ParseValue {
    std::string name;
    Symbol* symbol = nullptr;
    int32_t line = 0;
    bool kept_for_reuse() const override { return true; }
};

// STRING_LITERAL and string-literal-list.
struct TextValue : ParseValue {
    std::string text;
};

// ASM_BEGIN: the block the inline assembler read.
struct AsmValue : ParseValue {
    std::shared_ptr<List<MachineInstruction>> block;
};

// argument-expression-list: the argument trees in source order.
struct NodeListValue : ParseValue {
    List<PcodeNode*> nodes;
};

// Collected declaration specifiers (storage-specifiers, type-qualifier-list
// and the basic, tag and typedef collections).
enum spec_kind : uint8_t { BASIC_SPECS, TAG_SPECS, TYPEDEF_SPECS };
struct SpecValue : ParseValue {
    uint8_t kind = BASIC_SPECS;
    OwnedList<uint8_t> type_words;
    OwnedList<uint8_t> qualifier_words;
    uint8_t storage_class = NO_CLASS;
    SueDef* sue = nullptr;          // tag kinds
    uint8_t basetype = NO_TYPE;     // typedef kinds
    DeclaratorList declarators;     // typedef kinds: copy of the typedef's list
    Symbol* typedef_symbol = nullptr;
};

// specifiers-with-storage, type-specifiers, type-name.
struct TypeValue : ParseValue {
    Type type;
};

// init-declarator-list and untyped-init-declarator-list: the type the list
// carries to its following declarators and the Symbol just declared.
struct DeclState : ParseValue {
    Type carried;
    Symbol* target = nullptr;
    bool throwaway = false;  // a throwaway context is open for the initializer
    uint64_t node_mark = 0;  // the pcode made before the initializer
};

// Declarators: the declared name, its declarator list and the line.
struct DeclaratorValue : ParseValue {
    std::string name;
    DeclaratorList list;
    int32_t line = 0;
    int parameter_scope = -1;  // the first parameter scope its function parts opened, or -1
    std::vector<std::string> old_style_names;  // an old-style definition's parameter names
};

// Abstract declarators and suffixes: a declarator list.
struct DeclListValue : ParseValue {
    DeclaratorList list;
    int parameter_scope = -1;  // the first parameter scope its function parts opened, or -1
};

// parameter-declaration: one parameter record.
struct ParamValue : ParseValue {
    Symbol symbol;
};

// parameter-list, parameter-type-list (a null list: no parameters).
struct ParamListValue : ParseValue {
    std::shared_ptr<List<Symbol>> list;
};

// identifier-list.
struct NameListValue : ParseValue {
    std::vector<std::string> names;
};

// Member lists: the members so far and the specifiers' type that the list
// carries to its following declarators.
struct MemberListValue : ParseValue {
    OwnedList<Symbol> members;
    Type carried;
    bool typed = true;
};

// member-declarator, untyped-member-declarator.
struct MemberDeclValue : ParseValue {
    std::string name;
    DeclaratorList list;
    int32_t width = 0;
    int32_t line = 0;
    int parameter_scope = -1;  // as in DeclaratorValue
};

// enumerator-list: the constants so far and the next default value.
struct EnumListValue : ParseValue {
    OwnedList<Symbol*> constants;
    int32_t next_value = 0;
};

// initializer-part, initializer.
struct InitValue : ParseValue {
    Initializer init;
};

// initializer-list.
struct InitListValue : ParseValue {
    OwnedList<Initializer> list;
};

// A constant as the stack holds it (ConstValue has member initializers and
// cannot sit in the value union).
struct RawConst {
    uint8_t type;
    uint8_t bytes[4];
};
RawConst raw_const(const ConstValue& c);
ConstValue const_of(const RawConst& r);

// enumerator-value: the value and whether it was written.
struct EnumValue {
    int32_t value;
    int32_t written;
};

// The owner of the current parse's values.
class ParseArena {
public:
    ParseArena();
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    void adopt(ParseValue* v);
    void release(ParseValue* v);
    std::size_t live() const { return live_; }
    // A new identifier value (not yet adopted), in kept memory when there
    // is some; null when memory runs out.
    IdentValue* make_ident();

private:
    struct KeptIdent {
        KeptIdent* next;
    };
    static_assert(sizeof(IdentValue) >= sizeof(KeptIdent) && alignof(IdentValue) >= alignof(KeptIdent));

    ParseValue* head_ = nullptr;
    std::size_t live_ = 0;
    KeptIdent* kept_idents_ = nullptr;
};

// The arena of the parse in progress (there is one while parse() runs).
ParseArena& parse_arena();

// A new value owned by the current arena (out of memory: fatal 100).
template <typename T>
T* hold() {
    T* v = new (std::nothrow) T();
    check_allocation(v);
    parse_arena().adopt(v);
    return v;
}

template <>
inline IdentValue* hold<IdentValue>() {
    ParseArena& arena = parse_arena();
    IdentValue* v = arena.make_ident();
    check_allocation(v);
    arena.adopt(v);
    return v;
}

// Frees a value now (null is ignored).
inline void drop(ParseValue* v) {
    if (v) parse_arena().release(v);
}
