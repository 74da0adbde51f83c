// Distinct, aligned addresses for the pointer-keyed tables' tests to use as
// keys.
#pragma once

#include <cstddef>
#include <vector>

inline std::vector<const void*> test_keys(std::size_t count) {
    static std::vector<long> storage(100000);
    std::vector<const void*> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(&storage.at(i));
    return out;
}
