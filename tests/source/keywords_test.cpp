// The keyword tables: every C keyword and every assembler mnemonic is found
// with its token, and names of the same lengths that differ from every
// keyword (one character changed, case changed, cut short, extended, or
// holding a NUL byte) are not.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "source/keywords.h"
#include "source/tokens.h"

namespace {

// Pairs a spelling with the token its lookup must return; both tables below serve as expected
// results and as seeds for near_misses.
struct Entry {
    const char* name;
    int token;
};

// Besides the usual C words this table holds far, near, ram and rom, and c_keyword_token must
// return their own tokens just like the rest.
const std::vector<Entry> c_words = {
    {"auto", AUTO},         {"break", BREAK},       {"case", CASE},         {"char", CHAR},
    {"const", CONST},       {"continue", CONTINUE}, {"default", DEFAULT},   {"do", DO},
    {"double", DOUBLE},     {"else", ELSE},         {"enum", ENUM},         {"extern", EXTERN},
    {"far", FAR},           {"float", FLOAT},       {"for", FOR},           {"goto", GOTO},
    {"if", IF},             {"int", INT},           {"long", LONG},         {"near", NEAR},
    {"ram", RAM},           {"register", REGISTER}, {"return", RETURN},     {"rom", ROM},
    {"short", SHORT},       {"signed", SIGNED},     {"sizeof", SIZEOF},     {"static", STATIC},
    {"struct", STRUCT},     {"switch", SWITCH},     {"typedef", TYPEDEF},   {"union", UNION},
    {"unsigned", UNSIGNED}, {"void", VOID},         {"volatile", VOLATILE}, {"while", WHILE},
};

// goto and return also appear in the C table, so one spelling maps to different tokens depending
// on which lookup is asked.
const std::vector<Entry> assembler_words = {
    {"addlw", ASM_ADDLW},   {"addwf", ASM_ADDWF},     {"addwfc", ASM_ADDWFC},   {"andlw", ASM_ANDLW},
    {"andwf", ASM_ANDWF},   {"banksel", ASM_BANKSEL}, {"bcf", ASM_BCF},         {"bsf", ASM_BSF},
    {"btfsc", ASM_BTFSC},   {"btfss", ASM_BTFSS},     {"btg", ASM_BTG},         {"call", ASM_CALL},
    {"clrf", ASM_CLRF},     {"clrwdt", ASM_CLRWDT},   {"comf", ASM_COMF},       {"cpfseq", ASM_CPFSEQ},
    {"cpfsgt", ASM_CPFSGT}, {"cpfslt", ASM_CPFSLT},   {"daw", ASM_DAW},         {"decf", ASM_DECF},
    {"decfsz", ASM_DECFSZ}, {"dcfsnz", ASM_DCFSNZ},   {"goto", ASM_GOTO},       {"high", ASM_HIGH},
    {"incf", ASM_INCF},     {"incfsz", ASM_INCFSZ},   {"infsnz", ASM_INFSNZ},   {"iorlw", ASM_IORLW},
    {"iorwf", ASM_IORWF},   {"lcall", ASM_LCALL},     {"log", ASM_LOG},         {"low", ASM_LOW},
    {"movfp", ASM_MOVFP},   {"movlb", ASM_MOVLB},     {"movlr", ASM_MOVLR},     {"movlw", ASM_MOVLW},
    {"movpf", ASM_MOVPF},   {"movwf", ASM_MOVWF},     {"mullw", ASM_MULLW},     {"mulwf", ASM_MULWF},
    {"negw", ASM_NEGW},     {"nop", ASM_NOP},         {"pagesel", ASM_PAGESEL}, {"pause", ASM_PAUSE},
    {"retfie", ASM_RETFIE}, {"retlw", ASM_RETLW},     {"return", ASM_RETURN},   {"rlcf", ASM_RLCF},
    {"rlncf", ASM_RLNCF},   {"rrcf", ASM_RRCF},       {"rrncf", ASM_RRNCF},     {"setf", ASM_SETF},
    {"sleep", ASM_SLEEP},   {"stop", ASM_STOP},       {"sublw", ASM_SUBLW},     {"subwf", ASM_SUBWF},
    {"subwfb", ASM_SUBWFB}, {"swapf", ASM_SWAPF},     {"tablrd", ASM_TABLRD},   {"tablwt", ASM_TABLWT},
    {"tlrd", ASM_TLRD},     {"tlwt", ASM_TLWT},       {"tstfsz", ASM_TSTFSZ},   {"xorlw", ASM_XORLW},
    {"xorwf", ASM_XORWF},
};

// ASCII-only upper-casing by arithmetic, so 'm' becomes 'M' while digits, '_' and NUL pass through
// unchanged; an upper-cased near miss therefore keeps its '7' or its NUL.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Names near the keywords: each character replaced by the letters a-z and
// by a digit, every prefix, the name extended by one character, and the
// name with a NUL byte inside or at its end; keywords themselves removed.
std::vector<std::string> near_misses(const std::vector<Entry>& words) {
    // Needed to drop generated names that happen to be another keyword, e.g. "bcf" with its second
    // character set to 's' gives "bsf", a real mnemonic.
    std::set<std::string> keywords;
    for (const Entry& e : words) keywords.insert(e.name);
    // A std::set collapses repeats; replacing a character with itself regenerates the keyword,
    // which the filter at the end then removes.
    std::set<std::string> names;
    for (const Entry& e : words) {
        std::string name = e.name;
        for (std::size_t i = 0; i < name.size(); ++i) {
            for (char c = 'a'; c <= 'z'; ++c) {
                std::string changed = name;
                changed[i] = c;
                names.insert(changed);
            }
            std::string digit = name;
            digit[i] = '7';
            names.insert(digit);
            // With i starting at 0 this yields the empty string and every proper prefix; "do", a
            // prefix of "double", is a keyword and is filtered out.
            names.insert(name.substr(0, i));
            std::string with_nul = name;
            // The NUL keeps the length, so "double" gives "do\0ble"; expecting 0 for it means the
            // lookup must use the whole length rather than stop at the NUL, where it would see
            // "do".
            with_nul[i] = '\0';
            names.insert(with_nul);
        }
        // Extensions by one character: a trailing 's' and a trailing NUL, each of which must also
        // miss.
        names.insert(name + "s");
        names.insert(name + '\0');
    }
    // Results come out in the set's sorted order, so failure messages appear in a stable order.
    std::vector<std::string> misses;
    for (const std::string& n : names)
        if (!keywords.count(n)) misses.push_back(n);
    return misses;
}

TEST(Keywords, EveryCKeywordIsFoundWithItsToken) {
    for (const Entry& e : c_words) EXPECT_EQ(c_keyword_token(e.name), e.token) << e.name;
}

TEST(Keywords, CKeywordsAreCaseSensitiveAndNotMnemonics) {
    // All-upper forms must miss: the C lookup is case-sensitive, unlike the mnemonic lookup tested
    // below.
    for (const Entry& e : c_words) EXPECT_EQ(c_keyword_token(upper(e.name)), 0) << e.name;
    // The C lookup does not fall back to the assembler table.
    EXPECT_EQ(c_keyword_token("movlw"), 0);
    EXPECT_EQ(c_keyword_token("Int"), 0);
}

TEST(Keywords, NamesNearCKeywordsAreNotKeywords) {
    std::vector<std::string> misses = near_misses(c_words);
    // Guards against a generator that yields nothing, which would let the loop below pass without
    // checking anything.
    ASSERT_GT(misses.size(), 2000u);
    for (const std::string& n : misses) EXPECT_EQ(c_keyword_token(n), 0) << n;
    // Hand-picked names beyond the generated set: empty, single letters, and underscores or
    // letters attached to keywords.
    for (const char* n : {"", "x", "i", "_int", "int_", "unsigned_", "registers", "volatiles"})
        EXPECT_EQ(c_keyword_token(n), 0) << n;
}

TEST(Keywords, EveryMnemonicIsFoundInLowerAndUpperCase) {
    for (const Entry& e : assembler_words) {
        EXPECT_EQ(assembler_keyword_token(e.name), e.token) << e.name;
        // Mnemonics must match both in all-lower and in all-upper case.
        EXPECT_EQ(assembler_keyword_token(upper(e.name)), e.token) << e.name;
    }
}

TEST(Keywords, MixedCaseAndNearNamesAreNotMnemonics) {
    // Each of these mixes cases, so the lookup accepts exactly the two casings rather than folding
    // case in general.
    EXPECT_EQ(assembler_keyword_token("Movlw"), 0);
    EXPECT_EQ(assembler_keyword_token("mOVLW"), 0);
    EXPECT_EQ(assembler_keyword_token("MOVLw"), 0);
    std::vector<std::string> misses = near_misses(assembler_words);
    ASSERT_GT(misses.size(), 4000u);
    for (const std::string& n : misses) {
        EXPECT_EQ(assembler_keyword_token(n), 0) << n;
        // The all-upper form of every near miss must miss as well, so upper-casing a wrong name
        // never turns it into a mnemonic.
        EXPECT_EQ(assembler_keyword_token(upper(n)), 0) << n;
    }
    // A C keyword that is not a mnemonic.
    EXPECT_EQ(assembler_keyword_token("int"), 0);
}

}  // namespace
