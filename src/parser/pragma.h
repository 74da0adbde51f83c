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
#pragma once

#include <cstdint>

// Reader of "#line number ["file"]".
void line_directive();
// Reader of "#pragma word ...".
void pragma_directive();

// Installs both readers in the preprocessor and resets the section bank
// state to "not known" (bank -1, SFR_BANK) for a new compilation.
void install_pragma_handlers();

// The bank of the current initialized-data section (-1 when not known) and
// its bank type (SFR_BANK or GPR_BANK), set by "#pragma idata".
int32_t idata_bank();
uint8_t idata_bank_type();
// The same for the current uninitialized-data section ("#pragma udata").
int32_t udata_bank();
uint8_t udata_bank_type();
