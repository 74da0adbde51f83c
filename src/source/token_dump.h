// The -E output: the token stream after preprocessing, as text.
#pragma once

#include <cstdio>

// Reads every token of the input and writes each token's text as it was
// scanned (for __FILE__ the file name in double quotes, for an assembly
// block its opening word): the tokens of one source line separated by one
// blank, and a newline wherever the line or the file changes.
void write_preprocessed_tokens(std::FILE* out);
// True while the tokens are written instead of parsed: nothing is declared
// and no function is entered, so the checks that need the declarations
// (an assembly block inside a function, the names of a varlocate pragma)
// are not made.
bool preprocessing_only();
