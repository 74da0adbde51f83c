// The lexer: tokens for the parser, the directive readers, the pragma reader
// and the inline assembler.
//
// yylex() returns the next token number (source/tokens.h): 0 at the end of
// all input, -1 after a macro invocation left unfinished at the end of the
// input. The token's value is in `yylval`; its text, exactly as scanned, is
// token_text(). The scanner performs the preprocessing inside its rules: a
// '#' first on a line starts a directive (preprocessor.h), identifiers that
// name macros are expanded, tokens of skipped conditional groups are
// dropped, and literals are converted to their values.
//
// Tokens are matched by longest match, ties going to the earlier rule. The
// scanner holds the current token and the characters it has read past it
// (the look-ahead) in one buffer of at most 511 characters; a longer token
// ends the program ("yylex: Token buffer overflow" on standard error, exit
// status 1), as does pushing a character back into a full buffer.
//
// Start conditions: INITIAL (newlines are white space), LINE (while a
// directive line is read; a newline is the token 10, and the end of a file
// ends the line with that token too) and DIRECTIVE (right after the '#').
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "semantic/constexpr.h"
#include "source/tokens.h"
#include "support/list.h"

struct Symbol;
struct MachineInstruction;

// The value of a token.
struct TokenValue {
    int character = 0;         // single-character tokens: the character
    ConstValue constant;       // CONSTANT and FLOAT_CONSTANT
    std::string string;        // STRING_LITERAL: escapes converted, NULs kept
    Symbol* symbol = nullptr;  // IDENTIFIER and TYPE_NAME: the symbol found, or null
    // ASM_BEGIN: the block the inline assembler read (owned by the receiver,
    // who takes it and leaves null); null while no inline assembler is
    // installed. A block nobody takes (read where no statement can hold it,
    // as in a macro's arguments) is released by release_unclaimed_assembly.
    List<MachineInstruction>* assembly = nullptr;
};

extern TokenValue yylval;

int yylex();
inline int next_token() { return yylex(); }

// The current token's text as scanned (for __LINE__ the line number).
std::string_view token_text();
// The last identifier's name and the line it was read on.
const std::string& last_identifier();
int32_t last_identifier_line();

// Raw input for comments, the angle-bracket include name and the inline
// assembler: the next character from the look-ahead and then the sources,
// counting newlines into the current line; 0 at the end of the input.
int read_raw_char();
// Puts a character back in front of the look-ahead (a newline is taken off
// the current line).
void unread_char(int c);

// For the preprocessor: read_raw_char with -1 at the end of the input, and
// the look-ahead taken out of the buffer (the characters already read past
// the current token), which becomes the tail of a macro expansion.
int read_raw_input();
std::string take_lookahead();

enum StartCondition : uint8_t { INITIAL_CONDITION, LINE_CONDITION, DIRECTIVE_CONDITION };
StartCondition start_condition();
void set_start_condition(StartCondition condition);

// Lexer flags.
bool lexer_skipping();  // tokens of a skipped group are dropped (except in LINE)
void set_lexer_skipping(bool on);
bool literal_identifier();  // identifiers are returned as IDENTIFIER, unexpanded
void set_literal_identifier(bool on);
bool in_macro_definition();
void set_in_macro_definition(bool on);
bool in_assembly();
void set_in_assembly(bool on);

// Scope lookup for the identifier rule: whether a name is declared, whether
// it names a typedef, and its Symbol. Until a hook is installed nothing is
// found.
struct SymbolLookup {
    bool found = false;
    bool is_typedef = false;
    Symbol* symbol = nullptr;
};
using SymbolLookupHook = SymbolLookup (*)(std::string_view name);
void set_symbol_lookup(SymbolLookupHook hook);

// The inline assembler: called at "#asm" or "_asm" with in_assembly set; it
// reads the whole block through the lexer, up to and including the closing
// "#endasm"/"_endasm", and stores the block in value.assembly. Without a
// reader the block is read to its end and the value is empty.
using AssemblyBlockReader = void (*)(TokenValue& value);
void set_assembly_block_reader(AssemblyBlockReader reader);

// The per-file part of the scanner's state, saved around include files.
struct ScannerState {
    std::string buffer;  // the current token followed by the look-ahead
    int token_length = 0;
    int previous_char = '\n';
    StartCondition condition = INITIAL_CONDITION;
    int32_t line = 1;
};
void save_scanner_state(ScannerState& state);
void restore_scanner_state(ScannerState&& state);
// A fresh file: line 1, empty buffer, INITIAL, as after a newline.
void reset_scanner_state();
// Resets every lexer flag and the buffer for a new compilation.
void reset_lexer();
// Releases an assembly block left in yylval that no receiver took (done
// before the next block is stored, by reset_lexer and at the end of the
// compilation).
void release_unclaimed_assembly();
