// The include search (see include_search.h).
#include "source/include_search.h"

#include <algorithm>

#include "host/host.h"

namespace {

// The /I entries in command-line order. QRN_INCLUDE entries are never stored here; they are
// appended afresh to a copy at each search.
std::vector<std::string> paths;

// Splits on ';' or ':' and drops empty pieces, so "a;;b:c" appends "a", "b" and "c".
void split_entries(const std::string& text, std::vector<std::string>& out) {
    std::string entry;
    for (char c : text) {
        if (c == ';' || c == ':') {
            if (!entry.empty()) out.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    if (!entry.empty()) out.push_back(entry);
}

// Looks `name` (possibly with directories) up under `directory`; the
// case-insensitive fallback applies to its last component.
std::optional<std::string> lookup(const std::string& directory, const std::string& name) {
    std::string file = host::file_part(name);
    // The name with its file part cut off, kept so the result can be rebuilt with the directories
    // as the caller wrote them.
    std::string sub = name.substr(0, name.size() - file.size());
    std::string dir = directory.empty() ? sub : host::join_path(directory, sub);
    // A name with no file part is never found.
    if (file.empty()) return std::nullopt;
    // An empty directory means the current directory.
    std::optional<std::string> spelled = host::find_in_directory(dir.empty() ? "." : dir, file);
    if (!spelled) return std::nullopt;
    std::string tail = sub + *spelled;
    return directory.empty() ? tail : host::join_path(directory, tail);
}

}  // namespace

void add_include_path(const std::string& entries) { split_entries(entries, paths); }

const std::vector<std::string>& include_paths() { return paths; }

std::vector<std::string> include_search_entries() {
    // The entries are copied, so the environment is read again at each search.
    std::vector<std::string> entries = paths;
    if (std::optional<std::string> env = host::environment("QRN_INCLUDE")) split_entries(*env, entries);
    return entries;
}

void clear_include_paths() { paths.clear(); }

std::optional<std::string> find_include_file(const std::string& given, bool quoted) {
    std::string name = given;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::vector<std::string> entries = include_search_entries();
    if (!quoted && entries.empty()) return std::nullopt;
    // The quoted form looks beside the source first, with the same
    // case-insensitive fallback as every directory of the search path.
    if (quoted)
        if (std::optional<std::string> found = lookup("", name)) return host::absolute_path(*found);
    // A quoted name with no entries gets only the lookup beside the source.
    if (entries.empty()) return std::nullopt;
    // The first entry holding the name wins. Its result is the entry joined with the name and is
    // not made absolute, unlike a quoted hit.
    for (const std::string& entry : entries)
        if (std::optional<std::string> found = lookup(entry, name)) return found;
    return std::nullopt;
}
