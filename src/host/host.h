// The host layer: everything the compiler asks of the operating system.
//
// Paths, the current directory, file existence and directory spelling, the
// environment and the clock live here and nowhere else, so the rest of the
// compiler is written against one small interface. Paths use '/' as the
// separator; '\\' is accepted as one too. There are no drive letters.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace host {

// A name split into its directory (with trailing separator, or empty), base
// name and extension (the text after the last '.' of the last component,
// without the dot; empty when there is none).
struct PathParts {
    std::string directory;
    std::string base;
    std::string extension;
};

bool is_separator(char c);
PathParts split_path(const std::string& name);
bool has_extension(const std::string& name);
// The last component of a name (what follows the last separator).
std::string file_part(const std::string& name);
// Joins a directory and a name with '/', unless the name is absolute.
std::string join_path(const std::string& directory, const std::string& name);
bool is_absolute(const std::string& name);
// The name joined to the current directory, with "." and ".." removed
// lexically and '\\' turned into '/'.
std::string absolute_path(const std::string& name);

// Whether a command-line argument that starts with the option character '/'
// is a source path instead: one that names an existing file (as given, or
// with ".c" added), contains a further '/', or ends in ".c". An option that
// carries a name of its own stays an option: "/I/usr/include" (the text
// before the second '/' is the bare letter I) and "/FO=/tmp/x.o",
// "/FE=x.c", "/DDIR=/x" (an '=' before the second '/').
bool is_source_path_argument(const std::string& arg);

std::string current_directory();
bool change_directory(const std::string& directory);

bool file_exists(const std::string& name);  // a regular file (or anything not a directory)
bool is_directory(const std::string& name);
// A regular file: not a directory, device, pipe or socket, whose reading
// ends (a device such as /dev/zero never does).
bool is_regular_file(const std::string& name);
bool remove_file(const std::string& name);
// True when both names denote the same existing file.
bool same_file(const std::string& a, const std::string& b);

// Looks `name` up in `directory`: the exact name first, then, only if it is
// absent, a case-insensitive match. Returns the name as the directory spells
// it, or nothing.
std::optional<std::string> find_in_directory(const std::string& directory, const std::string& name);

std::optional<std::string> environment(const char* name);

// Local broken-down time for the date and time macros.
std::tm local_time();
// Seconds since 1970 for time stamps: SOURCE_DATE_EPOCH when set, else now.
uint32_t timestamp_seconds();

}  // namespace host
