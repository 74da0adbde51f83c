// The assembly optimizer (see optasm.h).
#include "codegen/optasm.h"

namespace {
bool branch_optimization = false;
bool unreachable_code_removal = false;
}  // namespace

void set_branch_optimization(bool on) { branch_optimization = on; }
void set_unreachable_code_removal(bool on) { unreachable_code_removal = on; }
bool get_branch_optimization() { return branch_optimization; }
bool get_unreachable_code_removal() { return unreachable_code_removal; }
