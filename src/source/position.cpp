// Storage for the current file name and line (see position.h).
#include "source/position.h"

#include <utility>

namespace {
std::string file_name;
int32_t line_number = 0;
LineListener line_listener = nullptr;
}  // namespace

const std::string& current_file_name() { return file_name; }
int32_t current_line() { return line_number; }
void set_current_file_name(std::string name) { file_name = std::move(name); }
void set_current_line(int32_t line) {
    line_number = line;
    if (line_listener) line_listener();
}

void advance_current_line(int32_t lines) {
    // A line directive may have set the largest line number: counting on
    // from there wraps like a 32-bit counter instead of overflowing.
    set_current_line(static_cast<int32_t>(static_cast<uint32_t>(line_number) + static_cast<uint32_t>(lines)));
}

void set_line_listener(LineListener listener) { line_listener = listener; }
