// Set-up for the expression tests: a function context with a few global
// objects, builders for their nodes, and a compact one-line rendering of
// trees and of the statements appended since a point, e.g.
// "MOV8(VARIABLE c, ADD8S(VARIABLE c, CONSTANT8 c 1))".
#pragma once

#include <string>

#include "semantic/constexpr.h"
#include "semantic/convert.h"
#include "semantic/ilayer.h"
#include "semantic/inter.h"
#include "semantic/pcode.h"
#include "semantic_fixture.h"

namespace semantic_test {

inline const char* type_code(uint8_t t) {
    static const char* names[] = {"?", "c", "uc", "i", "s", "u", "us", "l", "ul", "f", "d", "ld"};
    return t <= 11 ? names[t] : "?";
}

inline std::string render(const PcodeNode* n) {
    if (!n) return "null";
    std::string s = pcode_opcode_name(n->op) + 2;
    if (n->op == I_VARIABLE) {
        s += " " + std::string(n->value.symbol ? name_of(n->value.symbol->name) : "?");
        if (n->value.offset) s += "+" + std::to_string(n->value.offset);
    } else if (n->op >= I_CONSTANT8 && n->op <= I_CONSTANT32) {
        s += std::string(" ") + type_code(n->value.const_type) + " " + std::to_string(const_value_of(constant_of(n)));
    }
    if (n->op == I_LABEL && n->label) s += " " + std::string(name_of(n->label->name));
    if ((n->op == I_IF || n->op == I_GOTO) && n->target) s += " ->" + std::string(name_of(n->target->name));
    if (n->kids[0]) {
        s += "(" + render(n->kids[0]);
        if (n->kids[1]) s += ", " + render(n->kids[1]);
        s += ")";
    }
    return s;
}

class ExpressionTest : public SemanticTest {
public:
    void SetUp() override {
        SemanticTest::SetUp();
        reset_expression_state();
        create_file_scope();
    }
    void TearDown() override {
        reset_expression_state();
        SemanticTest::TearDown();
    }

    // A global object of the type.
    Symbol* global(const char* name, Type t) {
        t.storage_class = STATIC_CLASS;
        return declare_symbol(name, &t, true, false);
    }
    // A function returning `returned` with parameters of the given types
    // (prototyped); no parameter list at all when `prototyped` is false.
    Symbol* function_symbol(const char* name, Type returned, std::initializer_list<Type> params, bool prototyped = true) {
        Declarator d = function(prototyped);
        if (params.size()) {
            d.arguments = std::make_shared<List<Symbol>>();
            int k = 0;
            for (const Type& p : params) {
                Symbol* s = d.arguments->append();
                set_name(s->name, "p" + std::to_string(k++));
                type_to_symbol(p, s);
                s->storage_class = AUTO_CLASS;
            }
        }
        DeclaratorList l = std::move(returned.declarator_list);
        DeclaratorList f = list_of({d});
        append_declarators(f, l);
        returned.declarator_list = std::move(f);
        returned.storage_class = EXTERN_CLASS;
        return declare_symbol(name, &returned, true, true);
    }
    // Opens a function body; statements appended from now on are counted.
    void open_function() {
        Symbol* f = function_symbol("main", basic(VOID_TYPE), {});
        push_scope();  // the function scope, which holds the labels
        begin_function(f, 1);
        start_ = statement_list()->count;
    }
    PcodeNode* var(Symbol* s) { return identifier_node(s, name_of(s->name)); }
    PcodeNode* value(Symbol* s) { return decay(var(s)); }
    static PcodeNode* constant(const ConstValue& c) { return pcode_new_constant(c, 7); }
    static PcodeNode* signed_c(int32_t v) { return constant(signed_constant(v)); }
    static PcodeNode* unsigned_c(uint32_t v) { return constant(unsigned_constant(v)); }

    // The statements appended since open_function, one rendering each,
    // separated by "; ".
    std::string statements() const {
        std::string s;
        int k = 0;
        for (PcodeNode* n : *statement_list()) {
            if (k++ < start_) continue;
            if (!s.empty()) s += "; ";
            s += render(n);
        }
        return s;
    }
    int statement_count() const { return statement_list()->count - start_; }

private:
    int start_ = 0;
};

}  // namespace semantic_test
