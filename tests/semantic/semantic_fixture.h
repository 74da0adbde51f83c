// Shared set-up for the type-model, pcode, layout and scope tests: a clean
// compilation state (diagnostics, scopes, nodes, memory model), builders for
// declarator lists as the parser makes them, and capture of the diagnostic
// numbers a step reports.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "semantic/defaults.h"
#include "semantic/ilayer.h"
#include "semantic/types.h"
#include "source/position.h"
#include "support/cerror.h"

namespace semantic_test {

// The memory models as the command line sets them.
enum class Model { Small, Medium, Compact, Large };

inline void set_model(Model m) {
    bool far_ram = m == Model::Compact || m == Model::Large;
    bool far_rom = m == Model::Medium || m == Model::Large;
    set_ram_range_default(far_ram ? FAR_RANGE : NEAR_RANGE);
    set_rom_range_default(far_rom ? FAR_RANGE : NEAR_RANGE);
}

class SemanticTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        if (capturing_) testing::internal::GetCapturedStdout();
        reset();
    }
    static void reset() {
        release_scopes();
        reset_diagnostics_for_test();
        set_warning_level(3);
        set_current_file_name("t.c");
        set_current_line(7);
        set_model(Model::Small);
        set_static_locals_default(true);
    }
    void capture() {
        testing::internal::CaptureStdout();
        capturing_ = true;
    }
    // The numbers of the diagnostics shown since capture(), in order.
    std::vector<int> reported() {
        capturing_ = false;
        std::string out = testing::internal::GetCapturedStdout();
        std::vector<int> numbers;
        // Console lines read "<level> <file>(<line>): <number>: <text>".
        std::size_t start = 0;
        while (start < out.size()) {
            std::size_t end = out.find('\n', start);
            if (end == std::string::npos) end = out.size();
            std::string one = out.substr(start, end - start);
            std::size_t at = one.find("): ");
            if (at != std::string::npos) {
                std::size_t digits = at + 3, stop = digits;
                while (stop < one.size() && std::isdigit(static_cast<unsigned char>(one[stop]))) ++stop;
                if (stop > digits && one.compare(stop, 2, ": ") == 0)
                    numbers.push_back(std::stoi(one.substr(digits, stop - digits)));
            }
            start = end + 1;
        }
        return numbers;
    }
    // The whole text shown since capture().
    std::string shown() {
        capturing_ = false;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool capturing_ = false;
};

// Declarator builders with the attributes the parser gives by default.
inline Declarator pointer(uint8_t location = RAM_LOCATION, uint8_t range = 0, uint8_t qualifier = NO_SQUAL) {
    Declarator d;
    d.type = POINTER_DECLARATOR;
    d.location = location;
    d.range = range ? range : static_cast<uint8_t>(get_ram_range_default());
    d.qualifier = qualifier;
    return d;
}
inline Declarator array(int32_t count) {
    Declarator d;
    d.type = ARRAY_DECLARATOR;
    d.count = count;
    d.location = RAM_LOCATION;
    d.range = get_ram_range_default();
    return d;
}
inline Declarator function(bool prototyped = false) {
    Declarator d;
    d.type = FUNCTION_DECLARATOR;
    d.location = ROM_LOCATION;
    d.range = get_rom_range_default();
    d.prototyped = prototyped;
    return d;
}

inline DeclaratorList list_of(std::initializer_list<Declarator> ds) {
    DeclaratorList l;
    for (const Declarator& d : ds) l.append(d);
    return l;
}

// A plain type with the defaults a declaration gets.
inline Type basic(uint8_t basetype, uint8_t location = RAM_LOCATION, uint8_t range = 0) {
    Type t;
    t.basetype = basetype;
    t.location = location;
    t.range = range ? range : static_cast<uint8_t>(location == ROM_LOCATION ? get_rom_range_default() : get_ram_range_default());
    return t;
}

inline Type with(Type t, DeclaratorList l) {
    t.declarator_list = std::move(l);
    return t;
}

// The kinds of a declarator list, e.g. "array3 pointer".
inline std::string kinds(const Type& t) {
    std::string s;
    if (!t.declarator_list) return s;
    for (const Declarator& d : *t.declarator_list) {
        if (!s.empty()) s += ' ';
        if (d.type == POINTER_DECLARATOR) s += "pointer";
        if (d.type == ARRAY_DECLARATOR) s += "array" + std::to_string(d.count);
        if (d.type == FUNCTION_DECLARATOR) s += "function";
    }
    return s;
}

}  // namespace semantic_test
