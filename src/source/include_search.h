// The include search path: directories from /I options, in command-line
// order, searched for include files before QRN_INCLUDE.
#pragma once

#include <string>
#include <vector>

// Appends the entries of a /I argument (';' or ':' separated, empty entries
// skipped).
void add_include_path(const std::string& entries);
const std::vector<std::string>& include_paths();
