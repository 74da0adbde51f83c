// Diagnostics: the message table and every report the compiler makes.
//
// A diagnostic is a MessageId whose range gives its level (below 1000 Fatal,
// 1000-1999 Error, 2000-2999 Warning, from 3000 Message). Each shown
// diagnostic is written twice: a padded line on the console for people and a
// bracketed line in the error file for tools. The counts kept here decide the
// summary, the exit status and whether an object file is written.
//
// Leaving the parse is done by throwing AbandonCompilation (the driver's
// recovery point catches it); ending the program at once is done by throwing
// ProgramExit, which only main() catches. Nothing here calls exit().
#pragma once

#include <cstdint>
#include <string>

using MessageId = int32_t;

// Thrown by a fatal diagnostic, the error limit and a failed consistency
// check; the driver catches it at its recovery point and finishes normally.
struct AbandonCompilation {
    enum class Cause { Fatal, ErrorLimit, InternalCheck };
    Cause cause;
};

// Thrown where the program must end at once without the finish step
// (selector aborts, lexer buffer overflow, object-layer memory exhaustion).
struct ProgramExit {
    int status;
};

enum DiagnosticLevel : int {
    FATAL_LEVEL = 0,
    ERROR_LEVEL = 1,
    WARNING_LEVEL = 2,
    MESSAGE_LEVEL = 3,
};

constexpr int error_limit = 25;

// Level of a message number, and the table text of a number (or the text
// used for numbers the table lacks).
DiagnosticLevel message_level(MessageId number);
const char* message_text(MessageId number);
const char* level_name(DiagnosticLevel level);
// True when the number has a row in the message table.
bool message_in_table(MessageId number);

void report_message(MessageId number, ...);
void report_error_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report_warning_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report_message_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void report_abort(const char* format, ...);

// A failed consistency check: writes "Error: '<condition>' at <module>:<line>"
// on standard error and abandons the parse. Use through QRN_CHECK.
[[noreturn]] void internal_check(const char* condition, const char* module, int line);

#define QRN_CHECK(cond, module)                          \
    do {                                                 \
        if (!(cond)) internal_check(#cond, module, __LINE__); \
    } while (0)

// How diagnostics appear on the console: the padded form
// "Error   x.c(  12): 1102: text" (the default), or the one-line form of GNU
// tools, "x.c:12: error: text [1102]", which editors and build tools pick up.
// The error file keeps its own form either way. Selected by the driver
// (--diagnostics=gnu) before anything is compiled.
enum class ConsoleFormat { Padded, Gnu };
void set_console_format(ConsoleFormat chosen);
ConsoleFormat get_console_format();

void suppress_message(MessageId number);
void set_warning_level(int level);
int get_warning_level();
int get_error_count();
// Counts an error that was shown outside the diagnostics (a refused
// command line prints its own line), so the summary and the exit status
// agree with it.
void count_error();
int get_warning_count();
int get_message_count();

// Opens (truncates) the error file; false when it cannot be opened.
bool open_error_file(const std::string& name);
// Closes the error file, drops the suppression set, and deletes the error
// file when nothing at all was counted (unless told to keep it).
void close_diagnostics(bool keep_error_file = false);

// Resets every count and setting; for unit tests only.
void reset_diagnostics_for_test();
