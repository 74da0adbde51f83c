// Code-generation settings chosen on the command line.
#pragma once

void set_far_ram_pointers_to_gpr(bool on);
void set_selector_trace(bool on);
bool get_far_ram_pointers_to_gpr();
bool get_selector_trace();
