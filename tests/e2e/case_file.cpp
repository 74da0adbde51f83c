// Parser of end-to-end case files (see case_file.h).
#include "case_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

// Search resumes just past the inserted text, so a replacement that contains `from` is not matched
// again; replace_all("aa", "a", "aa") gives "aaaa".
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Splits on spaces and tabs outside double quotes; quotes are dropped, but a quote still marks an
// argument as started. So `cc "a b" ""` gives cc, a b and an empty argument, and a"b c"d gives the
// single argument ab cd.
std::vector<std::string> split_arguments(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool in_arg = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            in_arg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_arg) out.push_back(cur);
            cur.clear();
            in_arg = false;
        } else {
            cur += c;
            in_arg = true;
        }
    }
    if (in_arg) out.push_back(cur);
    return out;
}

namespace {

// The leading side strips only spaces and tabs, while the trailing side also strips a carriage
// return. A string with nothing else gives an empty string.
std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The ending is appended after every line, including the last; no lines give an empty string.
std::string block_text(const std::vector<std::string>& lines, const char* eol) {
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    return out;
}

}  // namespace

// Works in two passes: lines are first grouped under the `@@` directive above them, then each
// group is applied in order. Any failure sets `error` with the path, and usually the directive's
// line number, and returns nullopt.
std::optional<TestCase> parse_case(const std::string& path, std::string& error) {
    // Binary mode leaves any carriage returns in the lines getline returns.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    TestCase tc;
    tc.path = path;

    struct Pending {
        std::string directive;
        std::string arg;
        int line = 0;
        std::vector<std::string> lines;
    };
    std::vector<Pending> items;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A directive starts with `@@` at the very start of a line; the text after the first colon
        // is its argument, so "@@ file: a.c" gives directive "file" and argument "a.c". Lines
        // before the first directive are dropped.
        if (line.rfind("@@", 0) == 0) {
            Pending p;
            std::string rest = line.substr(2);
            std::size_t colon = rest.find(':');
            p.directive = trim(colon == std::string::npos ? rest : rest.substr(0, colon));
            p.arg = colon == std::string::npos ? std::string() : trim(rest.substr(colon + 1));
            p.line = number;
            items.push_back(std::move(p));
        } else if (!items.empty()) {
            items.back().lines.push_back(line);
        }
    }

    // Every directive other than file, mkdir, env and run applies to the most recent run, so one
    // of those cannot come before the first `@@ run`.
    auto need_run = [&](const Pending& p) -> CaseRun* {
        if (tc.runs.empty()) {
            error = path + ":" + std::to_string(p.line) + ": '" + p.directive + "' before any run";
            return nullptr;
        }
        return &tc.runs.back();
    };

    for (const Pending& p : items) {
        const std::string& d = p.directive;
        if (d == "file" || d == "file-noeol" || d == "file-crlf" || d == "file-hex") {
            CaseFile f;
            f.name = p.arg;
            if (d == "file") {
                f.content = block_text(p.lines, "\n");
            } else if (d == "file-noeol") {
                f.kind = CaseFile::Kind::NoEol;
                f.content = block_text(p.lines, "\n");
                // Only the final newline is removed; an empty block stays empty.
                if (!f.content.empty()) f.content.pop_back();
            } else if (d == "file-crlf") {
                f.kind = CaseFile::Kind::Crlf;
                f.content = block_text(p.lines, "\r\n");
            } else {
                f.kind = CaseFile::Kind::Hex;
                std::string digits;
                for (const std::string& l : p.lines)
                    for (char c : l)
                        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
                // Whitespace anywhere in the block is skipped, and the remaining digits are
                // decoded two at a time into one byte each, so an odd count is refused.
                if (digits.size() % 2) {
                    error = path + ":" + std::to_string(p.line) + ": odd number of hex digits";
                    return std::nullopt;
                }
                for (std::size_t i = 0; i < digits.size(); i += 2)
                    f.content += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
            }
            tc.files.push_back(std::move(f));
        } else if (d == "mkdir") {
            // A directory entry has only a name and empty content.
            tc.files.push_back({CaseFile::Kind::Directory, p.arg, {}});
        } else if (d == "env") {
            std::size_t eq = p.arg.find('=');
            if (eq == std::string::npos) {
                error = path + ":" + std::to_string(p.line) + ": env needs NAME=VALUE";
                return std::nullopt;
            }
            // The split is at the first '=', so "A=b=c" sets A to "b=c".
            tc.env.emplace_back(p.arg.substr(0, eq), p.arg.substr(eq + 1));
        } else if (d == "run") {
            CaseRun r;
            r.argv = split_arguments(p.arg);
            r.line = p.line;
            // A run whose argument splits into no words is refused.
            if (r.argv.empty()) {
                error = path + ":" + std::to_string(p.line) + ": empty run";
                return std::nullopt;
            }
            tc.runs.push_back(std::move(r));
        } else {
            CaseRun* r = need_run(p);
            if (!r) return std::nullopt;
            // A repeated cwd, status, stdout or stderr replaces the earlier value for that run.
            if (d == "cwd") r->cwd = p.arg;
            else if (d == "status") r->status = std::stoi(p.arg);
            else if (d == "stdout") r->stdout_text = block_text(p.lines, "\n");
            else if (d == "stderr") r->stderr_text = block_text(p.lines, "\n");
            else if (d == "expect-file") r->expected_files.emplace_back(p.arg, block_text(p.lines, "\n"));
            else if (d == "exists" || d == "absent") {
                std::istringstream words(p.arg);
                std::string w;
                while (words >> w) (d == "exists" ? r->exists : r->absent).push_back(w);
            } else {
                error = path + ":" + std::to_string(p.line) + ": unknown directive '" + d + "'";
                return std::nullopt;
            }
        }
    }
    // A case with files or settings but no run is refused.
    if (tc.runs.empty()) {
        error = path + ": no run";
        return std::nullopt;
    }
    return tc;
}
