// qxobjmake: writes a QX object file from a small text description.
//
//   qxobjmake DESCRIPTION OUTPUT
//
// Tests and the simulator use it to make object files without the compiler.
// The description has one directive per line; '#' starts a comment; numbers
// are decimal, 0x hex or negative. Items are written through ObjectBuilder,
// so the file is exactly what the compiler's writer would produce.
//
//   processor NAME                       model for the optional header (default QX120)
//   section NAME KIND [at ADDR] [shared] [overlay]
//                                        KIND: code, idata, udata, romdata;
//                                        becomes the current section
//   section NAME                         back to a section made before
//   file PATH [LINE]                     ".file" with its auxiliary entry
//   function NAME                        global function at the current word,
//                                        with a Function auxiliary entry
//   symbol NAME VALUE SECTION TYPE CLASS a plain entry (no auxiliary entry)
//   extern NAME                          undefined global (section 0, class 2)
//   aux OFFSET:WIDTH:VALUE ...           gives the symbol made last an auxiliary
//                                        entry (when it has none) and stores
//                                        each field (WIDTH 1, 2 or 4 bytes)
//   reloc KIND NAME [OFFSET]             relocation at the current position of
//                                        the current section for the named
//                                        symbol; KIND is a number or a name
//                                        (CALL GOTO HIGH LOW P BANKSEL PAGESEL
//                                        FILEREG MOVLR MOVLB)
//   line N                               line number at the current word, for
//                                        the last file and function
//   MNEMONIC [LITERAL ...]               an encoded instruction; operands that
//                                        a relocation fills are simply omitted
//   word VALUE ...  byte VALUE ...  reserve COUNT
//
// Errors name the line: "qxobjmake: t.txt:3: unknown directive 'foo'".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine/mginst.h"
#include "machine/mgproc.h"
#include "machine/reloc.h"
#include "object/object_builder.h"

namespace {

struct DescriptionError {
    std::string text;
};

long number(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0') throw DescriptionError{"bad number '" + text + "'"};
    return v;
}

uint16_t reloc_kind(const std::string& text) {
    for (uint16_t k = 0; k < 32; ++k) {
        const char* name = relocKindName(k);
        if (name && text == name) return k;
    }
    return static_cast<uint16_t>(number(text));
}

int opcode_of(const std::string& mnemonic) {
    for (int op = 0; op < MG_OPCODE_COUNT; ++op)
        if (mnemonic == mgMnemonic(static_cast<uint8_t>(op))) return op;
    return -1;
}

class Maker {
public:
    void directive(const std::vector<std::string>& w) {
        const std::string& d = w[0];
        if (d == "processor") {
            need(w, 2);
            ProcessorId id;
            if (!procLookup(w[1], &id)) throw DescriptionError{"unknown processor '" + w[1] + "'"};
            builder_.coff().opt_header.proc_type = procCoffType(id);
        } else if (d == "section") {
            section(w);
        } else if (d == "file") {
            need(w, 2);
            file_ = builder_.addFile(w[1], w.size() > 2 ? static_cast<uint32_t>(number(w[2])) : 0);
        } else if (d == "function") {
            need(w, 2);
            function_ = builder_.addFunction(w[1], current(), position_words());
            symbols_[w[1]] = function_;
        } else if (d == "symbol") {
            need(w, 6);
            symbols_[w[1]] = builder_.addSymbol(w[1], static_cast<uint32_t>(number(w[2])),
                                                static_cast<int16_t>(number(w[3])), static_cast<uint16_t>(number(w[4])),
                                                static_cast<uint8_t>(number(w[5])));
        } else if (d == "extern") {
            need(w, 2);
            symbols_[w[1]] = builder_.addSymbol(w[1], 0, N_UNDEF, T_NULL, C_EXT);
        } else if (d == "aux") {
            aux(w);
        } else if (d == "reloc") {
            need(w, 3);
            auto it = symbols_.find(w[2]);
            if (it == symbols_.end()) throw DescriptionError{"unknown symbol '" + w[2] + "'"};
            bool code = is_code();
            uint32_t at = code ? 2 * builder_.wordCount(current()) : raw_size();
            builder_.addRelocation(current(), at, static_cast<uint32_t>(it->second),
                                   static_cast<int16_t>(w.size() > 3 ? number(w[3]) : 0), reloc_kind(w[1]));
        } else if (d == "line") {
            need(w, 2);
            builder_.addLineNumber(current(), static_cast<uint32_t>(file_), static_cast<uint16_t>(number(w[1])),
                                   position_words(), static_cast<uint32_t>(function_));
        } else if (d == "word") {
            for (size_t i = 1; i < w.size(); ++i) builder_.word(current(), static_cast<uint16_t>(number(w[i])));
        } else if (d == "byte") {
            for (size_t i = 1; i < w.size(); ++i) builder_.byte(current(), static_cast<uint8_t>(number(w[i])));
        } else if (d == "reserve") {
            need(w, 2);
            builder_.reserve(current(), static_cast<uint32_t>(number(w[1])));
        } else if (int op = opcode_of(d); op >= 0) {
            if (w.size() > 4) throw DescriptionError{"too many operands"};
            const MgEncoding& e = mgEncoding(static_cast<uint8_t>(op));
            if (!e.encodable && op != OP_BANKSEL && op != OP_PAGESEL)
                throw DescriptionError{"'" + d + "' has no QX encoding"};
            for (size_t i = 1; i < w.size(); ++i)
                if (e.operand[i - 1] == MgField::None) throw DescriptionError{"'" + d + "' takes fewer operands"};
            std::vector<int32_t> v;
            for (size_t i = 1; i < w.size(); ++i) v.push_back(static_cast<int32_t>(number(w[i])));
            uint8_t opcode = static_cast<uint8_t>(op);
            switch (v.size()) {
                case 0: builder_.instruction(current(), opcode); break;
                case 1: builder_.instruction(current(), opcode, {v[0]}); break;
                case 2: builder_.instruction(current(), opcode, {v[0], v[1]}); break;
                default: builder_.instruction(current(), opcode, {v[0], v[1], v[2]}); break;
            }
        } else {
            throw DescriptionError{"unknown directive '" + d + "'"};
        }
    }

    bool write(const std::string& path) { return builder_.write(path); }

private:
    static void need(const std::vector<std::string>& w, size_t n) {
        if (w.size() < n) throw DescriptionError{"'" + w[0] + "' needs " + std::to_string(n - 1) + " operand(s)"};
    }

    void section(const std::vector<std::string>& w) {
        need(w, 2);
        if (auto known = sections_.find(w[1]); known != sections_.end()) {
            section_ = known->second;  // back to a section made before
            return;
        }
        need(w, 3);
        static const std::map<std::string, uint32_t> kinds = {
            {"code", STYP_TEXT}, {"idata", STYP_DATA}, {"udata", STYP_BSS}, {"romdata", STYP_DATA_ROM}};
        auto kind = kinds.find(w[2]);
        if (kind == kinds.end()) throw DescriptionError{"unknown section kind '" + w[2] + "'"};
        uint32_t flags = kind->second;
        bool absolute = false;
        uint32_t address = 0;
        for (size_t i = 3; i < w.size(); ++i) {
            if (w[i] == "shared") flags |= STYP_SHARED;
            else if (w[i] == "overlay") flags |= STYP_OVERLAY;
            else if (w[i] == "at" && i + 1 < w.size()) absolute = true, address = static_cast<uint32_t>(number(w[++i]));
            else throw DescriptionError{"unknown section attribute '" + w[i] + "'"};
        }
        section_ = absolute ? builder_.addAbsoluteSection(w[1], flags, address) : builder_.addSection(w[1], flags);
        sections_[w[1]] = section_;
    }

    void aux(const std::vector<std::string>& w) {
        std::vector<CoffEntry>& table = builder_.coff().symbols;
        if (table.empty()) throw DescriptionError{"no symbol yet"};
        if (!table.back().is_aux) {
            table.back().sym.n_numaux = 1;
            table.emplace_back().is_aux = true;
        }
        CoffAux& a = table.back().aux;
        for (size_t i = 1; i < w.size(); ++i) {
            size_t c1 = w[i].find(':'), c2 = w[i].find(':', c1 == std::string::npos ? c1 : c1 + 1);
            if (c1 == std::string::npos || c2 == std::string::npos) throw DescriptionError{"bad field '" + w[i] + "'"};
            long offset = number(w[i].substr(0, c1)), width = number(w[i].substr(c1 + 1, c2 - c1 - 1));
            long value = number(w[i].substr(c2 + 1));
            if (offset < 0 || (width != 1 && width != 2 && width != 4) || offset + width > 18)
                throw DescriptionError{"bad field '" + w[i] + "'"};
            if (width == 1) a.bytes[offset] = static_cast<uint8_t>(value);
            else if (width == 2) a.set_u16(static_cast<int>(offset), static_cast<uint16_t>(value));
            else a.set_u32(static_cast<int>(offset), static_cast<uint32_t>(value));
        }
    }

    int current() const {
        if (section_ == 0) throw DescriptionError{"no section yet"};
        return section_;
    }
    bool is_code() { return builder_.coff().sections[current() - 1].header.s_flags & STYP_TEXT; }
    uint32_t raw_size() { return static_cast<uint32_t>(builder_.coff().sections[current() - 1].raw.size()); }
    // The program-word address of the next word (absolute sections count
    // from their address).
    uint32_t position_words() {
        const CoffSectionHeader& h = builder_.coff().sections[current() - 1].header;
        return builder_.wordCount(current()) + ((h.s_flags & STYP_ABS) ? h.s_paddr : 0);
    }

    ObjectBuilder builder_;
    int section_ = 0;
    int file_ = 0;
    int function_ = 0;
    std::map<std::string, int> symbols_;
    std::map<std::string, int> sections_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qxobjmake DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "qxobjmake: cannot open '%s'\n", argv[1]);
        return 1;
    }
    Maker maker;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        for (char& c : text)
            if (c == ',') c = ' ';
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        try {
            maker.directive(w);
        } catch (const DescriptionError& e) {
            std::fprintf(stderr, "qxobjmake: %s:%d: %s\n", argv[1], number, e.text.c_str());
            return 1;
        }
    }
    return maker.write(argv[2]) ? 0 : 1;
}
