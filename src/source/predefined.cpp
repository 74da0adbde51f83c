// Predefined macros (see predefined.h).
//
// The time and date are formatted with strftime in the "C" locale (the
// compiler never changes the locale), so month names are English.
#include "source/predefined.h"

#include "machine/mgproc.h"

namespace {

memory_model_kind memory_model = SMALL_MODEL;

constexpr const char* model_macros[] = {"__SMALL__", "__MEDIUM__", "__COMPACT__", "__LARGE__"};

std::string quoted_time(const std::tm& now, const char* format) {
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, format, &now);
    return "\"" + std::string(text, n) + "\"";
}

}  // namespace

void set_memory_model(memory_model_kind model) { memory_model = model; }
memory_model_kind get_memory_model() { return memory_model; }

std::vector<std::pair<std::string, std::string>> predefined_macros(const std::tm& now) {
    return {
        {"__VERSION__", "v2.20"},
        {std::string("__") + procName(getProcessor()), "1"},
        {"__TIME__", quoted_time(now, "%H:%M:%S")},
        {"__DATE__", quoted_time(now, "%b %d %Y")},
        {"__STDC__", "1"},
        {model_macros[memory_model & 3], "1"},
    };
}
