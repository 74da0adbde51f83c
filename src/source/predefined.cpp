// Predefined macros (see predefined.h).
#include "source/predefined.h"

namespace {
memory_model_kind memory_model = SMALL_MODEL;
}  // namespace

void set_memory_model(memory_model_kind model) { memory_model = model; }
memory_model_kind get_memory_model() { return memory_model; }
