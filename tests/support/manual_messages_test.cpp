// The user manual (docs/manual.md) lists every diagnostic the compiler can
// report by number: each number the message table knows, and each number
// reported without a row of its own, has one row of the form
//   | 1102 | Error | `undefined symbol '%s'` | what to do |
// with the level and the text exactly as the compiler has them (a text's
// trailing newline left out). A row for a number the compiler does not know
// is a mistake in the manual.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/cerror.h"

namespace {

namespace fs = std::filesystem;

// QUARN_SOURCE_DIR is the src folder; the manual lies beside it.
const fs::path manual_path = fs::path(QUARN_SOURCE_DIR).parent_path() / "docs" / "manual.md";

// Highest number worth probing: every level's range lies below it.
constexpr MessageId highest_number = 4999;

std::vector<std::string> manual_lines() {
    std::ifstream in(manual_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// True when the compiler has a text of its own for the number: a table row
// or one of the numbers reported without a row.
bool known_number(MessageId number) {
    static const std::string unknown_text = message_text(0);
    return message_in_table(number) || unknown_text != message_text(number);
}

std::string expected_row_start(MessageId number) {
    std::string text = message_text(number);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return "| " + std::to_string(number) + " | " + level_name(message_level(number)) + " | `" + text + "` |";
}

// The number a manual row starts with ("| 1102 | Error | ..."), or -1.
MessageId row_number(const std::string& line) {
    if (line.rfind("| ", 0) != 0) return -1;
    std::size_t end = 2;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end == 2 || line.compare(end, 3, " | ") != 0) return -1;
    for (const char* level : {"Fatal", "Error", "Warning", "Message"})
        if (line.compare(end + 3, std::strlen(level) + 3, std::string(level) + " | ") == 0)
            return std::stoi(line.substr(2, end - 2));
    return -1;
}

TEST(ManualMessages, TheManualIsThere) {
    ASSERT_TRUE(fs::exists(manual_path)) << manual_path;
    EXPECT_GT(manual_lines().size(), 100u);
}

TEST(ManualMessages, EveryNumberHasItsRowWithLevelAndText) {
    std::map<MessageId, std::vector<std::string>> rows;
    for (const std::string& line : manual_lines()) {
        MessageId number = row_number(line);
        if (number >= 0) rows[number].push_back(line);
    }
    int known = 0;
    for (MessageId number = 0; number <= highest_number; ++number) {
        if (!known_number(number)) continue;
        ++known;
        auto found = rows.find(number);
        if (found == rows.end()) {
            ADD_FAILURE() << "message " << number << " is not in " << manual_path;
            continue;
        }
        EXPECT_EQ(found->second.size(), 1u) << "message " << number << " has more than one row";
        const std::string start = expected_row_start(number);
        EXPECT_EQ(found->second.front().rfind(start, 0), 0u)
            << "row of message " << number << " should start with\n  " << start << "\nbut is\n  "
            << found->second.front();
    }
    // The table's 123 rows and the three numbers reported without one.
    EXPECT_EQ(known, 126);
}

TEST(ManualMessages, EveryRowIsANumberTheCompilerKnows) {
    for (const std::string& line : manual_lines()) {
        MessageId number = row_number(line);
        if (number < 0) continue;
        EXPECT_TRUE(known_number(number)) << "the manual lists an unknown message: " << line;
    }
}

}  // namespace
