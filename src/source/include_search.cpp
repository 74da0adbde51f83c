// The include search path (see include_search.h).
#include "source/include_search.h"

namespace {
std::vector<std::string> paths;
}  // namespace

void add_include_path(const std::string& entries) {
    std::string entry;
    for (char c : entries + ";") {
        if (c == ';' || c == ':') {
            if (!entry.empty()) paths.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
}

const std::vector<std::string>& include_paths() { return paths; }
