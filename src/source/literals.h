// Literal conversion: the values of integer, character, floating and string
// constants from their source text.
//
// Each function takes the token's text exactly as scanned (with its quotes,
// prefix and suffix) and gives the value the token carries. Digit strings
// are converted as the host's 32-bit library would: values saturate at
// 0xFFFFFFFF before the low 16 or 8 bits are taken.
#pragma once

#include <string>
#include <string_view>

#include "semantic/constexpr.h"

// An integer constant: "0x"/"0X" hexadecimal, "0b"/"0B" binary, a leading 0
// octal (stopping at the first non-octal digit), else decimal; any mix of
// u U l L after the digits. The type follows from the value (below 128
// CHAR_TYPE, below 256 UNSIGNED_CHAR_TYPE, below 32768 INT_TYPE, else
// UNSIGNED_TYPE), made unsigned by a U and widened to 16 bits by an L.
ConstValue integer_constant_value(std::string_view text);

// A character constant 'c' or L'c': UNSIGNED_CHAR_TYPE. An unknown escape
// reports 1040 and gives 0.
ConstValue character_constant_value(std::string_view text);

// A floating constant: FLOAT_TYPE, the text read as strtod reads it.
ConstValue floating_constant_value(std::string_view text);

// A string literal "..." with its escapes converted; the result keeps
// embedded NUL characters.
std::string string_literal_value(std::string_view text);
