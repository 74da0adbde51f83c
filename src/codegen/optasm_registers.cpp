// The assembly optimizer's register-content pass (see optasm.h): inside a
// basic block it follows what W and BSR hold and deletes the loads and bank
// selections that repeat it.
//
// A register's content is either bit knowledge (a value and the mask of the
// bits known) or, for BSR, "what banksel of symbol + offset selected" for
// an object the linker places. Setting a register reports the instruction
// redundant when the old content already implied the new one; such an
// instruction is marked for deletion. Everything is forgotten at the start
// of a block and at every label, so nothing is carried across a branch, a
// call, a skip or a place that code can jump to.
//
// The pass is conservative: whatever it cannot prove, it forgets. That
// covers every write whose destination may be W or BSR: by name, by
// register number, through INDF0/INDF1 (FSR may point anywhere), to an
// address it cannot tell, W as the destination of an f,d instruction,
// movfp/movpf/tlrd/tablrd into W or BSR, and the instructions that write W
// themselves (sublw, daw, retlw ...). A literal operation on W keeps W
// known only when W was fully known; sublw always forgets it. A banksel of
// an object whose bank the compiler already knows also forgets BSR: the
// linker, not that bank number, decides what the selection does.
//
// Only instructions without side effects beyond the register are ever
// deleted (movlw, movlb, movlr, banksel, clrf/setf of the register itself,
// bcf/bsf of one of its bits), and never the instruction right behind a
// skip, which is what the skip guards. On the QX100, which has no banked
// general-purpose data, every movlr and every banksel of an object known to
// lie in a GPR bank is deleted.
#include "codegen/genlayer.h"
#include "codegen/optasm_internal.h"
#include "machine/mginst.h"
#include "machine/mgproc.h"
#include "semantic/attributes.h"
#include "support/cerror.h"

namespace optasm {

namespace {

struct Content {
    bool symbolic = false;
    uint8_t value = 0;
    uint8_t mask = 0;  // the bits of value that are known
    const Symbol* symbol = nullptr;
    int32_t offset = 0;
};

// Sets the bits under `mask` to `value`; true when they were known to hold it.
bool set_bits(Content& c, uint8_t value, uint8_t mask) {
    const bool redundant = !c.symbolic && (c.mask & mask) == mask && ((c.value ^ value) & mask) == 0;
    if (c.symbolic) c = Content{};
    c.value = static_cast<uint8_t>((c.value & ~mask) | (value & mask));
    c.mask = static_cast<uint8_t>(c.mask | mask);
    return redundant;
}

bool set_symbol(Content& c, const Symbol* symbol, int32_t offset) {
    const bool redundant = c.symbolic && c.symbol == symbol && c.offset == offset;
    c = Content{};
    c.symbolic = true;
    c.symbol = symbol;
    c.offset = offset;
    return redundant;
}

class RegisterPass {
public:
    explicit RegisterPass(AsmCode& code) : code_(code), qx100_(getProcessor() == QX100_ID) {}

    void run(const Block& b) {
        forget_all();
        for (int32_t i = b.first; i < b.end; ++i) {
            MachineInstruction& e = *code_.entries[i];
            if (e.kind == LABEL_ENTRY) forget_all();
            else if (e.kind == INSTRUCTION_ENTRY) step(e, code_.facts[e.offset]);
        }
    }

private:
    void forget_all() { w_ = bsr_ = Content{}; }

    // The instruction right behind a skip stays, whatever it does: it is
    // what the skip skips.
    bool guarded(const MachineInstruction& e) const {
        return e.offset > 0 && is_skip(code_.at[e.offset - 1]->opcode);
    }
    void remove_if(MachineInstruction& e, bool redundant) {
        if (redundant && !guarded(e)) code_.mark(e);
    }
    // QX100: movlr and GPR bank selections go; false when this one must stay
    // (user assembly, or guarded by a skip) and so still has its effect.
    bool removed_on_qx100(MachineInstruction& e) {
        if (!qx100_ || e.no_optimize || guarded(e)) return false;
        code_.mark(e);
        return true;
    }

    Content* followed(Reg r) { return r == Reg::W ? &w_ : r == Reg::BSR ? &bsr_ : nullptr; }

    // A register written with a value the pass does not follow.
    void clobber(Reg r) {
        if (r == Reg::W) w_ = Content{};
        else if (r == Reg::BSR) bsr_ = Content{};
        else if (r == Reg::Any || r == Reg::PCL) forget_all();
    }

    void banksel(MachineInstruction& e) {
        const Operand& op = e.operand[0];
        const Symbol* s = op.type == VARIABLE_OPERAND ? op.data.variable.symbol : nullptr;
        if (!s) {
            bsr_ = Content{};
            return;
        }
        const GenSymbolOps& o = genSymbolOps();
        if (o.bank_known(s)) {
            if (o.bank_type(s) == GPR_BANK && removed_on_qx100(e)) return;
            bsr_ = Content{};
            return;
        }
        remove_if(e, set_symbol(bsr_, s, op.data.variable.offset));
    }

    void literal_to_w(MachineInstruction& e) {
        const Operand& op = e.operand[0];
        if (op.type != LITERAL_OPERAND || w_.symbolic || w_.mask != 0xFF) {
            w_ = Content{};
            return;
        }
        const int32_t k = op.data.literal & 0xFF;
        int32_t v = w_.value;
        switch (e.opcode) {
        case OP_ADDLW: v += k; break;
        case OP_ANDLW: v &= k; break;
        case OP_IORLW: v |= k; break;
        case OP_XORLW: v ^= k; break;
        default: w_ = Content{}; return;
        }
        set_bits(w_, static_cast<uint8_t>(v), 0xFF);
    }

    // clrf and setf: the register gets the value, and W too when the s bit
    // is 0.
    void clear_or_set(MachineInstruction& e, Reg r, uint8_t value) {
        const int s = destination_bit(e);
        if (r == Reg::W) {
            remove_if(e, set_bits(w_, value, 0xFF));
            return;
        }
        if (r == Reg::BSR) {
            const bool same_bsr = set_bits(bsr_, value, 0xFF);
            bool same_w = true;
            if (s == 0) {
                same_w = set_bits(w_, value, 0xFF);
            } else if (s < 0) {
                w_ = Content{};
                same_w = false;
            }
            remove_if(e, same_bsr && same_w);
            return;
        }
        clobber(r);
        if (s == 0) set_bits(w_, value, 0xFF);
        else if (s < 0) w_ = Content{};
    }

    void bit_set_or_clear(MachineInstruction& e, Reg r, bool set) {
        Content* c = followed(r);
        if (!c) {
            clobber(r);
            return;
        }
        if (e.operand[1].type != LITERAL_OPERAND) {
            *c = Content{};
            return;
        }
        const uint8_t bit = static_cast<uint8_t>(1u << (e.operand[1].data.literal & 7));
        remove_if(e, set_bits(*c, set ? bit : 0, bit));
    }

    // `f` holds the instruction's facts; the register clrf, setf, bcf, bsf
    // and movwf name is the one they write.
    void step(MachineInstruction& e, const Facts& f) {
        switch (e.opcode) {
        case OP_BANKSEL: banksel(e); return;
        case OP_MOVLR:
            if (removed_on_qx100(e)) return;
            if (e.operand[0].type == LITERAL_OPERAND)
                remove_if(e, set_bits(bsr_, static_cast<uint8_t>((e.operand[0].data.literal & 0x0F) << 4), 0xF0));
            else
                bsr_ = Content{};
            return;
        case OP_MOVLB:
            if (e.operand[0].type == LITERAL_OPERAND)
                remove_if(e, set_bits(bsr_, static_cast<uint8_t>(e.operand[0].data.literal & 0x0F), 0x0F));
            else
                bsr_ = Content{};
            return;
        case OP_MOVLW:
            if (e.operand[0].type == LITERAL_OPERAND)
                remove_if(e, set_bits(w_, static_cast<uint8_t>(e.operand[0].data.literal & 0xFF), 0xFF));
            else
                w_ = Content{};
            return;
        case OP_ADDLW:
        case OP_ANDLW:
        case OP_IORLW:
        case OP_XORLW:
        case OP_SUBLW: literal_to_w(e); return;
        case OP_CLRF: clear_or_set(e, f.written, 0x00); return;
        case OP_SETF: clear_or_set(e, f.written, 0xFF); return;
        case OP_BCF: bit_set_or_clear(e, f.written, false); return;
        case OP_BSF: bit_set_or_clear(e, f.written, true); return;
        case OP_MOVWF:
            // movwf WREG changes nothing.
            if (f.written != Reg::W) clobber(f.written);
            return;
        default: break;
        }
        if (f.writes.unknown) {
            forget_all();
            return;
        }
        if (f.writes.w) w_ = Content{};
        if (f.writes.slot >= 0) clobber(f.written);
    }

    AsmCode& code_;
    const bool qx100_;
    Content w_, bsr_;
};

}  // namespace

void follow_register_contents(AsmCode& code, const std::vector<Block>& blocks) {
    RegisterPass pass(code);
    for (const Block& b : blocks) {
        if (b.first >= b.end) {
            report_warning_text("-internal- 'null' basic block in asm optimizer");
            continue;
        }
        pass.run(b);
    }
}

}  // namespace optasm
