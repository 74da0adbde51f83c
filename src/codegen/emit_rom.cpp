// Program-memory data: reads and writes of `rom` objects through the table
// pointer, the addresses of such objects as 16-bit (word) and 24-bit (byte)
// program-memory pointers, their arithmetic, increments and distances, and
// the 24-bit copies and constants.
//
// Program memory holds 16-bit words; an object's bytes are packed two to a
// word from a word boundary, byte b in word v + b/2, the low half when b is
// even. TBLPTR (TBLPTRH:TBLPTRL) holds a word address and the table latch
// one word: tablrd stores a latch half and then loads the latch from
// TBLPTR, tlrd stores a latch half; tlwt loads a half, tablwt loads a half
// and writes the latch to TBLPTR. Either may step TBLPTR afterwards.
//
// A run of bytes is read by loading the latch from each word it touches and
// storing the halves it wants, and written by filling the latch and writing
// each word; a word only partly written is read into the latch first, so
// its other half keeps its value. The same two walks serve every width and
// both parities of the starting byte.
//
// A 16-bit pointer (ROM16) is a word address and counts words. A 24-bit
// pointer (ROM24) reaches single bytes: the word address, then a selector
// byte whose bit 7 picks the high half; it counts bytes, so a count is
// halved into words with its low bit moved into the selector. Counts of a
// signed index are halved arithmetically, so that a negative index moves
// back. The high byte of a word address is RELOCT_HIGH of the object at the
// word offset, so objects that cross a 256-word boundary are reached.
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "machine/mginst.h"
#include "machine/reloc.h"
#include "semantic/types.h"
#include "support/cerror.h"

namespace {



bool same_place(const Symbol* x, int32_t a, const Symbol* y, int32_t b) { return x == y && a == b; }

// One byte of a location.
struct Byte {
    Symbol* symbol;
    int32_t offset;
};

// A literal instruction (movlw, addlw) whose operand is a byte of a
// symbol's address: RELOCT_LOW or RELOCT_HIGH of v at the offset.
void address_literal(uint8_t opcode, Symbol* v, int32_t offset, uint16_t reloc) {
    MachineInstruction* e = ins(opcode);
    genVariableOperand(e, 0, v, offset, reloc);
}

void movlw_address(Symbol* v, int32_t offset, uint16_t reloc) { address_literal(OP_MOVLW, v, offset, reloc); }
void addlw_address(Symbol* v, int32_t offset, uint16_t reloc) { address_literal(OP_ADDLW, v, offset, reloc); }

// tlrd/tlwt t, f and tablrd/tablwt t, i, f.
void table(uint8_t opcode, int half, int increment, Byte file) {
    MachineInstruction* e = ins(opcode);
    genLiteralOperand(e, 0, half);
    if (opcode == OP_TLRD || opcode == OP_TLWT) {
        genVariableOperand(e, 1, file.symbol, file.offset, LOW);
        return;
    }
    genLiteralOperand(e, 1, increment);
    genVariableOperand(e, 2, file.symbol, file.offset, LOW);
}

// TBLPTR = the word that holds byte b of the program-memory object v.
void table_pointer_to(Symbol* v, int32_t b) {
    movlw_address(v, b / 2, LOW);
    ins_f(OP_MOVWF, tblptrl(), 0, -1, nullptr, LOW);
    movlw_address(v, b / 2, RELOCT_HIGH);
    ins_f(OP_MOVWF, tblptrh(), 0, -1, nullptr, LOW);
}

// Reads n bytes into dest[], the first being half `first` (0 low, 1 high)
// of the word at TBLPTR. `bank_of` is the destination whose bank is
// selected after the first read (null: registers only). A latch load that
// only fills the latch writes its dummy byte to W, or, once W holds a
// result, to the byte about to be stored.
void read_table(const Byte* dest, int n, int first, Symbol* bank_of) {
    const int last_word = (first + n - 1) / 2;
    table(OP_TABLRD, 0, last_word > 0 ? 1 : 0, {wreg(), 0});
    if (bank_of) bank(bank_of);
    bool w_holds_result = false;
    int word = 0;
    for (int i = 0; i < n; ++i) {
        const int position = first + i;
        if (position / 2 != word) {
            word = position / 2;
            const Byte dummy = w_holds_result ? dest[i] : Byte{wreg(), 0};
            table(OP_TABLRD, 0, word < last_word ? 1 : 0, dummy);
        }
        table(OP_TLRD, position % 2, 0, dest[i]);
        if (is_wreg(dest[i].symbol)) w_holds_result = true;
    }
}

// Writes n bytes from src[] starting at half `first` of the word at TBLPTR,
// whose bank (for memory sources) is selected. A word written in one half
// only is read into the latch first (the dummy byte goes to `scratch`, which
// must not be a source).
void write_table(const Byte* src, int n, int first, Byte scratch) {
    const int last_word = (first + n - 1) / 2;
    for (int word = 0; word <= last_word; ++word) {
        const int low = 2 * word - first;  // index into src of the low half
        const int high = low + 1;
        const bool has_low = low >= 0 && low < n;
        const bool has_high = high >= 0 && high < n;
        const int step = word < last_word ? 1 : 0;
        if (!(has_low && has_high)) table(OP_TABLRD, 0, 0, scratch);
        if (has_low && has_high) {
            table(OP_TLWT, 0, 0, src[low]);
            table(OP_TABLWT, 1, step, src[high]);
        } else if (has_low) {
            table(OP_TABLWT, 0, step, src[low]);
        } else {
            table(OP_TABLWT, 1, step, src[high]);
        }
    }
}

// The bytes of an n-byte destination: d+a onwards, or W (and FSR1 for the
// second byte) when d is null.
void destination_bytes(Byte* out, Symbol* d, int32_t a, int n) {
    for (int i = 0; i < n; ++i) {
        if (d) out[i] = {d, a + i};
        else out[i] = {i == 0 ? wreg() : fsr1(), 0};
    }
}

// FSR1:W = W:FSR1 halved, the low bit in the carry; arithmetically for a
// signed count.
void halve_w16(bool is_signed) {
    ins_bit(OP_BCF, alusta(), 0, 0, LOW);
    if (is_signed) {
        ins_bit(OP_BTFSC, fsr1(), 0, 7, LOW);
        ins_bit(OP_BSF, alusta(), 0, 0, LOW);
    }
    ins_f(OP_RRCF, fsr1(), 0, F, nullptr, LOW);
    ins_f(OP_RRCF, wreg(), 0, F, nullptr, LOW);
}

// FSR1 = the sign (or zero) extension of the byte in W.
void widen_w(bool is_signed) {
    ins_f(OP_CLRF, fsr1(), 0, F, nullptr, LOW);
    if (is_signed) {
        ins_bit(OP_BTFSC, wreg(), 0, 7, LOW);
        ins_f(OP_SETF, fsr1(), 0, F, nullptr, LOW);
    }
}

// One step of a 24-bit pointer operation on byte k of x: in place into x,
// otherwise through W into d (and x's bank selected again unless `last`).
void step24(uint8_t opcode, Symbol* d, int32_t a, Symbol* x, int32_t b, int k, bool last) {
    const bool in_place = same_place(d, a, x, b);
    ins_f(opcode, x, b + k, in_place ? F : W, nullptr, LOW);
    if (in_place) return;
    bank(d);
    ins_f(OP_MOVWF, d, a + k, -1, nullptr, LOW);
    if (!last) bank(x);
}

}  // namespace

// ---- The table pointer and addresses -----------------------------------------------------

void emit_rom_pointer_w() {
    ins_f(OP_MOVWF, tblptrl(), 0, -1, nullptr, LOW);
    movfp(fsr1(), 0, tblptrh(), nullptr, LOW);
}

void emit_rom_pointer_loc(Symbol* p, int32_t a) {
    if (p == sfr("TBLPTR") || p == tblptrl()) return;
    bank(p);
    movfp(p, a, tblptrl(), nullptr, LOW);
    movfp(p, a + 1, tblptrh(), nullptr, LOW);
}

void emit_address_rom16(Symbol* d, int32_t a, Symbol* v, int32_t b) {
    Byte low{d, a};
    Byte high{d, a + 1};
    if (!d) {
        high = {fsr1(), 0};
    } else if (d == sfr("TBLPTR")) {
        low = {tblptrl(), 0};
        high = {tblptrh(), 0};
    } else if (is_far(d)) {
        bank(d);
    }
    movlw_address(v, b / 2, RELOCT_HIGH);
    ins_f(OP_MOVWF, high.symbol, high.offset, -1, nullptr, LOW);
    movlw_address(v, b / 2, LOW);
    if (d) ins_f(OP_MOVWF, low.symbol, low.offset, -1, nullptr, LOW);
}

void emit_address_rom24(Symbol* d, int32_t a, Symbol* v, int32_t b) {
    bank(d);
    movlw_address(v, b / 2, LOW);
    ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    movlw_address(v, b / 2, RELOCT_HIGH);
    ins_f(OP_MOVWF, d, a + 1, -1, nullptr, LOW);
    if (b % 2) {
        ins_lit(OP_MOVLW, 0x80);
        ins_f(OP_MOVWF, d, a + 2, -1, nullptr, LOW);
    } else {
        ins_f(OP_CLRF, d, a + 2, F, nullptr, LOW);
    }
}

void emit_rom16_to_rom24(Symbol* d, int32_t a) {
    bank(d);
    ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    movpf(fsr1(), d, a + 1, nullptr, LOW);
    ins_f(OP_CLRF, d, a + 2, F, nullptr, LOW);
}

// ---- 24-bit constants and copies -------------------------------------------------------------

void emit_load_const24(Symbol* d, int32_t a, int32_t k) {
    static const char* const comment = "load 24-bit constant";
    const uint32_t lo = static_cast<uint32_t>(k) & 0xFF;
    const uint32_t hi = (static_cast<uint32_t>(k) >> 8) & 0xFF;
    bank(d);
    if (lo == 0) {
        ins_f(OP_CLRF, d, a, F, comment, LOW);
    } else if (lo == 0xFF) {
        ins_f(OP_SETF, d, a, F, comment, LOW);
    } else {
        ins_lit(OP_MOVLW, lo, comment);
        ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    }
    if (hi == 0) {
        ins_f(OP_CLRF, d, a + 1, F, comment, LOW);
    } else if (hi == 0xFF) {
        ins_f(OP_SETF, d, a + 1, F, comment, LOW);
    } else {
        ins_lit(OP_MOVLW, hi);
        ins_f(OP_MOVWF, d, a + 1, -1, nullptr, LOW);
    }
    ins_f(OP_CLRF, d, a + 2, F, comment, LOW);
}

void emit_copy24(Symbol* x, int32_t a, Symbol* y, int32_t b) {
    if (same_place(x, a, y, b)) return;
    if (is_auto(x)) {
        bank(y);
        movfp(y, b, prodl(), nullptr, LOW);
        movfp(y, b + 1, prodh(), nullptr, LOW);
        movfp(y, b + 2, fsr1(), nullptr, LOW);
        Symbol* stack = sfr("_stack");
        bank(stack);
        const int32_t k = auto_offset(x, a);
        if (k != 0) {
            movfp(stack, 0, wreg(), nullptr, LOW);
            ins_lit(OP_ADDLW, k);
            movfp(wreg(), 0, fsr0(), nullptr, LOW);
        } else {
            movfp(stack, 0, fsr0(), nullptr, LOW);
        }
        movpf(prodl(), indf0(), 0, nullptr, LOW);
        ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
        movpf(prodh(), indf0(), 0, nullptr, LOW);
        ins_f(OP_INCF, fsr0(), 0, F, nullptr, LOW);
        movpf(fsr1(), indf0(), 0, nullptr, LOW);
        return;
    }
    if (is_rom(x)) {
        bank(y);
        table_pointer_to(x, a);
        const Byte src[3] = {{y, b}, {y, b + 1}, {y, b + 2}};
        write_table(src, 3, a % 2, {wreg(), 0});
        return;
    }
    QRN_CHECK(x && get_symbol_location(x) == RAM_LOCATION, "get_symbol_location( dst ) == ROM_LOCATION");
    bank(y);
    // A core special register can be the peripheral operand of movpf: the
    // bytes go straight across.
    if (is_core_register(y) && get_symbol_range(x) == NEAR_RANGE) {
        for (int i = 0; i < 3; ++i) {
            MachineInstruction* e = movpf(y, x, a + i, i == 0 ? "24-bit assignment" : nullptr, LOW);
            e->operand[0].data.variable.offset = b + i;
        }
        return;
    }
    movfp(y, b, wreg(), "24-bit assignment", LOW);
    movfp(y, b + 1, fsr1(), nullptr, LOW);
    movfp(y, b + 2, prodl(), nullptr, LOW);
    bank(x);
    ins_f(OP_MOVWF, x, a, -1, nullptr, LOW);
    movpf(fsr1(), x, a + 1, nullptr, LOW);
    movpf(prodl(), x, a + 2, nullptr, LOW);
}

// ---- Reads and writes -----------------------------------------------------------------------------

void emit_read_rom_variable(Symbol* d, int32_t a, Symbol* v, int32_t b, int n) {
    QRN_CHECK(is_rom(v), "get_symbol_location( sym ) == ROM_LOCATION");
    QRN_CHECK(n >= 1 && n <= 4 && (d || n <= 2), "dst != NULL");
    table_pointer_to(v, b);
    Byte dest[4];
    destination_bytes(dest, d, a, n);
    read_table(dest, n, b % 2, d);
}

void emit_read8_rom(Symbol* d, int32_t a, int half) {
    Byte dest[1];
    destination_bytes(dest, d, a, 1);
    read_table(dest, 1, half, d);
}

void emit_read16_rom(Symbol* d, int32_t a, bool odd) {
    Byte dest[2];
    destination_bytes(dest, d, a, 2);
    read_table(dest, 2, odd ? 1 : 0, d);
}

void emit_read24_rom(Symbol* d, int32_t a, bool odd) {
    Byte dest[3];
    destination_bytes(dest, d, a, 3);
    read_table(dest, 3, odd ? 1 : 0, d);
}

void emit_read8_rom24(Symbol* d, int32_t a, Symbol* p, int32_t b) {
    // The selector is tested while p's bank is still selected; only then is
    // the destination's bank selected.
    table(OP_TABLRD, 0, 0, {wreg(), 0});
    table(OP_TLRD, 0, 0, {wreg(), 0});
    ins_bit(OP_BTFSC, p, b + 2, 7, LOW);
    table(OP_TLRD, 1, 0, {wreg(), 0});
    if (d) {
        bank(d);
        ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    }
}

void emit_write16_rom() {
    table(OP_TLWT, 0, 0, {wreg(), 0});
    table(OP_TABLWT, 1, 0, {fsr1(), 0});
}

void emit_write24_rom(Symbol* y, int32_t b) {
    bank(y);
    const Byte src[3] = {{y, b}, {y, b + 1}, {y, b + 2}};
    write_table(src, 3, 0, {wreg(), 0});
}

void emit_write8_rom24(Symbol* p, int32_t b) {
    emit_rom_pointer_loc(p, b);
    // The latch gets the whole word, so the half not written keeps its value.
    table(OP_TABLRD, 0, 0, {fsr1(), 0});
    ins_bit(OP_BTFSC, p, b + 2, 7, LOW);
    goto_relative(3);
    table(OP_TABLWT, 0, 0, {wreg(), 0});
    goto_relative(2);
    table(OP_TABLWT, 1, 0, {wreg(), 0});
}

// ---- 16-bit program-memory pointer arithmetic (words) -------------------------------------------

void emit_add16rom_w(Symbol* x, int32_t a) {
    bank(x);
    ins_f(OP_ADDWF, x, a, W);
    ins_f(OP_MOVWF, prodl(), 0);
    movfp(x, a + 1, wreg());
    ins_f(OP_ADDWFC, fsr1(), 0, F);
    movfp(prodl(), 0, wreg());
}

void emit_add16rom_const_w(int32_t k) {
    ins_lit(OP_ADDLW, k & 0xFF);
    ins_f(OP_MOVWF, prodl(), 0);
    ins_lit(OP_MOVLW, (k >> 8) & 0xFF);
    ins_f(OP_ADDWFC, fsr1(), 0, F);
    movfp(prodl(), 0, wreg());
}

void emit_sub16rom_w(Symbol* y, int32_t b) {
    bank(y);
    ins_f(OP_SUBWF, y, b, W);
    ins_f(OP_MOVWF, prodl(), 0);
    movfp(fsr1(), 0, wreg(), "16-bit subtract");
    ins_f(OP_SUBWFB, y, b + 1, W);
    ins_f(OP_MOVWF, fsr1(), 0);
    movfp(prodl(), 0, wreg());
}

void emit_add16rom_8(Symbol* d, int32_t a, Symbol* y, int32_t b, bool is_signed) {
    const bool in_place = d && same_place(d, a, y, b);
    Symbol* h = d ? d : fsr1();
    const int32_t h_offset = d ? a + 1 : 0;
    bank(y);
    if (!in_place) movfp(y, b + 1, fsr1());
    if (d) {
        bank(d);
        if (!in_place) movpf(fsr1(), d, a + 1);
    }
    if (is_signed) {
        ins_bit(OP_BTFSC, wreg(), 0, 7);
        ins_f(OP_DECF, h, h_offset, F);
    }
    bank(y);
    ins_f(OP_ADDWF, y, b, in_place ? F : W, "16-bit rom add to 8-bit");
    if (d && !in_place) {
        bank(d);
        ins_f(OP_MOVWF, d, a);
    }
    ins_bit(OP_BTFSC, alusta(), 0, 0);
    ins_f(OP_INCF, h, h_offset, F);
}

void emit_address_rom16_plus(Symbol* d, int32_t a, Symbol* v, int32_t b) {
    if (d) {
        bank(d);
        addlw_address(v, b / 2, LOW);
        ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
        movpf(fsr1(), d, a + 1, nullptr, LOW);
        movlw_address(v, b / 2, RELOCT_HIGH);
        ins_f(OP_ADDWFC, d, a + 1, F, nullptr, LOW);
        return;
    }
    addlw_address(v, b / 2, LOW);
    ins_f(OP_MOVWF, prodl(), 0, -1, nullptr, LOW);
    movlw_address(v, b / 2, RELOCT_HIGH);
    ins_f(OP_ADDWFC, fsr1(), 0, F, nullptr, LOW);
    movfp(prodl(), 0, wreg(), nullptr, LOW);
}

void emit_address_rom16_plus8(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed) {
    bank(d);
    if (is_signed) {
        // The word count is sign-extended before it is added.
        ins_f(OP_CLRF, d, a + 1, F, nullptr, LOW);
        ins_bit(OP_BTFSC, wreg(), 0, 7, LOW);
        ins_f(OP_SETF, d, a + 1, F, nullptr, LOW);
    }
    addlw_address(v, b / 2, LOW);
    ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    if (!is_signed) ins_f(OP_CLRF, d, a + 1, F, nullptr, LOW);
    movlw_address(v, b / 2, RELOCT_HIGH);
    ins_f(OP_ADDWFC, d, a + 1, F, nullptr, LOW);
}

// ---- 24-bit program-memory pointer arithmetic (bytes) ----------------------------------------------

void emit_add24_w(Symbol* d, int32_t a, Symbol* x, int32_t b, bool subtract, bool is_signed) {
    const uint8_t first = subtract ? OP_SUBWF : OP_ADDWF;
    const uint8_t rest = subtract ? OP_SUBWFB : OP_ADDWFC;
    bank(x);
    ins_f(OP_MOVWF, prodl(), 0, -1, nullptr, LOW);
    // FSR1:PRODL = the count halved; its low bit becomes the selector bit.
    ins_bit(OP_BCF, alusta(), 0, 0, LOW);
    if (is_signed) {
        ins_bit(OP_BTFSC, fsr1(), 0, 7, LOW);
        ins_bit(OP_BSF, alusta(), 0, 0, LOW);
    }
    ins_f(OP_RRCF, fsr1(), 0, F, nullptr, LOW);
    ins_f(OP_RRCF, prodl(), 0, F, nullptr, LOW);
    ins_lit(OP_MOVLW, 0);
    ins_f(OP_RRCF, wreg(), 0, F, nullptr, LOW);
    step24(first, d, a, x, b, 2, false);
    movfp(prodl(), 0, wreg(), nullptr, LOW);
    step24(rest, d, a, x, b, 0, false);
    movfp(fsr1(), 0, wreg(), nullptr, LOW);
    step24(rest, d, a, x, b, 1, true);
}

void emit_add24_8(Symbol* d, int32_t a, Symbol* x, int32_t b, bool subtract) {
    const uint8_t first = subtract ? OP_SUBWF : OP_ADDWF;
    const uint8_t rest = subtract ? OP_SUBWFB : OP_ADDWFC;
    bank(x);
    ins_f(OP_RRNCF, wreg(), 0, F, nullptr, LOW);
    ins_f(OP_MOVWF, prodl(), 0, -1, nullptr, LOW);
    ins_lit(OP_ANDLW, 0x80);
    step24(first, d, a, x, b, 2, false);
    movfp(prodl(), 0, wreg(), nullptr, LOW);
    ins_lit(OP_ANDLW, 0x7F);
    step24(rest, d, a, x, b, 0, false);
    // The carry (borrow) of the low byte reaches the high byte.
    ins_lit(OP_MOVLW, 0);
    step24(rest, d, a, x, b, 1, true);
}

void emit_diff24(Symbol* d, int32_t a, Symbol* x, int32_t b, Symbol* y, int32_t e) {
    bank(y);
    movfp(y, e, prodl(), nullptr, LOW);
    movfp(y, e + 1, fsr1(), nullptr, LOW);
    movfp(y, e + 2, wreg(), nullptr, LOW);
    bank(x);
    ins_f(OP_SUBWF, x, b + 2, W, nullptr, LOW);
    ins_f(OP_MOVWF, prodh(), 0, -1, nullptr, LOW);
    movfp(prodl(), 0, wreg(), nullptr, LOW);
    const bool in_place = d && same_place(d, a, x, b);
    ins_f(OP_SUBWFB, x, b, in_place ? F : W, nullptr, LOW);
    if (!in_place) {
        if (!d) {
            ins_f(OP_MOVWF, prodl(), 0, -1, nullptr, LOW);
        } else {
            bank(d);
            ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
            bank(x);
        }
    }
    movfp(fsr1(), 0, wreg(), nullptr, LOW);
    ins_f(OP_SUBWFB, x, b + 1, in_place ? F : W, nullptr, LOW);
    if (!in_place) {
        if (!d) {
            ins_f(OP_MOVWF, fsr1(), 0, -1, nullptr, LOW);
        } else {
            bank(d);
            ins_f(OP_MOVWF, d, a + 1, -1, nullptr, LOW);
        }
    }
    // Twice the word difference plus the selector difference (its bit 7).
    ins_f(OP_RLCF, prodh(), 0, F, nullptr, LOW);
    if (d) {
        ins_f(OP_RLCF, d, a, F, nullptr, LOW);
        ins_f(OP_RLCF, d, a + 1, F, nullptr, LOW);
    } else {
        ins_f(OP_RLCF, prodl(), 0, W, nullptr, LOW);
        ins_f(OP_RLCF, fsr1(), 0, F, nullptr, LOW);
    }
}

void emit_inc24(Symbol* x, int32_t a, int32_t step) {
    QRN_CHECK(step == 1, "size == 1");
    bank(x);
    ins_bit(OP_BTG, x, a + 2, 7, LOW);
    ins_bit(OP_BTFSC, x, a + 2, 7, LOW);
    goto_relative(3);
    ins_f(OP_INFSNZ, x, a, F, nullptr, LOW);
    ins_f(OP_INCF, x, a + 1, F, nullptr, LOW);
}

void emit_dec24(Symbol* x, int32_t a, int32_t step) {
    QRN_CHECK(step == 1, "size == 1");
    bank(x);
    ins_bit(OP_BTG, x, a + 2, 7, LOW);
    ins_bit(OP_BTFSS, x, a + 2, 7, LOW);
    goto_relative(5);
    ins_lit(OP_MOVLW, step & 0xFF);
    ins_f(OP_SUBWF, x, a, F, nullptr, LOW);
    ins_lit(OP_MOVLW, (step >> 8) & 0xFF);
    ins_f(OP_SUBWFB, x, a + 1, F, nullptr, LOW);
}

void emit_inc24_ind(int32_t step) {
    QRN_CHECK(step == 1, "size == 1");
    // FSR1 at the selector byte, FSR0 at the low byte of the word address.
    movfp(fsr0(), 0, fsr1(), nullptr, LOW);
    ins_f(OP_INCF, fsr1(), 0, F, nullptr, LOW);
    ins_f(OP_INCF, fsr1(), 0, F, nullptr, LOW);
    ins_bit(OP_BTG, sfr("INDF1"), 0, 7, LOW);
    ins_bit(OP_BTFSC, sfr("INDF1"), 0, 7, LOW);
    goto_relative(5);
    ins_f(OP_DECF, fsr1(), 0, F, nullptr, LOW);
    ins_f(OP_INCF, indf0(), 0, F, nullptr, LOW);
    ins_bit(OP_BTFSC, alusta(), 0, 2, LOW);
    ins_f(OP_INCF, sfr("INDF1"), 0, F, nullptr, LOW);
}

void emit_dec24_ind(int32_t step) {
    QRN_CHECK(step == 1, "size == 1");
    movfp(fsr0(), 0, fsr1(), nullptr, LOW);
    ins_f(OP_INCF, fsr1(), 0, F, nullptr, LOW);
    ins_f(OP_INCF, fsr1(), 0, F, nullptr, LOW);
    ins_bit(OP_BTG, sfr("INDF1"), 0, 7, LOW);
    ins_bit(OP_BTFSS, sfr("INDF1"), 0, 7, LOW);
    goto_relative(6);
    ins_f(OP_DECF, fsr1(), 0, F, nullptr, LOW);
    ins_lit(OP_MOVLW, 1);
    ins_f(OP_SUBWF, indf0(), 0, F, nullptr, LOW);
    ins_lit(OP_MOVLW, 0);
    ins_f(OP_SUBWFB, sfr("INDF1"), 0, F, nullptr, LOW);
}

void emit_address24_plus(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed) {
    // A byte offset into v is part of the count.
    if (b != 0) emit_add16rom_const_w(b);
    bank(d);
    ins_f(OP_CLRF, d, a + 2, F, nullptr, LOW);
    halve_w16(is_signed);
    ins_f(OP_RRCF, d, a + 2, F, nullptr, LOW);
    addlw_address(v, 0, LOW);
    ins_f(OP_MOVWF, d, a, -1, nullptr, LOW);
    movpf(fsr1(), d, a + 1, nullptr, LOW);
    movlw_address(v, 0, RELOCT_HIGH);
    ins_f(OP_ADDWFC, d, a + 1, F, nullptr, LOW);
}

void emit_address24_plus8(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed) {
    widen_w(is_signed);
    emit_address24_plus(d, a, v, b, is_signed);
}

void emit_read8_indexed(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed) {
    if (b != 0) emit_add16rom_const_w(b);
    halve_w16(is_signed);
    // Bit 7 of PRODL: the index's low bit, the half to read.
    ins_f(OP_RRCF, prodl(), 0, F, nullptr, LOW);
    addlw_address(v, 0, LOW);
    ins_f(OP_MOVWF, tblptrl(), 0, -1, nullptr, LOW);
    movfp(fsr1(), 0, tblptrh(), nullptr, LOW);
    movlw_address(v, 0, RELOCT_HIGH);
    ins_f(OP_ADDWFC, tblptrh(), 0, F, nullptr, LOW);
    table(OP_TABLRD, 0, 0, {wreg(), 0});
    Byte t{wreg(), 0};
    if (d) {
        bank(d);
        t = {d, a};
    }
    table(OP_TLRD, 0, 0, t);
    ins_bit(OP_BTFSC, prodl(), 0, 7, LOW);
    table(OP_TLRD, 1, 0, t);
}

void emit_read8_indexed8(Symbol* d, int32_t a, Symbol* v, int32_t b, bool is_signed) {
    widen_w(is_signed);
    emit_read8_indexed(d, a, v, b, is_signed);
}
