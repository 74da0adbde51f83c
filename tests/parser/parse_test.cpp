// Unit tests of the parser's internal machinery: the arena that owns the
// semantic values (also when an action throws), the growth of the parse
// stacks up to their limit, the attribute copying of a leading array run,
// and the finishing of parameter lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../semantic/semantic_fixture.h"
#include "parser/decl.h"
#include "parser/parse_driver.h"
#include "parser/parse_values.h"
#include "semantic/size.h"

using namespace semantic_test;

namespace {

class ParserTest : public SemanticTest {};

TEST_F(ParserTest, ArenaReleasesValuesSinglyAndTheRestAtItsEnd) {
    ParseArena arena;
    auto* a = hold<TextValue>();
    auto* b = hold<TypeValue>();
    auto* c = hold<DeclaratorValue>();
    b->type.declarator_list = list_of({pointer(), array(3)});
    c->name = "x";
    EXPECT_EQ(arena.live(), 3u);
    drop(b);  // from the middle of the chain
    EXPECT_EQ(arena.live(), 2u);
    drop(a);
    drop(nullptr);
    EXPECT_EQ(arena.live(), 1u);
    // c is freed by the arena's destructor (the sanitizer build checks it).
}

TEST_F(ParserTest, ArenaReusesReleasedIdentifierValuesFreshlyMade) {
    ParseArena arena;
    auto* first = hold<IdentValue>();
    first->name = "a_name_longer_than_the_short_string_buffer";
    first->line = 7;
    auto* second = hold<IdentValue>();
    second->name = "b";
    drop(first);
    drop(second);
    EXPECT_EQ(arena.live(), 0u);
    // The latest released memory comes back first, as a new value.
    auto* again = hold<IdentValue>();
    EXPECT_EQ(again, second);
    EXPECT_TRUE(again->name.empty());
    EXPECT_EQ(again->symbol, nullptr);
    EXPECT_EQ(again->line, 0);
    auto* next = hold<IdentValue>();
    EXPECT_EQ(next, first);
    EXPECT_TRUE(next->name.empty());
    EXPECT_EQ(next->line, 0);
    EXPECT_EQ(arena.live(), 2u);
    drop(again);
    // The held value and the kept memory go with the arena (the sanitizer
    // build checks it).
}

TEST_F(ParserTest, ArenaFreesValuesWhenAnActionThrows) {
    std::size_t live_inside = 0;
    try {
        ParseArena arena;
        auto* d = hold<DeclaratorValue>();
        d->list = list_of({array(2), pointer()});
        hold<SpecValue>()->qualifier_words.append(CONST_WORD);
        live_inside = arena.live();
        throw AbandonCompilation{AbandonCompilation::Cause::Fatal};
    } catch (const AbandonCompilation&) {
    }
    EXPECT_EQ(live_inside, 2u);
    // A new parse can start: the previous arena is gone.
    ParseArena next;
    EXPECT_EQ(next.live(), 0u);
}

TEST_F(ParserTest, StacksGrowByHalfUpToTenThousandEntries) {
    std::vector<int16_t> states(500);
    std::vector<int64_t> values(500);
    for (int i = 0; i < 500; ++i) {
        states[i] = static_cast<int16_t>(i);
        values[i] = i * 3;
    }
    void* s = states.data();
    void* v = values.data();
    std::ptrdiff_t capacity = 500;
    std::vector<std::ptrdiff_t> seen;
    capture();
    while (grow_parse_stacks(&s, sizeof(int16_t), &v, sizeof(int64_t), 500, &capacity)) seen.push_back(capacity);
    std::string out = shown();
    EXPECT_EQ(seen, (std::vector<std::ptrdiff_t>{750, 1125, 1688, 2532, 3798, 5697, 8546, 10000}));
    EXPECT_EQ(capacity, 10000);
    EXPECT_NE(out.find("yacc stack overflow"), std::string::npos);
    EXPECT_EQ(get_error_count(), 1);
    // The entries in use moved with the stacks.
    EXPECT_EQ(static_cast<int16_t*>(s)[499], 499);
    EXPECT_EQ(static_cast<int64_t*>(v)[499], 1497);
}

TEST_F(ParserTest, LeadingArraysTakeTheAttributesOfTheElementAfterThem) {
    ParseArena arena;
    // char * rom far a[2][3]: both arrays take the pointer's attributes.
    auto* d = hold<DeclaratorValue>();
    d->list = list_of({array(2), array(3), pointer(ROM_LOCATION, FAR_RANGE, CONST_SQUAL)});
    finish_declarator(d);
    for (const Declarator& e : *d->list) {
        EXPECT_EQ(e.location, ROM_LOCATION);
        EXPECT_EQ(e.range, FAR_RANGE);
        EXPECT_EQ(e.qualifier, CONST_SQUAL);
    }
    // An array before a function keeps its own; the run copies backwards.
    auto* f = hold<DeclaratorValue>();
    Declarator odd = array(4);
    odd.location = ROM_LOCATION;
    f->list = list_of({array(1), odd, function()});
    finish_declarator(f);
    EXPECT_EQ(f->list->first()->location, ROM_LOCATION);
    EXPECT_EQ(List<Declarator>::next(f->list->first())->location, ROM_LOCATION);
}

TEST_F(ParserTest, AnEmptyDeclaratorListFailsItsCheck) {
    ParseArena arena;
    auto* d = hold<DeclaratorValue>();
    d->list.make();
    testing::internal::CaptureStderr();
    EXPECT_THROW(finish_declarator(d), AbandonCompilation);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("decl!=NULL"), std::string::npos);
}

// A parameter record of the given type, as parameter-declaration makes it.
ParamValue* parameter(uint8_t basetype, DeclaratorList list = {}) {
    auto* specs = hold<TypeValue>();
    specs->type = basic(basetype);
    DeclListValue* abstract = nullptr;
    if (list) {
        abstract = hold<DeclListValue>();
        abstract->list = std::move(list);
    }
    return typed_parameter(specs, nullptr, abstract);
}

TEST_F(ParserTest, ParameterListsOfVoidAloneDeclareNoParameters) {
    ParseArena arena;
    ParamListValue* only_void = parameter_type_list(add_parameter(nullptr, parameter(VOID_TYPE)), false);
    EXPECT_EQ(only_void->list, nullptr);
    // A void pointer is a parameter; so is void among others.
    ParamListValue* pointer_list =
        parameter_type_list(add_parameter(nullptr, parameter(VOID_TYPE, list_of({pointer()}))), false);
    ASSERT_NE(pointer_list->list, nullptr);
    EXPECT_EQ(pointer_list->list->count, 1);
    ParamListValue* two = add_parameter(add_parameter(nullptr, parameter(VOID_TYPE)), parameter(INT_TYPE));
    EXPECT_EQ(parameter_type_list(two, false)->list->count, 2);
}

// A parameter declared as an array is a pointer to its first element; an
// array of pointers becomes a pointer to pointers.
TEST_F(ParserTest, ArrayParametersArePointers) {
    ParseArena arena;
    ParamListValue* list = add_parameter(nullptr, parameter(CHAR_TYPE, list_of({array(5)})));
    list = add_parameter(list, parameter(INT_TYPE, list_of({array(0), pointer()})));
    list = add_parameter(list, parameter(INT_TYPE, list_of({array(3), array(2)})));
    parameter_type_list(list, false);
    std::vector<std::string> found;
    for (const Symbol& p : *list->list) {
        found.push_back(semantic_test::kinds(type_from_symbol(&p)));
        EXPECT_EQ(p.declarator_list->first()->count, 0);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"pointer", "pointer pointer", "pointer array2"}));
    EXPECT_EQ(size_of_symbol(&*list->list->first()), 1);
}

TEST_F(ParserTest, ParametersGetDescendingOffsetsUnlessTheListIsVariable) {
    ParseArena arena;
    set_static_locals_default(false);
    ParamListValue* list = add_parameter(nullptr, parameter(INT_TYPE));
    list = add_parameter(list, parameter(CHAR_TYPE));
    list = add_parameter(list, parameter(LONG_TYPE));
    parameter_type_list(list, false);
    std::vector<int32_t> offsets;
    for (const Symbol& p : *list->list) {
        offsets.push_back(p.offset);
        EXPECT_EQ(p.storage_class, AUTO_CLASS);
        EXPECT_EQ(name_of(p.name).substr(0, 8), "##param_");
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{-3, -4, -8}));

    ParamListValue* variable = add_parameter(nullptr, parameter(INT_TYPE));
    capture();
    parameter_type_list(variable, true);
    EXPECT_EQ(reported(), std::vector<int>{1066});
    EXPECT_EQ(variable->list->first()->offset, 0);
}

TEST_F(ParserTest, ParameterNamesAreCutTo71Characters) {
    ParseArena arena;
    auto* name = hold<IdentValue>();
    name->name = std::string(80, 'p');
    auto* specs = hold<TypeValue>();
    specs->type = basic(INT_TYPE);
    ParamValue* p = typed_parameter(specs, bare_name(name), nullptr);
    EXPECT_EQ(name_of(p->symbol.name), std::string(71, 'p'));
}

}  // namespace
