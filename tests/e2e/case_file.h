// End-to-end case files.
//
// A case is one text file under tests/cases/ with directives on lines that
// start with "@@". Everything up to the first directive is a comment. Blocks
// (the lines after a directive, up to the next one) are taken literally,
// each line ending in a newline; "{DIR}" anywhere stands for the case's
// scratch directory, and in a run's arguments "{BUILD}" for the folder of
// the built programs (for a pipe through sh -c, say) and "{SOURCE}" for the
// project's folder (the one holding tests/cases).
//
//   @@ file: NAME          a file written before the first run (subfolders made)
//   @@ file-noeol: NAME    the same, without the newline after its last line
//   @@ file-crlf: NAME     the same, every line ending in CR LF
//   @@ file-hex: NAME      the file's bytes as hex pairs (blanks ignored)
//   @@ mkdir: NAME         an empty folder
//   @@ env: NAME=VALUE     environment for every run ("NAME=" sets it empty)
//   @@ run: PROG ARGS...   a run; PROG is a built program or one on PATH;
//                          arguments split at blanks, "..." keeps blanks
//   The directives below apply to the run before them:
//   @@ cwd: DIR            run inside DIR (relative to the scratch folder)
//   @@ status: N           expected exit status (default 0)
//   @@ stdout              expected standard output, exactly (not checked if absent)
//   @@ stderr              expected standard error, exactly (must be empty if absent)
//   @@ expect-file: NAME   expected content of a file after the run
//   @@ exists: NAME...     files that must exist after the run
//   @@ absent: NAME...     files that must not exist after the run
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CaseFile {
    enum class Kind { Text, NoEol, Crlf, Hex, Directory };
    Kind kind = Kind::Text;
    std::string name;
    std::string content;
};

struct CaseRun {
    std::vector<std::string> argv;
    std::string cwd;
    int status = 0;
    std::optional<std::string> stdout_text;
    std::optional<std::string> stderr_text;
    std::vector<std::pair<std::string, std::string>> expected_files;
    std::vector<std::string> exists;
    std::vector<std::string> absent;
    int line = 0;  // where the run directive stands, for messages
};

struct TestCase {
    std::string path;
    std::vector<CaseFile> files;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<CaseRun> runs;
};

// Parses a case file; on a malformed file returns the reason in `error`.
std::optional<TestCase> parse_case(const std::string& path, std::string& error);
// Splits a run line into arguments (blanks separate, double quotes group).
std::vector<std::string> split_arguments(const std::string& line);
std::string replace_all(std::string text, const std::string& from, const std::string& to);
