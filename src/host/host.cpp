// POSIX implementation of the host layer (see host.h).
#include "host/host.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace host {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// For "src/a.b.c", directory is "src/", base is "a.b" and extension is "c"; for ".rc", base is
// empty and extension is "rc".
PathParts split_path(const std::string& name) {
    PathParts parts;
    std::size_t slash = name.find_last_of("/\\");
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    parts.directory = name.substr(0, start);
    std::string last = name.substr(start);
    std::size_t dot = last.rfind('.');
    if (dot == std::string::npos) {
        parts.base = last;
    } else {
        parts.base = last.substr(0, dot);
        parts.extension = last.substr(dot + 1);
    }
    return parts;
}

bool has_extension(const std::string& name) {
    std::size_t slash = name.find_last_of("/\\");
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // A dot anywhere in the last component counts, so "dir.d/x" has no extension but ".x" has one.
    return name.find('.', start) != std::string::npos;
}

std::string file_part(const std::string& name) {
    std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool is_absolute(const std::string& name) { return !name.empty() && is_separator(name[0]); }

std::string join_path(const std::string& directory, const std::string& name) {
    // An empty directory or an absolute name returns the name alone; a directory that already ends
    // in a separator gets no extra '/'.
    if (directory.empty() || is_absolute(name)) return name;
    if (is_separator(directory.back())) return directory + name;
    return directory + "/" + name;
}

std::string absolute_path(const std::string& name) {
    std::string full = is_absolute(name) ? name : join_path(current_directory(), name);
    std::vector<std::string> parts;
    std::size_t i = 0;
    // Splits on both separators; the final pass with i equal to the size takes the last component,
    // or an empty part that is skipped.
    while (i <= full.size()) {
        std::size_t j = i;
        while (j < full.size() && !is_separator(full[j])) ++j;
        std::string part = full.substr(i, j - i);
        if (part.empty() || part == ".") {
            // skip
        } else if (part == "..") {
            // A ".." at the root is dropped, so "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    // Every kept part is written after '/', and a path with no parts left gives "/".
    return out.empty() ? "/" : out;
}

bool is_source_path_argument(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '/') return false;
    // Any existing non-directory counts first, or a name without an extension whose ".c" form
    // exists.
    if (file_exists(arg) || (!has_extension(arg) && file_exists(arg + ".c"))) return true;
    std::size_t second = arg.find('/', 1);
    bool ends_in_c = arg.size() > 2 && arg.compare(arg.size() - 2, 2, ".c") == 0;
    if (second == std::string::npos && !ends_in_c) return false;
    std::string head = arg.substr(1, second == std::string::npos ? std::string::npos : second - 1);
    // "/I/usr/include" gives head "I", and "/FO=/tmp/x.o" gives head "FO=", so both stay options;
    // "/foo.c" gives head "foo.c" and is a source.
    if (head == "I" || head == "i" || head.find('=') != std::string::npos) return false;
    return true;
}

std::string current_directory() {
    // Starts at 4096 bytes and doubles while getcwd reports ERANGE; any other failure returns ".".
    std::vector<char> buf(4096);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) return buf.data();
        if (errno != ERANGE) return ".";
        buf.resize(buf.size() * 2);
    }
}

bool change_directory(const std::string& directory) { return chdir(directory.c_str()) == 0; }

bool file_exists(const std::string& name) {
    struct stat st;
    // Anything that exists and is not a directory counts, including devices and pipes.
    return stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool is_directory(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool remove_file(const std::string& name) { return std::remove(name.c_str()) == 0; }

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    // The device and inode pair identifies the file, so different spellings or links of one file
    // compare equal.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::string> find_in_directory(const std::string& directory, const std::string& name) {
    std::string dir = directory.empty() ? "." : directory;
    // The exact name wins and is returned as given, without reading the directory.
    if (file_exists(join_path(dir, name))) return name;
    DIR* d = opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(d)) {
        // The first case-insensitive match in readdir order that is not a directory is returned.
        if (strcasecmp(e->d_name, name.c_str()) == 0 && file_exists(join_path(dir, e->d_name))) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

std::optional<std::string> environment(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::tm local_time() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

uint32_t timestamp_seconds() {
    if (auto epoch = environment("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        unsigned long long v = std::strtoull(epoch->c_str(), &end, 10);
        // An empty or non-numeric value, or one with trailing characters, falls back to the
        // current time; larger values are cut to 32 bits by the cast.
        if (end && *end == '\0' && !epoch->empty()) return static_cast<uint32_t>(v);
    }
    return static_cast<uint32_t>(std::time(nullptr));
}

}  // namespace host
