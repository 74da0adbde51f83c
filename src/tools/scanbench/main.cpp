// Scanner throughput: tokens per second of the lexer and preprocessor.
//
// Generates a large C source (declarations, expressions with every kind of
// constant and operator, strings, comments, object-like and function-like
// macro uses and conditional groups), then times yylex over it and prints
// one line. Usage: scanbench [MEGABYTES] (default 8).
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "source/input.h"
#include "source/position.h"
#include "source/preprocessor.h"
#include "source/scanner.h"
#include "support/cerror.h"

namespace {

std::string generate(std::size_t bytes) {
    std::string out =
        "#define LIMIT 100\n"
        "#define SQUARE(x) ((x) * (x))\n"
        "#define FLAG 0x80u\n";
    for (unsigned i = 0; out.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        out += "/* block " + n + ": a comment that the scanner reads raw */\n";
        out += "static unsigned char table_" + n + "[] = { 0x1F, 017, 0b1010, 'a', '\\n', 200, 30000u };\n";
        out += "int function_" + n + "(int alpha, char *beta) {\n";
        out += "    int count = LIMIT + SQUARE(alpha) - " + n + ";  // line comment\n";
        out += "    while (count-- > 0 && beta[count] != '\\0') { alpha += beta[count] << 2; }\n";
        out += "    if ((alpha & FLAG) || alpha >= 1000 || alpha <= -1000) return alpha % 7;\n";
        out += "    beta = \"a string literal with \\t escapes\\n\";\n";
        out += "#if LIMIT > 50\n    count *= 3;\n#else\n    count /= 3;\n#endif\n";
        out += "    return count ? alpha >> 1 : beta[0];\n}\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 8;
    if (megabytes == 0) megabytes = 8;
    std::string text = generate(megabytes << 20);
    char name[] = "/tmp/quarn-scanbench-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) {
        std::perror("scanbench");
        return 1;
    }
    close(fd);
    std::ofstream(name, std::ios::binary) << text;

    set_current_file_name(name);
    if (!open_main_source(name)) {
        std::perror("scanbench");
        return 1;
    }
    preprocessor_start({});
    // Processor time, not wall time: the figure should not depend on what
    // else the machine is doing.
    std::clock_t begin = std::clock();
    long tokens = 0;
    while (yylex() > 0) ++tokens;
    std::clock_t end = std::clock();
    preprocessor_cleanup();
    std::remove(name);

    double seconds = static_cast<double>(end - begin) / CLOCKS_PER_SEC;
    std::printf("scanner: %ld tokens in %.3f s of processor time (%.1f MB source): %.2f million tokens/s, %.1f MB/s\n", tokens,
                seconds, text.size() / 1048576.0, tokens / seconds / 1e6, text.size() / seconds / 1048576.0);
    return get_error_count() == 0 ? 0 : 1;
}
