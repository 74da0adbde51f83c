// Function definitions: parameter offsets, parameter copies and their
// names, and the matching of a definition with its prototype.
#include "semantic/function.h"

#include "codegen/codegen.h"
#include "driver/layers.h"

#include "statement_fixture.h"

using namespace semantic_test;

namespace {

// The helpers mimic how the parser builds parameters, prototypes and definitions, so each test
// calls them in the parser's order: define, then end.
class Function : public SemanticTest {
protected:
    // A finished definition is compiled as in a normal run: the back end's
    // symbols must exist.
    void SetUp() override {
        SemanticTest::SetUp();
        codegen_begin();
        set_function_sink(compile_function);
    }
    void TearDown() override {
        set_function_sink(nullptr);
        SemanticTest::TearDown();
    }
    // Builds a parameter symbol by value; function_type copies it into the declarator's argument
    // list.
    static Symbol parameter(const char* name, uint8_t basetype, uint8_t storage) {
        Symbol p;
        set_name(p.name, name);
        type_to_symbol(basic(basetype), &p);
        p.storage_class = storage;
        return p;
    }
    // `void name(params)` as the parser assembles it.
    static Type function_type(std::initializer_list<Symbol> params, uint8_t basetype = VOID_TYPE) {
        Declarator d = function(true);
        // An empty initializer list leaves arguments unset, which is how function_type({}) gives a
        // function with no parameters, counted as 0 below.
        if (params.size() != 0) {
            d.arguments = std::make_shared<List<Symbol>>();
            for (const Symbol& p : params) *d.arguments->append() = p;
        }
        return with(basic(basetype), list_of({d}));
    }
    // A prototype declared as the parser does.
    static Symbol* prototype(const char* name, Type t) {
        t.storage_class = EXTERN_CLASS;
        // declared_only is set after declaring, and the parameters are declared at once, so the
        // prototype's entries already hold their copies before any definition.
        Symbol* s = declare_symbol(name, &t, false, true);
        s->declared_only = 1;
        declare_parameters(s);
        return s;
    }
    // A definition's head, parameters and an empty body.
    static Symbol* define(const char* name, const Type& t) {
        // Returns null when the definition is refused, as for c's second definition, and then
        // opens no block.
        Symbol* f = begin_function_definition(name, t, 7);
        if (!f) return nullptr;
        begin_block(7);
        declare_parameters(f);
        return f;
    }
    static void end(Symbol* f) {
        end_block(8);
        end_function_definition(f, 8);
    }
    // Reaches the first parameter entry through the function's first declarator; the function must
    // have at least one parameter.
    static Symbol* first_parameter(const Symbol* f) { return f->declarator_list->first()->arguments->first(); }
};

// With static locals off, auto parameters get negative offsets: the int a at -3 and the char b one
// byte lower at -4, neither with a copy, and they add nothing to the frame size.
TEST_F(Function, AutomaticParametersLieBelowTheFrame) {
    set_static_locals_default(false);
    Symbol* h = define("h", function_type({parameter("a", INT_TYPE, AUTO_CLASS), parameter("b", CHAR_TYPE, AUTO_CLASS)}));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lookup_symbol("a")->offset, -3);
    EXPECT_EQ(lookup_symbol("b")->offset, -4);
    EXPECT_EQ(lookup_symbol("a")->has_param_copy, 0);
    end(h);
    EXPECT_EQ(frame_size(), 0);
}

// A static parameter gets a copy named from the function name and parameter index, here g_param0,
// which stays an extern declaration until the definition clears declared_only.
TEST_F(Function, StaticParametersTravelThroughTheirCopies) {
    Symbol* g = prototype("g", function_type({parameter("c", CHAR_TYPE, STATIC_CLASS)}));
    Symbol* entry = first_parameter(g);
    ASSERT_EQ(entry->has_param_copy, 1);
    Symbol* copy = entry->param_copy;
    EXPECT_EQ(name_of(copy->name), "g_param0");
    EXPECT_EQ(copy->declared_only, 1);  // an external reference until defined
    EXPECT_EQ(copy->storage_class, EXTERN_CLASS);

    capture();
    Symbol* def = define("g", function_type({parameter("c", CHAR_TYPE, STATIC_CLASS)}));
    ASSERT_EQ(def, g);
    // The definition's entry and the body's parameter use the same copy.
    EXPECT_EQ(first_parameter(g)->param_copy, copy);
    Symbol* local = lookup_symbol("c");
    EXPECT_EQ(local->has_param_copy, 1);
    EXPECT_EQ(local->param_copy, copy);
    EXPECT_EQ(copy->declared_only, 0);
    end(g);
    EXPECT_EQ(reported(), std::vector<int>{});
}

// A definition with no earlier prototype reports 2000 only; the second parameter's copy is
// f_param1 and is defined at once.
TEST_F(Function, DefinitionWithoutPrototypeWarnsAndMakesItsCopies) {
    capture();
    Symbol* f = define("f", function_type({parameter("a", INT_TYPE, STATIC_CLASS), parameter("b", INT_TYPE, STATIC_CLASS)}));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(name_of(lookup_symbol("b")->param_copy->name), "f_param1");
    EXPECT_EQ(lookup_symbol("b")->param_copy->declared_only, 0);
    end(f);
    EXPECT_EQ(reported(), std::vector<int>{2000});
}

// Copy names are capped at 71 characters: the 8-character suffix _param12 is kept whole and the
// function name is cut to 71 - 8 = 63.
TEST_F(Function, CopyNamesKeepTheirSuffixWithinTheNameLimit) {
    std::string long_name(71, 'x');
    EXPECT_EQ(parameter_copy_name(long_name, 12), std::string(63, 'x') + "_param12");
    EXPECT_EQ(parameter_copy_name("f", 3), "f_param3");
    EXPECT_EQ(parameter_copy_name(long_name, 12).size(), 71u);
}

// Both collisions report 1020: k_param0 clashes with the user's object, and the two 67-character
// names keep only 71 - 7 = 64 leading y's before _param0, so their copies share one name.
TEST_F(Function, CopyNamesNeverCollideSilently) {
    // A user's object with a copy's name.
    Type t = basic(INT_TYPE);
    t.storage_class = STATIC_CLASS;
    declare_symbol("k_param0", &t, true, false);
    capture();
    prototype("k", function_type({parameter("a", INT_TYPE, STATIC_CLASS)}));
    // Two functions whose names agree in the part that is kept.
    std::string first = std::string(66, 'y') + "1";
    std::string second = std::string(66, 'y') + "2";
    prototype(first.c_str(), function_type({parameter("a", INT_TYPE, STATIC_CLASS)}));
    prototype(second.c_str(), function_type({parameter("a", INT_TYPE, STATIC_CLASS)}));
    EXPECT_EQ(reported(), (std::vector<int>{1020, 1020}));
}

TEST_F(Function, MismatchedDefinitions) {
    prototype("a", function_type({parameter("x", INT_TYPE, STATIC_CLASS)}, INT_TYPE));
    prototype("b", function_type({}, INT_TYPE));
    prototype("c", function_type({parameter("x", INT_TYPE, STATIC_CLASS)}, INT_TYPE));
    capture();
    // A different return type.
    Symbol* a = define("a", function_type({parameter("x", INT_TYPE, STATIC_CLASS)}, CHAR_TYPE));
    end(a);
    // A different number of parameters: reported, and the definition goes on.
    Symbol* b = define("b", function_type({parameter("x", INT_TYPE, STATIC_CLASS)}, INT_TYPE));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(name_of(lookup_symbol("x")->param_copy->name), "b_param0");
    end(b);
    // c's prototype has one parameter and its definition none, so it reports the same pair as b;
    // defining c again returns null and reports 1020.
    Symbol* c = define("c", function_type({}, INT_TYPE));
    ASSERT_NE(c, nullptr);
    end(c);
    // Defined twice.
    EXPECT_EQ(define("c", function_type({}, INT_TYPE)), nullptr);
    // A count that differs from the prototype's is a mismatch with it (1077)
    // and then the count (1067).
    EXPECT_EQ(reported(), (std::vector<int>{1077, 1077, 1067, 1077, 1067, 1020}));
}

// A declaration without a parameter list accepts a one-parameter definition with no message, and
// the copy is still named d_param0.
TEST_F(Function, UnprototypedDeclarationMatchesAnyParameters) {
    Type unprototyped = with(basic(INT_TYPE), list_of({function(false)}));
    prototype("d", unprototyped);
    capture();
    Symbol* d = define("d", function_type({parameter("x", INT_TYPE, STATIC_CLASS)}, INT_TYPE));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(name_of(lookup_symbol("x")->param_copy->name), "d_param0");
    end(d);
    EXPECT_EQ(reported(), std::vector<int>{});
}

TEST_F(Function, ParameterNameDeclaredTwice) {
    capture();
    Symbol* f = define("f", function_type({parameter("a", INT_TYPE, STATIC_CLASS), parameter("a", INT_TYPE, STATIC_CLASS)}));
    end(f);
    EXPECT_EQ(reported(), (std::vector<int>{2000, 1091}));
}

// The extern parameter b reports 1043 and no later parameter is declared, so c is never found.
TEST_F(Function, InvalidParameterStorageClassStopsTheWalk) {
    capture();
    Symbol* f = define("f", function_type({parameter("a", INT_TYPE, STATIC_CLASS), parameter("b", INT_TYPE, EXTERN_CLASS),
                                           parameter("c", INT_TYPE, STATIC_CLASS)}));
    EXPECT_EQ(lookup_symbol("c"), nullptr);
    end(f);
    EXPECT_EQ(reported(), (std::vector<int>{2000, 1043}));
}

// The live node count grows while a definition is built and falls back to its starting value once
// end has compiled and written the function, again for a second function.
TEST_F(Function, WrittenFunctionLeavesNoNodes) {
    capture();
    std::size_t before = pcode_live_nodes();
    Symbol* f = define("f", function_type({}));
    ASSERT_NE(f, nullptr);
    EXPECT_GT(pcode_live_nodes(), before);
    end(f);
    // Compiled and written: the trees are gone, and so is what the body made.
    EXPECT_EQ(pcode_live_nodes(), before);
    Symbol* g = define("g", function_type({}));
    ASSERT_NE(g, nullptr);
    end(g);
    EXPECT_EQ(pcode_live_nodes(), before);
    EXPECT_EQ(reported(), (std::vector<int>{2000, 2000}));
}

// A prototype with no parameter list entries counts 0, and two parameters count 2.
TEST_F(Function, ParameterCount) {
    EXPECT_EQ(parameter_count(prototype("n", function_type({}))), 0);
    EXPECT_EQ(parameter_count(prototype("m", function_type({parameter("a", INT_TYPE, STATIC_CLASS),
                                                            parameter("b", INT_TYPE, STATIC_CLASS)}))),
              2);
}

}  // namespace
