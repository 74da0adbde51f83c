// The keyword table: C keywords (with the location and range words) and the
// assembler mnemonics and operators, each group searched by exact,
// case-sensitive comparison.
#pragma once

#include <string_view>

// The token of a C keyword, or 0.
int c_keyword_token(std::string_view name);
// The token of an assembler mnemonic or operator written all in lower or
// all in upper case, or 0.
int assembler_keyword_token(std::string_view name);
