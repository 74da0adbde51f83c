// Diagnostics: message table, counting, suppression and the two formats.
//
// The table is constant data in ascending number order; the level is never
// stored, it follows from the number. report_message formats the table text
// once into a 128-byte buffer (longer results are cut to 127 characters),
// counts it, and, when its level is shown at the current warning level,
// writes the console line and the error-file line, flushing each at once so
// that both stay current if the program stops. Free-text reports have no
// length limit and no suppression. The console line has one of two forms
// (ConsoleFormat); the error-file line never changes.
#include "support/cerror.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "semantic/pcode.h"
#include "source/position.h"
#include "support/hashtable.h"

namespace {

// One row of the message table: a diagnostic number and its printf-style text; the level comes
// from the number alone (see message_level).
struct MessageRow {
    int32_t number;
    const char* text;
};

// Rows must stay in ascending number order, because message_in_table and message_text search with
// binary_search and lower_bound; a row out of order would make its number, and possibly others,
// unfindable.
constexpr MessageRow message_table[] = {
    {100, "-internal- Out of memory"},
    {102, "-internal- Input source stack corrupt"},
    {103, "unable to open '%s'"},
    {150, "-internal- objInstruction() - multiple instructions share the same label '%s'.\n"},
    {151, "-internal- populateExternalReferences() - symbol '%s' is not an external reference.\n"},
    {152, "-internal- objVariable() - variable '%s' is multiply defined.\n"},
    {153, "-internal- objFunctionBegin() - function '%s' is multiply defined.\n"},
    {154, "-internal- addAuxArrOrVar() - symbol '%s' has an SUE_def which is not in the Coff symbol table.\n"},
    {155, "-internal- Unable to initialize object layer"},
    {999, "-internal- %s\n"},
    {1000, "argument count mismatch in function call"},
    {1001, "type mismatch in argument %d"},
    {1002, "arithmetic type expected in expression"},
    {1003, "arithmetic or pointer to object type required"},
    {1004, "array must have integral constant size"},
    {1005, "object of pointer type required for [] operator"},
    {1006, "'->' requires pointer to struct or union"},
    {1007, "call of non-function"},
    {1008, "cannot modify 'const' qualified object"},
    {1009, "cannot return an object of array type"},
    {1010, "unable to locate include file '%s'"},
    {1011, "unable to open include file '%s'"},
    {1012, "')' expected in macro definition"},
    {1013, "constant expression required"},
    {1014, "')' expected"},
    {1015, "%s"},
    {1016, "divide by zero in constant expression"},
    {1017, "divide by constant zero in expression"},
    {1018, "'.' requires struct or union"},
    {1019, "duplicate case label value '%d'"},
    {1020, "duplicate declaration for symbol '%s'"},
    {1021, "duplicate label '%s'"},
    {1022, "'#elif' in '#else' clause not allowed"},
    {1023, "'#elif' without '#if'"},
    {1024, "'#else' without '#if'"},
    {1025, "'#endif' without '#if'"},
    {1026, "extra 'default' statement in switch"},
    {1027, "extraneous input following '%s'"},
    {1028, "'high' and 'low' are not valid in this context"},
    {1029, "identifier expected"},
    {1030, "member access on incomplete structure type '%s'"},
    {1031, "initializer count mismatch for '%s'"},
    {1032, "initializer list required for '%s'"},
    {1034, "type mismatch in initializer"},
    {1035, "value expected in initializer"},
    {1036, "inline assembly must be within a function body"},
    {1037, "integer constant expected"},
    {1038, "integer type required"},
    {1040, "invalid character constant"},
    {1041, "invalid expression in assembly statement"},
    {1042, "invalid member of structure '%s'"},
    {1043, "invalid storage class in parameter %d"},
    {1044, "lvalue required"},
    {1045, "argument count mismatch invoking macro '%s'"},
    {1046, "identifier expected in macro definition"},
    {1047, "missing arguemnt %d in macro %s"},
    {1048, "misplaced 'break' statement"},
    {1049, "misplaced 'continue' statement"},
    {1050, "missing ')' in macro invocation on line %d"},
    {1051, "missing #endif"},
    {1052, "multiple '#else' clauses for '#if' not allowed"},
    {1053, "cannot use '%s' twice in same declaration"},
    {1054, "cannot use '%s' twice in same declaration"},
    {1055, "must have constant operand for 1-bit quantity"},
    {1056, "must have constant operand for 3-bit quantity"},
    {1057, "identifier expected following '%s'"},
    {1058, "pointer operand required for '*' operator"},
    {1059, "syntax error: Expecting second parameter"},
    {1060, "hardware multiply is not supported on the qx100"},
    {1061, "pragma error: bank type specified for ROM section"},
    {1062, "block assignments must be four bytes or smaller"},
    {1064, "32-bit integers not supported"},
    {1065, "invalid assembly instruction"},
    {1066, "variable length argument lists not supported"},
    {1067, "number of parameters conflicts with previous definition"},
    {1068, "old style function definitions not supported.\n"},
    {1069, "'(' expected in macro invocation"},
    {1070, "operator '%c' requires arithmetic operands"},
    {1071, "operator '%s' requires arithmetic operands"},
    {1072, "operator '%c' requires integral operands"},
    {1073, "parameter '%s' type mismatch"},
    {1074, "cannot cast a pointer's location qualifier"},
    {1075, "error in pragma directive"},
    {1076, "redundant section modifier '%s' in pragma"},
    {1077, "definition '%s' does not match prototype"},
    {1078, "conflicting qualifiers specified"},
    {1079, "redeclaration of '%s' does not match first"},
    {1080, "scalar operand required"},
    {1081, "section address permitted only at definition"},
    {1082, "section pragma not allowed inside a function"},
    {1083, "section overlay attribute does not match definition"},
    {1084, "section share attribute does not match definition"},
    {1085, "section type does not match definition"},
    {1086, "shift by a negative value"},
    {1087, "static function '%s' missing definition"},
    {1088, "conflicting storage classes specified"},
    {1089, "structure, Union or Enum type mismatch '%s'"},
    {1090, "switch expression must be 8-bit"},
    {1091, "symbol '%s' already defined"},
    {1092, "syntax error"},
    {1093, "syntax error, expecting '%s'"},
    {1094, "conflicting types specified"},
    {1095, "type declarator mismatch"},
    {1096, "type location mismatch"},
    {1097, "type mismatch"},
    {1098, "type mismatch in redeclaration of '%s'"},
    {1099, "type qualifier mismatch"},
    {1100, "type range mismatch"},
    {1101, "type storage class mismatch"},
    {1102, "undefined symbol '%s'"},
    {1103, "unexpected input after %s"},
    {1104, "unknown preprocessor directive '%s'"},
    {1105, "unresolved label '%s'"},
    {1106, "bit field type must be integral"},
    {1107, "section #pragmas not allowed inside functions"},
    {2000, "no prototype for '%s'"},
    {2001, "shift by zero"},
    {2002, "shift by more bits than contained in operand"},
    {2003, "'rom' and 'volatile' in same declaration"},
    {2004, "unused symbol block"},
    {2005, "redefinition of macro '%s' is not identical"},
    {2006, "call of function '%s' without prototype"},
    {2007, "unknown pragma '%s' encountered"},
};
// Pins the row count, so adding or removing a row also means updating this number; it does not
// check the ascending order.
static_assert(std::size(message_table) == 123);

// Numbers other parts report that have no row in the table.
constexpr MessageRow unlisted_messages[] = {
    {1033, "address of a static object required"},
    {1039, "invalid type conversion"},
    {1063, "floating point types not supported"},
};

// report_message formats table text into a stack buffer of this size; vsnprintf cuts longer
// results to 127 characters plus the terminating NUL.
constexpr std::size_t text_buffer_size = 128;

// Holds only the key; NumberKeyTraits stores it, hashes its four bytes and compares it.
struct SuppressedRecord {
    uint32_t key;
};
using SuppressedTable = HashTable<SuppressedRecord, NumberKeyTraits<SuppressedRecord>>;

// All diagnostic settings and counts live in one instance; reset_diagnostics_for_test replaces it
// wholesale with these defaults.
struct DiagnosticsState {
    // Compared as `level <= warning_level`; the default 2 shows Fatal, Error and Warning (0 to 2)
    // and hides Message (3).
    int warning_level = 2;
    ConsoleFormat console_format = ConsoleFormat::Padded;
    int errors = 0;
    int warnings = 0;
    int messages = 0;
    // Null until the first suppress_message call, which means nothing is suppressed;
    // close_diagnostics drops it again.
    std::unique_ptr<SuppressedTable> suppressed;
    // Null means error-file lines are skipped (to_error_file returns early).
    std::FILE* error_file = nullptr;
    // Kept apart from the handle so close_diagnostics can delete the file after it has been
    // closed.
    std::string error_file_name;
};

DiagnosticsState state;

// Sizes the result with a first vsnprintf on a copy of the va_list, because formatting consumes
// the list; then it formats into n+1 bytes and drops the NUL. For example, "x=%d" with 5 gives
// n=3, a 4-byte buffer, then a size of 3. An empty result or a format failure (n <= 0) yields an
// empty string.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The attribute lets the compiler check the arguments against the format string, as with printf.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

// Flushes after every write so the console shows each line even if an exception or exit follows.
void to_console(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Without an open error file the text is dropped.
void to_error_file(const std::string& text) {
    if (!state.error_file) return;
    std::fwrite(text.data(), 1, text.size(), state.error_file);
    std::fflush(state.error_file);
}

// The level word of the GNU form.
const char* gnu_level_word(DiagnosticLevel level) {
    // Message level, and any other value, falls to "note".
    switch (level) {
    case FATAL_LEVEL: return "fatal error";
    case ERROR_LEVEL: return "error";
    case WARNING_LEVEL: return "warning";
    default: return "note";
    }
}

// The console line in the GNU form: "file:line: level: text [number]".
// Without a line (0, before the source is read) the location is the file
// alone, and without a file (an option's note, before any source is named)
// the program's name; a report without a number (free text, or the number 0
// the padded form shows for free-text errors) has no bracket. A text's own
// trailing newlines are dropped so that every diagnostic is one line.
std::string gnu_line(DiagnosticLevel level, const std::string& file, int line, MessageId number, std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::string out = file.empty() ? std::string("quarnc: ")
                      : line > 0   ? format("%s:%d: ", file.c_str(), line)
                                   : file + ": ";
    out += gnu_level_word(level);
    out += ": ";
    out += text;
    // Number 1102 adds " [1102]"; 0 adds nothing.
    if (number != 0) out += format(" [%d]", number);
    out += "\n";
    return out;
}

// The two lines of a free-text report: `console_head` and `file_head` are the
// level-specific headers of the padded console form and of the error file
// (already containing the file name and line).
void write_free_text(DiagnosticLevel level, const std::string& console_head, const std::string& file_head,
                     const std::string& text) {
    // Pending error-file output is flushed before the console line is written.
    if (state.error_file) std::fflush(state.error_file);
    // The GNU form gets number 0, so free text never carries a bracket; console_head is used only
    // in the padded form, while file_head is always written.
    if (state.console_format == ConsoleFormat::Gnu)
        to_console(gnu_line(level, current_file_name(), current_line(), 0, text));
    else
        to_console(console_head + text + "\n");
    to_error_file(file_head + text + "\n");
}

}  // namespace

// The probe row's text is null because the comparison looks only at numbers.
bool message_in_table(MessageId number) {
    return std::binary_search(std::begin(message_table), std::end(message_table), MessageRow{number, nullptr},
                              [](const MessageRow& a, const MessageRow& b) { return a.number < b.number; });
}

// Examples: 999 is Fatal, 1092 Error, 2007 Warning, and 3000 or more Message.
DiagnosticLevel message_level(MessageId number) {
    if (number < 1000) return FATAL_LEVEL;
    if (number < 2000) return ERROR_LEVEL;
    if (number < 3000) return WARNING_LEVEL;
    return MESSAGE_LEVEL;
}

// First the sorted table, then a linear scan of the few unlisted numbers, then the fallback text.
// For 1033, lower_bound stops at 1034; the numbers differ, so the text comes from
// unlisted_messages.
const char* message_text(MessageId number) {
    auto less = [](const MessageRow& a, const MessageRow& b) { return a.number < b.number; };
    auto it = std::lower_bound(std::begin(message_table), std::end(message_table), MessageRow{number, nullptr}, less);
    if (it != std::end(message_table) && it->number == number) return it->text;
    for (const MessageRow& row : unlisted_messages)
        if (row.number == number) return row.text;
    return "unknown message";
}

// The capitalised names start both the padded console line and the error-file line.
const char* level_name(DiagnosticLevel level) {
    switch (level) {
    case FATAL_LEVEL: return "Fatal";
    case ERROR_LEVEL: return "Error";
    case WARNING_LEVEL: return "Warning";
    default: return "Message";
    }
}

void report_message(MessageId number, ...) {
    // The suppression test comes first, so a suppressed number is not counted or shown, and it
    // does not reach the fatal or error-limit throws below.
    if (state.suppressed && state.suppressed->find(static_cast<uint32_t>(number))) return;

    DiagnosticLevel level = message_level(number);
    // Counting happens before the visibility test, so a hidden warning still counts. Fatal numbers
    // are not counted, and Message numbers from 4000 on are not counted either.
    if (level == ERROR_LEVEL) ++state.errors;
    else if (level == WARNING_LEVEL) ++state.warnings;
    else if (level == MESSAGE_LEVEL && number < 4000) ++state.messages;

    // With warning level 1 only Fatal and Error lines are written; warnings are still counted
    // above.
    if (level <= state.warning_level) {
        char text[text_buffer_size];
        va_list args;
        va_start(args, number);
        std::vsnprintf(text, sizeof text, message_text(number), args);
        va_end(args);

        const char* name = level_name(level);
        const std::string& file = current_file_name();
        int line = current_line();
        if (state.console_format == ConsoleFormat::Gnu)
            to_console(gnu_line(level, file, line, number, text));
        else
            to_console(format("%s%*s%s(%4d): %d: %s\n", name, 8 - static_cast<int>(std::strlen(name)), "",
                              file.c_str(), line, number, text));
        // The error-file form, for example "Error[1102] x.c 12 : text", does not depend on the
        // console format.
        to_error_file(format("%s[%d] %s %d : %s\n", name, number, file.c_str(), line, text));
    }

    // Both throws come after the lines are written. Because the count is checked even when the
    // line is hidden, the 25th counted error abandons the parse.
    if (level == FATAL_LEVEL) throw AbandonCompilation{AbandonCompilation::Cause::Fatal};
    if (state.errors >= error_limit) throw AbandonCompilation{AbandonCompilation::Cause::ErrorLimit};
}

void report_error_text(const char* fmt, ...) {
    // The exact text "syntax error" is sent to numbered message 1092, so it is shown in the
    // numbered form and can be suppressed like any table message.
    if (std::strcmp(fmt, "syntax error") == 0) {
        report_message(1092);
        return;
    }
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    // Free-text errors are counted here directly; no suppression or warning level applies to them.
    ++state.errors;
    const std::string& file = current_file_name();
    int line = current_line();
    // The padded console header shows number 0, for example "Error   x.c(  12): 0: ", and the
    // error-file header uses "[yy]" in place of a number.
    write_free_text(ERROR_LEVEL, format("Error   %s(%4d): 0: ", file.c_str(), line),
                    format("Error[yy] %s %d : ", file.c_str(), line), text);
}

void report_warning_text(const char* fmt, ...) {
    // Free-text warnings appear only at level 2 or above; unlike report_message, a hidden one is
    // not counted.
    if (state.warning_level < WARNING_LEVEL) return;
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    ++state.warnings;
    const std::string& file = current_file_name();
    int line = current_line();
    write_free_text(WARNING_LEVEL, format("Warning %s(%4d): ", file.c_str(), line),
                    format("Warning[yy] %s %d : ", file.c_str(), line), text);
}

void report_message_text(const char* fmt, ...) {
    // Free-text messages need level 3, so the default level 2 neither shows nor counts them.
    if (state.warning_level < MESSAGE_LEVEL) return;
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    ++state.messages;
    const std::string& file = current_file_name();
    int line = current_line();
    write_free_text(MESSAGE_LEVEL, format("Message %s(%4d): ", file.c_str(), line),
                    format("Message[yy] %s %d : ", file.c_str(), line), text);
}

void report_abort(const char* fmt, ...) {
    std::string console;
    std::string file_line;
    va_list args;
    va_start(args, fmt);
    // Any format starting with the 12 characters "Bad terminal" takes one int argument, which is
    // reduced to 16 bits. Codes below 99 are printed as numbers (40 gives "Bad terminal 40");
    // other codes are printed by opcode name.
    if (std::strncmp(fmt, "Bad terminal", 12) == 0) {
        int code = static_cast<uint16_t>(va_arg(args, int));
        if (code < 99) {
            console = format("Bad terminal %d\n", code);
            file_line = format("Error[abort] %s Bad terminal %d\n", current_file_name().c_str(), code);
        } else {
            const char* name = pcode_opcode_name(code);
            console = format("Bad terminal %s\n", name);
            file_line = format("Error[abort] %s Bad terminal %s\n", current_file_name().c_str(), name);
        }
    } else {
        // Any other format gives the same line on the console and in the error file, with no file
        // name.
        console = vformat(fmt, args) + "\n";
        file_line = console;
    }
    va_end(args);
    to_console(console);
    to_error_file(file_line);
    // ProgramExit bypasses the driver's recovery point, so the finish step does not run.
    throw ProgramExit{1};
}

void internal_check(const char* condition, const char* module, int line) {
    // Standard output is flushed first, so console lines written earlier appear before this
    // standard-error line.
    std::fflush(stdout);
    std::fprintf(stderr, "Error: '%s' at %s:%d\n", condition, module, line);
    std::fflush(stderr);
    throw AbandonCompilation{AbandonCompilation::Cause::InternalCheck};
}

void suppress_message(MessageId number) {
    // The table is created on first use with 32 nominal buckets. A repeated number inserts a
    // second record, which is harmless because only presence is tested. A failed insert goes
    // through QRN_CHECK and abandons the parse.
    if (!state.suppressed) state.suppressed = std::make_unique<SuppressedTable>(32);
    QRN_CHECK(state.suppressed->insert(static_cast<uint32_t>(number)) != nullptr, "cerror");
}

// The level is not range-checked; any int is compared against message levels 0 to 3.
void set_warning_level(int level) { state.warning_level = level; }
void set_console_format(ConsoleFormat chosen) { state.console_format = chosen; }
ConsoleFormat get_console_format() { return state.console_format; }
int get_warning_level() { return state.warning_level; }
int get_error_count() { return state.errors; }
void count_error() { ++state.errors; }
int get_warning_count() { return state.warnings; }
int get_message_count() { return state.messages; }

bool open_error_file(const std::string& name) {
    // The name is stored even when the open fails.
    state.error_file_name = name;
    state.error_file = std::fopen(name.c_str(), "w");
    return state.error_file != nullptr;
}

// The file is closed before any removal. It is deleted only when no error, warning or message was
// counted (count_error also counts), a name was given, and keep_error_file is false.
void close_diagnostics(bool keep_error_file) {
    if (state.error_file) {
        std::fclose(state.error_file);
        state.error_file = nullptr;
    }
    state.suppressed.reset();
    if (!keep_error_file && state.errors == 0 && state.warnings == 0 && state.messages == 0 && !state.error_file_name.empty())
        std::remove(state.error_file_name.c_str());
}

// An open error file is closed but never deleted; then every count, setting and the suppression
// table return to their defaults.
void reset_diagnostics_for_test() {
    if (state.error_file) std::fclose(state.error_file);
    state = DiagnosticsState{};
}
