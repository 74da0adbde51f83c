// Code-generation settings (see codegen_settings.h).
#include "codegen/codegen_settings.h"

namespace {
// Both flags start off and change only through the setters below; the last call to a setter
// decides what its getter returns.
bool far_ram_pointers_to_gpr = false;
bool selector_trace = false;
}  // namespace

void set_far_ram_pointers_to_gpr(bool on) { far_ram_pointers_to_gpr = on; }
void set_selector_trace(bool on) { selector_trace = on; }
bool get_far_ram_pointers_to_gpr() { return far_ram_pointers_to_gpr; }
bool get_selector_trace() { return selector_trace; }
