// The type model: specifier and qualifier resolution with their
// diagnostics, declarator lists as the parser builds them with their
// effective attributes, sizes and pointer kinds under each memory model,
// const-ness, derivation, and the type comparisons.
#include <functional>

#include "codegen/codegen.h"
#include "machine/mgproc.h"
#include "semantic/size.h"
#include "semantic_fixture.h"

using namespace semantic_test;

namespace {

// Checks the type model below the parser. resolve_basetype and resolve_qualifiers turn specifier
// and qualifier word lists into a basetype, qualifier, location and range, with their diagnostics.
// declare() mimics how the parser builds declarator lists, so their kinds, effective location,
// range, size and pointer kind can be checked under all four memory models. Later tests cover
// set_symbol_location, const-ness through derive_type, the type predicates, same_type and the
// match_* comparisons, copies of types, and symbol names with their 71-character cut and whole
// spelling. Every test starts from SemanticTest's reset, so the small model holds unless a test
// sets another.
OwnedList<uint8_t> words(std::initializer_list<uint8_t> codes) {
    OwnedList<uint8_t> l;
    for (uint8_t c : codes) l.append(c);
    return l;
}

struct BasetypeCase {
    std::initializer_list<uint8_t> words;
    uint8_t expected;
    std::vector<int> messages;
};

class TypeModel : public SemanticTest {};

TEST_F(TypeModel, ResolveBasetype) {
    // Word order does not matter to a valid combination, such as long unsigned or signed long. An
    // invalid one gives NO_TYPE and one diagnostic, with conflicting words and repeated words each
    // reported by their own number.
    const BasetypeCase cases[] = {
        {{UNSIGNED_WORD}, UNSIGNED_TYPE, {}},
        {{LONG_WORD, UNSIGNED_WORD}, UNSIGNED_LONG_TYPE, {}},
        {{SIGNED_WORD}, INT_TYPE, {}},
        {{LONG_WORD, DOUBLE_WORD}, LONG_DOUBLE_TYPE, {}},
        {{SIGNED_WORD, CHAR_WORD}, CHAR_TYPE, {}},
        {{UNSIGNED_WORD, CHAR_WORD}, UNSIGNED_CHAR_TYPE, {}},
        {{UNSIGNED_WORD, SHORT_WORD, INT_WORD}, UNSIGNED_SHORT_TYPE, {}},
        {{SHORT_WORD, INT_WORD}, SHORT_TYPE, {}},
        {{LONG_WORD, INT_WORD}, LONG_TYPE, {}},
        {{LONG_WORD}, LONG_TYPE, {}},
        {{SHORT_WORD}, SHORT_TYPE, {}},
        {{SIGNED_WORD, LONG_WORD}, LONG_TYPE, {}},
        {{VOID_WORD}, VOID_TYPE, {}},
        {{FLOAT_WORD}, FLOAT_TYPE, {}},
        {{DOUBLE_WORD}, DOUBLE_TYPE, {}},
        {{INT_WORD}, INT_TYPE, {}},
        {{INT_WORD, CHAR_WORD}, NO_TYPE, {1094}},
        {{CHAR_WORD, INT_WORD}, NO_TYPE, {1094}},
        {{SHORT_WORD, CHAR_WORD}, NO_TYPE, {1094}},
        {{CHAR_WORD, SHORT_WORD}, NO_TYPE, {1094}},
        {{SIGNED_WORD, UNSIGNED_WORD}, NO_TYPE, {1094}},
        {{FLOAT_WORD, VOID_WORD}, NO_TYPE, {1094}},
        {{LONG_WORD, LONG_WORD}, NO_TYPE, {1054}},
        // The walk stops at the first error: one message only.
        {{INT_WORD, INT_WORD, CHAR_WORD, INT_WORD}, NO_TYPE, {1054}},
        {{INT_WORD, CHAR_WORD, CHAR_WORD}, NO_TYPE, {1094}},
    };
    for (const BasetypeCase& c : cases) {
        OwnedList<uint8_t> l = words(c.words);
        capture();
        // The list is built before capture(), so only resolve_basetype's output is read.
        EXPECT_EQ(resolve_basetype(l.get()), c.expected) << "case with " << c.words.size() << " words";
        EXPECT_EQ(reported(), c.messages);
    }
    // A null list gives NO_TYPE; nothing is captured here.
    EXPECT_EQ(resolve_basetype(nullptr), NO_TYPE);
}

TEST_F(TypeModel, RepeatedSpecifierNamesTheWord) {
    OwnedList<uint8_t> l = words({UNSIGNED_WORD, UNSIGNED_WORD});
    capture();
    resolve_basetype(l.get());
    // The repetition message names the repeated word in its text.
    EXPECT_NE(shown().find("cannot use 'unsigned' twice in same declaration"), std::string::npos);
}

// result is the function's return value, which is 0 in the conflicting cases.
struct QualifierCase {
    Model model;
    std::initializer_list<uint8_t> words;
    uint8_t qualifier, location, range;
    int result;
    std::vector<int> messages;
};

TEST_F(TypeModel, ResolveQualifiers) {
    // Without a ram or rom word, the location is 0 and the range is the model's RAM default: near
    // for small, far for compact. A repeated const is reported and still succeeds. In both
    // conflicts the later word's value is kept and the result is 0. Under medium, rom gives far
    // and ram gives near. An explicit near overrides large's far ROM default.
    const QualifierCase cases[] = {
        {Model::Small, {}, NO_SQUAL, 0, NEAR_RANGE, 1, {}},
        {Model::Compact, {}, NO_SQUAL, 0, FAR_RANGE, 1, {}},
        {Model::Small, {CONST_WORD, CONST_WORD}, CONST_SQUAL, 0, NEAR_RANGE, 1, {1053}},
        {Model::Small, {NEAR_WORD, FAR_WORD}, NO_SQUAL, 0, FAR_RANGE, 0, {1078}},
        {Model::Small, {RAM_WORD, ROM_WORD}, NO_SQUAL, ROM_LOCATION, NEAR_RANGE, 0, {1078}},
        {Model::Small, {CONST_WORD, VOLATILE_WORD}, CONST_SQUAL, 0, NEAR_RANGE, 1, {}},
        {Model::Small, {VOLATILE_WORD, CONST_WORD}, CONST_SQUAL, 0, NEAR_RANGE, 1, {}},
        {Model::Small, {VOLATILE_WORD}, VOLATILE_SQUAL, 0, NEAR_RANGE, 1, {}},
        {Model::Small, {ROM_WORD, VOLATILE_WORD}, VOLATILE_SQUAL, ROM_LOCATION, NEAR_RANGE, 1, {2003}},
        {Model::Small, {VOLATILE_WORD, ROM_WORD}, VOLATILE_SQUAL, ROM_LOCATION, NEAR_RANGE, 1, {2003}},
        {Model::Small, {VOLATILE_WORD, ROM_WORD, VOLATILE_WORD}, VOLATILE_SQUAL, ROM_LOCATION, NEAR_RANGE, 1,
         {2003, 1053}},
        {Model::Medium, {ROM_WORD}, NO_SQUAL, ROM_LOCATION, FAR_RANGE, 1, {}},
        {Model::Medium, {RAM_WORD}, NO_SQUAL, RAM_LOCATION, NEAR_RANGE, 1, {}},
        {Model::Large, {ROM_WORD, NEAR_WORD}, NO_SQUAL, ROM_LOCATION, NEAR_RANGE, 1, {}},
        {Model::Small, {FAR_WORD, RAM_WORD}, NO_SQUAL, RAM_LOCATION, FAR_RANGE, 1, {}},
    };
    for (const QualifierCase& c : cases) {
        set_model(c.model);
        OwnedList<uint8_t> l = words(c.words);
        // The outputs start at 9, which no case expects, so each one is seen to be written even
        // when no word sets it.
        uint8_t q = 9, loc = 9, r = 9;
        capture();
        // An empty case passes a null list rather than an empty one.
        EXPECT_EQ(resolve_qualifiers(c.words.size() ? l.get() : nullptr, q, loc, r), c.result);
        EXPECT_EQ(reported(), c.messages);
        EXPECT_EQ(q, c.qualifier);
        EXPECT_EQ(loc, c.location);
        EXPECT_EQ(r, c.range);
    }
}

// --- Declarator lists -------------------------------------------------------

enum class RangeIs { RamDefault, RomDefault, Near, Far };

// kinds lists the declarators in list order, and first names the outermost kind. The pointer kind
// is 0 when the object is not a pointer.
struct DeclaratorCase {
    const char* source;
    std::function<Type()> build;  // as the parser builds it, under the current model
    const char* kinds;
    const char* first;  // "pointer", "array", "function" or ""
    uint8_t location;
    RangeIs range;
    int32_t sizes[4];         // small, medium, compact, large
    uint8_t pointer_kinds[4];  // small, medium, compact, large
};

// The default ranges are read at check time, so they follow the model the loop has just set.
uint8_t expected_range(RangeIs r) {
    switch (r) {
        case RangeIs::RamDefault: return get_ram_range_default();
        case RangeIs::RomDefault: return get_rom_range_default();
        case RangeIs::Near: return NEAR_RANGE;
        default: return FAR_RANGE;
    }
}

// The parser's steps for `specifiers *name[n]`-like declarators: pointers go after
// the last array or function, suffixes at the end, then the declarator's
// list is followed by the specifiers' list.
Type declare(Type specifiers, DeclaratorList own) {
    // The specifiers' own declarators, as from a typedef, go after the declarator's own ones.
    append_declarators(own, specifiers.declarator_list);
    specifiers.declarator_list = std::move(own);
    // Arrays at the front take the attributes of the element after them.
    if (specifiers.declarator_list && is_array(specifiers)) {
        std::vector<Declarator*> run;
        for (Declarator& d : *specifiers.declarator_list) run.push_back(&d);
        std::size_t arrays = 0;
        while (arrays < run.size() && run[arrays]->type == ARRAY_DECLARATOR) ++arrays;
        // i runs from arrays - 1 down to 0. The bound test covers a list made only of arrays.
        for (std::size_t i = arrays; i-- > 0;) {
            if (i + 1 < run.size() && run[i + 1]->type != FUNCTION_DECLARATOR) {
                run[i]->qualifier = run[i + 1]->qualifier;
                run[i]->range = run[i + 1]->range;
                run[i]->location = run[i + 1]->location;
            }
        }
    }
    return specifiers;
}

// insert_pointer_declarator gives the slot for the new pointer, which is then overwritten with p.
DeclaratorList star(DeclaratorList l, Declarator p = pointer()) {
    *insert_pointer_declarator(l) = p;
    return l;
}

// A suffix, array or function, goes at the end of the list.
DeclaratorList suffix(DeclaratorList l, Declarator d) {
    l.append(d);
    return l;
}

// Sizes follow the pointer width. char *p[3] holds three 1-byte pointers under small and medium
// and three 2-byte pointers under compact and large. rom char *tab[3] holds three 3-byte ROM24
// pointers, 9 bytes in every model.
const DeclaratorCase declarator_cases[] = {
    {"char *p[3]", [] { return declare(basic(CHAR_TYPE), star(list_of({array(3)}))); }, "array3 pointer", "array",
     RAM_LOCATION, RangeIs::RamDefault, {3, 3, 6, 6}, {0, 0, 0, 0}},
    {"char (*p)[3]", [] { return declare(basic(CHAR_TYPE), suffix(star({}), array(3))); }, "pointer array3",
     "pointer", RAM_LOCATION, RangeIs::RamDefault, {1, 1, 2, 2}, {RAM8, RAM8, RAM16, RAM16}},
    {"char **p", [] { return declare(basic(CHAR_TYPE), star(star({}))); }, "pointer pointer", "pointer",
     RAM_LOCATION, RangeIs::RamDefault, {1, 1, 2, 2}, {RAM8, RAM8, RAM16, RAM16}},
    {"char *f()", [] { return declare(basic(CHAR_TYPE), star(list_of({function()}))); }, "function pointer",
     "function", ROM_LOCATION, RangeIs::RamDefault, {2, 2, 2, 2}, {0, 0, 0, 0}},
    {"int (*fp)(char)", [] { return declare(basic(INT_TYPE), suffix(star({}), function(true))); },
     "pointer function", "pointer", RAM_LOCATION, RangeIs::RamDefault, {2, 2, 2, 2}, {ROM16, ROM16, ROM16, ROM16}},
    {"rom char *p", [] { return declare(basic(CHAR_TYPE, ROM_LOCATION), star({})); }, "pointer", "pointer",
     RAM_LOCATION, RangeIs::RamDefault, {3, 3, 3, 3}, {ROM24, ROM24, ROM24, ROM24}},
    {"rom int *p", [] { return declare(basic(INT_TYPE, ROM_LOCATION), star({})); }, "pointer", "pointer",
     RAM_LOCATION, RangeIs::RamDefault, {2, 2, 2, 2}, {ROM16, ROM16, ROM16, ROM16}},
    {"char * rom q", [] { return declare(basic(CHAR_TYPE), star({}, pointer(ROM_LOCATION))); }, "pointer",
     "pointer", ROM_LOCATION, RangeIs::RamDefault, {1, 1, 2, 2}, {RAM8, RAM8, RAM16, RAM16}},
    {"far char *p", [] { return declare(basic(CHAR_TYPE, RAM_LOCATION, FAR_RANGE), star({})); }, "pointer",
     "pointer", RAM_LOCATION, RangeIs::RamDefault, {2, 2, 2, 2}, {RAM16, RAM16, RAM16, RAM16}},
    {"rom char *tab[3]", [] { return declare(basic(CHAR_TYPE, ROM_LOCATION), star(list_of({array(3)}))); },
     "array3 pointer", "array", ROM_LOCATION, RangeIs::RomDefault, {9, 9, 9, 9}, {0, 0, 0, 0}},
    {"typedef char *CP; typedef CP CPA[3]; CPA x",
     [] {
         Type cp = declare(basic(CHAR_TYPE), star({}));
         Type cpa = declare(cp, list_of({array(3)}));
         // Declaring x as CPA with no declarators of its own runs the array propagation once more
         // over the typedef's list.
         return declare(cpa, {});
     },
     "array3 pointer", "array", RAM_LOCATION, RangeIs::RamDefault, {3, 3, 6, 6}, {0, 0, 0, 0}},
    {"char (*(*x)[2])[4]",
     [] { return declare(basic(CHAR_TYPE), suffix(star(suffix(star({}), array(2))), array(4))); },
     "pointer array2 pointer array4", "pointer", RAM_LOCATION, RangeIs::RamDefault, {1, 1, 2, 2},
     {RAM8, RAM8, RAM16, RAM16}},
};

TEST_F(TypeModel, DeclaratorListsUnderEachModel) {
    const Model models[] = {Model::Small, Model::Medium, Model::Compact, Model::Large};
    for (const DeclaratorCase& c : declarator_cases) {
        for (int m = 0; m < 4; ++m) {
            set_model(models[m]);
            // The case is rebuilt after each model change, since the builders read the model's
            // defaults.
            Type t = c.build();
            SCOPED_TRACE(std::string(c.source) + " model " + std::to_string(m));
            EXPECT_EQ(kinds(t), c.kinds);
            std::string first = is_pointer(t) ? "pointer" : is_array(t) ? "array" : is_function(t) ? "function" : "";
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(get_type_location(t), c.location);
            EXPECT_EQ(get_type_range(t), expected_range(c.range));
            EXPECT_EQ(SizeofType(t), c.sizes[m]);
            EXPECT_EQ(pointer_kind(t), c.pointer_kinds[m]);
            // The Symbol form sees the same.
            Symbol s;
            // type_to_symbol puts the type into a Symbol, whose location and size must agree with
            // the Type's.
            type_to_symbol(t, &s);
            EXPECT_EQ(get_symbol_location(&s), c.location);
            EXPECT_EQ(size_of_symbol(&s), c.sizes[m]);
        }
    }
}

TEST_F(TypeModel, Qx100KeepsDataPointersNear) {
    set_model(Model::Large);
    // With this processor selected and codegen_begin run, a data pointer under the large model
    // stays 1 byte and near.
    setProcessor(QX100_ID);
    codegen_begin();
    Type p = declare(basic(CHAR_TYPE), star({}));
    EXPECT_EQ(SizeofType(p), 1);
    EXPECT_EQ(pointer_kind(p), RAM8);
    // The default processor is restored for later tests; failed EXPECTs above do not skip this
    // line.
    setProcessor(default_processor_id);
}

TEST_F(TypeModel, SetSymbolLocationReachesTheObjectItself) {
    struct Case {
        std::function<Type()> build;
        uint8_t location_after;
    } cases[] = {
        {[] { return declare(basic(CHAR_TYPE), {}); }, ROM_LOCATION},
        {[] { return declare(basic(CHAR_TYPE), star(star({}))); }, ROM_LOCATION},
        {[] { return declare(basic(CHAR_TYPE), list_of({array(4)})); }, ROM_LOCATION},
    };
    for (auto& c : cases) {
        Symbol s;
        type_to_symbol(c.build(), &s);
        // Each of these objects, whether a plain char, a pointer or an array, reports ROM once it
        // is set there.
        set_symbol_location(&s, ROM_LOCATION);
        EXPECT_EQ(get_symbol_location(&s), c.location_after);
    }
    // A pointer keeps what it points at: only its own declarator moves.
    Symbol p;
    type_to_symbol(declare(basic(CHAR_TYPE), star(star({}))), &p);
    set_symbol_location(&p, ROM_LOCATION);
    EXPECT_EQ(p.location, RAM_LOCATION);
    EXPECT_EQ(p.declarator_list->first()->location, RAM_LOCATION);
    EXPECT_EQ(p.declarator_list->last()->location, ROM_LOCATION);
    // A function's own declarator takes the location; what it returns does not.
    Symbol f;
    type_to_symbol(declare(basic(CHAR_TYPE), star(list_of({function()}))), &f);
    set_symbol_location(&f, ROM_LOCATION);
    EXPECT_EQ(f.declarator_list->last()->location, RAM_LOCATION);
    // The function itself is placed with the ROM default range.
    EXPECT_EQ(function_range(&f), get_rom_range_default());
}

// --- Const-ness and derivation ----------------------------------------------

TEST_F(TypeModel, ConstFollowsTheObjectItself) {
    struct Case {
        const char* source;
        Type type;
        bool is_const;
        bool derived_const;  // the type of *p (or a[i])
    };
    Type const_char = basic(CHAR_TYPE);
    const_char.qualifier = CONST_SQUAL;
    Declarator const_pointer = pointer(RAM_LOCATION, 0, CONST_SQUAL);
    // A pointer is const only when its own declarator is, and what it points at decides
    // derived_const. An array of const char is const both itself and in its elements.
    const Case cases[] = {
        {"const char *p", declare(const_char, star({})), false, true},
        {"char * const p", declare(basic(CHAR_TYPE), star({}, const_pointer)), true, false},
        {"char * const * p", declare(basic(CHAR_TYPE), star(star({}), const_pointer)), false, true},
        {"char ** const p", declare(basic(CHAR_TYPE), star(star({}, const_pointer))), true, false},
        {"const char a[3]", declare(const_char, list_of({array(3)})), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(is_const(c.type), c.is_const);
        EXPECT_EQ(is_const(derive_type(c.type)), c.derived_const);
    }
}

TEST_F(TypeModel, DerivingRemovesTheRunsLastPointer) {
    // char * rom * p: p points at a pointer that lives in program memory.
    // The inner declarator (* p) is reduced first, so the outer star, the one
    // written with rom, is inserted in front of it.
    Type t = declare(basic(CHAR_TYPE), star(star({}), pointer(ROM_LOCATION)));
    ASSERT_EQ(kinds(t), "pointer pointer");
    EXPECT_EQ(get_type_location(t), RAM_LOCATION);
    // The first derivation removes the outer RAM pointer, leaving the ROM one.
    Type pointed = derive_type(t);
    EXPECT_EQ(kinds(pointed), "pointer");
    EXPECT_EQ(get_type_location(pointed), ROM_LOCATION);
    EXPECT_EQ(kinds(derive_type(pointed)), "");
    EXPECT_FALSE(pointed.declarator_list->empty());
    // An emptied list is null, never an empty list.
    EXPECT_FALSE(derive_type(pointed).declarator_list);
    // Arrays and functions lose their first element.
    EXPECT_EQ(kinds(derive_type(declare(basic(CHAR_TYPE), star(list_of({array(3)}))))), "pointer");
    EXPECT_EQ(kinds(derive_type(declare(basic(CHAR_TYPE), star(list_of({function()}))))), "pointer");
}

TEST_F(TypeModel, PredicatesOnTypes) {
    // Stack SueDefs with only their kind set are enough for these predicates.
    SueDef s;
    s.type = SUE_STRUCT_TYPE;
    SueDef u;
    u.type = SUE_UNION_TYPE;
    Type st = basic(NO_TYPE);
    st.SUE_def = &s;
    Type ut = basic(NO_TYPE);
    ut.SUE_def = &u;
    Type vp = declare(basic(VOID_TYPE), star({}));
    Type vpp = declare(basic(VOID_TYPE), star(star({})));
    Type fp = declare(basic(INT_TYPE), suffix(star({}), function()));
    EXPECT_TRUE(is_struct(st));
    EXPECT_FALSE(is_union(st));
    EXPECT_TRUE(is_union(ut));
    EXPECT_TRUE(is_plain_sue(ut));
    // A pointer to a structure is not a structure.
    EXPECT_FALSE(is_struct(declare(st, star({}))));
    EXPECT_TRUE(is_struct_or_array(declare(basic(CHAR_TYPE), list_of({array(2)}))));
    EXPECT_TRUE(is_void_pointer(vp));
    EXPECT_FALSE(is_void_pointer(vpp));
    EXPECT_TRUE(points_to_function(fp));
    EXPECT_FALSE(points_to_function(vpp));
    EXPECT_TRUE(is_type_arithmetic(basic(LONG_DOUBLE_TYPE)));
    EXPECT_FALSE(is_type_integral(basic(FLOAT_TYPE)));
    EXPECT_TRUE(is_type_integral(basic(UNSIGNED_LONG_TYPE)));
    EXPECT_FALSE(is_type_arithmetic(vp));
    EXPECT_TRUE(is_scalar_or_address(vp));
    EXPECT_FALSE(is_scalar_or_address(st));
    EXPECT_FALSE(is_bitfield_basetype(SHORT_TYPE));
    // unsigned may be a bit-field base type, but short may not.
    EXPECT_TRUE(is_bitfield_basetype(UNSIGNED_TYPE));
}

// --- Comparisons --------------------------------------------------------------

TEST_F(TypeModel, SameType) {
    SueDef a, b;
    Type sa = basic(NO_TYPE);
    sa.SUE_def = &a;
    Type sb = basic(NO_TYPE);
    sb.SUE_def = &b;
    struct Case {
        const char* what;
        Type x, y;
        bool same;
    };
    // same_type ignores where the pointee lives, a const on the outer pointer, and array counts.
    // It does not ignore the location of an inner pointer, the basetype or the pointer depth. Two
    // distinct SueDefs are different types.
    const Case cases[] = {
        {"rom char * / ram char *", declare(basic(CHAR_TYPE, ROM_LOCATION), star({})),
         declare(basic(CHAR_TYPE), star({})), true},
        {"char * / int *", declare(basic(CHAR_TYPE), star({})), declare(basic(INT_TYPE), star({})), false},
        {"char * rom * / char **", declare(basic(CHAR_TYPE), star(star({}), pointer(ROM_LOCATION))),
         declare(basic(CHAR_TYPE), star(star({}))), false},
        {"char ** const / char **",
         declare(basic(CHAR_TYPE), star(star({}, pointer(RAM_LOCATION, 0, CONST_SQUAL)))),
         declare(basic(CHAR_TYPE), star(star({}))), true},
        {"char [3] / char [5]", declare(basic(CHAR_TYPE), list_of({array(3)})),
         declare(basic(CHAR_TYPE), list_of({array(5)})), true},
        {"char * / char **", declare(basic(CHAR_TYPE), star({})), declare(basic(CHAR_TYPE), star(star({}))), false},
        {"struct A / struct B", sa, sb, false},
        {"struct A / struct A", sa, sa, true},
    };
    for (const Case& c : cases) EXPECT_EQ(same_type(c.x, c.y), c.same) << c.what;
}

Symbol symbol_of(const Type& t, const char* name = "x") {
    Symbol s;
    set_name(s.name, name);
    type_to_symbol(t, &s);
    return s;
}

// Gives fn a fresh parameter list holding symbols of the given types, and returns the first
// symbol.
Symbol* parameter_list(Declarator& fn, std::initializer_list<Type> params) {
    fn.arguments = std::make_shared<List<Symbol>>();
    for (const Type& p : params) {
        Symbol* s = fn.arguments->append();
        type_to_symbol(p, s);
    }
    return fn.arguments->first();
}

TEST_F(TypeModel, MatchDeclarationCodes) {
    Type i = basic(INT_TYPE);
    Type i_static = i;
    i_static.storage_class = STATIC_CLASS;
    Type i_const = i;
    i_const.qualifier = CONST_SQUAL;
    Type i_far = basic(INT_TYPE, RAM_LOCATION, FAR_RANGE);
    Type i_rom = basic(INT_TYPE, ROM_LOCATION, NEAR_RANGE);
    // f_empty is prototyped with no parameter list and f_old is unprototyped; neither ever gets
    // arguments.
    Declarator f_int = function(true), f_char = function(true), f_empty = function(true), f_old = function(false);
    parameter_list(f_int, {basic(INT_TYPE)});
    parameter_list(f_char, {basic(CHAR_TYPE)});
    struct Case {
        const char* what;
        Type x, y;
        int code;
    };
    // Each case differs from int in one way, so each nonzero code marks that way: 2 basetype, 3
    // qualifier, 4 location, 5 range, 6 storage class, 7 declarators. An unprototyped f() matches
    // f(int) with 0.
    const Case cases[] = {
        {"int / int", i, i, 0},
        {"int / char", i, basic(CHAR_TYPE), 2},
        {"int / const int", i, i_const, 3},
        {"int / far int", i, i_far, 5},
        {"int / rom int", i, i_rom, 4},
        {"int / static int", i, i_static, 6},
        {"int / int *", i, declare(i, star({})), 7},
        {"int *p / int **p", declare(i, star({})), declare(i, star(star({}))), 7},
        {"int *p / int * far p", declare(i, star({})), declare(i, star({}, pointer(RAM_LOCATION, FAR_RANGE))), 7},
        {"int f(int) / int f(char)", declare(i, list_of({f_int})), declare(i, list_of({f_char})), 7},
        {"int f() / int f(int)", declare(i, list_of({f_old})), declare(i, list_of({f_int})), 0},
        {"int f(void) / int f(int)", declare(i, list_of({f_empty})), declare(i, list_of({f_int})), 7},
    };
    for (const Case& c : cases) {
        Symbol a = symbol_of(c.x), b = symbol_of(c.y);
        EXPECT_EQ(match_declaration(&a, &b, false), c.code) << c.what;
    }
    Symbol a = symbol_of(i, "a"), b = symbol_of(i, "b");
    EXPECT_EQ(match_declaration(&a, &b, false), 0);
    // When the third argument is true the names are compared as well, and differing names give 1.
    // Two nulls give 0, and one null gives 1.
    EXPECT_EQ(match_declaration(&a, &b, true), 1);
    EXPECT_EQ(match_declaration(nullptr, nullptr, true), 0);
    EXPECT_EQ(match_declaration(&a, nullptr, true), 1);
    // The parameter walk reports which pair differs.
    DeclaratorList x = list_of({f_int}), y = list_of({f_char}), z = list_of({f_empty});
    // The result is 6 for differing parameter types, 5 for an empty prototype against one
    // parameter, and 0 when the second list is null.
    EXPECT_EQ(match_declarators(x.get(), y.get()), 6);
    EXPECT_EQ(match_declarators(z.get(), x.get()), 5);
    EXPECT_EQ(match_declarators(x.get(), nullptr), 0);
}

TEST_F(TypeModel, MatchSueOnSelfReferentialStructures) {
    // struct S { struct S *next; int v; } declared twice, in two scopes.
    SueDef s1, s2;
    // Each next member points back at its own SueDef, so both structures refer to themselves.
    for (SueDef* s : {&s1, &s2}) {
        s->type = SUE_STRUCT_TYPE;
        s->size = 3;
        Type next = basic(NO_TYPE);
        next.SUE_def = s;
        Symbol n = symbol_of(declare(next, star({})), "next");
        Symbol v = symbol_of(basic(INT_TYPE), "v");
        s->members.append(n);
        s->members.append(v);
    }
    capture();
    // match_sue returns false for a match, including a structure compared with itself.
    EXPECT_FALSE(match_sue(&s1, &s2));
    EXPECT_FALSE(match_sue(&s1, &s1));
    // A member of another type differs.
    s2.members->last()->basetype = CHAR_TYPE;
    // A changed member type is a mismatch, but nothing is shown.
    EXPECT_TRUE(match_sue(&s1, &s2));
    EXPECT_EQ(reported(), std::vector<int>{});
    // A different member count is a reported mismatch.
    s2.members->last()->basetype = INT_TYPE;
    s2.members->pop();
    capture();
    EXPECT_TRUE(match_sue(&s1, &s2));
    // A shorter member list is a mismatch, shown as 1097.
    EXPECT_EQ(reported(), std::vector<int>{1097});
    // Two struct members of the same tag still compare their declarators.
    Type st = basic(NO_TYPE);
    st.SUE_def = &s1;
    Symbol a = symbol_of(st), b = symbol_of(declare(st, star({})));
    // A structure compared with a pointer to it differs in its declarators.
    EXPECT_EQ(match_declaration(&a, &b, false), 7);
}

TEST_F(TypeModel, MatchReturnTypes) {
    Declarator f_int = function(true);
    parameter_list(f_int, {basic(INT_TYPE)});
    Type a = declare(basic(INT_TYPE), list_of({f_int}));
    Type b = declare(basic(CHAR_TYPE), list_of({f_int}));
    Type c = declare(basic(INT_TYPE), list_of({f_int}));
    // true means the return types differ: int against char, and int against int * as well.
    EXPECT_TRUE(match_return_types(a, b));
    EXPECT_FALSE(match_return_types(a, c));
    Type d = declare(basic(INT_TYPE), star(list_of({f_int})));
    EXPECT_TRUE(match_return_types(a, d));
}

TEST_F(TypeModel, CopiesAreDeepAndParametersShared) {
    Declarator f = function(true);
    Symbol* first = parameter_list(f, {basic(INT_TYPE)});
    Type t = declare(basic(INT_TYPE), star(list_of({f})));
    // Copying a Type copies its declarators, so changing the copy leaves t alone, yet both still
    // reach the same parameter Symbols.
    Type copy = t;
    copy.declarator_list->last()->location = ROM_LOCATION;
    EXPECT_EQ(t.declarator_list->last()->location, RAM_LOCATION);
    EXPECT_EQ(copy.declarator_list->first()->arguments->first(), first);
    Symbol s;
    type_to_symbol(t, &s);
    EXPECT_NE(s.declarator_list.get(), t.declarator_list.get());
    // type_from_symbol gives the whole list back, while element_type_of_symbol drops its first
    // declarator.
    EXPECT_EQ(kinds(type_from_symbol(&s)), "function pointer");
    EXPECT_EQ(kinds(element_type_of_symbol(&s)), "pointer");
}

TEST_F(TypeModel, NamesAreCutTo71Characters) {
    Symbol s;
    std::string long_name(80, 'n');
    set_name(s.name, long_name);
    // Longer names keep their first 71 characters, with a terminator at index 71.
    EXPECT_EQ(name_of(s.name), std::string(71, 'n'));
    EXPECT_EQ(s.name.c_str()[71], '\0');
    EXPECT_EQ(symbol_name(&s), std::string(71, 'n'));
    // A name also ends at its first NUL.
    set_name(s.name, std::string_view("ab\0cd", 5));
    EXPECT_EQ(name_of(s.name), "ab");
}

// Names of 15 characters are held in the symbol, longer ones apart: both
// sides of the edge keep their text and terminator, through copies and
// moves, and a shorter name stored over a longer one replaces it.
TEST_F(TypeModel, NamesKeepTheirTextAcrossTheInlineEdge) {
    // The lengths sit on each side of the 15-character inline edge and at the 71-character cut.
    for (std::size_t n : {0u, 1u, 14u, 15u, 16u, 17u, 70u, 71u}) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
        Symbol s;
        set_name(s.name, text);
        EXPECT_EQ(name_of(s.name), text) << n;
        EXPECT_EQ(std::string(s.name.c_str()), text) << n;
        EXPECT_EQ(s.name.empty(), n == 0) << n;
        Symbol copy = s;
        EXPECT_EQ(name_of(copy.name), text) << n;
        // A copy has its own storage, not the original's.
        EXPECT_NE(copy.name.c_str(), s.name.c_str()) << n;
        Symbol moved = std::move(copy);
        EXPECT_EQ(name_of(moved.name), text) << n;
        set_name(moved.name, "x");
        EXPECT_EQ(name_of(moved.name), "x") << n;
        // Renaming the moved-to symbol leaves the original s unchanged.
        EXPECT_EQ(name_of(s.name), text) << n;
    }
}

// A generated name longer than the cut keeps its whole spelling for the
// object file, beside the cut name the tables and messages use; copies of
// the symbol keep both, and storing a new name drops the whole spelling.
TEST_F(TypeModel, WholeSpellingSurvivesBesideTheCutName) {
    std::string whole = std::string(75, 'w') + "_tmpvar";
    Symbol s;
    set_name(s.name, whole);
    s.name.set_whole(whole);
    EXPECT_EQ(name_of(s.name), std::string(71, 'w'));
    // symbol_name gives the whole spelling, while name_of keeps the cut one.
    EXPECT_EQ(symbol_name(&s), whole);
    EXPECT_STREQ(s.name.whole_c_str(), whole.c_str());
    Symbol copy;
    copy = s;
    EXPECT_EQ(name_of(copy.name), std::string(71, 'w'));
    EXPECT_EQ(symbol_name(&copy), whole);
    // A short cut name with a whole spelling beside it.
    Symbol t;
    set_name(t.name, "f$ptr");
    t.name.set_whole("f$ptr_spelled_out");
    EXPECT_EQ(name_of(t.name), "f$ptr");
    EXPECT_EQ(symbol_name(&t), "f$ptr_spelled_out");
    // Storing a new name drops the whole spelling.
    set_name(t.name, "g");
    EXPECT_EQ(symbol_name(&t), "g");
    EXPECT_FALSE(t.name.has_whole());
}

}  // namespace
