// Intermediate code: the opcode table (numbers, names, arities), node
// constructors, tree copies, freeing of shared nodes and the tree dump.
#include "semantic/pcode.h"

#include "semantic_fixture.h"

using namespace semantic_test;

namespace {

// The fixture adds nothing; it uses SemanticTest's capture and shown.
class Pcode : public SemanticTest {};

// One expected entry of the opcode table: its number, its name, and how many kids it takes.
struct OpcodeCase {
    int number;
    const char* name;
    int kids;
};

// Values, names and kid counts as the opcode set defines them: each family's
// first and last members and the places where numbering interleaves.
const OpcodeCase opcode_cases[] = {
    {99, "I_OPCODE_STARTVAL", 0}, {100, "I_NOP", 0},         {101, "I_LABEL", 0},
    {102, "I_MUL8U", 2},          {110, "I_MOD32U", 2},      {114, "I_ADD16RAM", 2},
    {123, "I_DIFF24ROM", 2},      {124, "I_PREINC8U", 1},    {134, "I_PREINCF", 1},
    {141, "I_PSTINC8RAM", 1},     {156, "I_PREDECF", 1},     {166, "I_PSTDEC24ROM", 1},
    {167, "I_PSTDECF", 1},        {168, "I_MUL8S", 2},       {182, "I_SUB32S", 2},
    {186, "I_FSUB", 2},           {189, "I_LT24", 2},        {210, "I_GTE32U", 2},
    {211, "I_LT8S", 2},           {228, "I_GTE32S", 2},      {234, "I_FGTE", 2},
    {243, "I_XOR32", 2},          {247, "I_LNOT24", 1},      {248, "I_LNOTF", 1},
    {249, "I_LOR", 2},            {250, "I_LAND", 2},        {253, "I_NOT32", 1},
    {259, "I_SHR32", 2},          {260, "I_I8UTOF", 1},      {262, "I_I32UTOF", 1},
    {263, "I_I8UTOI16U", 1},      {280, "I_I32STOI8S", 1},   {281, "I_FTOI8U", 1},
    {286, "I_FTOI32S", 1},        {287, "I_I8STOF", 1},      {289, "I_I32STOF", 1},
    {290, "I_I8UTOI16S", 1},      {301, "I_I32STOI32U", 1},  {302, "I_MOV8", 2},
    {305, "I_MOV32", 2},          {306, "I_ARG8", 1},        {310, "I_CALL", 1},
    {312, "I_RET", 0},            {316, "I_RET32", 1},       {317, "I_IF", 1},
    {318, "I_SWITCH8", 1},        {323, "I_CASE32", 1},      {324, "I_GOTO", 0},
    {325, "I_GETBITF", 1},        {328, "I_SETBITF", 2},     {330, "I_SETBITF_RAM16", 2},
    {331, "I_REF_RAM8", 1},       {334, "I_REF_ROM24", 1},   {335, "I_RD8_RAM8", 1},
    {337, "I_RD8_ROM24", 1},      {346, "I_RD32_ROM16", 1},  {347, "I_LD8_RAM8", 2},
    {358, "I_LD32_ROM16", 2},     {359, "I_I8UTORAM8", 1},   {382, "I_I32STOROM24", 1},
    {383, "I_RAM8TOI8U", 1},      {406, "I_ROM24TOI32S", 1}, {407, "I_RAM8TORAM16", 1},
    {410, "I_ROM24TOROM16", 1},   {411, "I_CVT8_TO_RAM8", 1}, {426, "I_CVT32_TO_ROM24", 1},
    {427, "I_CONSTANT8", 0},      {430, "I_CONSTANTF", 0},   {431, "I_VARIABLE", 0},
    {432, "I_BLKCPY", 2},         {435, "I_BEGINFUNCTION", 0}, {438, "I_ASM", 0},
    {439, "I_ALLOCREG8", 1},      {443, "I_REG8", 0},        {446, "I_REG32", 0},
    {447, "I_FREEREG8", 1},       {450, "I_FREEREG32", 1},   {451, "I_OPCODE_ENDVAL", 0},
};

TEST_F(Pcode, OpcodeTable) {
    for (const OpcodeCase& c : opcode_cases) {
        // The streamed number or name labels a failing case so the report shows which entry went
        // wrong.
        EXPECT_STREQ(pcode_opcode_name(c.number), c.name) << c.number;
        EXPECT_EQ(pcode_arity(c.number), c.kids) << c.name;
    }
    // Numbers just outside both ends of the range, and negative numbers, all give the I_UNKNOWN
    // name.
    EXPECT_STREQ(pcode_opcode_name(98), "I_UNKNOWN");
    EXPECT_STREQ(pcode_opcode_name(452), "I_UNKNOWN");
    EXPECT_STREQ(pcode_opcode_name(-1), "I_UNKNOWN");
    // Checked at compile time, so a renumbering that shifts these enumerators stops the build
    // before any test runs.
    static_assert(I_ADD16U == 112 && I_RD8_ROM24 == 337 && I_I8STOF == 287 && I_I8UTOI16S == 290);
    // Every name is distinct and follows the naming scheme.
    for (int op = I_OPCODE_STARTVAL; op <= I_OPCODE_ENDVAL; ++op) {
        // rfind with position 0 returns 0 only when the name begins with "I_".
        EXPECT_EQ(std::string(pcode_opcode_name(op)).rfind("I_", 0), 0u);
        // Every pair in the range is compared, so a duplicate name anywhere is caught, not only
        // between neighbours.
        for (int other = op + 1; other <= I_OPCODE_ENDVAL; ++other)
            ASSERT_STRNE(pcode_opcode_name(op), pcode_opcode_name(other));
    }
}

TEST_F(Pcode, ConstantsTakeTheirOpcodeFromTheTypeCode) {
    struct Case {
        uint8_t type;
        int op;
    } cases[] = {
        {0, I_NOP},           {CHAR_TYPE, I_CONSTANT8},         {UNSIGNED_CHAR_TYPE, I_CONSTANT8},
        {INT_TYPE, I_CONSTANT16}, {UNSIGNED_SHORT_TYPE, I_CONSTANT16}, {LONG_TYPE, I_CONSTANT32},
        {UNSIGNED_LONG_TYPE, I_CONSTANT32}, {FLOAT_TYPE, I_CONSTANTF}, {LONG_DOUBLE_TYPE, I_CONSTANTF},
        {12, I_NOP},
    };
    // Type codes 0 and 12 give I_NOP. Every other row maps by width: 8 bits to I_CONSTANT8, 16 to
    // I_CONSTANT16, 32 to I_CONSTANT32, and the floating types to I_CONSTANTF. Every constant is
    // const-qualified, and none is an lvalue.
    for (const Case& c : cases) {
        PcodeNode* n = pcode_new_constant(c.type, 5, 3);
        EXPECT_EQ(n->op, c.op) << int(c.type);
        EXPECT_EQ(n->basetype, c.type);
        EXPECT_EQ(n->qualifier, CONST_SQUAL);
        EXPECT_EQ(n->lvalue, 0);
        EXPECT_EQ(n->value.const_value, 5);
        EXPECT_EQ(n->line, 3);
    }
    // From a constant record: only the bytes of its width count.
    ConstValue c;
    c.const_type = UNSIGNED_CHAR_TYPE;
    c.const_value[0] = 0xC8;
    c.const_value[1] = 0x77;
    // Only the first byte counts for an unsigned char, so 0xC8 gives 200 and the 0x77 beyond it is
    // ignored.
    EXPECT_EQ(pcode_new_constant(c, 1)->value.const_value, 200);
    c.const_type = INT_TYPE;
    // An int takes two bytes, low byte first: 0xC8 and 0x77 give 0x77C8.
    EXPECT_EQ(pcode_new_constant(c, 1)->value.const_value, 0x77C8);
}

TEST_F(Pcode, VariablesCopyTheSymbolsType) {
    Symbol scalar, arr, fn;
    type_to_symbol(with(basic(INT_TYPE), list_of({pointer()})), &scalar);
    type_to_symbol(with(basic(CHAR_TYPE), list_of({array(4)})), &arr);
    type_to_symbol(with(basic(CHAR_TYPE), list_of({function()})), &fn);
    PcodeNode* v = pcode_new_variable(&scalar, 9);
    EXPECT_EQ(v->op, I_VARIABLE);
    EXPECT_EQ(v->value.symbol, &scalar);
    EXPECT_EQ(v->value.offset, 0);
    EXPECT_EQ(v->lvalue, 1);
    EXPECT_EQ(v->basetype, INT_TYPE);
    EXPECT_TRUE(is_pointer(v));
    // The node owns a separate declarator list instead of pointing at the symbol's.
    EXPECT_NE(v->declarator_list.get(), scalar.declarator_list.get());
    // Array and function variables are not lvalues; the pointer variable above is.
    EXPECT_EQ(pcode_new_variable(&arr, 9)->lvalue, 0);
    EXPECT_EQ(pcode_new_variable(&fn, 9)->lvalue, 0);
}

TEST_F(Pcode, CopyTree) {
    Symbol x;
    type_to_symbol(with(basic(CHAR_TYPE), list_of({pointer()})), &x);
    PcodeNode* leaf = pcode_new_constant(CHAR_TYPE, 1, 4);
    // Even a single leaf is copied to a new node, with the line given to the copy and the value
    // kept.
    PcodeNode* leaf_copy = pcode_copy_tree(leaf, 8);
    EXPECT_NE(leaf_copy, leaf);
    EXPECT_EQ(leaf_copy->line, 8);
    EXPECT_EQ(leaf_copy->value.const_value, 1);

    PcodeNode* var = pcode_new_variable(&x, 4);
    PcodeNode* tree = pcode_new(I_MOV8, var, pcode_new_constant(CHAR_TYPE, 2, 4), 4);
    std::size_t before = pcode_live_nodes();
    PcodeNode* copy = pcode_copy_tree(tree, 11);
    EXPECT_EQ(pcode_live_nodes(), before + 3);
    EXPECT_NE(copy, tree);
    EXPECT_NE(copy->kids[0], var);
    // The copied variable still refers to the same symbol; only the node is new.
    EXPECT_EQ(copy->kids[0]->value.symbol, &x);
    for (PcodeNode* n : {copy, copy->kids[0], copy->kids[1]}) EXPECT_EQ(n->line, 11);
    // The copy's type is its own.
    copy->kids[0]->declarator_list->first()->location = ROM_LOCATION;
    EXPECT_EQ(var->declarator_list->first()->location, RAM_LOCATION);
    EXPECT_EQ(pcode_copy_tree(nullptr, 1), nullptr);
}

TEST_F(Pcode, FreeChainFreesSharedNodesOnce) {
    std::size_t before = pcode_live_nodes();
    PcodeNode* shared = pcode_new(I_REG8, nullptr, nullptr, 0);
    // shared is reached three times, twice from tree and once from second, which is chained
    // through next; the count returning to before shows it is freed once.
    PcodeNode* tree = pcode_new(I_ADD8U, shared, shared, 1);
    PcodeNode* second = pcode_new(I_ALLOCREG8, shared, nullptr, 1);
    tree->next = second;
    EXPECT_EQ(pcode_live_nodes(), before + 3);
    pcode_free_chain(tree);
    EXPECT_EQ(pcode_live_nodes(), before);

    // Trees of a statement list sharing a temporary.
    List<PcodeNode*> trees;
    PcodeNode* reg = pcode_new(I_REG16, nullptr, nullptr, 0);
    *trees.append() = pcode_new(I_ALLOCREG16, reg, nullptr, 0);
    *trees.append() = pcode_new(I_FREEREG16, reg, nullptr, 0);
    // Two trees in a list share reg, and freeing the list still releases it only once.
    pcode_free_trees(trees);
    EXPECT_EQ(pcode_live_nodes(), before);
}

TEST_F(Pcode, FreeingADeepTreeDoesNotRecurse) {
    PcodeNode* n = pcode_new_constant(CHAR_TYPE, 0, 1);
    // A chain 200000 nodes deep; copying and freeing it must not recurse once per level.
    for (int i = 0; i < 200000; ++i) n = pcode_new(I_NOT8, n, nullptr, 1);
    PcodeNode* copy = pcode_copy_tree(n, 2);
    pcode_free_chain(n);
    pcode_free_chain(copy);
    EXPECT_EQ(pcode_live_nodes(), 0u);
}

TEST_F(Pcode, DumpTree) {
    Symbol x;
    type_to_symbol(basic(CHAR_TYPE), &x);
    PcodeNode* tree = pcode_new(I_MOV8, pcode_new_variable(&x, 1), pcode_new_constant(CHAR_TYPE, 3, 1), 1);
    capture();
    pcode_dump_tree(tree);
    // Each node is one line, and each level down is indented four more spaces.
    EXPECT_EQ(shown(), "I_MOV8\n    I_VARIABLE\n    I_CONSTANT8\n");
    // The dump level is back at 0 afterwards, so the next dump starts flush left.
    EXPECT_EQ(pcode_dump_level(), 0);
    PcodeNode* nested = pcode_new(I_RET8, pcode_new(I_NOT8, pcode_new_constant(CHAR_TYPE, 1, 1), nullptr, 1), nullptr, 1);
    capture();
    pcode_dump_tree(nested);
    EXPECT_EQ(shown(), "I_RET8\n    I_NOT8\n        I_CONSTANT8\n");
}

TEST_F(Pcode, ReleaseSinceFreesOnlyLaterNodes) {
    PcodeNode* early = pcode_new(I_NOP, nullptr, nullptr, 0);
    uint64_t mark = pcode_mark();
    std::size_t before = pcode_live_nodes();
    PcodeNode* a = pcode_new(I_NOP, nullptr, nullptr, 1);
    // The NOT8 node plus its two-node copy are three more nodes; together with a, four were made
    // after the mark.
    PcodeNode* copy = pcode_copy_tree(pcode_new(I_NOT8, a, nullptr, 1), 2);  // 3 nodes more
    pcode_free_node(copy);  // one taken out in between
    pcode_new(I_NOP, nullptr, nullptr, 3);  // made after the gap
    // Four made, minus the freed copy root, plus the last NOP: before + 4.
    EXPECT_EQ(pcode_live_nodes(), before + 4);
    // Every node made after the mark is released, including the gap left by the one already freed,
    // and the count falls back to before.
    pcode_release_since(mark);
    EXPECT_EQ(pcode_live_nodes(), before);
    // The earlier node is still whole and the pool still works.
    EXPECT_EQ(early->op, I_NOP);
    EXPECT_EQ(pcode_copy_tree(early, 4)->line, 4);
    EXPECT_EQ(pcode_live_nodes(), before + 1);
}

TEST_F(Pcode, ReleasedNodesGiveTheirPlaceToTheNextOnes) {
    pcode_new(I_NOP, nullptr, nullptr, 0);
    uint64_t mark = pcode_mark();
    PcodeNode* a = pcode_new(I_NOP, nullptr, nullptr, 1);
    PcodeNode* b = pcode_new(I_NOT8, a, nullptr, 1);
    pcode_release_since(mark);
    // Releasing back to the mark rewinds the pool, so a new mark returns the same value.
    EXPECT_EQ(pcode_mark(), mark);
    // The next nodes are made where the released ones were, whole and new.
    PcodeNode* c = pcode_new(I_RET8, nullptr, nullptr, 5);
    PcodeNode* d = pcode_new(I_NOP, nullptr, nullptr, 6);
    // The next allocations reuse the released places in order, and their op, line and kids are
    // reset instead of left over.
    EXPECT_EQ(c, a);
    EXPECT_EQ(d, b);
    EXPECT_EQ(c->op, I_RET8);
    EXPECT_EQ(c->kids[0], nullptr);
    EXPECT_EQ(d->line, 6);
    EXPECT_EQ(d->kids[0], nullptr);
}

TEST_F(Pcode, ReleaseAllFreesEverything) {
    pcode_new(I_NOP, nullptr, nullptr, 0);
    pcode_new(I_NOP, nullptr, nullptr, 0);
    EXPECT_GE(pcode_live_nodes(), 2u);
    // Unlike release_since, nothing made before is kept, so the live count drops to zero.
    pcode_release_all();
    EXPECT_EQ(pcode_live_nodes(), 0u);
}

}  // namespace
