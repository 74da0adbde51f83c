// Function definitions: settings that decide what happens to each function
// body once it has been translated.
#pragma once

void set_context_optimization(bool on);
void set_register_optimizer(bool on);
bool get_context_optimization();
bool get_register_optimizer();
