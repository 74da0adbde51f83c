// The rule actions: what each selector rule emits once its kids are done.
//
// Each family of rules (action_support.h) maps a rule number to its emitter
// call, reading the locations the storage pass assigned (`loc_symbol`,
// `loc_offset`) and the constants, variables and attributes of the matched
// nodes. A rule whose operation has
// no code generator yet reports a counted error naming the construct and
// abandons the function (FunctionNotCompiled), so no object file is written
// rather than a wrong one.
#pragma once

struct PcodeNode;

// The action of a rule at a reduced node; kids are the nodes under the
// rule's nonterminal leaves, left to right.
void run_rule_action(int rule, PcodeNode* node, PcodeNode* kids[4]);
// The action that runs between a rule's first kid and the others.
void run_middle_action(int rule, PcodeNode* node);

// Reports that the rule was chosen although its condition does not hold for
// these operands (a last-resort fallback whose code would be wrong), and
// abandons the function.
[[noreturn]] void refuse_operands(int rule, const PcodeNode* node);
