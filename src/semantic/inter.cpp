// Expression translation (see inter.h).
#include "semantic/inter.h"

#include "source/position.h"

PcodeNode* identifier_node(Symbol* symbol, std::string_view name) {
    if (symbol) return pcode_new_variable(symbol, current_line());
    PcodeNode* n = pcode_new(I_NOP, nullptr, nullptr, current_line());
    n->name = std::string(name);
    return n;
}
bool is_placeholder(const PcodeNode* n) { return n && n->op == I_NOP && !n->name.empty(); }
PcodeNode* string_literal_node(std::string_view) { return pcode_new_constant(INT_TYPE, 0, current_line()); }
PcodeNode* decay(PcodeNode* x) { return x; }
PcodeNode* index_expression(PcodeNode* a, PcodeNode*) { return a; }
PcodeNode* call_expression(PcodeNode* f, List<PcodeNode*>*) { return f; }
PcodeNode* do_unary_expression(PcodeNode* x, int) { return x; }
PcodeNode* increment(PcodeNode* x, int) { return x; }
void sizeof_begin() {}
PcodeNode* sizeof_expression(PcodeNode*) { return pcode_new_constant(UNSIGNED_CHAR_TYPE, 1, current_line()); }
PcodeNode* sizeof_type(const Type&) { return pcode_new_constant(UNSIGNED_CHAR_TYPE, 1, current_line()); }
PcodeNode* multiplicative_expression(PcodeNode* a, PcodeNode*, int) { return a; }
PcodeNode* additive_expression(PcodeNode* a, PcodeNode*, int, bool) { return a; }
PcodeNode* shift_expression(PcodeNode* a, PcodeNode*, int) { return a; }
PcodeNode* relational_expression(PcodeNode* a, PcodeNode*, int) { return a; }
PcodeNode* equality_expression(PcodeNode* a, PcodeNode*, int) { return a; }
PcodeNode* bitwise_expression(PcodeNode* a, PcodeNode*, int) { return a; }
void logical_begin(PcodeNode*, int) {}
PcodeNode* logical_end(PcodeNode* b) { return b; }
bool short_circuit_dead() { return false; }
PcodeNode* assignment_expression(PcodeNode* a, PcodeNode*, int) { return a; }
PcodeNode* call_operand(PcodeNode* n) { return n; }
bool conditional_type(PcodeNode*&, PcodeNode*&, Type&) { return true; }
void reset_expression_state() {}
