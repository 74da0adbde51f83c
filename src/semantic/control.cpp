// Statements and control flow (see control.h).
#include "semantic/control.h"

void reset_control_state() {}
PcodeNode* negate_condition(PcodeNode* c) { return c; }
bool check_condition(const PcodeNode*) { return true; }
PcodeNode* if_begin(PcodeNode* c, int32_t) { return c; }
PcodeNode* if_else(PcodeNode* n, int32_t) { return n; }
void if_end(PcodeNode*, int32_t) {}
void while_top(int32_t) {}
void while_begin(PcodeNode*, int32_t) {}
void while_end(int32_t) {}
void do_begin(int32_t) {}
void do_condition(int32_t) {}
void do_end(PcodeNode*, int32_t) {}
void for_init(PcodeNode*, int32_t) {}
void for_condition(PcodeNode*, int32_t) {}
void for_step(PcodeNode*, int32_t) {}
void for_end(int32_t) {}
void switch_begin(int32_t) {}
void switch_end(PcodeNode*, int32_t) {}
void case_label(const ConstValue&, int32_t) {}
void default_statement(int32_t) {}
void break_statement(int32_t) {}
void continue_statement(int32_t) {}
void label_statement(std::string_view, int32_t) {}
void goto_statement(std::string_view, int32_t) {}
void return_statement(PcodeNode*, int32_t) {}
void conditional_begin(PcodeNode*, int32_t) {}
void conditional_middle(PcodeNode*, int32_t) {}
PcodeNode* conditional_end(PcodeNode* y, int32_t) { return y; }
