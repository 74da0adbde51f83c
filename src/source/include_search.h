// The include search: the path from /I options and QRN_INCLUDE, and the
// lookup of an include file along it.
//
// Entries are kept in order: the /I entries in command-line order, then the
// entries of QRN_INCLUDE (read when a search is made). Entries are separated
// by ';' (':' is accepted too); empty entries are skipped. '\' inside an
// include name is read as '/'.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Appends the entries of a /I argument.
void add_include_path(const std::string& entries);
// The /I entries, in order.
const std::vector<std::string>& include_paths();
// The /I entries followed by those of QRN_INCLUDE.
std::vector<std::string> include_search_entries();
// Forgets every /I entry; for tests.
void clear_include_paths();

// Finds an include file. A quoted name is tried first relative to the
// current directory (the main source's directory), giving its absolute
// name. Then each entry is searched in order (with no entries at all, the
// current directory), the exact spelling first and else a case-insensitive
// match, giving the entry joined with the name as the directory spells it.
// An angle-bracket name with no entries is never found.
std::optional<std::string> find_include_file(const std::string& name, bool quoted);
