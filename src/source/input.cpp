// Input sources (see input.h).
#include "source/input.h"

#include <cstdio>

namespace {
std::FILE* main_source = nullptr;
}  // namespace

bool open_main_source(const std::string& absolute_name) {
    close_input_sources();
    main_source = std::fopen(absolute_name.c_str(), "rb");
    return main_source != nullptr;
}

void close_input_sources() {
    if (main_source) std::fclose(main_source);
    main_source = nullptr;
}
