// Input sources: the stack of files, macro texts and arguments the scanner
// reads characters from.
#pragma once

#include <string>

// Opens the main source file (by its absolute name) as the first input
// source; false when it cannot be opened.
bool open_main_source(const std::string& absolute_name);
// Closes every input source still open.
void close_input_sources();
