// The layers of the compiler and which of them each may include.
//
// Every file under src/ is read and each `#include "dir/..."` is checked
// against the matrix below: a directory may include itself and the layers
// listed for it, which keeps the includes flowing one way, from the driver
// and tools at the top down to support/ at the bottom:
//
//   driver, tools    anything
//   codegen          object, semantic and below
//   parser, object   semantic and below
//   semantic         source and below
//   source           host, machine, support
//   host, machine    support
//   sim              machine, host, support and the COFF reader of object
//
// Code generation sits above the object layer: it hands each finished
// instruction list to objWalkInstructionList and defines its temporary area
// through objSection/objVariable, while the object layer needs of the
// instructions only their record (machine/instruction.h). The simulator
// needs the machine description and, of the object layer, only the COFF
// record and reader.
//
// The few includes that cross the matrix are listed as exceptions, each
// with its reason; an exception that is no longer used fails too, so the
// list shrinks as the code is cleaned. A failure names the file and the
// include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path source_root = QUARN_SOURCE_DIR;

// The directories each layer may include besides itself; a layer missing
// here may include anything.
const std::map<std::string, std::set<std::string>> allowed = {
    {"support", {}},
    {"host", {"support"}},
    {"machine", {"support"}},
    {"source", {"support", "host", "machine"}},
    {"semantic", {"source", "support", "host", "machine"}},
    {"parser", {"semantic", "source", "support", "host", "machine"}},
    {"object", {"semantic", "source", "support", "host", "machine"}},
    {"codegen", {"object", "semantic", "source", "support", "host", "machine"}},
    {"sim", {"machine", "support", "host"}},
};

// Layers above every other.
const std::set<std::string> unrestricted = {"driver", "tools"};

// Single headers a layer may include outside its row: the file (or a whole
// directory, written with a trailing '/') and the header.
struct Exception {
    std::string from;
    std::string header;
    const char* reason;
};

const std::vector<Exception> exceptions = {
    // The simulator loads object files: the COFF record and its reader,
    // not the object layer that builds them.
    {"sim/", "object/coff.h", "the simulator reads object files"},
    {"sim/", "object/coff_read.h", "the simulator reads object files"},
    // The lexer's literals and the preprocessor's #if produce and fold the
    // same ConstValue, with the same target arithmetic, as the C constant
    // folder. constexpr.h needs only the type codes and the standard
    // library, so no file-level cycle arises.
    {"source/", "semantic/constexpr.h", "constant values shared with #if and the literals"},
    // Diagnostics show the file and line the readers keep.
    {"support/cerror.cpp", "source/position.h", "diagnostics show the readers' position"},
    // report_abort names the pcode opcode of a "Bad terminal" abort.
    {"support/cerror.cpp", "semantic/pcode.h", "\"Bad terminal\" names the pcode opcode"},
};

struct Include {
    std::string file;    // relative to src/
    std::string header;  // as written
    int line;
};

std::vector<Include> all_includes(int& files_read) {
    static const std::regex directive(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> found;
    files_read = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source_root)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".y") continue;
        ++files_read;
        std::ifstream in(entry.path());
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch m;
            if (std::regex_search(text, m, directive))
                found.push_back({fs::relative(entry.path(), source_root).generic_string(), m[1].str(), line});
        }
    }
    return found;
}

std::string first_directory(const std::string& path) {
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool exception_covers(const Exception& e, const Include& inc) {
    if (e.header != inc.header) return false;
    if (!e.from.empty() && e.from.back() == '/') return inc.file.rfind(e.from, 0) == 0;
    return inc.file == e.from;
}

TEST(IncludeLayers, EveryIncludeFollowsTheLayers) {
    int files_read = 0;
    const std::vector<Include> includes = all_includes(files_read);
    // The walk found the sources (a wrong root would pass vacuously).
    ASSERT_GT(files_read, 100) << source_root;
    ASSERT_GT(includes.size(), 300u);

    std::set<const Exception*> used;
    for (const Include& inc : includes) {
        const std::string where =
            "src/" + inc.file + ":" + std::to_string(inc.line) + " includes \"" + inc.header + "\"";
        const std::string layer = first_directory(inc.file);
        const std::string target = first_directory(inc.header);
        if (target.empty()) {
            ADD_FAILURE() << where << ": project headers are included as \"dir/name\"";
            continue;
        }
        if (unrestricted.count(layer)) continue;
        auto row = allowed.find(layer);
        if (row == allowed.end()) {
            ADD_FAILURE() << where << ": directory '" << layer << "' has no row in the layer matrix";
            continue;
        }
        if (target == layer || row->second.count(target)) continue;
        bool excepted = false;
        for (const Exception& e : exceptions) {
            if (exception_covers(e, inc)) {
                used.insert(&e);
                excepted = true;
            }
        }
        if (!excepted) ADD_FAILURE() << where << ": layer '" << layer << "' may not include '" << target << "'";
    }
    for (const Exception& e : exceptions)
        if (!used.count(&e))
            ADD_FAILURE() << "exception no longer needed: " << e.from << " -> " << e.header << " (" << e.reason << ")";
}

}  // namespace
