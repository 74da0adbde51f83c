// The line directive and the pragmas (see pragma.h).
//
// Each reader walks its line with the directive look-ahead: directive_token
// is the current token, directive_advance reads the next one. A reader that
// finds a token it does not expect reports and returns; the preprocessor
// then clears the look-ahead, so the offending token is gone and the rest of
// the line is scanned as program text. Only an unknown pragma and a bank
// type on a section that is not in data memory drop the rest of the line.
//
// Numbers that name a line or a section address are read from the
// constant's text as C reads an integer literal (0x hexadecimal, 0 octal);
// bank numbers are the low byte of the constant's value.
#include "parser/pragma.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "machine/sections.h"
#include "semantic/attributes.h"
#include "semantic/ilayer.h"
#include "semantic/types.h"
#include "source/position.h"
#include "source/preprocessor.h"
#include "source/scanner.h"
#include "source/token_dump.h"
#include "support/cerror.h"

namespace {

// The bank a data section fixes for the objects defined in it.
struct SectionBank {
    int32_t bank = -1;
    uint8_t bank_type = SFR_BANK;
};

SectionBank idata_state;
SectionBank udata_state;
PragmaTarget target;

bool at_newline() { return directive_token() == NEWLINE_TOKEN; }

// The current token's text read as a C integer literal.
uint32_t literal_value() {
    std::string text(token_text());
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

// The low byte of the current CONSTANT's value.
int32_t constant_low_byte() { return static_cast<int32_t>(const_bits_of(yylval.constant) & 0xFF); }

// The text a diagnostic shows for the current token: a token that ends the
// line has none (its newline would break the diagnostic's line).
std::string shown_token_text() {
    int t = directive_token();
    if (t == NEWLINE_TOKEN || t <= 0) return {};
    return std::string(token_text());
}

// The current token must end the directive; otherwise 1075.
bool ends_directive() {
    if (at_newline()) return true;
    report_message(1075);
    return false;
}

bool at_bank_word() {
    return directive_token() == IDENTIFIER && (token_text() == "sfr" || token_text() == "gpr");
}

// "sfr|gpr bank", the current token being the word. On success the token
// after the constant is current; without a constant 1075 and false.
bool read_bank(uint8_t& bank_type, int32_t& bank) {
    bank_type = token_text() == "gpr" ? GPR_BANK : SFR_BANK;
    directive_advance();
    if (directive_token() != CONSTANT) {
        report_message(1075);
        return false;
    }
    bank = constant_low_byte();
    directive_advance();
    return true;
}

// "list", "nolist" and "nocontext" take nothing after the word.
bool word_alone() {
    directive_advance();
    return ends_directive();
}

void list_pragma() {
    if (word_alone() && target.listing) target.listing(true, current_line());
}

void nolist_pragma() {
    if (word_alone() && target.listing) target.listing(false, current_line());
}

void nocontext_pragma() { word_alone(); }

// Nothing after the word is read; it is scanned as program text.
void nosaveregs_pragma() {}

// Makes the section current in the object layer and reports a refusal.
void select_section(const char* name, int kind, bool shared, bool overlay, bool has_address, uint32_t address) {
    if (!target.select_section) return;
    int message = 0;
    if (!target.select_section(name, kind, shared, overlay, has_address, address, message) && message != 0)
        report_message(message);
}

// The data sections record the bank they fix; the others leave the state.
void store_bank(int kind, int32_t bank, std::optional<uint8_t> bank_type) {
    SectionBank* state = kind == IDATA_SECTION ? &idata_state : kind == UDATA_SECTION ? &udata_state : nullptr;
    if (!state) return;
    state->bank = bank;
    if (bank_type) state->bank_type = *bank_type;
}

// "#pragma code|idata|udata|romdata [overlay] [shared] name [= address |
// sfr|gpr bank]", or the word alone for the kind's default section.
void section_pragma(int kind) {
    if (current_function()) report_message(1107);
    directive_advance();
    if (directive_token() != IDENTIFIER) {
        if (ends_directive()) {
            // The default section is placed by the linker: its bank is not
            // known, whatever section came before it.
            store_bank(kind, -1, std::nullopt);
            select_section(nullptr, kind, false, false, false, 0);
        }
        return;
    }

    bool shared = false;
    bool overlay = false;
    std::string name;
    for (;;) {
        if (directive_token() != IDENTIFIER) {
            report_message(1075);
            return;
        }
        std::string_view word = token_text();
        bool* flag = word == "overlay" ? &overlay : word == "shared" ? &shared : nullptr;
        if (!flag) {
            name.assign(word);
            break;
        }
        if (*flag) report_message(1076, std::string(word).c_str());
        *flag = true;
        directive_advance();
    }

    directive_advance();
    int t = directive_token();
    if (t == '=') {
        directive_advance();
        if (directive_token() != CONSTANT) return;
        uint32_t address = literal_value();
        directive_advance();
        if (!ends_directive()) return;
        store_bank(kind, static_cast<int32_t>((address >> 8) & 0xF), (address & 0xFF) >= 32 ? GPR_BANK : SFR_BANK);
        select_section(name.c_str(), kind, shared, overlay, true, address);
    } else if (at_bank_word()) {
        if (kind != IDATA_SECTION && kind != UDATA_SECTION) {
            report_message(1061);
            drop_rest_of_line();
            return;
        }
        uint8_t bank_type = SFR_BANK;
        int32_t bank = -1;
        if (!read_bank(bank_type, bank) || !ends_directive()) return;
        store_bank(kind, bank, bank_type);
        select_section(name.c_str(), kind, shared, overlay, false, 0);
    } else if (t == NEWLINE_TOKEN) {
        store_bank(kind, -1, std::nullopt);
        select_section(name.c_str(), kind, shared, overlay, false, 0);
    } else {
        report_message(1075);
    }
}

void code_pragma() { section_pragma(CODE_SECTION); }
void idata_pragma() { section_pragma(IDATA_SECTION); }
void udata_pragma() { section_pragma(UDATA_SECTION); }
void romdata_pragma() { section_pragma(ROMDATA_SECTION); }

// "#pragma varlocate sfr|gpr bank name [, name]...": fixes the bank of the
// named objects visible here; "_tmpvar" names the temporary area.
void varlocate_pragma() {
    directive_advance();
    if (directive_token() != IDENTIFIER) {
        report_message(1075);
        return;
    }
    if (!at_bank_word()) return;
    uint8_t bank_type = SFR_BANK;
    int32_t bank = -1;
    if (!read_bank(bank_type, bank)) return;
    while (directive_token() == IDENTIFIER) {
        Symbol* s = yylval.symbol;
        if (token_text() == "_tmpvar") s = target.temporary_area ? target.temporary_area() : nullptr;
        if (s) {
            s->bank_known = 1;
            s->bank_type = bank_type;
            s->bank = bank;
        } else if (!preprocessing_only()) {
            report_warning_text("variables must be in scope for #pragma varlocate");
        }
        directive_advance();
        if (directive_token() != ',') break;
        directive_advance();
    }
    ends_directive();
}

struct PragmaWord {
    std::string_view word;
    void (*reader)();
};

constexpr std::array<PragmaWord, 9> pragma_words{{
    {"list", list_pragma},
    {"nolist", nolist_pragma},
    {"nocontext", nocontext_pragma},
    {"nosaveregs", nosaveregs_pragma},
    {"code", code_pragma},
    {"idata", idata_pragma},
    {"udata", udata_pragma},
    {"romdata", romdata_pragma},
    {"varlocate", varlocate_pragma},
}};

}  // namespace

void line_directive() {
    if (directive_token() != CONSTANT) {
        report_message(1037);
        return;
    }
    // The line after the directive gets the number written. The subtraction
    // wraps rather than overflows for numbers beyond the line's range.
    set_current_line(static_cast<int32_t>(literal_value() - 1u));
    directive_advance();
    if (directive_token() == STRING_LITERAL) {
        // Kept whole, like an included file's name: no length limit.
        set_current_file_name(yylval.string);
        directive_advance();
    }
    if (!at_newline()) report_message(1027, "#line");
}

void pragma_directive() {
    if (directive_token() != IDENTIFIER) {
        report_message(2007, shown_token_text().c_str());
        drop_rest_of_line();
        return;
    }
    std::string_view word = token_text();
    for (const PragmaWord& p : pragma_words) {
        if (p.word == word) {
            p.reader();
            return;
        }
    }
    report_message(2007, std::string(word).c_str());
    drop_rest_of_line();
}

void install_pragma_handlers(const PragmaTarget& pragma_target) {
    target = pragma_target;
    idata_state = {};
    udata_state = {};
    set_line_directive_handler(line_directive);
    set_pragma_directive_handler(pragma_directive);
}

int32_t idata_bank() { return idata_state.bank; }
uint8_t idata_bank_type() { return idata_state.bank_type; }
int32_t udata_bank() { return udata_state.bank; }
uint8_t udata_bank_type() { return udata_state.bank_type; }
