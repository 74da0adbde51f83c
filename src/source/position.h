// The position diagnostics show: the current file name and line.
//
// The file name starts as the source name the driver built, is replaced by an
// included file's name while that file is read and by line directives; the
// line is the scanner's current line. Both are owned here so that the
// diagnostics can read them without knowing about the input stack.
#pragma once

#include <cstdint>
#include <string>

const std::string& current_file_name();
int32_t current_line();
void set_current_file_name(std::string name);
void set_current_line(int32_t line);
// Moves the current line on by `lines` (wrapping at the 32-bit limit).
void advance_current_line(int32_t lines);

// An observer told after every change of the current line (the -E output
// uses it to end its lines before diagnostics of the next line appear).
using LineListener = void (*)();
void set_line_listener(LineListener listener);
