// A macro definition as the macro table stores it and the input sources
// read it.
#pragma once

#include <string>
#include <vector>

struct MacroBody {
    bool has_parameters = false;          // function-like (possibly with no parameters)
    std::vector<std::string> parameters;  // parameter names, in order
    std::string text;                     // replacement text: each token preceded by a blank
};
