// Input sources: the stack the scanner reads its characters from.
//
// At the bottom is the current file (the main source or an include file);
// above it, while macros are expanded, the replacement texts of macros and
// the token texts of macro arguments. read_source_char delivers the next
// character: from the top macro or argument record while there is one,
// otherwise from the current file, with trigraphs and backslash-newline
// continuations folded (CR LF line ends arrive as one newline).
//
// A file is read piece by piece through a window of fixed size, so a long
// source costs no more memory than a short one. Entering an include
// file saves the scanner's per-file state and the current file name in the
// file's record; leaving it restores both, so the including file goes on
// exactly where its scanner stopped.
//
// Hooks for the object layer: it is told when an include file begins (its
// full name and the line of the include directive) and when a file ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct MacroBody;

// The size of a file's window.
constexpr std::size_t input_window_size = 65536;

// Opens the main source file (by its absolute name) as the current file;
// false when it cannot be read.
bool open_main_source(const std::string& absolute_name);
// Releases every input source and the expansion stacks.
void close_input_sources();

// The next character, or -1 at the end of the current file.
int read_source_char();

// Enters an include file: searches it (1010 when not found), reads it (1011
// when it cannot be read or when include files nest deeper than
// max_include_depth), tells the object layer, and pushes it. Returns true
// when the file was entered.
constexpr int max_include_depth = 200;
bool open_include(const std::string& name, bool quoted);

// Macro expansion: push a macro's replacement text (read as the text, one
// blank, then `tail`: the characters the scanner had already read past the
// invocation), with its arguments; the macro's name goes on the stack of
// macros being expanded until the record is used up.
void push_macro_source(const std::string& name, std::shared_ptr<const MacroBody> body,
                       std::vector<std::vector<std::string>> arguments, std::string tail);
// Parameter substitution: push argument `index` of the top macro record
// (its token texts, each followed by a blank, then one more blank).
void push_argument_source(std::size_t index);

// Pops the top record; true when there was none (the end of all input).
// Leaving a file restores the including file's scanner state.
bool pop_input_source();

// The macro whose replacement text is being read right now (the top record
// is its macro record, still in its text), or null.
const MacroBody* macro_text_being_read();
// True when `name` is a macro whose expansion is in progress.
bool macro_is_expanding(std::string_view name);
// The number of include files entered and not yet left.
int include_depth();

// Object-layer hooks (default: nothing).
using SourceFileBeginHook = void (*)(const std::string& full_name, uint16_t include_line);
using SourceFileEndHook = void (*)();
void set_source_file_hooks(SourceFileBeginHook begin, SourceFileEndHook end);
void notify_source_file_end();

// The fast path of read_source_char for the scanner's inner loop: a plain
// character of the current file with no macro record above it is taken
// directly; everything else goes through read_source_char.
namespace input_detail {
extern const char* file_cursor;
extern const char* file_limit;
extern int expansion_depth;
}  // namespace input_detail

inline int next_source_char() {
    using namespace input_detail;
    if (expansion_depth == 0 && file_cursor < file_limit) {
        unsigned char c = static_cast<unsigned char>(*file_cursor);
        if (c != '?' && c != '\\') {
            ++file_cursor;
            return c;
        }
    }
    return read_source_char();
}
