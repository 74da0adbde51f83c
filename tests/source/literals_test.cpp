// Literal conversion: integer types by value and suffix, 32-bit
// saturation, character escapes, string escapes with embedded NULs.
#include <gtest/gtest.h>

#include "source/literals.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

// Counters are reset before and after so the error counts checked in CharacterConstants cover only
// that test; the file name is set so reports have a position.
class Literals : public ::testing::Test {
protected:
    void SetUp() override {
        reset_diagnostics_for_test();
        set_current_file_name("l.c");
    }
    void TearDown() override { reset_diagnostics_for_test(); }
};

TEST_F(Literals, IntegerTypesFollowValueAndSuffix) {
    struct Row {
        const char* text;
        uint8_t type;
        int32_t value;
    };
    // The rows show the type rule: 0–127 is CHAR_TYPE, 128–255 UNSIGNED_CHAR_TYPE, up to 32767
    // INT_TYPE, above that UNSIGNED_TYPE; U makes it unsigned (100U stays one byte), L gives at
    // least INT_TYPE. Values read back in 16 bits: 0x12345 as 0x2345, 65536L as 0, and numbers
    // beyond 32 bits as 0xFFFF. Octal 017 is 15, while "08" reads as 0.
    for (Row r : {Row{"100", CHAR_TYPE, 100}, Row{"127", CHAR_TYPE, 127}, Row{"128", UNSIGNED_CHAR_TYPE, 128},
                  Row{"200", UNSIGNED_CHAR_TYPE, 200}, Row{"100U", UNSIGNED_CHAR_TYPE, 100},
                  Row{"300", INT_TYPE, 300}, Row{"300u", UNSIGNED_TYPE, 300}, Row{"32767", INT_TYPE, 32767},
                  Row{"40000", UNSIGNED_TYPE, 40000}, Row{"100L", INT_TYPE, 100}, Row{"100lU", UNSIGNED_TYPE, 100},
                  Row{"200L", INT_TYPE, 200}, Row{"0x12345", UNSIGNED_TYPE, 0x2345},
                  Row{"4294967296", UNSIGNED_TYPE, 0xFFFF}, Row{"0x123456789", UNSIGNED_TYPE, 0xFFFF},
                  Row{"65536L", INT_TYPE, 0}, Row{"0b1010", CHAR_TYPE, 10}, Row{"0B11111111", UNSIGNED_CHAR_TYPE, 255},
                  Row{"017", CHAR_TYPE, 15}, Row{"08", CHAR_TYPE, 0}, Row{"0", CHAR_TYPE, 0},
                  Row{"0XffUL", UNSIGNED_TYPE, 255}}) {
        ConstValue v = integer_constant_value(r.text);
        EXPECT_EQ(v.const_type, r.type) << r.text;
        EXPECT_EQ(const_value_of(v), r.value) << r.text;
    }
    // 200L is two bytes wide even though 200 fits one.
    EXPECT_EQ(const_width(integer_constant_value("200L").const_type), 2);
}

TEST_F(Literals, CharacterConstants) {
    struct Row {
        const char* text;
        int32_t value;
    };
    // Every character constant is UNSIGNED_CHAR_TYPE; 'ab' keeps its first character, the L prefix
    // is ignored, '\8' is not octal and gives 0, '\xFFF' keeps its low byte 0xFF, and a bare '\x'
    // gives 0.
    for (Row r : {Row{"'a'", 'a'}, Row{"'ab'", 'a'}, Row{"L'z'", 'z'}, Row{"'\\101'", 65}, Row{"'\\0'", 0},
                  Row{"'\\8'", 0}, Row{"'\\x41'", 65}, Row{"'\\xFFF'", 0xFF}, Row{"'\\x'", 0}, Row{"'\\a'", 7},
                  Row{"'\\b'", 8}, Row{"'\\f'", 12}, Row{"'\\n'", 10}, Row{"'\\r'", 13}, Row{"'\\t'", 9},
                  Row{"'\\v'", 11}, Row{"'\\\"'", '"'}, Row{"'\\''", '\''}, Row{"'\\?'", '?'},
                  Row{"'\\\\'", '\\'}, Row{"'\\377'", 255}}) {
        ConstValue v = character_constant_value(r.text);
        EXPECT_EQ(v.const_type, UNSIGNED_CHAR_TYPE) << r.text;
        EXPECT_EQ(const_value_of(v), r.value) << r.text;
    }
    // None of the rows above, not even '\8' or '\x', counts as an error.
    EXPECT_EQ(get_error_count(), 0);
    // Unknown escapes give 0 and count one error each; in string literals the same \q and \e are
    // accepted (see StringEscapes).
    EXPECT_EQ(const_value_of(character_constant_value("'\\q'")), 0);
    EXPECT_EQ(const_value_of(character_constant_value("'\\e'")), 0);
    EXPECT_EQ(get_error_count(), 2);
}

TEST_F(Literals, FloatingConstants) {
    // The L suffix on "1.e2L" still gives FLOAT_TYPE, so every floating form has the one type.
    for (const char* text : {"1.5f", ".5", "1e3", "1.e2L", "2.5E-1"}) {
        ConstValue v = floating_constant_value(text);
        EXPECT_EQ(v.const_type, FLOAT_TYPE) << text;
    }
    EXPECT_FLOAT_EQ(const_float_of(floating_constant_value("1.5f")), 1.5f);
    EXPECT_FLOAT_EQ(const_float_of(floating_constant_value("1e3")), 1000.0f);
    EXPECT_FLOAT_EQ(const_float_of(floating_constant_value("2.5E-1")), 0.25f);
}

TEST_F(Literals, StringEscapes) {
    struct Row {
        const char* text;
        std::string value;
    };
    using namespace std::string_literals;
    // String rules shown here: upper-case escape letters act like lower-case ones (\E, \N, \T), \S
    // becomes 's', octal stops after three digits (\1234 gives 'S' then '4'), hex keeps the low
    // byte (\x414 gives 0x14), \x with no digit gives NUL, \^ plus a character gives its control
    // code, a bare \^ gives '^', and \q gives 'q'.
    for (const Row& r : {Row{"\"a\\eb\\S\"", "a\x1b" "bs"}, Row{"\"\\E\\N\\T\"", "\x1b\n\t"},
                         Row{"\"\\a\\b\\f\\r\\v\"", "\a\b\f\r\v"}, Row{"\"a\\0b\"", "a\0b"s},
                         Row{"\"\\101\\1234\"", "AS4"}, Row{"\"\\x41g\\X4a\"", "AgJ"}, Row{"\"\\x414\"", "\x14"},
                         Row{"\"\\xg\"", "\0g"s}, Row{"\"\\^a\\^[\"", "\x01\x1b"}, Row{"\"\\^\"", "^"},
                         Row{"\"\\q\\\"\\\\\"", "q\"\\"}, Row{"\"\"", ""}}) {
        EXPECT_EQ(string_literal_value(r.text), r.value) << r.text;
    }
}

}  // namespace
