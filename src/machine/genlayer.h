// The machine instruction list and its listing.
#pragma once

void set_assembly_listing(bool on);
bool get_assembly_listing();
