// qxobjdump: prints a QX object file for people and tests.
//
//   qxobjdump FILE            the whole file, one item per line
//   qxobjdump --words FILE    only the words of each code section
//
// A file that is not a QX object is refused with a one-line reason on the
// standard error and status 1; a wrong command line gives the usage and 2.
#include <cstdio>
#include <string>

#include "object/coff_dump.h"
#include "object/coff_read.h"

int main(int argc, char** argv) {
    bool words = false, bad = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--words" && !words) words = true;
        else if (!path && (arg.empty() || arg[0] != '-')) path = argv[i];
        else bad = true;
    }
    if (bad || !path) {
        std::fprintf(stderr, "usage: qxobjdump [--words] FILE\n");
        return 2;
    }
    Coff coff;
    std::string error;
    if (!coffRead(path, coff, error)) {
        std::fprintf(stderr, "qxobjdump: %s\n", error.c_str());
        return 1;
    }
    std::string text = words ? coffDumpWords(coff) : coffDump(coff);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
