// Literal conversion (see literals.h).
//
// The digit readers mimic strtoul/strtol of a host with 32-bit long: leading
// white space and a sign are accepted where strtol accepts them, conversion
// stops at the first character that is no digit of the base, and an
// overflowing value saturates.
#include "source/literals.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "support/cerror.h"

namespace {

// Maps 0-9 to 0..9 and letters of either case to 10..35; any other character gives 99, which is at
// or above every base used here, so a caller stops simply by comparing the result with its base.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Digits of `base` from text[i] on, saturating at 0xFFFFFFFF; advances i.
uint32_t read_digits(std::string_view text, std::size_t& i, int base, bool& overflow) {
    // The sum is kept in 64 bits so a step past 0xFFFFFFFF is caught before it wraps: v is at most
    // 0xFFFFFFFF before each step and the base at most 16, so v * base + digit stays far below
    // 2^64.
    uint64_t v = 0;
    overflow = false;
    while (i < text.size() && digit_value(text[i]) < base) {
        v = v * base + digit_value(text[i]);
        // Once saturated, further digits keep v at 0xFFFFFFFF but are still consumed, so i ends
        // after the whole run; decimal 4294967296 sets overflow and gives 0xFFFFFFFF.
        if (v > 0xFFFFFFFFu) {
            overflow = true;
            v = 0xFFFFFFFFu;
        }
        ++i;
    }
    return static_cast<uint32_t>(v);
}

// strtol(text, base) on a 32-bit long: blanks, sign, "0x" for base 16.
int32_t host_strtol(std::string_view text, int base) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // Only one sign is taken; a second sign stops read_digits at once, giving 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows it: for "0xg" it stays, and the 0 is
    // read as a digit before the x stops the run, giving 0.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digit_value(text[i + 2]) < 16)
        i += 2;
    bool overflow = false;
    uint32_t magnitude = read_digits(text, i, base, overflow);
    // Negation is done in unsigned arithmetic, so a magnitude of 0x80000000 maps to INT32_MIN and
    // any larger magnitude saturates there.
    if (negative) return magnitude > 0x80000000u ? INT32_MIN : static_cast<int32_t>(0u - magnitude);
    return magnitude > 0x7FFFFFFFu ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// Returns -1 rather than 99, so callers test for >= 0; 8 and 9 are not digits here.
int octal_digit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

}  // namespace

ConstValue integer_constant_value(std::string_view text) {
    bool is_unsigned = false, is_long = false;
    // Every u, U, l or L from the first of them on sets a flag, in any order and with repeats, so
    // "10lu" and "10UL" give the same flags.
    std::size_t suffix = text.find_first_of("uUlL");
    if (suffix != std::string_view::npos) {
        for (std::size_t i = suffix; i < text.size(); ++i) {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
            if (c == 'U') is_unsigned = true;
            if (c == 'L') is_long = true;
        }
    }
    std::size_t i = 0;
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        i = 2;
    } else if (!text.empty() && text[0] == '0') {
        base = 8;
    }
    bool overflow = false;
    uint32_t v = read_digits(text, i, base, overflow);

    ConstValue c;
    // The type comes from the saturated value: 200 gives UNSIGNED_CHAR_TYPE even without U, 1000
    // gives INT_TYPE (UNSIGNED_TYPE with U), and 40000 or an overflowed value gives UNSIGNED_TYPE.
    if (v < 128) c = make_constant(is_unsigned ? UNSIGNED_CHAR_TYPE : CHAR_TYPE, v);
    else if (v < 256) c = make_constant(UNSIGNED_CHAR_TYPE, v);
    else if (v < 32768) c = make_constant(is_unsigned ? UNSIGNED_TYPE : INT_TYPE, v);
    else c = make_constant(UNSIGNED_TYPE, v);
    // An L converts whatever type was chosen to INT_TYPE, or UNSIGNED_TYPE with a U: 5L becomes
    // INT_TYPE, and 40000L, first UNSIGNED_TYPE, is converted to INT_TYPE.
    if (is_long) const_convert(c, is_unsigned ? UNSIGNED_TYPE : INT_TYPE);
    return c;
}

ConstValue character_constant_value(std::string_view text) {
    // The L prefix is dropped, so L'a' gives the same value as 'a'.
    if (!text.empty() && text[0] == 'L') text.remove_prefix(1);
    // The text between the quotes.
    std::string_view body = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
    uint32_t value = 0;
    // A plain character gives its byte and later characters are ignored, so 'ab' gives the value
    // of a; an empty body or a lone backslash leaves 0.
    if (!body.empty() && body[0] != '\\') {
        value = static_cast<unsigned char>(body[0]);
    } else if (body.size() >= 2) {
        char e = body[1];
        std::string_view rest = body.substr(1);
        if (e >= '0' && e <= '9') {
            // host_strtol reads every octal digit present, not just three: '\101' gives 65.
            value = static_cast<uint32_t>(host_strtol(rest, 8));
        } else if (e == 'x') {
            // The x is skipped and the hex digits read in base 16: '\x41' gives 65.
            value = static_cast<uint32_t>(host_strtol(rest.substr(1), 16));
        } else {
            switch (e) {
            case 'a': value = 7; break;
            case 'b': value = 8; break;
            case 'f': value = 12; break;
            case 'n': value = 10; break;
            case 'r': value = 13; break;
            case 't': value = 9; break;
            case 'v': value = 11; break;
            case '"':
            case '\'':
            case '?':
            case '\\': value = static_cast<unsigned char>(e); break;
            default:
                report_message(1040);
                value = 0;
                break;
            }
        }
    }
    // Only the low byte is kept: '\x141' reads 0x141 and gives 0x41.
    return make_constant(UNSIGNED_CHAR_TYPE, value & 0xFF);
}

ConstValue floating_constant_value(std::string_view text) {
    // strtod needs a NUL-terminated string, which a string_view need not be, so the text is
    // copied.
    std::string copy(text);
    double d = std::strtod(copy.c_str(), nullptr);
    // The double is narrowed, so every floating constant carries float precision.
    return make_float_constant(static_cast<float>(d));
}

std::string string_literal_value(std::string_view text) {
    std::string_view body = text;
    // Each quote is stripped only if present, so unquoted text is converted whole.
    if (!body.empty() && body.front() == '"') body.remove_prefix(1);
    if (!body.empty() && body.back() == '"') body.remove_suffix(1);
    std::string out;
    out.reserve(body.size());
    std::size_t i = 0, n = body.size();
    while (i < n) {
        char c = body[i++];
        // A backslash at the very end has nothing to escape and is kept as itself.
        if (c != '\\' || i >= n) {
            out += c;
            continue;
        }
        char e = body[i++];
        // Letters match case-insensitively, so \N acts as \n and \X as \x; the default branch
        // still sees the original character.
        switch (std::tolower(static_cast<unsigned char>(e))) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e': out += '\x1b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 's': out += 's'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'x': {
            unsigned v = 0;
            // Up to three hex digits are read and the value cast to char, keeping its low byte:
            // \x414 gives 0x14, not A and 4; with no digit a NUL is added.
            for (int k = 0; k < 3 && i < n && digit_value(body[i]) < 16; ++k) v = v * 16 + digit_value(body[i++]);
            out += static_cast<char>(v);
            break;
        }
        case '^':
            // A circumflex at the very end has nothing to control; it stands
            // for itself.
            if (i < n) out += static_cast<char>(std::toupper(static_cast<unsigned char>(body[i++])) - 64);
            else out += '^';
            break;
        default:
            // An octal escape takes at most three digits: \101 gives A, \1012 gives A then 2, and
            // \0 adds an embedded NUL.
            if (octal_digit(e) >= 0) {
                unsigned v = octal_digit(e);
                for (int k = 1; k < 3 && i < n && octal_digit(body[i]) >= 0; ++k) v = v * 8 + octal_digit(body[i++]);
                out += static_cast<char>(v);
            } else {
                // Any other escaped character, including a quote, backslash, 8 or 9, stands for
                // itself.
                out += e;
            }
            break;
        }
    }
    return out;
}
