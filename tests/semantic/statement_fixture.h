// Shared set-up for the statement, function-definition and initializer
// tests: a function being defined, variables to use in trees, and the
// function's statement list rendered as text with the compiler's labels
// renamed L0, L1 ... in the order they first appear.
#pragma once

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "semantic/control.h"
#include "semantic/function.h"
#include "semantic_fixture.h"

namespace semantic_test {

class StatementTest : public SemanticTest {
protected:
    // `int f(void)` (or another return type) being defined. Output is
    // captured from here to finish(); the warning for the missing prototype
    // is not kept.
    Symbol* begin(uint8_t return_basetype = INT_TYPE, const char* name = "f") {
        Type t = with(basic(return_basetype), list_of({function(true)}));
        testing::internal::CaptureStdout();
        Symbol* f = begin_function_definition(name, t, 7);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        push_scope();
        return f;
    }
    // A file-scope external variable of the type.
    PcodeNode* var(const char* name, Type t = basic(INT_TYPE)) {
        t.storage_class = EXTERN_CLASS;
        Symbol* s = lookup_file(name);
        if (!s) s = declare_symbol(name, &t, true, true);
        return pcode_new_variable(s, 7);
    }
    PcodeNode* constant(uint8_t type, int32_t value) { return pcode_new_constant(type, value, 7); }
    PcodeNode* node(int op, PcodeNode* a, PcodeNode* b = nullptr, uint8_t basetype = UNSIGNED_CHAR_TYPE) {
        PcodeNode* n = pcode_new(op, a, b, 7);
        n->basetype = basetype;
        return n;
    }
    // Ends the function and gives its statement list, labels renamed; the
    // diagnostics shown since begin() go to `diagnostics`.
    std::string finish(Symbol* f, int32_t line = 9) {
        pop_scope();
        set_function_sink(dump_function);
        end_function_definition(f, line);
        set_function_sink(nullptr);
        std::string out = testing::internal::GetCapturedStdout();
        std::string dump;
        diagnostics.clear();
        std::size_t start = 0;
        while (start < out.size()) {
            std::size_t end = out.find('\n', start);
            if (end == std::string::npos) end = out.size() - 1;
            std::string line_text = out.substr(start, end - start + 1);
            bool diagnostic = line_text.rfind("Error ", 0) == 0 || line_text.rfind("Warning ", 0) == 0 ||
                              line_text.rfind("Message ", 0) == 0;
            (diagnostic ? diagnostics : dump) += line_text;
            start = end + 1;
        }
        return rename_labels(dump);
    }
    // The numbers of the diagnostics kept by finish(), in order (0 for free
    // texts).
    std::vector<int> numbers() const {
        std::vector<int> found;
        static const std::regex number(R"(\): (\d+): )");
        for (auto it = std::sregex_iterator(diagnostics.begin(), diagnostics.end(), number);
             it != std::sregex_iterator(); ++it)
            found.push_back(std::stoi((*it)[1]));
        return found;
    }
    bool shows(const std::string& text) const { return diagnostics.find(text) != std::string::npos; }

    std::string diagnostics;

    static std::string rename_labels(const std::string& text) {
        static const std::regex label("##label_[0-9]+");
        std::map<std::string, std::string> names;
        std::string out;
        auto begin = std::sregex_iterator(text.begin(), text.end(), label);
        std::size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            std::string found = it->str();
            auto [at, inserted] = names.emplace(found, "L" + std::to_string(names.size()));
            out += text.substr(last, static_cast<std::size_t>(it->position()) - last) + at->second;
            last = static_cast<std::size_t>(it->position() + it->length());
        }
        return out + text.substr(last);
    }
};

}  // namespace semantic_test
