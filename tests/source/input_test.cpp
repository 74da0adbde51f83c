// Reading a source file through its window: what arrives is the same
// wherever the window's edges fall, CR LF pairs, trigraphs and
// continuations split across two reads included.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "source/input.h"
#include "source/position.h"
#include "support/cerror.h"
#include "../support/temp_file.h"

namespace {

class InputWindow : public ::testing::Test {
protected:
    void SetUp() override { reset_diagnostics_for_test(); }
    void TearDown() override {
        close_input_sources();
        reset_diagnostics_for_test();
    }
    // Every character of a file holding `text`, and the line reached.
    std::string read_all(const std::string& text, int32_t& line) {
        std::ofstream(path_, std::ios::binary) << text;
        set_current_line(1);
        EXPECT_TRUE(open_main_source(path_));
        std::string out;
        for (int c = read_source_char(); c >= 0; c = read_source_char()) out.push_back(static_cast<char>(c));
        line = current_line();
        return out;
    }
    ScratchFile scratch_{"quarn-input"};
    std::string path_ = scratch_.path();
};

TEST_F(InputWindow, SplitsAtAnyPlaceDeliverTheSameCharacters) {
    // A CR LF, a trigraph continuation, a plain continuation written with
    // CR LF, a lone CR before a CR LF, a trigraph, and a final CR LF.
    const std::string tail = "\r\nx?\?/\r\ny\\\r\nz\r\r\nw?\?=\r\n";
    const std::string expected_tail = "\nxyz\r\nw#\n";
    for (std::size_t edge : {input_window_size, 2 * input_window_size}) {
        for (std::size_t pad = edge - tail.size() - 8; pad <= edge + 2; ++pad) {
            int32_t line = 0;
            std::string got = read_all(std::string(pad, 'a') + tail, line);
            ASSERT_EQ(got.size(), pad + expected_tail.size()) << "pad " << pad;
            EXPECT_EQ(got.substr(pad), expected_tail) << "pad " << pad;
            EXPECT_EQ(got.find_first_not_of('a'), pad) << "pad " << pad;
            // Line counts advance only at continuations; newlines are the
            // scanner's to count.
            EXPECT_EQ(line, 3) << "pad " << pad;
        }
    }
}

TEST_F(InputWindow, ALoneCarriageReturnAtTheVeryEndStays) {
    int32_t line = 0;
    EXPECT_EQ(read_all(std::string(input_window_size - 1, 'b') + "\r", line),
              std::string(input_window_size - 1, 'b') + "\r");
    EXPECT_EQ(read_all(std::string(input_window_size, 'b') + "\r", line), std::string(input_window_size, 'b') + "\r");
    EXPECT_EQ(read_all("", line), "");
}

}  // namespace
