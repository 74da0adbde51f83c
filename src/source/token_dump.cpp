// The -E output (see token_dump.h).
#include "source/token_dump.h"

#include <string>

#include "source/position.h"
#include "source/scanner.h"

void write_preprocessed_tokens(std::FILE* out) {
    // A line is written when the first token of the next line arrives, so
    // that diagnostics reported meanwhile stand between whole lines.
    std::string pending;
    int32_t pending_line = 0;
    std::string pending_file;
    for (;;) {
        int token = yylex();
        if (token <= 0) break;
        int32_t line = current_line();
        const std::string& file = current_file_name();
        if (!pending.empty() && (line != pending_line || file != pending_file)) {
            pending += '\n';
            std::fwrite(pending.data(), 1, pending.size(), out);
            std::fflush(out);
            pending.clear();
        }
        if (!pending.empty()) pending += ' ';
        pending_line = line;
        if (file != pending_file) pending_file = file;
        std::string_view text = token_text();
        if (token == STRING_LITERAL && text == "__FILE__") pending += "\"" + yylval.string + "\"";
        else pending += text;
    }
    if (!pending.empty()) {
        pending += '\n';
        std::fwrite(pending.data(), 1, pending.size(), out);
    }
    std::fflush(out);
}
