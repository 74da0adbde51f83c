// Calls, arguments, returns and switch dispatch.
//
// The calling convention: a result comes back in W (one byte), W:FSR1 (two),
// W:FSR1:PRODL (three) or W:FSR1:PRODL:PRODH (four), byte 0 first. Arguments
// are evaluated last to first. A parameter with a copy in data memory gets
// its value stored there, except that a first parameter of one or two bytes
// travels in PRODL/PRODH and the callee's entry stores it. A parameter
// without a copy (automatic) is pushed onto the software stack: its bytes go
// to the addresses `_stack`, `_stack`+1 ... and `_stack` rises by its size.
//
// The bytes pushed for the call in progress are counted in the function's
// call context; every stack-relative address subtracts them (auto_offset),
// since `_stack` has moved up by that much while the arguments are pushed.
// After the call the caller picks a three- or four-byte result up into its
// location first and then lowers `_stack` by the count: the release needs W
// for counts above one, and W holds byte 0 of such a result.
//
// A call through a pointer whose target takes computing (ops[i](x)) may use
// PROD on the way, after the first argument was placed: that argument then
// waits in the temporary area and goes into PROD just before the call.
//
// The call context also holds the function's exit label (a return jumps
// there when the function has a frame, so the frame is released once) and
// the previous case constant of a compare chain: the chain keeps W as the
// switch value XOR the constant last compared, so each case compares with
// one xorlw.
//
// A jump table reads the program counter with addwf PCL, adds the case index
// and a carry into PCLATH, and jumps by writing PCL. PCLATH is loaded after
// the range check, whose goto would set it to its own page, and with the
// high byte of the very address that PCL reads, so that a table crossing a
// 256-word boundary still lands on the right slot.
#include <vector>

#include "codegen/codegen.h"
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "codegen/temps.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/pcode.h"
#include "semantic/pointer_entries.h"
#include "semantic/size.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {

struct CallContext {
    Symbol* exit_label = nullptr;
    int32_t pending_stack_bytes = 0;
    int32_t case_previous = 0;
    // A first argument waiting in the temporary area for PROD: the argument
    // node owns the bytes, `held` of them.
    PcodeNode* held_by = nullptr;
    int held = 0;
};
CallContext context;


Symbol* stack() { return sfr("_stack"); }

// "op R" / "op R, d" on a special register (RELOCT_LOW, as the frame code
// writes them).
void special(uint8_t opcode, const char* name, int dest = -1) {
    ins_f(opcode, sfr(name), 0, dest, nullptr, RELOCT_LOW);
}

// FSR0 = the current stack top, the bank of `_stack` selected.
void point_at_stack_top() {
    bank(stack());
    movfp(stack(), 0, sfr("FSR0"), nullptr, RELOCT_LOW);
}

void raise_stack(int32_t bytes) {
    for (int32_t i = 0; i < bytes; ++i) ins_f(OP_INCF, stack(), 0, F, nullptr, RELOCT_LOW);
    context.pending_stack_bytes += bytes;
}

// W:FSR1 = the two bytes at y+b.
void load16(Symbol* y, int32_t b) {
    bank(y);
    movfp(y, b, sfr("WREG"));
    movfp(y, b + 1, sfr("FSR1"));
}

// The bytes at y+b into W (byte 0), FSR1, PRODL and, for four, PRODH.
void load_wide(Symbol* y, int32_t b, int size) {
    bank(y);
    if (size == 4) movfp(y, b + 3, sfr("PRODH"));
    movfp(y, b + 2, sfr("PRODL"));
    movfp(y, b + 1, sfr("FSR1"));
    movfp(y, b, sfr("WREG"));
}

// W, FSR1, PRODL (and PRODH) into the bytes at d+a.
void store_wide(Symbol* d, int32_t a, int size) {
    bank(d);
    if (size == 4) movpf(sfr("PRODH"), d, a + 3);
    movpf(sfr("PRODL"), d, a + 2);
    movpf(sfr("FSR1"), d, a + 1);
    ins_f(OP_MOVWF, d, a);
}

// A first argument that waits for the call: W (and FSR1) into temporary
// bytes that the argument node holds until then.
void hold_first_argument(PcodeNode* owner, int size) {
    QRN_CHECK(context.held_by == nullptr, "one first argument held at a time");
    tmp_allocate(owner, size);
    context.held_by = owner;
    context.held = size;
    Symbol* t = owner->loc_symbol;
    bank(t);
    ins_f(OP_MOVWF, t, owner->loc_offset);
    if (size == 2) movpf(sfr("FSR1"), t, owner->loc_offset + 1);
}

// Just before the call: the held first argument into PROD (W and FSR1,
// which may carry the target address, stay).
void place_held_argument() {
    PcodeNode* owner = context.held_by;
    if (!owner) return;
    Symbol* t = owner->loc_symbol;
    bank(t);
    movfp(t, owner->loc_offset, sfr("PRODL"));
    if (context.held == 2) movfp(t, owner->loc_offset + 1, sfr("PRODH"));
    tmp_release(owner);
    context.held_by = nullptr;
    context.held = 0;
}

// The stack release and the result pick-up after every call.
void after_call(Symbol* d, int32_t a, int type) {
    forget_banks();
    switch (type) {
    case 0:
    case 1:
    case 2: QRN_CHECK(d == nullptr, "dst == NULL"); break;
    case 3:
    case 4:
        QRN_CHECK(d != nullptr, "dst != NULL");
        bank(d);
        ins_f(OP_MOVWF, d, a);
        movpf(sfr("FSR1"), d, a + 1);
        movpf(sfr("PRODL"), d, a + 2);
        if (type == 4) movpf(sfr("PRODH"), d, a + 3);
        break;
    default: QRN_CHECK(false, "type >= 0 && type <= 4");
    }
    const int32_t n = context.pending_stack_bytes;
    context.pending_stack_bytes = 0;
    if (n <= 0) return;
    bank(stack());
    if (n == 1) {
        ins_f(OP_DECF, stack(), 0, F, nullptr, RELOCT_LOW);
        return;
    }
    const bool keep_w = type == 1 || type == 2;
    if (keep_w) special(OP_MOVWF, "PRODL");
    ins_lit(OP_MOVLW, -n);
    ins_f(OP_ADDWF, stack(), 0, F, nullptr, RELOCT_LOW);
    if (keep_w) movfp(sfr("PRODL"), 0, sfr("WREG"), nullptr, RELOCT_LOW);
}

// Whether the argument goes into a data-memory home rather than onto the
// stack. A parameter of a function reached through a pointer has no copy of
// its own; a static first parameter of one or two bytes still travels in
// PROD, where every callee with static parameters takes it.
bool has_copy(const Symbol* p) { return p && p->has_param_copy && p->param_copy; }
bool in_prod(const Symbol* p, int32_t k, int size) {
    if (k != 0 || size > 2 || !p) return false;
    return has_copy(p) || p->storage_class == STATIC_CLASS;
}

// An argument pushed onto the software stack: for an automatic parameter,
// and for a static one when the call goes through a pointer (its entry
// has no copy; the function's pointer entry takes the value from the stack).
bool on_stack(const Symbol* p) {
    return p && !has_copy(p) && (p->storage_class == AUTO_CLASS || p->storage_class == STATIC_CLASS);
}

[[noreturn]] void no_home(const Symbol* p) {
    report_abort("an argument for parameter '%s' has neither a copy nor a place on the stack\n",
                 p ? p->name.c_str() : "?");
}

// Leaves the function: through the exit label when the frame must be
// released, else directly.
void leave() {
    if (frame_in_use()) {
        QRN_CHECK(context.exit_label != nullptr, "exit label");
        goto_label(context.exit_label);
    } else {
        ins(OP_RETURN);
    }
}

}  // namespace

// ---- The call context -----------------------------------------------------------

void calls_begin_function(Symbol* exit_label) {
    context = CallContext{};
    context.exit_label = exit_label;
}

void calls_end_function() { context = CallContext{}; }

int32_t pending_stack_bytes() { return context.pending_stack_bytes; }

// ---- Calls ----------------------------------------------------------------------

void emit_call_near(Symbol* f, Symbol* d, int32_t a, int type) {
    place_held_argument();
    MachineInstruction* e = ins(OP_CALL);
    genVariableOperand(e, 0, f, 0, RELOCT_CALL);
    after_call(d, a, type);
}

void emit_call_far(Symbol* f, Symbol* d, int32_t a, int type) {
    place_held_argument();
    MachineInstruction* high = ins(OP_MOVLW);
    genVariableOperand(high, 0, f, 0, RELOCT_HIGH);
    special(OP_MOVWF, "PCLATH");
    MachineInstruction* e = ins(OP_LCALL);
    genVariableOperand(e, 0, f, 0, RELOCT_FILEREG);
    after_call(d, a, type);
}

void emit_call_indirect(Symbol* p, int32_t b, Symbol* d, int32_t a, int type) {
    // goto skips the two moves; call $-2 runs them, and the write of PCL
    // jumps to the target with PCLATH as its high byte, so the target
    // returns to the instruction after the call.
    place_held_argument();
    if (p) {
        bank(p);
        goto_relative(3);
        movfp(p, b + 1, sfr("PCLATH"));
        movfp(p, b, sfr("PCL"));
    } else {
        goto_relative(3);
        movfp(sfr("FSR1"), 0, sfr("PCLATH"), nullptr, RELOCT_LOW);
        special(OP_MOVWF, "PCL");
    }
    MachineInstruction* e = ins(OP_CALL);
    genVariableOperand(e, 0, nullptr, -2, RELOCT_CALL);
    after_call(d, a, type);
}

// ---- Arguments --------------------------------------------------------------------

void emit_arg8(const Symbol* p, int32_t k, PcodeNode* hold) {
    if (in_prod(p, k, 1) && hold) {
        hold_first_argument(hold, 1);
    } else if (in_prod(p, k, 1)) {
        special(OP_MOVWF, "PRODL");
    } else if (has_copy(p)) {
        emit_store_w(p->param_copy, 0, true);
    } else if (on_stack(p)) {
        point_at_stack_top();
        special(OP_MOVWF, "INDF0");
        raise_stack(1);
    } else {
        no_home(p);
    }
}

void emit_arg16(const Symbol* p, int32_t k, Symbol* y, int32_t b, PcodeNode* hold) {
    if (in_prod(p, k, 2) && hold) {
        if (y) load16(y, b);
        hold_first_argument(hold, 2);
    } else if (in_prod(p, k, 2)) {
        if (y) {
            bank(y);
            movfp(y, b, sfr("PRODL"));
            movfp(y, b + 1, sfr("PRODH"));
        } else {
            special(OP_MOVWF, "PRODL");
            movfp(sfr("FSR1"), 0, sfr("PRODH"), nullptr, RELOCT_LOW);
        }
    } else if (has_copy(p)) {
        if (y) load16(y, b);
        Symbol* q = p->param_copy;
        bank(q);
        ins_f(OP_MOVWF, q, 0);
        movpf(sfr("FSR1"), q, 1);
    } else if (on_stack(p)) {
        if (y) load16(y, b);
        point_at_stack_top();
        special(OP_MOVWF, "INDF0");
        special(OP_INCF, "FSR0", F);
        movfp(sfr("FSR1"), 0, sfr("INDF0"), nullptr, RELOCT_LOW);
        raise_stack(2);
    } else {
        no_home(p);
    }
}

void emit_arg_wide(const Symbol* p, Symbol* y, int32_t b, int size) {
    load_wide(y, b, size);
    if (has_copy(p)) {
        store_wide(p->param_copy, 0, size);
        return;
    }
    if (!on_stack(p)) no_home(p);
    point_at_stack_top();
    special(OP_MOVWF, "INDF0");
    special(OP_INCF, "FSR0", F);
    movfp(sfr("FSR1"), 0, sfr("INDF0"), nullptr, RELOCT_LOW);
    special(OP_INCF, "FSR0", F);
    movfp(sfr("PRODL"), 0, sfr("INDF0"), nullptr, RELOCT_LOW);
    if (size == 4) {
        special(OP_INCF, "FSR0", F);
        movfp(sfr("PRODH"), 0, sfr("INDF0"), nullptr, RELOCT_LOW);
    }
    // The top moves past the last byte written.
    movpf(sfr("FSR0"), stack(), 0, nullptr, RELOCT_LOW);
    ins_f(OP_INCF, stack(), 0, F, nullptr, RELOCT_LOW);
    context.pending_stack_bytes += size;
}

// ---- Pointer entries ----------------------------------------------------------------

void emit_pointer_entry(Symbol* entry, Symbol* f) {
    // The pushed parameters in declaration order: the caller pushed the
    // last one first, so the first lies just below the stack top.
    struct Pushed {
        Symbol* copy;
        int32_t size;
    };
    std::vector<Pushed> pushed;
    int32_t total = 0;
    const Declarator* d = f->declarator_list ? f->declarator_list->first() : nullptr;
    QRN_CHECK(d && d->type == FUNCTION_DECLARATOR && d->arguments, "pointer entry of a function with parameters");
    int k = 0;
    for (const Symbol& p : *d->arguments) {
        const int32_t size = size_of_symbol(&p);
        if (pushed_through_pointer(&p, k, size)) {
            QRN_CHECK(has_copy(&p), "a pushed parameter of a pointer entry has its copy");
            pushed.push_back(Pushed{p.param_copy, size});
            total += size;
        }
        ++k;
    }
    QRN_CHECK(total > 0 && total <= 255, "pointer entry: pushed bytes");

    genFunctionBegin(entry);
    // FSR0 = the lowest pushed byte (the stack top minus the bytes pushed).
    bank(stack());
    movfp(stack(), 0, sfr("WREG"), nullptr, RELOCT_LOW);
    ins_lit(OP_ADDLW, -total);
    movfp(sfr("WREG"), 0, sfr("FSR0"), nullptr, RELOCT_LOW);
    bool first = true;
    for (auto it = pushed.rbegin(); it != pushed.rend(); ++it) {
        for (int32_t i = 0; i < it->size; ++i) {
            if (!first) special(OP_INCF, "FSR0", F);
            first = false;
            // The stack byte is read with the stack's bank selected, then
            // stored with the copy's.
            bank(stack());
            movfp(sfr("INDF0"), 0, sfr("WREG"), nullptr, RELOCT_LOW);
            bank(it->copy);
            ins_f(OP_MOVWF, it->copy, i);
        }
    }
    forget_banks();
    if (function_range(f) == FAR_RANGE) {
        // Anywhere in program memory: PCLATH, then a write of PCL.
        MachineInstruction* high = ins(OP_MOVLW);
        genVariableOperand(high, 0, f, 0, RELOCT_HIGH);
        special(OP_MOVWF, "PCLATH");
        MachineInstruction* low = ins(OP_MOVLW);
        genVariableOperand(low, 0, f, 0, RELOCT_LOW);
        special(OP_MOVWF, "PCL");
    } else {
        MachineInstruction* e = ins(OP_GOTO);
        genVariableOperand(e, 0, f, 0, RELOCT_GOTO);
    }
    genFunctionEnd(0);
}

// ---- Returns ----------------------------------------------------------------------

void emit_return() { leave(); }

void emit_return_const8(int32_t k) {
    if (!frame_in_use()) {
        ins_lit(OP_RETLW, k);
        return;
    }
    ins_lit(OP_MOVLW, k);
    goto_label(context.exit_label);
}

void emit_return_wide(Symbol* y, int32_t b, int size) {
    bank(y);
    movfp(y, b, sfr("WREG"));
    movfp(y, b + 1, sfr("FSR1"));
    movfp(y, b + 2, sfr("PRODL"));
    if (size == 4) movfp(y, b + 3, sfr("PRODH"));
    leave();
}

// ---- Switch -----------------------------------------------------------------------

void emit_switch8(const PcodeNode* node) {
    context.case_previous = 0;
    if (!node->jump_table) return;
    const int32_t first = node->case_first & 0xFF;
    const int32_t span = (node->case_max - node->case_first) & 0xFF;
    Symbol* otherwise = node->default_label ? node->default_label : node->exit_label;
    QRN_CHECK(otherwise != nullptr, "switch without default or exit label");
    auto keep = [](MachineInstruction* e) { e->no_optimize = 1; };
    keep(ins_lit(OP_ADDLW, -first, "Switch/case jump table"));
    keep(ins_f(OP_MOVWF, sfr("FSR1"), 0, -1, nullptr, RELOCT_LOW));
    keep(ins_lit(OP_MOVLW, span));
    keep(ins_f(OP_CPFSGT, sfr("FSR1"), 0, -1, nullptr, RELOCT_LOW));
    keep(goto_relative(2));
    keep(goto_label(otherwise));
    // PCL is read by the addwf five words on; its address is the one after.
    MachineInstruction* high = ins(OP_MOVLW);
    genVariableOperand(high, 0, nullptr, 5, RELOCT_HIGH);
    keep(high);
    keep(ins_f(OP_MOVWF, sfr("PCLATH"), 0, -1, nullptr, RELOCT_LOW));
    keep(movfp(sfr("FSR1"), 0, sfr("WREG"), nullptr, RELOCT_LOW));
    keep(ins_lit(OP_ADDLW, 3));
    keep(ins_f(OP_ADDWF, sfr("PCL"), 0, W, nullptr, RELOCT_LOW));
    keep(ins_bit(OP_BTFSC, sfr("ALUSTA"), 0, 0, RELOCT_LOW));
    keep(ins_f(OP_INCF, sfr("PCLATH"), 0, F, nullptr, RELOCT_LOW));
    keep(ins_f(OP_MOVWF, sfr("PCL"), 0, -1, nullptr, RELOCT_LOW));
}

void emit_case8(int32_t k, Symbol* target, bool jump_table) {
    if (jump_table) {
        goto_label(target)->no_optimize = 1;
        return;
    }
    const int32_t value = k & 0xFF;
    ins_lit(OP_XORLW, value ^ context.case_previous);
    ins_bit(OP_BTFSC, sfr("ALUSTA"), 0, 2, RELOCT_LOW);
    goto_label(target);
    context.case_previous = value;
}

// ---- Names in inline assembly ---------------------------------------------------------

void inline_operand_home(Operand& o) {
    if (o.type != VARIABLE_OPERAND) return;
    Symbol* s = o.data.variable.symbol;
    if (!s) return;
    if (s->has_param_copy && s->param_copy) {
        o.data.variable.symbol = s->param_copy;
    } else if (s->storage_class == AUTO_CLASS) {
        report_error_text("'%s' lives on the software stack and cannot be named in assembly", s->name.c_str());
    }
}
