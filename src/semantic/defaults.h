// Declaration defaults chosen on the command line: the range an object gets
// when its declaration names none (from the memory model), and whether block
// locals are static unless declared otherwise.
#pragma once

#include "semantic/attributes.h"

void set_ram_range_default(range r);
void set_rom_range_default(range r);
void set_static_locals_default(bool on);
range get_ram_range_default();
range get_rom_range_default();
bool get_static_locals_default();
