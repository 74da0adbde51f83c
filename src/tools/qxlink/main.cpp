// qxlink: links QX objects with the run-time's start-up code into an Intel
// HEX file of program memory, the file a part is flashed with.
//
//   qxlink [-o FILE] [-m FILE] OBJECT...
//
// The link is the one qxrun makes (sim/link.h), as a firmware image:
// initialized data travels in program memory as a copy table the start-up
// runs, so `qxrun FILE.hex` runs what is flashed. -o names the HEX file
// (default: the first object's name with .hex), -m writes a map: every
// section and symbol with its address and size, and the memory used against
// the core's limits. On an error (an unreadable object, an undefined or
// twice-defined symbol, memory overflow) every message goes to the standard
// error, no file is written (an older output of the same name is removed)
// and the status is 1; a wrong command line gives the usage and 2.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "machine/mgproc.h"
#include "object/coff_read.h"
#include "sim/hex.h"
#include "sim/link.h"

namespace {

constexpr const char* usage_text = "usage: qxlink [-o FILE] [-m FILE] OBJECT...";
// General registers of the core: 16 banks of 0x20..0xFF, and 0x1A..0x1F.
constexpr uint32_t DATA_LIMIT = 16 * 0xE0 + 6;

int usage(const std::string& problem) {
    std::fprintf(stderr, "qxlink: %s\n%s\n", problem.c_str(), usage_text);
    return 2;
}

std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string amount(uint32_t units, bool words) {
    return std::to_string(units) + (words ? " word" : " byte") + (units == 1 ? "" : "s");
}

std::string processor_name(const std::vector<Coff>& objects) {
    if (objects.empty()) return "";
    // The model table's ids run from QX100's on, without gaps.
    for (ProcessorId id = QX100_ID; id < QX100_ID + 11; ++id)
        if (procCoffType(id) == objects.front().opt_header.proc_type) return procName(id);
    return "unknown";
}

std::string map_text(const qxsim::LinkedImage& image, const std::vector<Coff>& objects,
                     const std::vector<std::string>& names, const std::string& output) {
    std::string out = "qxlink map of " + output + " from";
    for (const std::string& name : names) out += " " + name;
    out += "\nprocessor " + processor_name(objects) + "\n\nsections\n";
    char line[256];
    std::snprintf(line, sizeof line, "  %-8s %-8s %-12s %-26s %s\n", "memory", "address", "size", "name", "object");
    out += line;
    uint32_t program_used = 0, data_used = 0, stack_bytes = 0;
    std::vector<const qxsim::LinkedSection*> sections;
    for (const qxsim::LinkedSection& s : image.sections) sections.push_back(&s);
    std::stable_sort(sections.begin(), sections.end(), [](const auto* a, const auto* b) {
        if (a->in_program != b->in_program) return a->in_program;
        return a->base < b->base;
    });
    for (const qxsim::LinkedSection* section : sections) {
        const qxsim::LinkedSection& s = *section;
        std::string size = amount(s.units, s.in_program);
        std::snprintf(line, sizeof line, "  %-8s %-8s %-12s %-26s %s\n", s.in_program ? "program" : "data",
                      hex(s.base, s.in_program ? 4 : 3).c_str(), size.c_str(), s.name.c_str(),
                      s.object.empty() ? "(linker)" : s.object.c_str());
        out += line;
        if (s.in_program) program_used += s.units;
        else data_used += s.units;
        if (s.name == "_stack") stack_bytes = s.units - 1;
    }
    // A code symbol runs to the next symbol of its section or the section's end.
    std::map<int, std::vector<uint32_t>> starts;
    for (const auto& [name, symbol] : image.symbols)
        if (symbol.is_code && symbol.section >= 0) starts[symbol.section].push_back(symbol.address);
    for (auto& [section, list] : starts) std::sort(list.begin(), list.end());
    out += "\nsymbols\n";
    std::snprintf(line, sizeof line, "  %-8s %-8s %-12s %s\n", "memory", "address", "size", "name");
    out += line;
    std::vector<std::pair<std::string, const qxsim::LinkedSymbol*>> listed;
    for (const auto& [name, symbol] : image.symbols)
        if (symbol.section >= 0 || name == "_stack") listed.emplace_back(name, &symbol);
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        if (a.second->in_program != b.second->in_program) return a.second->in_program;
        return a.second->address < b.second->address;
    });
    for (const auto& [name, symbol] : listed) {
        std::string size;
        if (symbol->is_code) {
            const qxsim::LinkedSection& s = image.sections[static_cast<size_t>(symbol->section)];
            const std::vector<uint32_t>& list = starts[symbol->section];
            auto next = std::upper_bound(list.begin(), list.end(), symbol->address);
            size = amount((next == list.end() ? s.base + s.units : *next) - symbol->address, true);
        } else {
            size = amount(symbol->size, false);
        }
        std::snprintf(line, sizeof line, "  %-8s %-8s %-12s %s\n", symbol->in_program ? "program" : "data",
                      hex(symbol->address, symbol->in_program ? 4 : 3).c_str(), size.c_str(), name.c_str());
        out += line;
    }
    out += "\nmemory used\n";
    std::snprintf(line, sizeof line, "  program memory: %u of %u words (%u%%)\n", program_used,
                  static_cast<unsigned>(qxsim::PROGRAM_WORDS), program_used * 100 / qxsim::PROGRAM_WORDS);
    out += line;
    std::snprintf(line, sizeof line, "  data memory: %u of %u bytes of general registers (%u%%), %u of them the software stack\n",
                  data_used, DATA_LIMIT, data_used * 100 / DATA_LIMIT, stack_bytes);
    out += line;
    return out;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "qxlink: cannot write %s\n", path.c_str());
    std::remove(path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output, map;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o" || arg == "-m") {
            if (i + 1 == argc) return usage("option " + arg + " needs a file name");
            (arg == "-o" ? output : map) = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option '" + arg + "'");
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) return usage("no object file");
    if (output.empty()) {
        std::string base = paths.front();
        size_t slash = base.rfind('/');
        if (slash != std::string::npos) base = base.substr(slash + 1);
        size_t dot = base.rfind('.');
        output = (dot == std::string::npos || dot == 0 ? base : base.substr(0, dot)) + ".hex";
    }
    auto fail = [&]() {
        std::remove(output.c_str());
        if (!map.empty()) std::remove(map.c_str());
        return 1;
    };
    std::vector<Coff> objects(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string error;
        if (!coffRead(paths[i], objects[i], error)) {
            std::fprintf(stderr, "qxlink: %s\n", error.c_str());
            return fail();
        }
    }
    qxsim::LinkedImage image;
    std::string errors;
    qxsim::LinkOptions options;
    options.copy_table = true;
    if (!qxsim::link_objects(objects, paths, image, errors, options)) {
        size_t start = 0;
        for (size_t end; (end = errors.find('\n', start)) != std::string::npos; start = end + 1)
            std::fprintf(stderr, "qxlink: error: %s\n", errors.substr(start, end - start).c_str());
        return fail();
    }
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const qxsim::LinkedSection& s : image.sections)
        if (s.in_program) ranges.emplace_back(s.base, s.base + s.units);
    if (!write_file(output, qxsim::write_hex(image.program, ranges))) return fail();
    if (!map.empty() && !write_file(map, map_text(image, objects, paths, output))) return fail();
    return 0;
}
