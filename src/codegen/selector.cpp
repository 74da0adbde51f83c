// The selector's three passes. See selector.h for the design.
//
// Labelling runs kids before parents with an explicit post-order stack.
// Storage and emission walk the chosen derivation with an explicit stack of
// frames; each frame is one (node, goal) pair with its rule and kids, and a
// step counter saying which kid comes next. The order of work is the one
// the recursive description gives: storage does the before-kids step, the
// kids in order, then the after-kids step; emission does the first kid, the
// middle action, the remaining kids, then the rule's action.
#include "codegen/selector.h"

#include <cstdio>
#include <new>

#include "codegen/actions.h"
#include "codegen/codegen_settings.h"
#include "codegen/temps.h"
#include "semantic/pcode.h"
#include "semantic/size.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

constexpr int16_t UNSET_COST = 0x7FFF;

// A record before labelling: no derivation for any nonterminal yet (copied
// whole into each new record).
constexpr SelectorState kFreshState = [] {
    SelectorState s{};
    for (int i = 0; i < NT_COUNT; ++i) {
        s.cost[i] = UNSET_COST;
        s.rule[i] = 0;
    }
    s.size = SelectorState::UNKNOWN_SIZE;
    return s;
}();
constexpr int BLOCK_STATES = 256;

// The trace's depth: one more blank indentation per reduced level.
int trace_depth = 0;

// The tree being reduced.
const PcodeNode* current_tree = nullptr;
// The statement-list slot of the tree being reduced.
PcodeNode* const* current_slot = nullptr;

// One (node, goal) pair of a derivation walk.
struct Frame {
    PcodeNode* node;
    int goal;
    int rule;
    const Rule* r;  // the rule of that number
    PcodeNode* kids[4];
    int kid_count;
    int step;  // the next kid to visit
};

[[noreturn]] void cannot_reduce(PcodeNode* node) {
    std::printf("Cannot reduce tree: %s(%d)\n", current_file_name().c_str(), node->line);
    pcode_dump_tree(node);
    std::fflush(stdout);
    int32_t line = current_line();
    set_current_line(node->line);
    report_error_text("no instruction pattern covers this expression");
    set_current_line(line);
    throw FunctionNotCompiled{};
}

// The walks' stacks, kept from tree to tree.
struct LabelItem {
    PcodeNode* node;
    bool kids_done;
};
std::vector<LabelItem> label_stack;
std::vector<Frame> frame_stack;

Frame make_frame(const RuleTables& t, PcodeNode* node, int goal) {
    if (goal < 1 || goal >= NT_COUNT) report_abort("Bad goal nonterminal %d\n", goal);
    Frame f{};
    f.node = node;
    f.goal = goal;
    f.rule = node->state ? rule_at_index(t, goal, node->state->rule[goal]) : 0;
    if (f.rule == 0) cannot_reduce(node);
    f.r = &t.rules[f.rule];
    f.kid_count = rule_kids(*f.r, node, f.kids);
    f.step = 0;
    return f;
}

// The rule's own cost at the node is a fallback (a condition of the rule
// does not hold): its action would produce code that is wrong for the
// operands, so it is refused.
void check_applicable(const Frame& f) {
    const Rule& r = *f.r;
    if (r.chain) return;
    if (rule_cost(r, f.node) < COST_UNLESS) return;
    refuse_operands(f.rule, f.node);
}

}  // namespace

// ---- Labelling ------------------------------------------------------------------

SelectorState* Selector::new_state() {
    if (blocks_.empty()) {
        blocks_.emplace_back(new (std::nothrow) SelectorState[BLOCK_STATES]);
        check_allocation(blocks_.back().get());
        block_ = 0;
        used_in_block_ = 0;
    } else if (used_in_block_ == BLOCK_STATES) {
        if (++block_ == blocks_.size()) {
            blocks_.emplace_back(new (std::nothrow) SelectorState[BLOCK_STATES]);
            check_allocation(blocks_.back().get());
        }
        used_in_block_ = 0;
    }
    SelectorState* s = &blocks_[block_][used_in_block_++];
    *s = kFreshState;
    return s;
}

void Selector::store(PcodeNode* n, SelectorState* s, int nt, int cost, int index_in_lhs) {
    s->cost[nt] = static_cast<int16_t>(cost);
    s->rule[nt] = static_cast<uint16_t>(index_in_lhs);
    // The closure: a cheaper way to nt may make the nonterminals that chain
    // rules derive from it cheaper, in increasing rule number, each new
    // value closed at once (depth first). The walk follows the closure tree
    // of nt: a step that lowers its target's cost goes on into its subtree,
    // one that does not skips it. A chain rule whose target already costs
    // no more than its source is passed without costing it (a rule's own
    // cost is never negative).
    int from[NT_COUNT + 1];  // the cost of the source at each depth
    from[0] = cost;
    const ClosureStep* step = tables_.closure + tables_.closure_begin[nt];
    const ClosureStep* const end = tables_.closure + tables_.closure_begin[nt + 1];
    while (step != end) {
        const ClosureStep& c = *step;
        const int source = from[c.depth];
        if (source < s->cost[c.lhs]) {
            const int total = source + (c.conditional ? rule_cost(*c.rule, n) : c.fixed);
            if (total < s->cost[c.lhs]) {
                s->cost[c.lhs] = static_cast<int16_t>(total);
                s->rule[c.lhs] = c.index_in_lhs;
                from[c.depth + 1] = total;
                ++step;
                continue;
            }
        }
        step += 1 + c.skip;
    }
}

void Selector::label_node(PcodeNode* n) {
    const int op = n->op;
    if (op < I_OPCODE_STARTVAL || op > I_OPCODE_ENDVAL) report_abort("Bad terminal %d\n", op);
    const std::vector<const Rule*>& rules = tables_.root_ready[op] ? tables_.by_root[op] : rules_for_root(op);
    if (rules.empty() && !opcode_in_patterns(op) && !opcode_known_unmatched(op))
        report_abort("Bad terminal %d\n", op);
    SelectorState* s = new_state();
    n->state = s;
    // A leaf like one labelled before in this function gets a copy of its
    // record. A record whose labelling asked for the value's size holds it,
    // and serves only leaves of the same size.
    bool remember = false;
    LeafKey key;
    if (pcode_arity(op) == 0) {
        key = LeafKey{n->value.symbol, n->param,   n->value.offset, n->value.const_value,
                      n->jump_table,   n->bit_offset, n->bit_width,  n->op};
        if (const SelectorState* seen = leaves_.find(key)) {
            if (seen->size == SelectorState::UNKNOWN_SIZE || seen->size == SizeofExpression(n)) {
                *s = *seen;
                return;
            }
        } else {
            remember = true;
        }
    }
    // The kids' costs first: a kid that cannot be derived as the rule's
    // nonterminal, or kids that together already cost no less than the best
    // derivation of the rule's nonterminal so far, rule the rule out before
    // its own cost (never negative) is worked out.
    RuleMatch m;
    for (const Rule* r : rules) {
        if (!match_rule(*r, n, m)) continue;
        int cost = 0;
        for (int i = 0; i < m.kid_count && cost < UNSET_COST; ++i) {
            const SelectorState* ks = m.kids[i]->state;
            cost += ks ? ks->cost[r->kid_nonterminals[i]] : UNSET_COST;
        }
        if (cost >= s->cost[r->lhs]) continue;
        cost += r->cost.term_count == 0 ? fixed_cost(r->cost) : matched_cost(*r, m);
        if (cost < s->cost[r->lhs]) store(n, s, r->lhs, cost, r->index_in_lhs);
    }
    if (remember) leaves_.insert(key, s);
}

void Selector::label(PcodeNode* root) {
    if (!root) report_abort("Null tree\n");
    // Post-order without recursion: a node is labelled once both kids are.
    std::vector<LabelItem>& stack = label_stack;
    stack.clear();
    stack.push_back({root, false});
    while (!stack.empty()) {
        LabelItem item = stack.back();
        stack.pop_back();
        PcodeNode* n = item.node;
        if (item.kids_done) {
            label_node(n);
            continue;
        }
        stack.push_back({n, true});
        int arity = pcode_arity(n->op);
        // Kid 0 is labelled before kid 1: push kid 1 first.
        for (int i = arity - 1; i >= 0; --i)
            if (n->kids[i]) stack.push_back({n->kids[i], false});
    }
}

int selector_rule(const SelectorState* state, int goal) {
    if (goal < 1 || goal >= NT_COUNT) report_abort("Bad goal nonterminal %d\n", goal);
    if (!state) return 0;
    return rule_number_by_index(goal, state->rule[goal]);
}

int selector_kids(PcodeNode* node, int rule, PcodeNode* kids[4]) {
    if (!node) report_abort("Null tree\n");
    if (!kids) report_abort("Null kids\n");
    if (rule < 1 || rule > RULE_COUNT) report_abort("Bad rule number %d\n", rule);
    return rule_kids(grammar_rule(rule), node, kids);
}

// ---- Storage and emission ------------------------------------------------------------

void Selector::reduce(PcodeNode* root) {
    std::vector<Frame>& stack = frame_stack;
    stack.clear();
    current_tree = root;

    // Storage: before-kids steps on the way down, after-kids steps on the
    // way up.
    stack.push_back(make_frame(tables_, root, NT_stmt));
    storage_before_kids(stack.back().node, stack.back().rule);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.step < f.kid_count) {
            int i = f.step++;
            Frame kid = make_frame(tables_, f.kids[i], f.r->kid_nonterminals[i]);
            stack.push_back(kid);
            Frame& k = stack.back();
            storage_before_kids(k.node, k.rule);
            continue;
        }
        storage_after_kids(f.node, f.rule, f.kids, f.kid_count);
        stack.pop_back();
    }

    // Emission.
    const bool trace = get_selector_trace();
    auto enter = [&](Frame& f) {
        if (trace) {
            std::printf("%4d:%*s%s\n", f.node->line, trace_depth * 4, "", f.r->text);
            ++trace_depth;
        }
    };
    stack.push_back(make_frame(tables_, root, NT_stmt));
    enter(stack.back());
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.step < f.kid_count) {
            int i = f.step++;
            if (i == 1) run_middle_action(f.rule, f.node);
            Frame kid = make_frame(tables_, f.kids[i], f.r->kid_nonterminals[i]);
            stack.push_back(kid);
            enter(stack.back());
            continue;
        }
        if (f.kid_count <= 1) run_middle_action(f.rule, f.node);
        check_applicable(f);
        set_current_line(f.node->line);
        run_rule_action(f.rule, f.node, f.kids);
        f.node->goal = f.goal;
        if (trace) --trace_depth;
        stack.pop_back();
    }
}

bool selector_value_discarded(const PcodeNode* node) { return node == current_tree; }

const PcodeNode* selector_next_statement() {
    if (!current_slot) return nullptr;
    for (PcodeNode* const* e = List<PcodeNode*>::next(current_slot); e; e = List<PcodeNode*>::next(e))
        if (*e && (*e)->op != I_DECLARATION) return *e;
    return nullptr;
}

void select_function(List<PcodeNode*>& statements) {
    // One selector for the run: its record blocks serve every function.
    static Selector selector;
    selector.reset();
    trace_depth = 0;
    for (PcodeNode** e = statements.first(); e; e = List<PcodeNode*>::next(e)) {
        if (!*e) continue;
        current_slot = e;
        selector.label(*e);
        selector.reduce(*e);
    }
    current_slot = nullptr;
}
