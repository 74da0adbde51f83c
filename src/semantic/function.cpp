// Function definitions (see function.h).
#include "semantic/function.h"

namespace {
bool context_optimization = true;
bool register_optimizer = true;
}  // namespace

void set_context_optimization(bool on) { context_optimization = on; }
void set_register_optimizer(bool on) { register_optimizer = on; }
bool get_context_optimization() { return context_optimization; }
bool get_register_optimizer() { return register_optimizer; }
