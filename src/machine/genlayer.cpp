// The machine instruction list (see genlayer.h).
#include "machine/genlayer.h"

namespace {
bool assembly_listing = false;
}  // namespace

void set_assembly_listing(bool on) { assembly_listing = on; }
bool get_assembly_listing() { return assembly_listing; }
