// srcgen: writes a large generated source file for the end-to-end cases, so
// that inputs of megabytes need not be kept in the repository.
//
//   srcgen FILE PIECE [xCOUNT] PIECE [xCOUNT] ...
//
// The pieces are written one after another. A piece followed by "xCOUNT" is
// written COUNT times, with every "%d" in it replaced by the repetition's
// index (from 0). In a piece, "\n" stands for a newline, "\t" for a tab,
// "\0" for a NUL byte, "\q" for a double quote (the case files cannot quote
// one) and "\\" for a backslash.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            case 'q': out += '"'; break;
            default: out += c; break;
        }
    }
    return out;
}

// "x" followed by decimal digits only.
bool is_count(const char* arg, unsigned long& count) {
    if (arg[0] != 'x' || arg[1] < '0' || arg[1] > '9') return false;
    char* end = nullptr;
    count = std::strtoul(arg + 1, &end, 10);
    return *end == '\0';
}

void write_piece(std::FILE* out, const std::string& piece, unsigned long index) {
    std::size_t start = 0;
    for (std::size_t at = piece.find("%d"); at != std::string::npos; at = piece.find("%d", start)) {
        std::fwrite(piece.data() + start, 1, at - start, out);
        std::fprintf(out, "%lu", index);
        start = at + 2;
    }
    std::fwrite(piece.data() + start, 1, piece.size() - start, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: srcgen FILE PIECE [xCOUNT] ...\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::string piece = unescape(argv[i]);
        unsigned long count = 1;
        if (i + 1 < argc && is_count(argv[i + 1], count)) ++i;
        for (unsigned long n = 0; n < count; ++n) write_piece(out, piece, n);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    return 0;
}
