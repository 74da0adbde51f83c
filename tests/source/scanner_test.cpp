// The scanner: longest match and rule priority over a table of inputs, the
// keyword groups, start conditions through directive lines, and the hooks
// other layers install (scope lookup, inline assembler, pragmas, object
// layer file calls).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "source/input.h"
#include "source/position.h"
#include "source/preprocessor.h"
#include "source/scanner.h"
#include "support/cerror.h"
#include "../support/temp_file.h"

namespace {

// Defaulted == compares number and text; the operator<< below prints them as number:text in
// failure messages.
struct Token {
    int number;
    std::string text;
    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Token& t) { return out << t.number << ":" << t.text; }

class Scanner : public ::testing::Test {
protected:
    void SetUp() override {
        reset_diagnostics_for_test();
    }
    // Every hook is cleared so a fake installed by one test is not called in the next.
    void TearDown() override {
        preprocessor_cleanup();
        set_symbol_lookup(nullptr);
        set_assembly_block_reader(nullptr);
        set_pragma_directive_handler(nullptr);
        set_source_file_hooks(nullptr, nullptr);
        reset_diagnostics_for_test();
    }
    // Binary mode keeps the bytes exactly as given; the file is opened as the main source and
    // scanning starts with the preprocessor.
    void start(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        set_current_file_name("s.c");
        ASSERT_TRUE(open_main_source(path_));
        preprocessor_start({});
    }
    // Stops at the first token number not above 0; ValuesOfTokens shows 0 marks the end of input.
    std::vector<Token> lex(const std::string& text) {
        start(text);
        std::vector<Token> out;
        for (int t = yylex(); t > 0; t = yylex()) out.push_back({t, std::string(token_text())});
        return out;
    }
    std::vector<int> numbers(const std::string& text) {
        start(text);
        return numbers_from_started();
    }
    std::vector<int> numbers_from_started() {
        std::vector<int> out;
        for (int t = yylex(); t > 0; t = yylex()) out.push_back(t);
        return out;
    }
    // Declared before path_ so it is constructed first; path_'s initializer reads it, and members
    // are built in declaration order.
    ScratchFile scratch_{"quarn-scan"};
    std::string path_ = scratch_.path();
};

TEST_F(Scanner, LongestMatchThenFirstRule) {
    struct Row {
        const char* input;
        std::vector<Token> tokens;
    };
    // Longest match at each position, e.g. ">>>=" gives ">>" then ">=" because ">>=" does not fit
    // at the start; "1e+x" and "0xg" fall back to the longest valid number; "0b102" gives "0b10"
    // then "2"; stray '@', '`', '\' and '#' and the empty '' yield no token; __LINE__ expands to 1
    // while "defined" outside a directive is a plain identifier.
    const Row rows[] = {
        {"a>>=b", {{IDENTIFIER, "a"}, {RIGHT_ASSIGN, ">>="}, {IDENTIFIER, "b"}}},
        {">>>=", {{RIGHT_OP, ">>"}, {GE_OP, ">="}}},
        {"<<<=<", {{LEFT_OP, "<<"}, {LE_OP, "<="}, {'<', "<"}}},
        {"a+++b", {{IDENTIFIER, "a"}, {INC_OP, "++"}, {'+', "+"}, {IDENTIFIER, "b"}}},
        {"-->->-=", {{DEC_OP, "--"}, {'>', ">"}, {PTR_OP, "->"}, {SUB_ASSIGN, "-="}}},
        {"&&&|||=", {{AND_OP, "&&"}, {'&', "&"}, {OR_OP, "||"}, {OR_ASSIGN, "|="}}},
        {"....", {{ELLIPSIS, "..."}, {'.', "."}}},
        {"..", {{'.', "."}, {'.', "."}}},
        {"*=/=%=&=^===!=", {{MUL_ASSIGN, "*="}, {DIV_ASSIGN, "/="}, {MOD_ASSIGN, "%="}, {AND_ASSIGN, "&="},
                            {XOR_ASSIGN, "^="}, {EQ_OP, "=="}, {NE_OP, "!="}}},
        {"1.5.3", {{FLOAT_CONSTANT, "1.5"}, {FLOAT_CONSTANT, ".3"}}},
        {"1..2", {{FLOAT_CONSTANT, "1."}, {FLOAT_CONSTANT, ".2"}}},
        {"1.e5 1.5e+2f 1e5L", {{FLOAT_CONSTANT, "1.e5"}, {FLOAT_CONSTANT, "1.5e+2f"}, {FLOAT_CONSTANT, "1e5L"}}},
        {"1e+x", {{CONSTANT, "1"}, {IDENTIFIER, "e"}, {'+', "+"}, {IDENTIFIER, "x"}}},
        {"1ef", {{CONSTANT, "1"}, {IDENTIFIER, "ef"}}},
        {"0x1fuL 0xg", {{CONSTANT, "0x1fuL"}, {CONSTANT, "0"}, {IDENTIFIER, "xg"}}},
        {"0b102 0b2", {{CONSTANT, "0b10"}, {CONSTANT, "2"}, {CONSTANT, "0"}, {IDENTIFIER, "b2"}}},
        {"12lu3 09", {{CONSTANT, "12lu"}, {CONSTANT, "3"}, {CONSTANT, "09"}}},
        {"123abc", {{CONSTANT, "123"}, {IDENTIFIER, "abc"}}},
        {"L'a' L 'a' La", {{CONSTANT, "L'a'"}, {IDENTIFIER, "L"}, {CONSTANT, "'a'"}, {IDENTIFIER, "La"}}},
        {"'\\''x'", {{CONSTANT, "'\\''"}, {IDENTIFIER, "x"}}},
        {"\"a\\\"b\" \"\"", {{STRING_LITERAL, "\"a\\\"b\""}, {STRING_LITERAL, "\"\""}}},
        {"a/**/b//c\nd", {{IDENTIFIER, "a"}, {IDENTIFIER, "b"}, {IDENTIFIER, "d"}}},
        {"a/ *b", {{IDENTIFIER, "a"}, {'/', "/"}, {'*', "*"}, {IDENTIFIER, "b"}}},
        {"a@b`c\\d#e", {{IDENTIFIER, "a"}, {IDENTIFIER, "b"}, {IDENTIFIER, "c"}, {IDENTIFIER, "d"},
                        {IDENTIFIER, "e"}}},
        {"''", {}},
        {"$?~", {{'$', "$"}, {'?', "?"}, {'~', "~"}}},
        {"defined __LINE__", {{IDENTIFIER, "defined"}, {CONSTANT, "1"}}},
        {"int Int iNT movlw typedef_ _asmx", {{INT, "int"}, {IDENTIFIER, "Int"}, {IDENTIFIER, "iNT"},
                                             {IDENTIFIER, "movlw"}, {IDENTIFIER, "typedef_"}, {IDENTIFIER, "_asmx"}}},
        {"near far ram rom sizeof", {{NEAR, "near"}, {FAR, "far"}, {RAM, "ram"}, {ROM, "rom"}, {SIZEOF, "sizeof"}}},
    };
    // Each row reopens the source through lex, so the previous preprocessor state is cleaned up
    // first.
    for (const Row& r : rows) {
        EXPECT_EQ(lex(r.input), r.tokens) << r.input;
        preprocessor_cleanup();
    }
}

TEST_F(Scanner, EveryCKeywordHasItsToken) {
    EXPECT_EQ(numbers("auto break case char const continue default do double else enum extern far float for "
                      "goto if int long near ram register return rom short signed sizeof static struct switch "
                      "typedef union unsigned void volatile while"),
              (std::vector<int>{AUTO, BREAK, CASE, CHAR, CONST, CONTINUE, DEFAULT, DO, DOUBLE, ELSE, ENUM, EXTERN,
                                FAR, FLOAT, FOR, GOTO, IF, INT, LONG, NEAR, RAM, REGISTER, RETURN, ROM, SHORT, SIGNED,
                                SIZEOF, STATIC, STRUCT, SWITCH, TYPEDEF, UNION, UNSIGNED, VOID, VOLATILE, WHILE}));
}

// yylval holds the value of the token just returned: 300 is typed INT_TYPE, the string keeps its
// embedded NUL (length 3), and punctuation stores its character.
TEST_F(Scanner, ValuesOfTokens) {
    start("'A' 300 \"x\\0y\" ; 1.5");
    EXPECT_EQ(yylex(), CONSTANT);
    EXPECT_EQ(yylval.constant.const_type, UNSIGNED_CHAR_TYPE);
    EXPECT_EQ(const_value_of(yylval.constant), 'A');
    EXPECT_EQ(yylex(), CONSTANT);
    EXPECT_EQ(yylval.constant.const_type, INT_TYPE);
    EXPECT_EQ(yylex(), STRING_LITERAL);
    EXPECT_EQ(yylval.string, std::string("x\0y", 3));
    EXPECT_EQ(yylex(), ';');
    EXPECT_EQ(yylval.character, ';');
    EXPECT_EQ(yylex(), FLOAT_CONSTANT);
    EXPECT_EQ(yylval.constant.const_type, FLOAT_TYPE);
    EXPECT_EQ(yylex(), 0);
    // After the end, further calls keep returning 0.
    EXPECT_EQ(yylex(), 0);
}

// A scope stand-in: "T" is a typedef, "v" a variable.
Symbol* const fake_t = reinterpret_cast<Symbol*>(0x1000);
Symbol* const fake_v = reinterpret_cast<Symbol*>(0x2000);
// The expectations below show the reading: the first flag marks a hit, the second a typedef, and
// the pointer lands in yylval.symbol.
SymbolLookup fake_lookup(std::string_view name) {
    if (name == "T") return {true, true, fake_t};
    if (name == "v") return {true, false, fake_v};
    return {};
}

TEST_F(Scanner, IdentifiersAreLookedUpInTheScopes) {
    set_symbol_lookup(fake_lookup);
    start("T v w\n#define T x\n#undef T\nT");
    EXPECT_EQ(yylex(), TYPE_NAME);
    EXPECT_EQ(yylval.symbol, fake_t);
    EXPECT_EQ(yylex(), IDENTIFIER);
    EXPECT_EQ(yylval.symbol, fake_v);
    EXPECT_EQ(yylex(), IDENTIFIER);
    // An identifier with no scope entry leaves the symbol null, but its name and line are still
    // recorded.
    EXPECT_EQ(yylval.symbol, nullptr);
    EXPECT_EQ(last_identifier(), "w");
    EXPECT_EQ(last_identifier_line(), 1);
    EXPECT_EQ(yylex(), TYPE_NAME);
    EXPECT_EQ(last_identifier_line(), 4);
}

// Plain globals because the hooks are plain function pointers; each test that uses them resets
// them itself.
int blocks_read = 0;
std::vector<int> block_tokens;
// Called when a block begins; it reads the block's tokens through yylex itself up to ASM_END while
// in_assembly() holds.
void fake_assembler(TokenValue& value) {
    ++blocks_read;
    EXPECT_TRUE(in_assembly());
    for (int t = yylex(); t != ASM_END && t > 0; t = yylex()) block_tokens.push_back(t);
    value.assembly = nullptr;
}

TEST_F(Scanner, AssemblyBlocksGoThroughTheInlineAssembler) {
    blocks_read = 0;
    block_tokens.clear();
    set_assembly_block_reader(fake_assembler);
    // Both block forms, _asm/_endasm and #asm/#endasm, are read, but the block inside #if 0 is
    // skipped, so only two reach the reader, and an _asm inside a #define body is kept as macro
    // text.
    start("a _asm movlw MOVLW Movlw return int _endasm b\n#asm\nnop\n#endasm\nc\n#if 0\n_asm x _endasm\n#endif\n"
          "#define W _asm\n");
    EXPECT_EQ(numbers_from_started(), (std::vector<int>{IDENTIFIER, ASM_BEGIN, IDENTIFIER, ASM_BEGIN, IDENTIFIER}));
    EXPECT_EQ(blocks_read, 2);
    // Inside a block "Movlw" (mixed case) and "int" are identifiers, and "return" is the mnemonic,
    // not the C keyword.
    EXPECT_EQ(block_tokens, (std::vector<int>{ASM_MOVLW, ASM_MOVLW, IDENTIFIER, ASM_RETURN, IDENTIFIER, ASM_NOP}));
    EXPECT_FALSE(in_assembly());
    EXPECT_EQ(macro_text("W"), std::optional<std::string>(" _asm"));
}

TEST_F(Scanner, WithoutAnAssemblerABlockIsSkippedWhole) {
    // With no reader, ASM_BEGIN is still returned and the block up to _endasm is passed over
    // without an error.
    EXPECT_EQ(numbers("a _asm movlw 1 _endasm b"), (std::vector<int>{IDENTIFIER, ASM_BEGIN, IDENTIFIER}));
    EXPECT_EQ(get_error_count(), 0);
}

std::vector<std::string> pragma_lines;
// Walks one directive line with directive_token and directive_advance up to NEWLINE_TOKEN, joining
// the token texts with a space after each.
void fake_pragma() {
    std::string line;
    for (int t = directive_token(); t != NEWLINE_TOKEN && t > 0; directive_advance(), t = directive_token())
        line += std::string(token_text()) + " ";
    pragma_lines.push_back(line);
}

TEST_F(Scanner, PragmaLinesGoToTheirHandler) {
    pragma_lines.clear();
    set_pragma_directive_handler(fake_pragma);
    EXPECT_EQ(numbers("#pragma code mine = 0x100\nx\n#if 0\n#pragma skipped\n#endif\n#pragma list"),
              (std::vector<int>{IDENTIFIER}));
    EXPECT_EQ(pragma_lines, (std::vector<std::string>{"code mine = 0x100 ", "list "}));
}

std::vector<std::string> file_events;
void file_begins(const std::string& name, uint16_t line) {
    file_events.push_back("begin " + name + " " + std::to_string(line));
}
void file_ends() { file_events.push_back("end"); }

TEST_F(Scanner, TheObjectLayerHearsOfEveryFile) {
    file_events.clear();
    set_source_file_hooks(file_begins, file_ends);
    std::string inc = path_ + ".h";
    std::ofstream(inc) << "in\n";
    // The #include line produces no token; only a, in and b are returned.
    EXPECT_EQ(numbers("a\n\n#include \"" + inc + "\"\nb"), (std::vector<int>{IDENTIFIER, IDENTIFIER, IDENTIFIER}));
    std::remove(inc.c_str());
    // Only the included file reports a begin, while both it and the main file report an end.
    EXPECT_EQ(file_events, (std::vector<std::string>{"begin " + inc + " 3", "end", "end"}));
}

TEST_F(Scanner, RawCharactersAndPushBack) {
    // read_raw_char takes characters outside tokenizing and counts lines on '\n'; unread_char puts
    // one back and undoes the line count; 0 marks the end of input.
    start("ab\ncd");
    EXPECT_EQ(yylex(), IDENTIFIER);
    EXPECT_EQ(current_line(), 1);
    EXPECT_EQ(read_raw_char(), '\n');
    EXPECT_EQ(current_line(), 2);
    unread_char('\n');
    EXPECT_EQ(current_line(), 1);
    EXPECT_EQ(yylex(), IDENTIFIER);
    EXPECT_EQ(token_text(), "cd");
    EXPECT_EQ(current_line(), 2);
    EXPECT_EQ(read_raw_char(), 0);
}

// Tokens read across the edge of the file's window: an identifier and a
// number taken in one pass up to the edge are finished after the refill.
TEST_F(Scanner, TokensAcrossTheFilesWindow) {
    const std::string name = "a_rather_long_identifier_of_forty_chars";
    const std::vector<Token> want = {{IDENTIFIER, name}, {'=', "="}, {CONSTANT, "12345"}, {';', ";"}};
    // The pad runs from a little before to one past input_window_size, so the identifier and
    // number start before, at and after the edge of the window.
    for (std::size_t pad = input_window_size - name.size() - 8; pad <= input_window_size + 1; ++pad) {
        // Blank lines up to `pad` characters (blanks at a line's start are
        // one run of the scanner's, so the lines are kept short).
        std::string text;
        while (text.size() + 80 <= pad) text += std::string(79, ' ') + "\n";
        text.append(pad - text.size(), ' ');
        EXPECT_EQ(lex(text + name + "=12345;"), want) << "pad " << pad;
        preprocessor_cleanup();
    }
}

}  // namespace
