// Diagnostics: formats, counting, suppression, levels and the error limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <algorithm>

#include "source/position.h"
#include "support/cerror.h"
#include "temp_file.h"

namespace {

class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override {
        reset_diagnostics_for_test();
        set_current_file_name("x.c");
        set_current_line(12);
    }
    void TearDown() override {
        reset_diagnostics_for_test();
    }
    std::string error_file() {
        std::ifstream in(path_);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool error_file_exists() { return std::ifstream(path_).good(); }
    ScratchFile scratch_{"quarn-err"};
    std::string path_ = scratch_.path();
};

TEST_F(Diagnostics, BothFormatsOfAnErrorByNumber) {
    // The console shows "Level file(line): number: text" with the line right-aligned in four
    // columns; the error file uses "Level[number] file line : text".
    ASSERT_TRUE(open_error_file(path_));
    testing::internal::CaptureStdout();
    report_message(1102, "foo");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error   x.c(  12): 1102: undefined symbol 'foo'\n");
    EXPECT_EQ(error_file(), "Error[1102] x.c 12 : undefined symbol 'foo'\n");
    EXPECT_EQ(get_error_count(), 1);
}

TEST_F(Diagnostics, LevelNamesArePaddedToEightColumns) {
    // Level 3 is needed for the warning to be printed, since at level 1 it is hidden (see below).
    set_warning_level(3);
    testing::internal::CaptureStdout();
    report_message(2001);
    set_current_line(12345);
    // Numbers below 1000 are fatal: the report is printed and then AbandonCompilation is thrown;
    // the five-digit line fills the field with no padding.
    EXPECT_THROW(report_message(103, "f"), AbandonCompilation);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning x.c(  12): 2001: shift by zero\n"
              "Fatal   x.c(12345): 103: unable to open 'f'\n");
    EXPECT_EQ(get_warning_count(), 1);
    EXPECT_EQ(get_error_count(), 0);  // fatal reports are not counted
}

TEST_F(Diagnostics, TextsWithTheirOwnNewlineLeaveAnEmptyLine) {
    ASSERT_TRUE(open_error_file(path_));
    testing::internal::CaptureStdout();
    // The text of 1068 ends in its own newline and the reporter adds one more, so both outputs end
    // in an empty line.
    report_message(1068);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error   x.c(  12): 1068: old style function definitions not supported.\n\n");
    EXPECT_EQ(error_file(), "Error[1068] x.c 12 : old style function definitions not supported.\n\n");
}

// At level 1 a warning is counted but neither printed nor written, and after close the error file
// remains though empty.
TEST_F(Diagnostics, WarningAtLevelOneIsCountedNotShownAndKeepsTheErrorFile) {
    set_warning_level(1);
    ASSERT_TRUE(open_error_file(path_));
    testing::internal::CaptureStdout();
    report_message(2001);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(get_warning_count(), 1);
    close_diagnostics();
    EXPECT_TRUE(error_file_exists());
    EXPECT_EQ(error_file(), "");
}

TEST_F(Diagnostics, SuppressedNumberNeitherShowsNorCountsAndErrorFileIsDeleted) {
    // A suppressed number is neither printed nor counted, and unlike the level-1 case above,
    // closing here removes the error file.
    suppress_message(2001);
    suppress_message(2001);  // twice is allowed
    ASSERT_TRUE(open_error_file(path_));
    testing::internal::CaptureStdout();
    report_message(2001);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(get_warning_count(), 0);
    close_diagnostics();
    EXPECT_FALSE(error_file_exists());
}

TEST_F(Diagnostics, FreeTextReportsAndTheirLevels) {
    ASSERT_TRUE(open_error_file(path_));
    testing::internal::CaptureStdout();
    // Free-text errors show number 0 on the console and "yy" in the error file, and warnings show
    // no number; the plain message is neither shown nor counted at this level.
    report_error_text("'case' outside switch statement");
    report_warning_text("w %d", 5);
    report_message_text("not shown at level 2");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error   x.c(  12): 0: 'case' outside switch statement\n"
              "Warning x.c(  12): w 5\n");
    EXPECT_EQ(error_file(),
              "Error[yy] x.c 12 : 'case' outside switch statement\n"
              "Warning[yy] x.c 12 : w 5\n");
    EXPECT_EQ(get_error_count(), 1);
    EXPECT_EQ(get_warning_count(), 1);
    EXPECT_EQ(get_message_count(), 0);

    // At level 3 free-text messages are shown and counted.
    set_warning_level(3);
    testing::internal::CaptureStdout();
    report_message_text("m");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Message x.c(  12): m\n");
    EXPECT_EQ(get_message_count(), 1);
}

TEST_F(Diagnostics, ParserSyntaxErrorTextBecomes1092) {
    ASSERT_TRUE(open_error_file(path_));
    set_current_line(3);
    testing::internal::CaptureStdout();
    // The exact text "syntax error" is reported as number 1092 in both outputs.
    report_error_text("syntax error");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error   x.c(   3): 1092: syntax error\n");
    EXPECT_EQ(error_file(), "Error[1092] x.c 3 : syntax error\n");
}

TEST_F(Diagnostics, TwentyFifthErrorIsShownThenAbandons) {
    testing::internal::CaptureStdout();
    // 24 errors pass; the 25th is still printed and counted (25 lines) before the throw.
    for (int i = 0; i < 24; ++i) report_message(1092);
    EXPECT_THROW(report_message(1092), AbandonCompilation);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 25);
    EXPECT_EQ(get_error_count(), 25);
}

TEST_F(Diagnostics, FormattedTextIsCutTo127Characters) {
    testing::internal::CaptureStdout();
    // Whatever the template of 1015, the part after its number holds exactly 127 of the 300 'a's.
    report_message(1015, std::string(300, 'a').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error   x.c(  12): 1015: " + std::string(127, 'a') + "\n");
}

TEST_F(Diagnostics, NumbersWithoutATableRow) {
    // Some numbers have texts but no table row; an unknown number gives "unknown message", and the
    // levels seen are fatal at 999, error at 1999, warning at 2000 and message at 4000.
    EXPECT_STREQ(message_text(1039), "invalid type conversion");
    EXPECT_STREQ(message_text(1033), "address of a static object required");
    EXPECT_STREQ(message_text(1063), "floating point types not supported");
    EXPECT_STREQ(message_text(1500), "unknown message");
    EXPECT_FALSE(message_in_table(1039));
    EXPECT_TRUE(message_in_table(2007));
    EXPECT_EQ(message_level(999), FATAL_LEVEL);
    EXPECT_EQ(message_level(1999), ERROR_LEVEL);
    EXPECT_EQ(message_level(2000), WARNING_LEVEL);
    EXPECT_EQ(message_level(4000), MESSAGE_LEVEL);
}

// Without open_error_file the report only reaches the console.
TEST_F(Diagnostics, BeforeTheErrorFileIsOpenReportsGoToTheConsoleOnly) {
    set_warning_level(3);
    testing::internal::CaptureStdout();
    report_message_text("obsolete option /a");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Message x.c(  12): obsolete option /a\n");
}

TEST_F(Diagnostics, AbortEndsTheProgram) {
    ASSERT_TRUE(open_error_file(path_));
    testing::internal::CaptureStdout();
    try {
        // The format is printed as given, with its own newline; the error file line carries
        // "abort" and no line number, and ProgramExit carries status 1.
        report_abort("Bad terminal %d\n", 7);
        // Reached only if report_abort returns instead of throwing.
        FAIL();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad terminal 7\n");
    EXPECT_EQ(error_file(), "Error[abort] x.c Bad terminal 7\n");
}

TEST_F(Diagnostics, InternalCheckWritesToStandardErrorAndCountsNothing) {
    testing::internal::CaptureStderr();
    // The check text, function and line go to standard error and the throw follows; no error is
    // counted.
    EXPECT_THROW(internal_check("filename != NULL", "main", 42), AbandonCompilation);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: 'filename != NULL' at main:42\n");
    EXPECT_EQ(get_error_count(), 0);
}

}  // namespace
