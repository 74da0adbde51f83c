// The lexer (see scanner.h).
//
// A hand-written scanner that gives the token a longest-match, first-rule
// scanner would give. Characters are pulled into one buffer holding the
// current token and the look-ahead (characters read past it); each scan
// drops the previous token (counting its newlines into the current line)
// and matches the next one at the front of the buffer. Characters come
// through next_source_char, whose fast path reads the current file
// directly, so the inner loops make no call and no allocation per
// character; runs of identifier characters and blanks are copied from the
// file in one pass when nothing is buffered past them. Either way the
// scanner reads exactly as far ahead as one character at a time would.
// The buffer is a fixed array with a moving start; it is compacted only
// when its end reaches the array's end.
#include "source/scanner.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "machine/instruction.h"
#include "source/input.h"
#include "source/keywords.h"
#include "source/literals.h"
#include "source/position.h"
#include "source/preprocessor.h"
#include "support/cerror.h"

TokenValue yylval;

namespace {

constexpr int token_limit = 511;  // the token and its look-ahead
constexpr int buffer_capacity = 4096;
constexpr int CONTINUE_SCAN = -2;  // an action that returns no token
constexpr int max_blank_run = 64;  // blanks taken as one token at most

enum CharClass : uint8_t { LETTER = 1, DIGIT = 2, HEX = 4, BLANK = 8, SPACE = 16 };

constexpr auto make_classes() {
    std::array<uint8_t, 257> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c + 1] |= LETTER;
    for (int c = 'A'; c <= 'Z'; ++c) t[c + 1] |= LETTER;
    t['_' + 1] |= LETTER;
    for (int c = '0'; c <= '9'; ++c) t[c + 1] |= DIGIT | HEX;
    for (int c = 'a'; c <= 'f'; ++c) t[c + 1] |= HEX;
    for (int c = 'A'; c <= 'F'; ++c) t[c + 1] |= HEX;
    t[' ' + 1] |= BLANK;
    t['\t' + 1] |= BLANK;
    t['\v' + 1] |= BLANK;
    for (int c : {' ', '\t', '\v', '\f'}) t[c + 1] |= SPACE;  // a run of them is one token
    return t;
}
// Indexed by character + 1, so that -1 (end of input) has no class.
constexpr std::array<uint8_t, 257> char_class = make_classes();

inline bool has_class(int c, uint8_t cls) { return (char_class[c + 1] & cls) != 0; }
inline bool is_ident_char(int c) { return has_class(c, LETTER | DIGIT); }
inline bool is_digit(int c) { return has_class(c, DIGIT); }
inline bool is_int_suffix(int c) { return c == 'u' || c == 'U' || c == 'l' || c == 'L'; }
inline bool is_float_suffix(int c) { return c == 'f' || c == 'F' || c == 'l' || c == 'L'; }

struct Scanner {
    char buf[buffer_capacity];
    int start = 0;  // the current token begins here
    int end = 0;    // one past the last buffered character
    int tok = 0;    // length of the current token
    int tok_lines = 0;  // newlines in the current token
    int prev = '\n';
    StartCondition condition = INITIAL_CONDITION;
    bool skipping = false;
    bool literal = false;
    bool in_define = false;
    bool in_asm = false;
    bool input_finished = false;
    bool has_override = false;
    std::string override_text;
    std::string last_ident;
    int32_t last_ident_line = 0;
};

Scanner s;
SymbolLookupHook lookup_hook = nullptr;
AssemblyBlockReader assembly_reader = nullptr;

[[noreturn]] void buffer_overflow(const char* what) {
    std::fflush(stdout);
    std::fprintf(stderr, "yylex: %s\n", what);
    throw ProgramExit{1};
}

void compact() {
    std::memmove(s.buf, s.buf + s.start, static_cast<std::size_t>(s.end - s.start));
    s.end -= s.start;
    s.start = 0;
}

// Reads one more character into the buffer; false at the end of input.
// The end is read once and written before the character: a store into the
// buffer could alias the scanner's fields and force them to be read again.
bool fill() {
    int c = next_source_char();
    if (c < 0) return false;
    int end = s.end;
    if (end - s.start >= token_limit) buffer_overflow("Token buffer overflow");
    if (end == buffer_capacity) {
        compact();
        end = s.end;
    }
    s.end = end + 1;
    s.buf[end] = static_cast<char>(c);
    return true;
}

// The character i places after the token start, or -1 past the input.
inline int peek(int i) {
    while (s.end - s.start <= i)
        if (!fill()) return -1;
    return static_cast<unsigned char>(s.buf[s.start + i]);
}

// A fast start for the loop `while (i < limit && has_class(peek(i), cls))
// ++i;` when every buffered character is behind i and the next ones come
// from the current file with no macro record above it: the characters the
// loop would read one at a time (the run and the one after it) are copied
// in one pass over local positions (a store into the buffer could alias the
// scanner's fields and force reloads), as far as the buffer has room
// without compaction and within the token limit, and up to a '?' or a
// backslash (no class holds them). Returns i moved past the copied part of
// the run; the loop finishes it, reading any rest the general way.
inline int copy_run(int i, uint8_t cls, int limit) {
    using namespace input_detail;
    const int end = s.end;
    if (i != end - s.start || expansion_depth != 0) return i;
    const char* const from = file_cursor;
    const int room = std::min(s.start + token_limit, buffer_capacity) - end;
    const std::ptrdiff_t most = std::min<std::ptrdiff_t>({file_limit - from, room, limit - i});
    char* const to = s.buf + end;
    std::ptrdiff_t copied = 0;
    int run = 0;
    while (copied < most) {
        unsigned char c = static_cast<unsigned char>(from[copied]);
        if (c == '?' || c == '\\') break;
        to[copied++] = static_cast<char>(c);
        if (!has_class(c, cls)) break;
        ++run;
    }
    s.end = end + static_cast<int>(copied);
    file_cursor = from + copied;
    return i + run;
}

void add_lines(int32_t n) {
    if (n) advance_current_line(n);
}

void drop_token() {
    s.has_override = false;
    if (s.tok == 0) return;
    add_lines(s.tok_lines);
    s.start += s.tok;
    s.tok = 0;
    s.tok_lines = 0;
    if (s.start == s.end) s.start = s.end = 0;
}

// Makes the first `length` characters the current token. Only a newline
// token and quoted literals can hold newlines; they are accepted through
// accept_counting_lines.
inline void accept(int length) {
    s.tok = length;
    s.tok_lines = 0;
    s.prev = static_cast<unsigned char>(s.buf[s.start + length - 1]);
}

int newlines_in(const char* p, int length) {
    int newlines = 0;
    for (const char* e = p + length; p < e; ++p) newlines += *p == '\n';
    return newlines;
}

void accept_counting_lines(int length) {
    accept(length);
    s.tok_lines = newlines_in(s.buf + s.start, length);
}

void set_override(std::string text) {
    s.override_text = std::move(text);
    s.has_override = true;
}

inline bool dropped() { return s.skipping && s.condition != LINE_CONDITION; }

// -1 at the end of input.
int raw_char() {
    int c;
    int look = s.start + s.tok;
    if (look < s.end) {
        c = static_cast<unsigned char>(s.buf[look]);
        std::memmove(s.buf + look, s.buf + look + 1, static_cast<std::size_t>(s.end - look - 1));
        --s.end;
    } else {
        c = next_source_char();
    }
    if (c == '\n') add_lines(1);
    return c;
}

// Length of an exponent ([eE][+-]?digits) at i, or 0.
int exponent_length(int i) {
    int c = peek(i);
    if (c != 'e' && c != 'E') return 0;
    int j = i + 1;
    if (peek(j) == '+' || peek(j) == '-') ++j;
    int digits = 0;
    while (is_digit(peek(j + digits))) ++digits;
    return digits ? j + digits - i : 0;
}

// Longest numeric token at the front (the first character is a digit, or a
// '.' followed by a digit). Sets `floating` for the floating rules.
int number_length(bool& floating) {
    floating = false;
    int c0 = peek(0);
    if (c0 == '0') {
        int x = peek(1);
        if ((x == 'x' || x == 'X') && has_class(peek(2), HEX)) {
            int i = 3;
            while (has_class(peek(i), HEX)) ++i;
            while (is_int_suffix(peek(i))) ++i;
            return i;
        }
        if ((x == 'b' || x == 'B') && (peek(2) == '0' || peek(2) == '1')) {
            int i = 3;
            while (peek(i) == '0' || peek(i) == '1') ++i;
            while (is_int_suffix(peek(i))) ++i;
            return i;
        }
    }
    int digits = 0;
    while (is_digit(peek(digits))) ++digits;
    // Most constants are plain digits: nothing below can make them longer.
    if (int next = peek(digits); digits > 0 && next != '.' && next != 'e' && next != 'E' && !is_int_suffix(next))
        return digits;
    int best = 0;
    if (digits > 0) {
        best = digits;
        while (is_int_suffix(peek(best))) ++best;
        if (int e = exponent_length(digits)) {
            int len = digits + e + (is_float_suffix(peek(digits + e)) ? 1 : 0);
            if (len > best) {
                best = len;
                floating = true;
            }
        }
    }
    if (peek(digits) == '.') {
        int fraction = 0;
        while (is_digit(peek(digits + 1 + fraction))) ++fraction;
        if (digits > 0 || fraction > 0) {
            int len = digits + 1 + fraction;
            len += exponent_length(len);
            if (is_float_suffix(peek(len))) ++len;
            if (len > best) {
                best = len;
                floating = true;
            }
        }
    }
    return best;
}

// Length of a quoted literal starting at `at` (closing quote included), or
// 0 when none matches. A character constant needs at least one character.
int quoted_length(int at, int quote, bool need_one) {
    int i = at + 1, n = 0;
    for (;;) {
        int c = peek(i);
        if (c < 0) return 0;
        if (c == quote) return (need_one && n == 0) ? 0 : i + 1 - at;
        if (c == '\\') {
            int next = peek(i + 1);
            if (next < 0 || next == '\n') return 0;
            i += 2;
        } else {
            ++i;
        }
        ++n;
    }
}

void default_assembly_reader(TokenValue& value) {
    for (;;) {
        int t = yylex();
        if (t == ASM_END || t <= 0) break;
    }
    value.assembly = nullptr;
}

// Rules 10 and 11: the opening word of an assembly block.
int assembly_start(bool directive_form) {
    if (directive_form) s.condition = INITIAL_CONDITION;
    if (s.in_define) return ASM_WORD;
    if (dropped()) return CONTINUE_SCAN;
    s.in_asm = true;
    TokenValue block;
    (assembly_reader ? assembly_reader : default_assembly_reader)(block);
    s.in_asm = false;
    release_unclaimed_assembly();
    yylval.assembly = block.assembly;
    set_override(directive_form ? "#asm" : "_asm");
    return ASM_BEGIN;
}

// Rules 12 and 13.
int assembly_end(bool directive_form) {
    s.in_asm = false;
    if (directive_form) s.condition = INITIAL_CONDITION;
    return dropped() ? CONTINUE_SCAN : ASM_END;
}

int directive_name_rule(std::string_view name) {
    struct Name {
        std::string_view text;
        int rule;
    };
    static constexpr Name names[] = {
        {"undef", UNDEF_RULE}, {"ifndef", IFNDEF_RULE},   {"ifdef", IFDEF_RULE},   {"if", IF_RULE},
        {"else", ELSE_RULE},   {"endif", ENDIF_RULE},     {"elif", ELIF_RULE},     {"include", INCLUDE_RULE},
        {"error", ERROR_RULE}, {"asm", 10},               {"_asm", 11},            {"endasm", 12},
        {"_endasm", 13},       {"define", DEFINE_RULE},   {"line", LINE_RULE},     {"pragma", PRAGMA_RULE},
    };
    for (const Name& n : names)
        if (n.text == name) return n.rule;
    return 18;
}

// An identifier right after '#'.
int directive_identifier(int length) {
    std::string_view name(s.buf + s.start, static_cast<std::size_t>(length));
    accept(length);
    int rule = directive_name_rule(name);
    if (rule <= ELIF_RULE) {
        int i = length;
        while (peek(i) == ' ' || peek(i) == '\t') ++i;
        accept(i);
    }
    switch (rule) {
    case 10: return assembly_start(true);
    case 11: return assembly_start(false);
    case 12: return assembly_end(true);
    case 13: return assembly_end(false);
    case 18: {
        std::string copy(name);
        unknown_directive(copy);
        return CONTINUE_SCAN;
    }
    default:
        run_directive(static_cast<DirectiveRule>(rule));
        return CONTINUE_SCAN;
    }
}

// Rules 20-22, 11, 13 and 25 outside DIRECTIVE.
int identifier(int length) {
    std::string_view name(s.buf + s.start, static_cast<std::size_t>(length));
    accept(length);
    if (name[0] == '_') {
        if (name == "__LINE__") {
            if (dropped()) return CONTINUE_SCAN;
            std::string number = std::to_string(current_line());
            yylval.constant = integer_constant_value(number);
            set_override(std::move(number));
            return CONSTANT;
        }
        if (name == "__FILE__") {
            if (dropped()) return CONTINUE_SCAN;
            yylval.string = current_file_name();
            return STRING_LITERAL;
        }
        if (name == "_asm") return assembly_start(false);
        if (name == "_endasm") return assembly_end(false);
    }
    if (s.condition == LINE_CONDITION && name == "defined") {
        s.literal = true;
        return DEFINED;
    }
    if (dropped()) return CONTINUE_SCAN;

    switch (expand_identifier(name)) {
    case MacroAction::EXPANDED: return CONTINUE_SCAN;
    case MacroAction::UNFINISHED: return -1;
    case MacroAction::NONE: break;
    }
    // The buffer is unchanged when nothing was expanded.
    int token = 0;
    if (s.in_asm) token = assembler_keyword_token(name);
    else if (!s.literal) token = c_keyword_token(name);
    if (token) return token;

    token = IDENTIFIER;
    yylval.symbol = nullptr;
    if ((s.in_asm || !s.literal) && lookup_hook) {
        SymbolLookup found = lookup_hook(name);
        if (found.found) {
            yylval.symbol = found.symbol;
            if (found.is_typedef) token = TYPE_NAME;
        }
    }
    s.last_ident.assign(name);
    s.last_ident_line = current_line();
    return token;
}

// The token for the characters at the front of the buffer, or CONTINUE_SCAN.
int match_token(int c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\v':
    case '\f': {
        // A run of blanks is one token. The run is cut short well inside
        // the buffer's limit, so it never reads further ahead than a scan
        // of one blank at a time would.
        int i = copy_run(1, SPACE, max_blank_run);
        while (i < max_blank_run && has_class(peek(i), SPACE)) ++i;
        accept(i);
        return CONTINUE_SCAN;
    }
    case '\n':
        accept(1);
        s.tok_lines = 1;
        if (s.condition == LINE_CONDITION) {
            yylval.character = '\n';
            return NEWLINE_TOKEN;
        }
        s.condition = INITIAL_CONDITION;  // ends an empty directive too
        return CONTINUE_SCAN;
    case '"': {
        int len = quoted_length(0, '"', false);
        if (!len) break;
        accept_counting_lines(len);
        if (dropped()) return CONTINUE_SCAN;
        yylval.string = string_literal_value(std::string_view(s.buf + s.start, static_cast<std::size_t>(len)));
        return STRING_LITERAL;
    }
    case '\'': {
        int len = quoted_length(0, '\'', true);
        if (!len) break;
        accept_counting_lines(len);
        if (dropped()) return CONTINUE_SCAN;
        yylval.constant = character_constant_value(std::string_view(s.buf + s.start, static_cast<std::size_t>(len)));
        return CONSTANT;
    }
    case '/': {
        int next = peek(1);
        if (next == '/') {
            accept(2);
            for (int r = raw_char(); r >= 0; r = raw_char()) {
                if (r == '\n') {
                    unread_char('\n');
                    break;
                }
            }
            return CONTINUE_SCAN;
        }
        if (next == '*') {
            accept(2);
            int before = 0;
            for (int r = raw_char(); r >= 0; r = raw_char()) {
                if (before == '*' && r == '/') break;
                before = r;
            }
            return CONTINUE_SCAN;
        }
        break;
    }
    case '.':
        if (is_digit(peek(1))) break;  // a floating constant
        if (peek(1) == '.' && peek(2) == '.') {
            accept(3);
            return dropped() ? CONTINUE_SCAN : ELLIPSIS;
        }
        break;
    default:
        break;
    }

    // Operators: the longest of the listed ones.
    int token = 0, length = 1;
    int c1 = peek(1);
    switch (c) {
    case '>':
        if (c1 == '>') {
            token = peek(2) == '=' ? RIGHT_ASSIGN : RIGHT_OP;
            length = token == RIGHT_ASSIGN ? 3 : 2;
        } else if (c1 == '=') {
            token = GE_OP, length = 2;
        }
        break;
    case '<':
        if (c1 == '<') {
            token = peek(2) == '=' ? LEFT_ASSIGN : LEFT_OP;
            length = token == LEFT_ASSIGN ? 3 : 2;
        } else if (c1 == '=') {
            token = LE_OP, length = 2;
        }
        break;
    case '+':
        if (c1 == '=') token = ADD_ASSIGN, length = 2;
        else if (c1 == '+') token = INC_OP, length = 2;
        break;
    case '-':
        if (c1 == '=') token = SUB_ASSIGN, length = 2;
        else if (c1 == '-') token = DEC_OP, length = 2;
        else if (c1 == '>') token = PTR_OP, length = 2;
        break;
    case '*': if (c1 == '=') token = MUL_ASSIGN, length = 2; break;
    case '/': if (c1 == '=') token = DIV_ASSIGN, length = 2; break;
    case '%': if (c1 == '=') token = MOD_ASSIGN, length = 2; break;
    case '&':
        if (c1 == '=') token = AND_ASSIGN, length = 2;
        else if (c1 == '&') token = AND_OP, length = 2;
        break;
    case '^': if (c1 == '=') token = XOR_ASSIGN, length = 2; break;
    case '|':
        if (c1 == '=') token = OR_ASSIGN, length = 2;
        else if (c1 == '|') token = OR_OP, length = 2;
        break;
    case '=': if (c1 == '=') token = EQ_OP, length = 2; break;
    case '!': if (c1 == '=') token = NE_OP, length = 2; break;
    default: break;
    }
    if (!token) {
        switch (c) {
        case ';': case '{': case '}': case ',': case ':': case '=': case '(': case ')':
        case '[': case ']': case '.': case '&': case '!': case '~': case '-': case '+':
        case '*': case '/': case '%': case '<': case '>': case '^': case '|': case '?':
        case '$':
            token = c;
            yylval.character = c;
            break;
        default:
            accept(1);  // any other character is dropped
            return CONTINUE_SCAN;
        }
    }
    accept(length);
    return dropped() ? CONTINUE_SCAN : token;
}

int scan_number() {
    bool floating = false;
    int len = number_length(floating);
    accept(len);
    if (dropped()) return CONTINUE_SCAN;
    std::string_view text(s.buf + s.start, static_cast<std::size_t>(len));
    if (floating) {
        yylval.constant = floating_constant_value(text);
        return FLOAT_CONSTANT;
    }
    yylval.constant = integer_constant_value(text);
    return CONSTANT;
}

}  // namespace

int yylex() {
    for (;;) {
        drop_token();
        int c = peek(0);
        if (c < 0) {
            if (s.condition == LINE_CONDITION) {
                // The end of a file ends a directive line.
                s.condition = INITIAL_CONDITION;
                s.prev = '\n';
                yylval.character = '\n';
                return NEWLINE_TOKEN;
            }
            bool finished = pop_input_source();
            if (!finished || !s.input_finished) notify_source_file_end();
            if (finished) {
                s.input_finished = true;
                return 0;
            }
            continue;
        }
        if (s.prev == '\n' && (c == '#' || has_class(c, BLANK))) {
            int i = c == '#' ? 0 : copy_run(1, BLANK, INT_MAX);
            while (has_class(peek(i), BLANK)) ++i;
            if (peek(i) == '#') {
                accept(i + 1);
                s.condition = DIRECTIVE_CONDITION;
                continue;
            }
            if (i > 0) {  // the indentation, as the blank rule would take it
                accept(i);
                continue;
            }
        }
        int token;
        if (has_class(c, LETTER)) {
            int len = copy_run(1, LETTER | DIGIT, INT_MAX);
            while (is_ident_char(peek(len))) ++len;
            if (len == 1 && c == 'L' && peek(1) == '\'') {
                if (int q = quoted_length(1, '\'', true)) {
                    accept_counting_lines(q + 1);
                    if (dropped()) continue;
                    yylval.constant =
                        character_constant_value(std::string_view(s.buf + s.start, static_cast<std::size_t>(q + 1)));
                    return CONSTANT;
                }
            }
            token = s.condition == DIRECTIVE_CONDITION ? directive_identifier(len) : identifier(len);
        } else if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
            token = scan_number();
        } else {
            token = match_token(c);
        }
        if (token != CONTINUE_SCAN) return token;
    }
}

std::string_view token_text() {
    if (s.has_override) return s.override_text;
    return std::string_view(s.buf + s.start, static_cast<std::size_t>(s.tok));
}

const std::string& last_identifier() { return s.last_ident; }
int32_t last_identifier_line() { return s.last_ident_line; }

int read_raw_input() { return raw_char(); }

std::string take_lookahead() {
    int look = s.start + s.tok;
    std::string text(s.buf + look, static_cast<std::size_t>(s.end - look));
    s.end = look;
    return text;
}

int read_raw_char() {
    int c = raw_char();
    return c < 0 ? 0 : c;
}

void unread_char(int c) {
    if (s.end - s.start >= token_limit + 1) buffer_overflow("Push-back buffer overflow");
    if (s.end == buffer_capacity) compact();
    int look = s.start + s.tok;
    std::memmove(s.buf + look + 1, s.buf + look, static_cast<std::size_t>(s.end - look));
    s.buf[look] = static_cast<char>(c);
    ++s.end;
    if (c == '\n') add_lines(-1);
}

StartCondition start_condition() { return s.condition; }
void set_start_condition(StartCondition condition) { s.condition = condition; }
bool lexer_skipping() { return s.skipping; }
void set_lexer_skipping(bool on) { s.skipping = on; }
bool literal_identifier() { return s.literal; }
void set_literal_identifier(bool on) { s.literal = on; }
bool in_macro_definition() { return s.in_define; }
void set_in_macro_definition(bool on) { s.in_define = on; }
bool in_assembly() { return s.in_asm; }
void set_in_assembly(bool on) { s.in_asm = on; }

void set_symbol_lookup(SymbolLookupHook hook) { lookup_hook = hook; }
void set_assembly_block_reader(AssemblyBlockReader reader) { assembly_reader = reader; }

void save_scanner_state(ScannerState& state) {
    state.buffer.assign(s.buf + s.start, static_cast<std::size_t>(s.end - s.start));
    state.token_length = s.tok;
    state.previous_char = s.prev;
    state.condition = s.condition;
    state.line = current_line();
}

void restore_scanner_state(ScannerState&& state) {
    std::memcpy(s.buf, state.buffer.data(), state.buffer.size());
    s.start = 0;
    s.end = static_cast<int>(state.buffer.size());
    s.tok = state.token_length;
    s.tok_lines = newlines_in(s.buf, s.tok);
    s.prev = state.previous_char;
    s.condition = state.condition;
    s.has_override = false;
    set_current_line(state.line);
}

void reset_scanner_state() {
    s.start = s.end = s.tok = s.tok_lines = 0;
    s.prev = '\n';
    s.condition = INITIAL_CONDITION;
    s.has_override = false;
    set_current_line(1);
}

void reset_lexer() {
    reset_scanner_state();
    s.skipping = s.literal = s.in_define = s.in_asm = false;
    s.input_finished = false;
    s.last_ident.clear();
    s.last_ident_line = 0;
    release_unclaimed_assembly();
    yylval = TokenValue{};
}

void release_unclaimed_assembly() { delete std::exchange(yylval.assembly, nullptr); }
