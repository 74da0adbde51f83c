// Calls, `&&` and `||`, and operands that are never evaluated (see
// inter.h).
//
// A call appends its argument nodes (last argument first) and returns the
// I_CALL node. The arguments wait in registers and on the stack until the
// call, so nothing may be evaluated between them and the call. When the call
// becomes an operand of another operation, its result is therefore moved
// into a local of the calling function (never the shared temporary area,
// which the calls made before its use would overwrite) by a statement placed
// directly after the call's own argument statements: each call made here is remembered with the position
// of its last argument statement, and call_operand moves the statements
// appended since down to make room (the remembered positions of other
// pending calls move with them).
//
// `&&` and `||` keep one record per open operator (they nest); an operand
// decided by a constant and the operand of sizeof record where the
// statement list and the temporary stack stood, and are cut back to it at
// their end.
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "semantic/assign.h"
#include "semantic/cast.h"
#include "semantic/constexpr.h"
#include "semantic/control.h"
#include "semantic/convert.h"
#include "semantic/defaults.h"
#include "semantic/function.h"
#include "semantic/ilayer.h"
#include "semantic/inter.h"
#include "semantic/pointer_entries.h"
#include "semantic/pointers.h"
#include "semantic/size.h"
#include "source/position.h"
#include "source/tokens.h"
#include "support/cerror.h"

namespace {

// A call whose result has not been used as an operand yet.
struct PendingCall {
    PcodeNode* call = nullptr;
    PcodeNode** after = nullptr;  // its last argument statement, or null
    uint64_t serial = 0;
};

// Where an operand that is never evaluated began.
struct DeadMark {
    StatementMark statements;
    uint64_t serial = 0;
};

struct LogicalRecord {
    int op = AND_OP;
    PcodeNode* a = nullptr;
    bool constant = false;
    bool decided = false;  // the constant left operand decides the result
    ConstValue result;
    DeadMark mark;
    PcodeNode* alloc = nullptr;  // the temporary's allocation node
    PcodeNode* test = nullptr;   // the I_IF on the left operand
};

struct ExpressionState {
    // The calls belong to one function's statement list.
    Symbol* function = nullptr;
    List<PcodeNode*>* statements = nullptr;
    std::vector<PendingCall> calls;
    uint64_t serial = 0;
    std::vector<DeadMark> sizeof_marks;
    std::vector<LogicalRecord> logicals;
    int dead = 0;  // open operands decided by a constant
    int results = 0;  // call results kept in locals, for their names
};
ExpressionState state;

// Forgets the pending calls of another function.
void check_function() {
    if (state.function != current_function() || state.statements != statement_list()) {
        state.calls.clear();
        state.function = current_function();
        state.statements = statement_list();
    }
}

DeadMark take_mark() {
    check_function();
    return DeadMark{statement_mark(), state.serial};
}

void cut_back(const DeadMark& m) {
    cut_back_statements(m.statements);
    while (!state.calls.empty() && state.calls.back().serial > m.serial) state.calls.pop_back();
}

// Moves the last `count` statements of the list to just after `after`.
// The statements in between move `count` places down; pending calls whose
// last argument is among them follow it.
void move_tail_after(PcodeNode** after, int count) {
    std::vector<PcodeNode**> slots;
    for (PcodeNode** e = List<PcodeNode*>::next(after); e; e = List<PcodeNode*>::next(e)) slots.push_back(e);
    std::size_t moved = slots.size() - count;
    std::unordered_map<PcodeNode**, std::size_t> index;
    for (std::size_t k = 0; k < moved; ++k) index.emplace(slots[k], k);
    for (PendingCall& p : state.calls)
        if (auto it = index.find(p.after); it != index.end()) p.after = slots[it->second + count];
    std::vector<PcodeNode*> values;
    values.reserve(slots.size());
    for (std::size_t k = moved; k < slots.size(); ++k) values.push_back(*slots[k]);
    for (std::size_t k = 0; k < moved; ++k) values.push_back(*slots[k]);
    for (std::size_t k = 0; k < slots.size(); ++k) *slots[k] = values[k];
}

// A local of the calling function that keeps a call's result while the
// rest of the expression is evaluated. Other calls may run before the value
// is used (f(1) + g(2), or the same function recursing), so it must not
// live in the temporary area, which every function of every file shares:
// the local is static under the default settings and on the software
// stack when locals are automatic.
Symbol* result_holder(const PcodeNode* call) {
    Type t;
    type_from_node(t, call);
    t.storage_class = get_static_locals_default() ? STATIC_CLASS : AUTO_CLASS;
    set_type_location(t, RAM_LOCATION);
    set_type_range(t, get_ram_range_default());
    char name[32];
    std::snprintf(name, sizeof name, "__result_%d", ++state.results);
    Symbol* s = declare_symbol(name, &t, false, false);
    s->generated = 1;
    s->referenced = 1;
    return s;
}

PcodeNode* constant_node(const ConstValue& c) { return pcode_new_constant(c, current_line()); }

// The function called through a placeholder: the file-scope symbol of that
// name, declared as an implicit external function returning int when there
// is none yet.
Symbol* implicit_function(const PcodeNode* placeholder, List<PcodeNode*>* args) {
    report_message(2006, placeholder->name.c_str());
    if (Symbol* s = lookup_file(placeholder->name)) return s;
    Type t;
    t.storage_class = EXTERN_CLASS;
    t.qualifier = NO_SQUAL;
    t.location = RAM_LOCATION;
    t.range = get_ram_range_default();
    t.basetype = INT_TYPE;
    Declarator function;
    function.type = FUNCTION_DECLARATOR;
    function.location = ROM_LOCATION;
    function.range = get_rom_range_default();
    if (args && args->count > 0) {
        function.arguments = std::make_shared<List<Symbol>>();
        for (PcodeNode* arg : *args) {
            Symbol* p = function.arguments->append();
            check_allocation(p);
            set_name(p->name, new_param_name());
            Type at;
            type_from_node(at, arg);
            type_to_symbol(at, p);
            p->storage_class = get_static_locals_default() ? STATIC_CLASS : AUTO_CLASS;
            // The parameter is a copy of the argument: it is never const
            // itself (a constant argument has a const node), and it lives
            // where parameters live.
            if (Declarator* own = const_cast<Declarator*>(object_pointer(p->declarator_list.get())))
                own->qualifier = NO_SQUAL;
            else
                p->qualifier = NO_SQUAL;
            if (p->location == NO_LOCATION) p->location = RAM_LOCATION;
            if (p->range == NO_RANGE)
                p->range = p->location == RAM_LOCATION ? get_ram_range_default() : get_rom_range_default();
        }
    }
    t.declarator_list.append(function);
    Symbol* s = declare_symbol(placeholder->name, &t, true, true);
    s->type = IMPLICIT_SYMBOL;
    s->line = current_line();
    declare_parameters(s);
    return s;
}

}  // namespace

// --- Calls -----------------------------------------------------------------------

PcodeNode* call_operand(PcodeNode* n) {
    if (!n || n->op != I_CALL) return n;
    check_function();
    auto it = state.calls.end();
    while (it != state.calls.begin()) {
        --it;
        if (it->call == n) break;
    }
    if (it == state.calls.end() || it->call != n) return n;
    PendingCall pending = *it;
    state.calls.erase(it);
    if (!state.statements) return n;
    int32_t size = SizeofExpression(n);
    if (n->basetype == VOID_TYPE && !n->declarator_list) return n;
    if (size < 1 || size > 4) return n;
    static constexpr int16_t moves[4] = {I_MOV8, I_MOV16, I_MOV24, I_MOV32};
    const int32_t before = state.statements->count;
    Symbol* holder = result_holder(n);
    PcodeNode* move = pcode_new(moves[size - 1], pcode_new_variable(holder, n->line), n, n->line);
    pcode_copy_type(move, n);
    append_statement(move);
    if (pending.after) move_tail_after(pending.after, state.statements->count - before);
    PcodeNode* value = pcode_new_variable(holder, n->line);
    value->lvalue = 0;
    return value;
}

PcodeNode* call_expression(PcodeNode* f, List<PcodeNode*>* args) {
    check_function();
    if (is_placeholder(f)) {
        Symbol* s = implicit_function(f, args);
        s->referenced = 1;
        f = pcode_new_variable(s, f->line);
    }
    if (is_function(f)) {
        f = address_of(f);
        f->decayed = 1;
    }
    f = call_operand(f);
    if (!points_to_function(f)) {
        report_message(1007);
        return f;
    }
    Type function_type = derive_type([&] {
        Type t;
        type_from_node(t, f);
        return t;
    }());
    const Declarator* declarator = function_type.declarator_list->first();
    std::shared_ptr<List<Symbol>> parameters = declarator->arguments;
    bool prototyped = declarator->prototyped;
    Type returned = derive_type(function_type);
    if (is_array(returned)) {
        report_message(1009);
        return f;
    }
    PcodeNode* call = pcode_new(I_CALL, f, nullptr, f->line);
    type_to_node(returned, call);
    call->lvalue = 0;

    const bool direct = f->op == I_REF_ROM16 && f->kids[0] && f->kids[0]->op == I_VARIABLE &&
                        is_function(f->kids[0]->value.symbol);
    if (direct) f->decayed = DIRECT_CALLEE;
    if (!direct && !pointer_call_possible(parameters.get()))
        report_error_text("a call through a function pointer cannot pass static parameters beside automatic "
                          "ones: declare all of the parameters auto or all static, in the function and in "
                          "the pointer's type");

    int32_t given = args ? args->count : 0;
    int32_t expected = parameters ? parameters->count : 0;
    if (given != expected) {
        report_message(1000);
        return call;
    }
    if (given == 0) {
        state.calls.push_back(PendingCall{call, nullptr, ++state.serial});
        return call;
    }
    // The arguments' own calls are settled latest first.
    std::vector<PcodeNode*> values(args->begin(), args->end());
    for (std::size_t k = values.size(); k-- > 0;) values[k] = call_operand(values[k]);

    std::vector<PcodeNode*> nodes(values.size());
    Symbol* p = parameters->first();
    for (std::size_t k = 0; k < values.size(); ++k, p = List<Symbol>::next(p)) {
        Type pt = type_from_symbol(p);
        pt.storage_class = NO_CLASS;
        if (!is_assignable(pt, values[k], false)) {
            report_message(1001, static_cast<int>(k + 1));
            return f;
        }
        int32_t at = values[k]->line;
        PcodeNode* v = convert_for_assignment(pt, values[k]);
        int32_t size = prototyped ? SizeofType(pt) : SizeofExpression(v);
        if (size < 1 || size > 4) {
            report_message(1062);
            return f;
        }
        static constexpr int16_t arg_ops[4] = {I_ARG8, I_ARG16, I_ARG24, I_ARG32};
        PcodeNode* arg = pcode_new(arg_ops[size - 1], v, nullptr, at);
        type_to_node(pt, arg);
        arg->param = p;
        arg->arg_index = static_cast<int32_t>(k);
        nodes[k] = arg;
    }
    for (std::size_t k = nodes.size(); k-- > 0;) append_statement(nodes[k]);
    List<PcodeNode*>* list = statement_list();
    state.calls.push_back(PendingCall{call, list ? list->last() : nullptr, ++state.serial});
    return call;
}

// --- Operands that are never evaluated ------------------------------------------------

void sizeof_begin() { state.sizeof_marks.push_back(take_mark()); }

void end_dead_operand() {
    if (state.sizeof_marks.empty()) return;
    DeadMark m = state.sizeof_marks.back();
    state.sizeof_marks.pop_back();
    cut_back(m);
}

bool short_circuit_dead() { return state.dead > 0; }

// --- && and || ---------------------------------------------------------------------

void logical_begin(PcodeNode* a, int op) {
    LogicalRecord r;
    r.op = op == OR_OP ? OR_OP : AND_OP;
    check_condition(a);
    a = call_operand(a);
    r.a = a;
    if (is_constant_node(a)) {
        r.constant = true;
        bool truth = const_is_true(constant_of(a));
        if (r.op == AND_OP && !truth) {
            r.decided = true;
            r.result = unsigned_constant(0);
        } else if (r.op == OR_OP && truth) {
            r.decided = true;
            r.result = unsigned_constant(1);
        }
        if (r.decided) {
            r.mark = take_mark();
            ++state.dead;
        }
    } else {
        r.mark = take_mark();
        r.alloc = new_temporary(1);
        PcodeNode* condition = r.op == AND_OP ? negate_condition(a) : a;
        r.test = pcode_new(I_IF, condition, nullptr, current_line());
        append_statement(r.test);
    }
    state.logicals.push_back(r);
}

PcodeNode* logical_end(PcodeNode* b) {
    if (state.logicals.empty()) internal_check("logical_begin before logical_end", "call", __LINE__);
    LogicalRecord r = state.logicals.back();
    state.logicals.pop_back();
    check_condition(b);
    if (r.constant) {
        if (r.decided) {
            --state.dead;
            cut_back(r.mark);
            return constant_node(r.result);
        }
        return equality_expression(b, constant_node(signed_constant(0)), NE_OP);
    }
    List<PcodeNode*>* list = statement_list();
    if (list && !list->empty() && *list->last() == r.test) {
        // The right operand needed no statements: one short-circuit node.
        cut_back(r.mark);
        PcodeNode* n = pcode_new(r.op == AND_OP ? I_LAND : I_LOR, r.a, b, current_line());
        n->basetype = UNSIGNED_CHAR_TYPE;
        return n;
    }
    PcodeNode* t = r.alloc->kids[0];
    int32_t at = current_line();
    auto place = [&](Symbol*& label) {
        PcodeNode* n = pcode_new(I_LABEL, nullptr, nullptr, at);
        label = new_label(n);
        append_statement(n);
    };
    auto move = [&](int value) {
        PcodeNode* n = pcode_new(I_MOV8, t, constant_node(signed_constant(value)), at);
        n->basetype = UNSIGNED_CHAR_TYPE;
        append_statement(n);
    };
    Symbol *l1 = nullptr, *l2 = nullptr, *l3 = nullptr;
    PcodeNode* second = pcode_new(I_IF, b, nullptr, at);
    append_statement(second);
    PcodeNode* jump = pcode_new(I_GOTO, nullptr, nullptr, at);
    if (r.op == AND_OP) {
        // if (!a) goto L2; if (b) goto L3; L2: t = 0; goto L1; L3: t = 1; L1:
        place(l2);
        move(0);
        append_statement(jump);
        place(l3);
        move(1);
        place(l1);
        r.test->target = l2;
        second->target = l3;
    } else {
        // if (a) goto L2; if (b) goto L2; t = 0; goto L1; L2: t = 1; L1:
        move(0);
        append_statement(jump);
        place(l2);
        move(1);
        place(l1);
        r.test->target = l2;
        second->target = l2;
    }
    jump->target = l1;
    t->basetype = UNSIGNED_CHAR_TYPE;
    return t;
}

void reset_expression_state() { state = ExpressionState{}; }
