// Input sources (see input.h).
//
// The stack is a vector of records; the current file lives outside it (its
// open handle, its window of bytes and read position), and a file record
// holds the including file's, with its name and scanner state. The position
// of the current file is kept as two pointers (input_detail) so that the
// scanner's fast path can read plain characters without a call.
//
// A file is read through a window of input_window_size bytes, not whole: memory
// stays the same however long the source is. The window is refilled when
// fewer than `look_ahead` characters are left in it, which is as far as a
// trigraph followed by a continuation looks; the scanner's fast path stops
// at the window's end and leaves the rest to read_file_char, which
// refills. CR LF pairs are folded as each piece arrives; a CR that ends a
// piece is held back until the next one shows what follows it.
#include "source/input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/host.h"
#include "source/include_search.h"
#include "source/macro.h"
#include "source/position.h"
#include "source/scanner.h"
#include "support/cerror.h"

namespace input_detail {
const char* file_cursor = nullptr;
const char* file_limit = nullptr;
int expansion_depth = 0;
}  // namespace input_detail

namespace {

using namespace input_detail;

enum SourceKind : uint8_t { FILE_SOURCE = 0, MACRO_SOURCE = 1, ARGUMENT_SOURCE = 2 };

// '?' '?' '/' '\n' and the character after the continuation.
constexpr std::size_t look_ahead = 5;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One open file: bytes [0, valid) of the window are folded text, from
// `position` on not yet read; [valid, held) is a CR held back.
struct FileText {
    std::unique_ptr<std::FILE, FileCloser> handle;
    std::string name;
    std::vector<char> bytes;
    std::size_t position = 0;
    std::size_t valid = 0;
    std::size_t held = 0;
    bool at_end = true;
};

struct InputSource {
    SourceKind kind = FILE_SOURCE;
    // FILE_SOURCE: the including file.
    FileText file;
    std::string file_name;
    ScannerState scanner;
    // MACRO_SOURCE.
    std::shared_ptr<const MacroBody> body;
    std::vector<std::vector<std::string>> arguments;
    std::string tail;
    std::size_t text_position = 0;
    bool text_done = false;  // the blank after the text was delivered
    std::size_t tail_position = 0;
    // ARGUMENT_SOURCE: argument `argument` of the macro record below.
    const std::vector<std::string>* tokens = nullptr;
    std::size_t token_index = 0;
    std::size_t char_index = 0;
};

FileText current_file;
std::vector<InputSource> input_stack;
std::vector<std::string> expanding_macros;
int file_depth = 0;
SourceFileBeginHook begin_hook = nullptr;
SourceFileEndHook end_hook = nullptr;

void sync_cursor() {
    file_cursor = current_file.bytes.data() + current_file.position;
    file_limit = current_file.bytes.data() + current_file.valid;
}

void save_cursor() { current_file.position = static_cast<std::size_t>(file_cursor - current_file.bytes.data()); }

// Folds every CR LF of the `size` bytes at `text` to LF in place, moving
// the runs between them down with memmove; returns the new size.
std::size_t fold_crlf(char* text, std::size_t size) {
    char* const end = text + size;
    char* to = text;
    const char* from = text;
    while (from < end) {
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
        if (!cr) cr = end;
        // The run up to the CR, and the CR itself unless a LF follows it.
        std::size_t run = static_cast<std::size_t>(cr - from);
        if (cr < end && !(cr + 1 < end && cr[1] == '\n')) ++run;
        if (to != from) std::memmove(to, from, run);
        to += run;
        from = cr < end ? cr + 1 : end;
    }
    return static_cast<std::size_t>(to - text);
}

// Moves the unread rest of a file's window to its front and reads on until
// `look_ahead` characters are there or the file has ended; false when
// reading failed.
bool fill_window(FileText& f) {
    const std::size_t kept = f.held - f.position;
    if (f.position > 0) std::memmove(f.bytes.data(), f.bytes.data() + f.position, kept);
    f.valid -= f.position;
    f.held = kept;
    f.position = 0;
    while (!f.at_end && f.valid < look_ahead) {
        std::size_t n = std::fread(f.bytes.data() + f.held, 1, f.bytes.size() - f.held, f.handle.get());
        if (n == 0) {
            if (std::ferror(f.handle.get())) return false;
            f.at_end = true;
            f.handle.reset();
        }
        f.held = f.valid + fold_crlf(f.bytes.data() + f.valid, f.held + n - f.valid);
        f.valid = f.held;
        if (!f.at_end && f.bytes[f.valid - 1] == '\r') --f.valid;
    }
    return true;
}

// The current file's window is refilled. A file that fails while it is read
// stops the compilation: compiling the part that was read would report a
// truncated file as compiled.
void refill_window() {
    save_cursor();
    if (!fill_window(current_file)) {
        sync_cursor();
        report_message(103, current_file.name.c_str());
    }
    sync_cursor();
}

// Opens a file and reads its first window. Only regular files are read: a
// device or a pipe may never end.
bool load_file(const std::string& name, FileText& out) {
    if (!host::is_regular_file(name)) return false;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    // The window is the handle's only buffer.
    std::setvbuf(f, nullptr, _IONBF, 0);
    FileText text;
    text.handle.reset(f);
    text.name = name;
    text.bytes.resize(input_window_size);
    text.at_end = false;
    if (!fill_window(text)) return false;
    out = std::move(text);
    return true;
}

// The trigraph replacement of a third character, or 0.
char trigraph(char c) {
    switch (c) {
    case '=': return '#';
    case '(': return '[';
    case ')': return ']';
    case '\'': return '^';
    case '!': return '|';
    case '<': return '{';
    case '>': return '}';
    case '-': return '~';
    case '/': return '\\';
    default: return 0;
    }
}

int read_file_char() {
    if (static_cast<std::size_t>(file_limit - file_cursor) < look_ahead && !current_file.at_end) refill_window();
    if (file_cursor >= file_limit) return -1;
    char c = *file_cursor++;
    if (c == '?') {
        if (file_limit - file_cursor >= 2 && file_cursor[0] == '?') {
            char t = trigraph(file_cursor[1]);
            if (t) {
                file_cursor += 2;
                c = t;
            }
        }
        if (c != '\\') return static_cast<unsigned char>(c);
    }
    if (c == '\\') {
        if (file_cursor < file_limit && *file_cursor == '\n') {
            ++file_cursor;
            advance_current_line(1);
            if (file_cursor >= file_limit) return -1;
            return static_cast<unsigned char>(*file_cursor++);
        }
        return '\\';
    }
    return static_cast<unsigned char>(c);
}

void pop_expansion() {
    input_stack.pop_back();
    --expansion_depth;
}

}  // namespace

bool open_main_source(const std::string& absolute_name) {
    close_input_sources();
    if (!load_file(absolute_name, current_file)) return false;
    sync_cursor();
    return true;
}

void close_input_sources() {
    input_stack.clear();
    expanding_macros.clear();
    expansion_depth = 0;
    file_depth = 0;
    current_file = FileText{};
    sync_cursor();
}

int read_source_char() {
    while (expansion_depth > 0) {
        if (input_stack.empty()) report_message(999, "Input source stack underflow");
        InputSource& top = input_stack.back();
        if (top.kind == MACRO_SOURCE) {
            const std::string& text = top.body->text;
            if (top.text_position < text.size()) return static_cast<unsigned char>(text[top.text_position++]);
            if (!top.text_done) {
                top.text_done = true;
                return ' ';
            }
            if (top.tail_position < top.tail.size()) {
                int c = static_cast<unsigned char>(top.tail[top.tail_position++]);
                if (top.tail_position == top.tail.size()) pop_input_source();
                return c;
            }
            pop_input_source();
            continue;
        }
        if (top.kind == ARGUMENT_SOURCE) {
            const std::vector<std::string>& tokens = *top.tokens;
            if (top.token_index < tokens.size()) {
                const std::string& token = tokens[top.token_index];
                if (top.char_index < token.size()) return static_cast<unsigned char>(token[top.char_index++]);
                ++top.token_index;
                top.char_index = 0;
                return ' ';
            }
            pop_input_source();
            return ' ';
        }
        report_message(102);
    }
    return read_file_char();
}

bool open_include(const std::string& name, bool quoted) {
    std::optional<std::string> full = find_include_file(name, quoted);
    if (!full) {
        report_message(1010, name.c_str());
        return false;
    }
    FileText text;
    if (file_depth >= max_include_depth || !load_file(*full, text)) {
        report_message(1011, full->c_str());
        return false;
    }
    if (begin_hook) begin_hook(*full, static_cast<uint16_t>(current_line() & 0xFFFF));

    InputSource record;
    record.kind = FILE_SOURCE;
    save_cursor();
    record.file = std::move(current_file);
    record.file_name = current_file_name();
    save_scanner_state(record.scanner);
    input_stack.push_back(std::move(record));
    ++file_depth;

    current_file = std::move(text);
    sync_cursor();
    set_current_file_name(*full);
    reset_scanner_state();
    return true;
}

void push_macro_source(const std::string& name, std::shared_ptr<const MacroBody> body,
                       std::vector<std::vector<std::string>> arguments, std::string tail) {
    InputSource record;
    record.kind = MACRO_SOURCE;
    record.body = std::move(body);
    record.arguments = std::move(arguments);
    record.tail = std::move(tail);
    input_stack.push_back(std::move(record));
    expanding_macros.push_back(name);
    ++expansion_depth;
}

void push_argument_source(std::size_t index) {
    QRN_CHECK(!input_stack.empty() && input_stack.back().kind == MACRO_SOURCE, "input");
    QRN_CHECK(index < input_stack.back().arguments.size(), "input");
    InputSource record;
    record.kind = ARGUMENT_SOURCE;
    // The macro record stays below this one until the argument is used up,
    // and moving records keeps the argument vectors' storage in place.
    record.tokens = &input_stack.back().arguments[index];
    input_stack.push_back(std::move(record));
    ++expansion_depth;
}

bool pop_input_source() {
    if (input_stack.empty()) return true;
    InputSource& top = input_stack.back();
    switch (top.kind) {
    case FILE_SOURCE: {
        current_file = std::move(top.file);
        sync_cursor();
        set_current_file_name(std::move(top.file_name));
        ScannerState state = std::move(top.scanner);
        input_stack.pop_back();
        --file_depth;
        restore_scanner_state(std::move(state));
        break;
    }
    case MACRO_SOURCE:
        if (!expanding_macros.empty()) expanding_macros.pop_back();
        pop_expansion();
        break;
    case ARGUMENT_SOURCE:
        pop_expansion();
        break;
    }
    return false;
}

const MacroBody* macro_text_being_read() {
    if (expansion_depth == 0 || input_stack.empty()) return nullptr;
    const InputSource& top = input_stack.back();
    if (top.kind != MACRO_SOURCE || top.tail_position > 0) return nullptr;
    return top.body.get();
}

bool macro_is_expanding(std::string_view name) {
    for (const std::string& m : expanding_macros)
        if (m == name) return true;
    return false;
}

int include_depth() { return file_depth; }

void set_source_file_hooks(SourceFileBeginHook begin, SourceFileEndHook end) {
    begin_hook = begin;
    end_hook = end;
}

void notify_source_file_end() {
    if (end_hook) end_hook();
}
