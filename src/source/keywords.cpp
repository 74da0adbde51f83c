// The keyword table (see keywords.h).
//
// Both groups are constant lists turned, at compile time, into
// open-addressed hash tables. Every keyword fits in eight characters, so a
// name is packed into a 64-bit number (its bytes, first character lowest)
// and compared with a slot in one step; names that cannot be keywords (by
// length or first character) are turned away before packing. The slot is
// chosen by a multiplicative hash of the packed name and collisions probe
// the following slots; a static assertion keeps the probe sequences short.
// The assembler group holds each mnemonic once in lower case; an
// all-upper-case name is folded to lower case before the look-up, a
// mixed-case name is never a mnemonic.
#include "source/keywords.h"

#include <cstddef>
#include <cstdint>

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

// A name of at most eight characters as a number, first character lowest;
// no keyword packs to 0. A name holding a NUL byte may pack like a shorter
// one, so slots keep the length too.
constexpr uint64_t pack_name(const char* text, std::size_t length) {
    uint64_t key = 0;
    for (std::size_t i = 0; i < length; ++i) key |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    return key;
}

// Open addressing over 2^Bits slots, filled from a keyword list.
template <unsigned Bits>
class KeywordTable {
public:
    template <std::size_t N>
    constexpr explicit KeywordTable(const Keyword (&keywords)[N]) {
        static_assert(N < (std::size_t{1} << Bits) / 2, "keep the table at most half full");
        for (const Keyword& k : keywords) {
            uint64_t key = pack_name(k.name.data(), k.name.size());
            unsigned i = home(key), probes = 1;
            for (; slots_[i].key != 0; i = (i + 1) & mask) ++probes;
            slots_[i] = {key, k.token, k.name.size()};
            if (probes > longest_probe_) longest_probe_ = probes;
        }
    }

    // The token of the name packed as `key`, or 0.
    constexpr int find(uint64_t key, std::size_t length) const {
        for (unsigned i = home(key);; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.key == key) return slot.length == length ? slot.token : 0;
            if (slot.key == 0) return 0;
        }
    }

    constexpr unsigned longest_probe() const { return longest_probe_; }

private:
    static constexpr unsigned mask = (1u << Bits) - 1;
    static constexpr unsigned home(uint64_t key) {
        return static_cast<unsigned>((key * 0xFF51AFD7ED558CCDu) >> (64 - Bits));
    }

    struct Slot {
        uint64_t key = 0;
        int token = 0;
        std::size_t length = 0;
    };
    Slot slots_[1u << Bits] = {};
    unsigned longest_probe_ = 0;
};

constexpr KeywordTable<7> c_table(c_keywords);
constexpr KeywordTable<8> assembler_table(assembler_keywords);
static_assert(c_table.longest_probe() <= 3 && assembler_table.longest_probe() <= 3);

}  // namespace

int c_keyword_token(std::string_view name) {
    if (name.size() < 2 || name.size() > max_keyword_length || name[0] < 'a' || name[0] > 'w') return 0;
    return c_table.find(pack_name(name.data(), name.size()), name.size());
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
    return assembler_table.find(pack_name(folded, name.size()), name.size());
}
