// The selector's labelling on hand-built trees: the cheapest rule and its
// tie-breaks, cost conditions that fall back to another rule, and the two
// ways a tree can fail (an opcode no rule knows, and a tree no derivation
// covers).
#include "codegen/selector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../semantic/semantic_fixture.h"
#include "codegen/rules.h"
#include "semantic/pcode.h"
#include "support/cerror.h"

using namespace semantic_test;

namespace {

class SelectorTest : public SemanticTest {
protected:
    void SetUp() override {
        SemanticTest::SetUp();
        create_file_scope();
    }
    Symbol* byte(const char* name) {
        auto s = std::make_unique<Symbol>();
        set_name(s->name, name);
        s->basetype = UNSIGNED_CHAR_TYPE;
        s->storage_class = STATIC_CLASS;
        s->location = RAM_LOCATION;
        s->range = NEAR_RANGE;
        symbols_.push_back(std::move(s));
        return symbols_.back().get();
    }
    static PcodeNode* op(int opcode, PcodeNode* a = nullptr, PcodeNode* b = nullptr) {
        return pcode_new(opcode, a, b, 7);
    }
    static PcodeNode* var(Symbol* s) { return pcode_new_variable(s, 7); }
    static PcodeNode* k8(int32_t v) { return pcode_new_constant(UNSIGNED_CHAR_TYPE, v, 7); }

    // The rule the labelled tree derives `stmt` with.
    int stmt_rule(PcodeNode* tree) {
        selector_.label(tree);
        return selector_rule(tree->state, NT_stmt);
    }

    Selector selector_;
    std::vector<std::unique_ptr<Symbol>> symbols_;
};

TEST_F(SelectorTest, AssignmentOfAConstantTakesTheCheapestRule) {
    Symbol* g = byte("g");
    struct Row {
        int32_t constant;
        int rule;
    };
    // 0 and 255 have their own one-instruction rule; any other constant is
    // loaded into W and stored (rule 30 over the constant in W is cheaper
    // than rule 40, which would first store it in a temporary).
    for (Row row : {Row{0, 42}, Row{255, 42}, Row{5, 30}, Row{0x80, 30}}) {
        PcodeNode* tree = op(I_MOV8, var(g), k8(row.constant));
        EXPECT_EQ(stmt_rule(tree), row.rule) << row.constant;
        EXPECT_EQ(selector_rule(tree->kids[1]->state, NT_wreg), 783) << row.constant;
    }
}

TEST_F(SelectorTest, CopyBetweenStaticBytesIsOneRule) {
    Symbol* g = byte("g");
    Symbol* h = byte("h");
    PcodeNode* tree = op(I_MOV8, var(g), var(h));
    EXPECT_EQ(stmt_rule(tree), 40);
    EXPECT_EQ(selector_rule(tree->kids[1]->state, NT_loc8), 765);
    EXPECT_EQ(tree->state->cost[NT_stmt], 1);
}

TEST_F(SelectorTest, ConditionalCostFallsBackToTheGeneralRule) {
    Symbol* g = byte("g");
    // W * 0xFF is a negation (rule 78, cost 1 plus the kid); W * 2 is not,
    // and the general multiply (rule 71, through PRODL) is chosen.
    PcodeNode* negate = op(I_MUL8U, op(I_ADD8U, var(g), k8(1)), k8(0xFF));
    selector_.label(negate);
    EXPECT_EQ(selector_rule(negate->state, NT_wreg), 78);
    PcodeNode* twice = op(I_MUL8U, op(I_ADD8U, var(g), k8(1)), k8(2));
    selector_.label(twice);
    EXPECT_EQ(selector_rule(twice->state, NT_prod), 71);
    EXPECT_EQ(selector_rule(twice->state, NT_wreg), 27);
}

TEST_F(SelectorTest, UnknownOpcodeEndsTheProgram) {
    Symbol* g = byte("g");
    PcodeNode* tree = op(I_FADD, var(g), var(g));
    testing::internal::CaptureStdout();
    try {
        selector_.label(tree);
        ADD_FAILURE() << "labelling a floating-point add went on";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad terminal I_FADD\n");
}

TEST_F(SelectorTest, TreeWithoutDerivationIsACountedErrorWithItsDump) {
    Symbol* g = byte("g");
    // A 32-bit multiply is labelled (it is a known opcode) but no rule
    // derives it, so nothing covers the assignment.
    PcodeNode* tree = op(I_MOV32, var(g), op(I_MUL32U, var(g), var(g)));
    List<PcodeNode*> statements;
    *statements.append() = tree;
    const int errors = get_error_count();
    testing::internal::CaptureStdout();
    EXPECT_THROW(select_function(statements), FunctionNotCompiled);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(get_error_count(), errors + 1);
    EXPECT_EQ(out.rfind("Cannot reduce tree: ", 0), 0u) << out;
    EXPECT_NE(out.find("(7)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("I_MUL32U"), std::string::npos) << out;
    EXPECT_NE(out.find("no instruction pattern covers this expression"), std::string::npos) << out;
}

}  // namespace
