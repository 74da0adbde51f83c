// Expression and statement glue of the parser (see actions.h).
//
// The throwaway context is an ordinary function context (begin_function)
// for a function Symbol that belongs to no scope; it is opened at the first
// block met outside a function or for a file-scope initializer, and closed
// when that block or initializer ends. Its statement list is dropped
// whole; the nodes stay in the pcode pool, which frees them at the end of
// the compilation (the initializer's own tree may share nodes with it).
#include "parser/actions.h"

#include <memory>

#include "machine/instruction.h"
#include "parser/decl.h"
#include "semantic/ilayer.h"
#include "semantic/inter.h"
#include "semantic/pointers.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

constexpr std::size_t string_limit = 511;  // the token buffer's size

int sizeof_depth = 0;

struct Throwaway {
    std::unique_ptr<Symbol> function;
    int block_depth = 0;  // blocks opened inside the throwaway context
    bool active = false;
};
Throwaway throwaway;

// Blocks opened by the current function or throwaway context.
int block_depth = 0;

}  // namespace

RawConst raw_const(const ConstValue& c) {
    RawConst r{};
    r.type = c.const_type;
    for (int i = 0; i < 4; ++i) r.bytes[i] = c.const_value[i];
    return r;
}

ConstValue const_of(const RawConst& r) {
    ConstValue c;
    c.const_type = r.type;
    for (int i = 0; i < 4; ++i) c.const_value[i] = r.bytes[i];
    return c;
}

RawConst float_as_integer(RawConst c) {
    ConstValue v = const_of(c);
    const_convert(v, INT_TYPE);
    return raw_const(v);
}

TextValue* first_string(TextValue* s) {
    if (s->text.size() > string_limit) s->text.resize(string_limit);
    return s;
}

TextValue* append_string(TextValue* list, TextValue* s) {
    std::size_t room = string_limit - list->text.size();
    list->text.append(s->text, 0, std::min(room, s->text.size()));
    drop(s);
    return list;
}

bool defined_operand(PcodeNode* n) {
    if (!is_placeholder(n)) return true;
    report_message(1102, n->name.c_str());
    return false;
}

NodeListValue* first_argument(PcodeNode* a) { return next_argument(hold<NodeListValue>(), a); }

NodeListValue* next_argument(NodeListValue* list, PcodeNode* a) {
    PcodeNode** slot = list->nodes.append();
    check_allocation(slot);
    *slot = a;
    return list;
}

void sizeof_enter() {
    ++sizeof_depth;
    sizeof_begin();
}

void sizeof_leave() {
    if (sizeof_depth > 0) --sizeof_depth;
}

bool parser_in_sizeof() { return sizeof_depth > 0; }

PcodeNode* comma_expression(PcodeNode* left, PcodeNode* right) {
    if (!parser_in_sizeof()) append_statement(left);
    // A decayed array on the right is a plain pointer now: sizeof must no
    // longer see the array's element count.
    if (right && right->decayed && is_pointer(right))
        for (Declarator& d : *right->declarator_list) {
            if (d.type != POINTER_DECLARATOR) break;
            d.count = 0;
        }
    return right;
}

RawConst constant_value(PcodeNode* n) {
    if (!n || !is_constant_opcode(n->op)) {
        report_message(1013);
        return RawConst{NO_TYPE, {0, 0, 0, 0}};
    }
    RawConst r{};
    r.type = n->value.const_type;
    uint32_t bits = static_cast<uint32_t>(n->value.const_value);
    for (int i = 0; i < 4; ++i) r.bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return r;
}

void statement_done() { release_temporaries(); }

void assembly_statement(AsmValue* block) {
    PcodeNode* n = pcode_new(I_ASM, nullptr, nullptr, current_line());
    n->asm_entries = std::move(block->block);
    drop(block);
    append_statement(n);
}

void open_block() {
    if (!current_function()) {
        begin_throwaway_context();
        throwaway.block_depth = 0;
    }
    if (throwaway.active) ++throwaway.block_depth;
    ++block_depth;
    old_style_body();
    begin_block(current_line());
}

void close_block(bool declarations_only) {
    if (declarations_only) report_message(2004);
    end_block(current_line());
    if (block_depth > 0) --block_depth;
    if (throwaway.active && --throwaway.block_depth == 0) end_throwaway_context();
}

bool begin_throwaway_context() {
    if (current_function()) return false;
    if (!throwaway.function) {
        throwaway.function.reset(new (std::nothrow) Symbol());
        check_allocation(throwaway.function.get());
        set_name(throwaway.function->name, "##throwaway");
    }
    begin_function(throwaway.function.get(), current_line());
    throwaway.active = true;
    throwaway.block_depth = 0;
    return true;
}

bool end_throwaway_context() {
    if (!throwaway.active) return false;
    bool code = false;
    if (const List<PcodeNode*>* list = statement_list())
        for (const PcodeNode* n : *list)
            if (n && n->op != I_BEGINFUNCTION && n->op != I_DECLARATION) code = true;
    throwaway.active = false;
    release_temporaries();
    end_function(current_line());
    return code;
}

bool in_throwaway_context() { return throwaway.active; }

void reset_action_state() {
    sizeof_depth = 0;
    block_depth = 0;
    throwaway.active = false;
    throwaway.block_depth = 0;
    reset_old_style();
}
