// Command-line reading (see options.h).
//
// The option letter is compared without regard to case; the texts after /O
// and /M are compared with the whole rest of the argument, also without
// regard to case, and an unmatched rest is ignored silently. Every message
// goes to standard output; none stops the run except an unknown processor.
// `--diagnostics=gnu` is the only option with two dashes; any other spelling
// of it is an unrecognized option.
#include "driver/options.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "codegen/codegen_settings.h"
#include "host/host.h"
#include "codegen/genlayer.h"
#include "codegen/optasm.h"
#include "semantic/defaults.h"
#include "semantic/function.h"
#include "source/include_search.h"
#include "source/predefined.h"
#include "support/cerror.h"

namespace {

constexpr const char* banner_text = "Quarn-C v2.20\n";

struct HelpRow {
    const char* option;
    const char* meaning;
};

// print_help prints each row after three spaces, with the option padded to 24 columns and the
// meaning to 40; a '*' marks the default, as the first note explains.
constexpr HelpRow help_rows[] = {
    {"/?,H", "this help screen"},
    {"/I<path>", "add 'path' to include path"},
    {"/FO=<name>", "object file name"},
    {"/FE=<name>", "error file name"},
    {"/O", "enable all optimizations"},
    {"/Ob[-+]", "disable*/enable branch optimization"},
    {"/Oc[-+]", "disable/enable* context optimization"},
    {"/Ol[-+]", "disable/enable* default static locals"},
    {"/Or[-+]", "disable/enable* register optimizer"},
    {"/Ou[-+]", "disable*/enable unreachable code removal"},
    {"/Op", "assume far ram pointers are to GPR"},
    {"/M{s*|m|c|l}", "set compiler memory model(1)"},
    {"/P=<processor>", "set processor (qx120 default)"},
    {"/D<macro>[=[<text>]]", "define a macro"},
    {"/W{1|2*|3}", "set warning level"},
    {"/NW<n>", "suppress message n"},
    {"/Q", "operate quietly"},
};

// Printed after the rows, each padded to 67 columns.
constexpr const char* help_notes[] = {
    "       '*' default",
    "       (1) s:  small model   (near ram, near rom)",
    "           m:  medium model  (near ram, far rom)",
    "           c:  compact model (far ram, near rom)",
    "           l:  large model   (far ram, far rom)",
};

// Both '/' and '-' start an option, so "-ob" and "/Ob" are read the same way; read_options still
// checks whether a '/' argument is a source path.
bool is_option_start(char c) { return c == '/' || c == '-'; }

// Lowers ASCII letters only, whatever the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the whole strings, so a rest only matches when nothing follows the expected text.
bool equals_nocase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Prints the text as the caller passes it: sometimes the whole argument, sometimes the argument
// without its first character.
void unrecognized(const std::string& shown) { std::printf("Unrecognized option '%s' ignored\n", shown.c_str()); }

// An on/off switch written "x", "x+" or "x-": sets `on` and returns true
// when `rest` is one of the three forms.
bool switch_form(const std::string& rest, char letter, bool& on) {
    // For letter 'b', "b" and "b+" set on, "b-" clears it, and "bx" or "b++" return false with
    // `on` untouched.
    if (rest.size() < 1 || rest.size() > 2 || lower(rest[0]) != letter) return false;
    if (rest.size() == 1 || rest[1] == '+') on = true;
    else if (rest[1] == '-') on = false;
    else return false;
    return true;
}

// The rest of an obsolete "/Oramnear" style option: the range it selects.
bool obsolete_near(const std::string& rest, const char* word, range& chosen) {
    // Builds "word", "word+" and "word-": "ramnear" and "ramnear+" choose NEAR_RANGE, "ramnear-"
    // chooses FAR_RANGE, and on false `chosen` stays as it was.
    std::string w = word;
    if (equals_nocase(rest, w.c_str()) || equals_nocase(rest, (w + "+").c_str())) chosen = NEAR_RANGE;
    else if (equals_nocase(rest, (w + "-").c_str())) chosen = FAR_RANGE;
    else return false;
    return true;
}

void read_optimization(const std::string& rest) {
    // A bare /O turns on context, register, unreachable-code, GPR-pointer and static-local
    // settings, and turns branch optimization off.
    if (rest.empty()) {
        set_context_optimization(true);
        set_register_optimizer(true);
        set_unreachable_code_removal(true);
        set_far_ram_pointers_to_gpr(true);
        set_static_locals_default(true);
        set_branch_optimization(false);
        return;
    }
    bool on = false;
    range chosen = NO_RANGE;
    // The first matching form wins; a rest that matches none of them is ignored without a message.
    if (switch_form(rest, 'b', on)) set_branch_optimization(on);
    else if (switch_form(rest, 'c', on)) set_context_optimization(on);
    else if (switch_form(rest, 'l', on)) set_static_locals_default(on);
    else if (switch_form(rest, 'r', on)) set_register_optimizer(on);
    else if (switch_form(rest, 'u', on)) set_unreachable_code_removal(on);
    else if (equals_nocase(rest, "p")) set_far_ram_pointers_to_gpr(true);
    else if (equals_nocase(rest, "a") || equals_nocase(rest, "a+") || equals_nocase(rest, "a-"))
        report_message_text("obsolete option /a");
    else if (obsolete_near(rest, "ramnear", chosen)) {
        report_message_text("/Oramnear is an obsolete option. Use memory models.");
        set_ram_range_default(chosen);
    } else if (obsolete_near(rest, "romnear", chosen)) {
        report_message_text("/Oromnear is an obsolete option. Use memory models.");
        set_rom_range_default(chosen);
    }
}

// The rest must be exactly one of the four letters, so "/M", "/Msx" or "/Mz" change nothing.
void read_memory_model(const std::string& rest) {
    struct Model {
        const char* letter;
        range ram, rom;
        memory_model_kind model;
    };
    static constexpr Model models[] = {
        {"s", NEAR_RANGE, NEAR_RANGE, SMALL_MODEL},
        {"m", NEAR_RANGE, FAR_RANGE, MEDIUM_MODEL},
        {"c", FAR_RANGE, NEAR_RANGE, COMPACT_MODEL},
        {"l", FAR_RANGE, FAR_RANGE, LARGE_MODEL},
    };
    for (const Model& m : models) {
        // One letter sets both range defaults and the model together; for example, /Mc gives far
        // ram and near rom.
        if (equals_nocase(rest, m.letter)) {
            set_ram_range_default(m.ram);
            set_rom_range_default(m.rom);
            set_memory_model(m.model);
            return;
        }
    }
}

// Strips leading and trailing whitespace, so "  abc " becomes "abc"; an empty or all-blank string
// gives an empty string.
std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

}  // namespace

// Only a lowercase 'q' two characters long counts here; read_options accepts "/Q" as well but only
// checks its length.
bool scan_quiet(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a.size() == 2 && is_option_start(a[0]) && a[1] == 'q') return true;
    return false;
}

void print_banner() { std::fputs(banner_text, stdout); }

void print_help() {
    std::printf("Syntax is: quarnc [options] file [options]\n");
    for (const HelpRow& row : help_rows) std::printf("   %-24s%-40s\n", row.option, row.meaning);
    for (const char* note : help_notes) std::printf("%-67s\n", note);
    // Flushed at once, because reading stops with Help right after.
    std::fflush(stdout);
}

// Arguments are applied in order, so a later setting overrides an earlier one; /? or /H and an
// unknown processor stop reading, and the arguments after them are never applied.
OptionsOutcome read_options(const std::vector<std::string>& args, CommandLine& line) {
    for (const std::string& arg : args) {
        // An absolute path is the source, even one that does not exist.
        if (arg.empty() || !is_option_start(arg[0]) || host::is_source_path_argument(arg)) {
            if (line.source) std::printf("Error: '%s' ignored\n", arg.c_str());
            else line.source = arg;
            continue;
        }
        // The one long option, compared exactly (not in the help screen).
        if (arg == "--diagnostics=gnu") {
            set_console_format(ConsoleFormat::Gnu);
            continue;
        }
        // A lone "/" or "-" gives '\0', which falls to the default case and prints an empty option
        // name.
        char letter = arg.size() > 1 ? lower(arg[1]) : '\0';
        std::string rest = arg.size() > 2 ? arg.substr(2) : std::string();
        switch (letter) {
        case '?':
        case 'h':
            print_help();
            return OptionsOutcome::Help;
        case 'i':
            // The path is the rest unchanged: no '=' is expected and nothing is trimmed.
            add_include_path(rest);
            break;
        case 'f': {
            // For "/FO=out.o", rest is "O=out.o", so which is 'o', arg[3] is '=' and the name
            // starts at arg[4]; "/FOout.o" gets the expecting message.
            char which = rest.empty() ? '\0' : lower(rest[0]);
            if (which != 'o' && which != 'e') {
                unrecognized(arg.substr(1));
                break;
            }
            if (arg.size() < 4 || arg[3] != '=') {
                std::printf("Expecting '=' after '-f%c', option ignored\n", which);
                break;
            }
            (which == 'o' ? line.object_name : line.error_name) = arg.substr(4);
            break;
        }
        case 'o':
            read_optimization(rest);
            break;
        case 'm':
            read_memory_model(rest);
            break;
        case 'p': {
            std::string name;
            // Two spellings are accepted: "/P= abc " gives "abc" after trimming, and "/Pq10" takes
            // the whole rest "q10" as the name.
            if (!rest.empty() && rest[0] == '=') {
                name = rest.substr(1);
            } else if (!rest.empty() && lower(rest[0]) == 'q') {
                name = rest;
            } else {
                std::printf("Expecting '=' after '-P', option ignored\n");
                break;
            }
            name = trim(name);
            // procLookup writes line.processor on success; on failure reading ends at once.
            if (!procLookup(name, &line.processor)) {
                std::printf("Unknown processor '%s'\n", name.c_str());
                return OptionsOutcome::UnknownProcessor;
            }
            break;
        }
        case 'd': {
            MacroDefinition def;
            // "/DX=1" gives name "X" and text "1", "/DX=" gives an empty text, and "/DX" leaves
            // def.text at its default.
            std::size_t eq = rest.find('=');
            def.name = rest.substr(0, eq);
            if (eq != std::string::npos) def.text = rest.substr(eq + 1);
            line.macros.push_back(std::move(def));
            break;
        }
        case 'w': {
            // atoi yields 0 for "/W" or "/Wx", which gets the message, while "/W2x" reads as level
            // 2.
            int level = std::atoi(rest.c_str());
            if (level >= 1 && level <= 3) set_warning_level(level);
            else std::printf("error level must be between 1 and 3. ignoring /w option\n");
            break;
        }
        case 'n': {
            if (rest.empty() || lower(rest[0]) != 'w') {
                unrecognized(arg);
                break;
            }
            // For "/NW1201" the number is read after the 'W'; a missing number gives 0, so "/NW"
            // also gets the refusal message.
            int number = std::atoi(rest.c_str() + 1);
            if (number < 1200) std::printf("error messages cannot be suppressed\n");
            else suppress_message(number);
            break;
        }
        case 'q':
            // Only a bare /Q is accepted here; the quiet setting itself comes from scan_quiet.
            if (arg.size() != 2) unrecognized(arg);
            break;
        case 'l':
            set_selector_trace(true);
            break;
        case 's':
            set_assembly_listing(true);
            break;
        case 't':
            line.dump_functions = true;
            break;
        case 'e':
            // Only a bare /E selects preprocessing; "/Ex" is reported as unrecognized.
            if (arg.size() == 2) line.preprocess_only = true;
            else unrecognized(arg.substr(1));
            break;
        default:
            unrecognized(arg.substr(1));
            break;
        }
    }
    // Returned even when no source was named; the caller decides what that means.
    return OptionsOutcome::Compile;
}
