// A macro definition as the macro table stores it and the input sources
// read it, and as the command line gives it.
#pragma once

#include <optional>
#include <string>
#include <vector>

// One /D option: the name, and the text after '=' (absent without '=').
struct MacroDefinition {
    std::string name;
    std::optional<std::string> text;
};

struct MacroBody {
    bool has_parameters = false;          // function-like (possibly with no parameters)
    std::vector<std::string> parameters;  // parameter names, in order
    std::string text;                     // replacement text: each token preceded by a blank
};
