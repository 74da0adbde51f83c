// The command line: reading options into the settings of their owners.
//
// Options are read strictly left to right, each written through the setter of
// the part that reads it; the driver keeps only what it needs itself: the
// source argument, the /FO and /FE names, the processor, the /D macros and
// what becomes of the translated functions (/E, /T).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/mgproc.h"
#include "source/macro.h"

enum class OptionsOutcome {
    Compile,           // read to the end; compile the source if one was named
    Help,              // /? or /H: the help screen was printed, end with 0
    UnknownProcessor,  // reading stopped; compile nothing
};

struct CommandLine {
    bool quiet = false;
    bool preprocess_only = false;  // /E: write the preprocessed tokens instead of compiling
    bool dump_functions = false;   // /T: print each function's statement list instead of compiling it
    std::optional<std::string> source;
    std::optional<std::string> object_name;  // from /FO=
    std::optional<std::string> error_name;   // from /FE=
    ProcessorId processor = default_processor_id;
    std::vector<MacroDefinition> macros;
};

// True when some argument is exactly "/q" or "-q".
bool scan_quiet(const std::vector<std::string>& args);
void print_banner();
void print_help();
// Reads every argument left to right into `line` and the owners' settings.
OptionsOutcome read_options(const std::vector<std::string>& args, CommandLine& line);
