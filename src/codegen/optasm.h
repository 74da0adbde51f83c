// The assembly optimizer's settings.
#pragma once

void set_branch_optimization(bool on);
void set_unreachable_code_removal(bool on);
bool get_branch_optimization();
bool get_unreachable_code_removal();
