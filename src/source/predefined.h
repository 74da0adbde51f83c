// Predefined macros and the memory model they announce.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

enum memory_model_kind : uint8_t { SMALL_MODEL = 0, MEDIUM_MODEL = 1, COMPACT_MODEL = 2, LARGE_MODEL = 3 };

void set_memory_model(memory_model_kind model);
memory_model_kind get_memory_model();

// The predefined macros as (name, replacement text) pairs, in the order
// they are defined: __VERSION__, the processor's macro, __TIME__, __DATE__,
// __STDC__ and the memory model's macro. `now` gives the time and date.
std::vector<std::pair<std::string, std::string>> predefined_macros(const std::tm& now);
