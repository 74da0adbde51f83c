// Block copies: the bytes of a structure too large (or placed where no move
// of its width reaches) copied one by one.
//
// Two named static objects are copied by direct moves while that is short;
// everything else goes through the indirect registers: FSR0 at the source,
// FSR1 at the destination, both stepping up after each access (ALUSTA's
// FS bits, which the rest of the generated code keeps at "unchanged", are
// set for the copy and set back after it). One indirect move copies a byte
// between two near objects, which the selected bank reaches. A far copy
// switches BSR between the source's bank (kept in PRODL) and the
// destination's (kept in PRODH) for every byte, and counts in TBLPTRL: the
// unbanked registers stay reachable whatever BSR holds.
//
// The copy is unrolled or a loop of at most 256 bytes a turn, whichever
// takes fewer instructions.
#include <algorithm>

#include "codegen/codegen_settings.h"
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/types.h"

namespace {




// Instructions of the pieces, for choosing between a loop and unrolling.
constexpr int32_t kStepSetting = 4;  // FS bits set and set back
constexpr int32_t kLoopControl = 4;  // counter load, decfsz, goto

// FS1:FS0 and FS3:FS2 = 01: FSR0 and FSR1 step up after each access.
void steps_up() {
    ins_bit(OP_BCF, alusta(), 0, 5, LOW);
    ins_bit(OP_BCF, alusta(), 0, 7, LOW);
}

// Back to 11: the FSRs stay where they are.
void steps_off() {
    ins_bit(OP_BSF, alusta(), 0, 5, LOW);
    ins_bit(OP_BSF, alusta(), 0, 7, LOW);
}

// One byte from INDF0 to INDF1; the number of instructions.
int32_t copy_byte(bool banked) {
    if (!banked) {
        movpf(indf0(), indf1(), 0, nullptr, LOW);
        return 1;
    }
    movfp(prodl(), 0, bsr(), nullptr, LOW);
    movfp(indf0(), 0, wreg(), nullptr, LOW);
    movfp(prodh(), 0, bsr(), nullptr, LOW);
    ins_f(OP_MOVWF, indf1(), 0, -1, nullptr, LOW);
    return 4;
}

// n bytes from FSR0 on to FSR1 on.
void copy_indirect(int32_t n, bool banked) {
    const int32_t per_byte = banked ? 4 : 1;
    const int32_t turns = (n + 255) / 256;
    const bool unrolled = per_byte * n <= turns * (per_byte + kLoopControl);
    steps_up();
    if (unrolled) {
        for (int32_t i = 0; i < n; ++i) copy_byte(banked);
    } else {
        Symbol* counter = banked ? sfr("TBLPTRL") : prodl();
        for (int32_t left = n; left > 0; left -= 256) {
            ins_lit(OP_MOVLW, std::min(left, 256) & 0xFF, "bytes to copy");
            ins_f(OP_MOVWF, counter, 0, -1, nullptr, LOW);
            const int32_t body = copy_byte(banked);
            ins_f(OP_DECFSZ, counter, 0, F, nullptr, LOW);
            goto_relative(-(body + 1));
        }
    }
    steps_off();
    if (banked) forget_banks();
}

// R = the BSR value that reaches the bank whose number is at x+a (the
// current bank reaches x): as emit_far_pointer_loc sets it.
void bank_value(Symbol* r, Symbol* x, int32_t a) {
    if (get_far_ram_pointers_to_gpr()) {
        movfp(x, a, r, nullptr, LOW);
        ins_f(OP_SWAPF, r, 0, F, nullptr, LOW);
        return;
    }
    movfp(x, a, wreg(), nullptr, LOW);
    ins_f(OP_SWAPF, wreg(), 0, F, nullptr, LOW);
    ins_f(OP_IORWF, x, a, W, nullptr, LOW);
    ins_f(OP_MOVWF, r, 0, -1, nullptr, LOW);
}

// movlw with a relocated literal: the low byte of a symbol's address.
void movlw_low(Symbol* v, int32_t offset) {
    MachineInstruction* e = ins(OP_MOVLW);
    genVariableOperand(e, 0, v, offset, LOW);
}

}  // namespace

void emit_copy_block_direct(Symbol* x, int32_t a, Symbol* y, int32_t b, int32_t n) {
    const bool banked = is_far(x) || is_far(y);
    // Direct moves take two instructions a byte, and far objects a bank
    // selection before each access at worst; the indirect copy first
    // points FSR0 and FSR1 at the two objects (with their banks kept when
    // far).
    const int32_t direct = banked ? 4 * n : 2 * n;
    const int32_t turns = (n + 255) / 256;
    const int32_t per_byte = banked ? 4 : 1;
    const int32_t indirect = (banked ? 8 : 4) + kStepSetting +
                             std::min(per_byte * n, turns * (per_byte + kLoopControl));
    if (direct <= indirect) {
        for (int32_t i = 0; i < n; ++i) emit_copy8(x, a + i, y, b + i);
        return;
    }
    movlw_low(y, b);
    ins_f(OP_MOVWF, fsr0(), 0, -1, nullptr, LOW);
    movlw_low(x, a);
    ins_f(OP_MOVWF, fsr1(), 0, -1, nullptr, LOW);
    if (banked) {
        // BSR as the selection of each object leaves it.
        bank(y);
        movpf(bsr(), prodl(), 0, nullptr, LOW);
        bank(x);
        movpf(bsr(), prodh(), 0, nullptr, LOW);
    }
    copy_indirect(n, banked);
}

void emit_copy_block_indirect(Symbol* p, int32_t a, Symbol* q, int32_t e, int32_t n, bool far) {
    bank(q);
    movfp(q, e, fsr0(), nullptr, LOW);
    if (far) bank_value(prodl(), q, e + 1);
    bank(p);
    movfp(p, a, fsr1(), nullptr, LOW);
    if (far) bank_value(prodh(), p, a + 1);
    copy_indirect(n, far);
}
