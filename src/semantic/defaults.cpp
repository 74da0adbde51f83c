// Storage for the declaration defaults (see defaults.h).
#include "semantic/defaults.h"

namespace {
// Until a setter is called, both ranges are NEAR_RANGE and locals are static; the getters only
// read these variables.
range ram_range_default = NEAR_RANGE;
range rom_range_default = NEAR_RANGE;
bool static_locals_default = true;
}  // namespace

void set_ram_range_default(range r) { ram_range_default = r; }
void set_rom_range_default(range r) { rom_range_default = r; }
void set_static_locals_default(bool on) { static_locals_default = on; }
range get_ram_range_default() { return ram_range_default; }
range get_rom_range_default() { return rom_range_default; }
bool get_static_locals_default() { return static_locals_default; }
