// Line directives and pragmas: the two directives that talk to the rest of
// the compiler rather than to the preprocessor.
//
// The lexer calls the readers below right after the directive's name, in
// the LINE start condition (a newline is a token). They take their tokens
// through the directive look-ahead of the preprocessor and stop at the
// first token that does not fit; tokens of the line they leave unread are
// scanned as program text afterwards.
//
// "#line" sets the line (and optionally the file name) that diagnostics and
// line-number records show. "#pragma" controls the listing records, selects
// the current code, initialized-data, uninitialized-data and
// program-memory-data sections of the object layer, and fixes the
// data-memory bank of variables. The bank that the current data sections
// imply is kept here and read by the declarations when a static object is
// defined.
//
// What the pragmas change outside the front end (the object layer's listing
// records and current sections, the temporary area of code generation) they
// reach through a PragmaTarget, which the driver fills when it installs the
// readers; the parser itself knows neither layer.
#pragma once

#include <cstdint>

struct Symbol;

struct PragmaTarget {
    // "#pragma list" / "nolist" at a line.
    void (*listing)(bool on, int32_t line) = nullptr;
    // Makes a section current (kind: machine/sections.h). Returns 1, or 0
    // with the number of the message that explains a refusal (0: refused
    // silently) in `message`.
    int (*select_section)(const char* name, int kind, bool shared, bool overlay, bool has_address,
                          uint32_t address, int& message) = nullptr;
    // The symbol "#pragma varlocate" means by "_tmpvar" (null: none yet).
    Symbol* (*temporary_area)() = nullptr;
};

// Reader of "#line number ["file"]".
void line_directive();
// Reader of "#pragma word ...".
void pragma_directive();

// Installs both readers in the preprocessor with the target their pragmas
// act on (a null entry: that effect is dropped) and resets the section bank
// state to "not known" (bank -1, SFR_BANK) for a new compilation.
void install_pragma_handlers(const PragmaTarget& target = PragmaTarget{});

// The bank of the current initialized-data section (-1 when not known) and
// its bank type (SFR_BANK or GPR_BANK), set by "#pragma idata".
int32_t idata_bank();
uint8_t idata_bank_type();
// The same for the current uninitialized-data section ("#pragma udata").
int32_t udata_bank();
uint8_t udata_bank_type();
