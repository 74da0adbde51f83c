// Predefined macros and the memory model they announce.
#pragma once

#include <cstdint>

enum memory_model_kind : uint8_t { SMALL_MODEL = 0, MEDIUM_MODEL = 1, COMPACT_MODEL = 2, LARGE_MODEL = 3 };

void set_memory_model(memory_model_kind model);
memory_model_kind get_memory_model();
