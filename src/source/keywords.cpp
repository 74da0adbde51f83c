// The keyword table (see keywords.h).
//
// Both groups are constant tables searched in their listed order. Lookups
// are on the hot path of the identifier rule, so names that cannot be
// keywords (by length or first character) are turned away before any
// comparison, and an entry is compared only when its first character
// matches. The assembler group holds each mnemonic once in lower case; an
// all-upper-case name is folded to lower case before the search, a
// mixed-case name is never a mnemonic.
#include "source/keywords.h"

#include "source/tokens.h"

namespace {

struct Keyword {
    std::string_view name;
    int token;
};

constexpr Keyword c_keywords[] = {
    {"auto", AUTO},         {"break", BREAK},     {"case", CASE},         {"char", CHAR},
    {"const", CONST},       {"continue", CONTINUE}, {"default", DEFAULT}, {"do", DO},
    {"double", DOUBLE},     {"else", ELSE},       {"enum", ENUM},         {"extern", EXTERN},
    {"far", FAR},           {"float", FLOAT},     {"for", FOR},           {"goto", GOTO},
    {"if", IF},             {"int", INT},         {"long", LONG},         {"near", NEAR},
    {"ram", RAM},           {"register", REGISTER}, {"return", RETURN},   {"rom", ROM},
    {"short", SHORT},       {"signed", SIGNED},   {"sizeof", SIZEOF},     {"static", STATIC},
    {"struct", STRUCT},     {"switch", SWITCH},   {"typedef", TYPEDEF},   {"union", UNION},
    {"unsigned", UNSIGNED}, {"void", VOID},       {"volatile", VOLATILE}, {"while", WHILE},
};

constexpr Keyword assembler_keywords[] = {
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
static_assert(sizeof(c_keywords) / sizeof(c_keywords[0]) == 36);
static_assert(sizeof(assembler_keywords) / sizeof(assembler_keywords[0]) == 65);

constexpr unsigned max_keyword_length = 8;

}  // namespace

int c_keyword_token(std::string_view name) {
    if (name.size() < 2 || name.size() > max_keyword_length || name[0] < 'a' || name[0] > 'w') return 0;
    for (const Keyword& k : c_keywords)
        if (k.name[0] == name[0] && k.name == name) return k.token;
    return 0;
}

int assembler_keyword_token(std::string_view name) {
    if (name.size() < 3 || name.size() > 7) return 0;
    bool lower = name[0] >= 'a' && name[0] <= 'z';
    bool upper = name[0] >= 'A' && name[0] <= 'Z';
    if (!lower && !upper) return 0;
    char folded[8];
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (upper) {
            if (c >= 'a' && c <= 'z') return 0;  // mixed case
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        } else if (c >= 'A' && c <= 'Z') {
            return 0;
        }
        folded[i] = c;
    }
    std::string_view key(folded, name.size());
    for (const Keyword& k : assembler_keywords)
        if (k.name == key) return k.token;
    return 0;
}
