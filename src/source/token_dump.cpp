// The -E output (see token_dump.h).
#include "source/token_dump.h"

#include <memory>
#include <utility>

#include "machine/instruction.h"

#include <string>

#include "source/position.h"
#include "source/scanner.h"

namespace {

// The tokens of the line being written, not yet ended.
struct PendingLine {
    std::FILE* out = nullptr;
    std::string text;
    int32_t line = 0;
    std::string file;
    bool open = false;

    void end() {
        if (!open) return;
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
        text.clear();
        open = false;
    }
};

PendingLine pending;
bool writing_tokens = false;

// A line is ended as soon as the scanner leaves it, so that diagnostics of
// later lines follow it.
void line_changed() {
    if (pending.open && current_line() != pending.line) pending.end();
}

}  // namespace

void write_preprocessed_tokens(std::FILE* out) {
    pending = PendingLine{};
    pending.out = out;
    set_line_listener(line_changed);
    writing_tokens = true;
    struct Restore {
        ~Restore() {
            set_line_listener(nullptr);
            writing_tokens = false;
        }
    } restore;
    for (;;) {
        int token = yylex();
        if (token <= 0) break;
        // An assembly block read for its diagnostics is owned here and
        // not kept: only its opening word is written.
        std::unique_ptr<List<MachineInstruction>> block(std::exchange(yylval.assembly, nullptr));
        int32_t line = current_line();
        const std::string& file = current_file_name();
        if (pending.open && (line != pending.line || file != pending.file)) pending.end();
        if (pending.open) pending.text += ' ';
        pending.open = true;
        pending.line = line;
        if (file != pending.file) pending.file = file;
        std::string_view text = token_text();
        if (token == STRING_LITERAL && text == "__FILE__") pending.text += "\"" + yylval.string + "\"";
        else pending.text += text;
    }
    pending.end();
    std::fflush(out);
}

bool preprocessing_only() { return writing_tokens; }
