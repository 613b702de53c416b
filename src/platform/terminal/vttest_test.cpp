// vttest's menus 1 (cursor movements) and 2 (screen features) against the
// screen: its output, recorded once (testdata/vttest/record.py), fed screen by
// screen, gives the text xterm showed for the same bytes, and each screen
// shows what it describes. And vttest itself run in the terminal's pty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/build_paths_testing.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_testing.h"

namespace tolva::platform::terminal {
namespace {

namespace fs = std::filesystem;

const fs::path kVttestData =
    fs::path(::tolva::testing::besideExecutable(TOLVA_TERMINAL_TESTDATA)) / "vttest";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What vttest wrote for each screen of `menu`, the main menu first.
std::vector<std::string> outputOf(const char* menu) {
    std::vector<std::string> screens;
    for (int i = 0;; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.out", i);
        auto path = kVttestData / menu / name;
        if (!fs::exists(path)) break;
        screens.push_back(readFile(path));
    }
    EXPECT_FALSE(screens.empty()) << "no recording in " << (kVttestData / menu);
    return screens;
}

// The rows xterm showed after each screen: blocks after a line "screen NN".
std::vector<std::vector<std::string>> xtermRows(const char* menu, int rows, int cols) {
    std::ifstream in(kVttestData / menu /
                     ("xterm-" + std::to_string(rows) + "x" + std::to_string(cols) + ".txt"));
    std::vector<std::vector<std::string>> screens;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("screen ") && line.size() == 9)
            screens.emplace_back();
        else if (!screens.empty())
            screens.back().push_back(line);
    }
    return screens;
}

// The screen's rows as text, trailing blanks removed.
std::vector<std::string> rowsOf(const Screen& s) {
    std::vector<std::string> rows;
    for (int r = 0; r < s.rows(); ++r)
        rows.push_back(s.lineText(s.scrollbackLines() + static_cast<std::size_t>(r)));
    return rows;
}

struct Size {
    int rows, cols;
};

// The sizes of the dock checked: vttest's own, the one of the report, a wide one.
constexpr Size kSizes[] = {{24, 80}, {32, 89}, {56, 173}};

TEST(Vttest, EveryScreenOfMenusOneAndTwoShowsWhatXtermShows) {
    for (const char* menu : {"menu1", "menu2"}) {
        auto output = outputOf(menu);
        for (Size size : {Size{24, 80}, Size{56, 173}}) {
            auto want = xtermRows(menu, size.rows, size.cols);
            ASSERT_EQ(want.size(), output.size()) << menu;
            Screen s(size.rows, size.cols);
            for (std::size_t i = 0; i < output.size(); ++i) {
                SCOPED_TRACE(std::string(menu) + " screen " + std::to_string(i) + " at " +
                             std::to_string(size.rows) + "x" + std::to_string(size.cols));
                s.feed(output[i]);
                (void)s.takeOutput();
                EXPECT_EQ(rowsOf(s), want[i]);
            }
        }
    }
}

// A frame `width` wide over rows 0 … 23: '*' outside, '+' inside it.
void expectClosedBorder(const Screen& s, int width) {
    auto rows = rowsOf(s);
    const std::string stars(static_cast<std::size_t>(width), '*');
    const std::string pluses = "*" + std::string(static_cast<std::size_t>(width - 2), '+') + "*";
    EXPECT_EQ(rows[0], stars);
    EXPECT_EQ(rows[1], pluses);
    EXPECT_EQ(rows[22], pluses);
    EXPECT_EQ(rows[23], stars);
    for (std::size_t r = 2; r < 22; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        ASSERT_EQ(rows[r].size(), static_cast<std::size_t>(width));
        EXPECT_EQ(rows[r].substr(0, 2), "*+");
        EXPECT_EQ(rows[r].substr(rows[r].size() - 2), "+*");
    }
    for (std::size_t r = 24; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], "") << "row " << r;
}

TEST(Vttest, ScreensShowWhatTheyDescribeAtEverySize) {
    auto menu1 = outputOf("menu1");
    auto menu2 = outputOf("menu2");
    ASSERT_GE(menu1.size(), 5u);
    ASSERT_GE(menu2.size(), 16u);
    for (Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.cols));
        Screen s(size.rows, size.cols);
        s.feed(menu1[0]);
        {
            SCOPED_TRACE("an unbroken border of *'s and +'s around the edge, 80 columns");
            s.feed(menu1[1]);
            EXPECT_EQ(s.cols(), 80);
            expectClosedBorder(s, 80);
            EXPECT_EQ(s.lineText(s.scrollbackLines() + 8).substr(10, 60),
                      std::string(60, 'E'));  // the frame of E's in the middle
        }
        {
            SCOPED_TRACE("the same at 132 columns");
            s.feed(menu1[2]);
            EXPECT_EQ(s.cols(), 132);
            expectClosedBorder(s, 132);
        }
        for (std::size_t screen : {3u, 4u}) {
            SCOPED_TRACE("autowrap: letters in order on both margins");
            s.feed(menu1[screen]);
            const int width = screen == 3 ? 80 : 132;
            EXPECT_EQ(s.cols(), width);
            for (int i = 0; i < 18; ++i) {
                EXPECT_EQ(s.cell(2 + i, 0).ch, static_cast<char32_t>(U'I' + i));
                EXPECT_EQ(s.cell(2 + i, width - 1).ch, static_cast<char32_t>(U'i' + i));
            }
        }

        s.feed(menu2[0]);
        {
            SCOPED_TRACE("three identical lines of *'s completely filling the top");
            s.feed(menu2[1]);
            auto rows = rowsOf(s);
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(rows[static_cast<std::size_t>(r)], std::string(80, '*'));
            EXPECT_EQ(rows[3], "");
        }
        for (std::size_t screen = 2; screen <= 6; ++screen)
            s.feed(menu2[screen]);
        EXPECT_EQ(s.cols(), 80);
        EXPECT_FALSE(s.reverseVideo());
        for (std::size_t screen = 7; screen <= 13; ++screen)
            s.feed(menu2[screen]);
        {
            SCOPED_TRACE("graphic rendition on a dark background");
            EXPECT_FALSE(s.reverseVideo());
            EXPECT_EQ(s.cell(3, 0).attrs, 0);                                // vanilla
            EXPECT_EQ(s.cell(3, 39).attrs, attrs::Bold);                     // bold
            EXPECT_EQ(s.cell(5, 5).attrs, attrs::Underline);                 // underline
            EXPECT_EQ(s.cell(5, 44).attrs, attrs::Bold | attrs::Underline);  // bold underline
            EXPECT_EQ(s.cell(11, 0).attrs, attrs::Reverse);                  // negative
            EXPECT_EQ(s.cell(13, 44).attrs, attrs::Bold | attrs::Underline | attrs::Reverse);
        }
        s.feed(menu2[14]);
        EXPECT_TRUE(s.reverseVideo()) << "light background";
        {
            SCOPED_TRACE("ten characters of each flavour and a rectangle of 5 x 4 A's");
            s.feed(menu2[15]);
            auto rows = rowsOf(s);
            for (std::size_t r = 0; r < 4; ++r)
                EXPECT_EQ(rows[r], "AAAAA");
            EXPECT_EQ(rows[11].substr(0, 11), "line:      ");
            EXPECT_EQ(s.cell(11, 11).ch, U'─');
            EXPECT_EQ(s.cell(11, 20).ch, U'─');
        }
    }
}

// vttest run in the terminal at the size of the report: menu 1's frames at
// 80 and 132 columns, then, back in the main menu, menu 2's wrap-around test.
// (Entered first, menu 2 runs at the terminal's own width: vttest resets 132
// columns before it allows switching, so xterm ignores it too.)
TEST(Vttest, RunsInTheTerminalsPty) {
    const char* vttest = "/usr/bin/vttest";
    if (!fs::exists(vttest)) GTEST_SKIP() << "vttest is not installed (scripts/deps installs it)";
    TerminalOptions o;
    o.command = {vttest};
    o.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8"};
    o.dir = "/tmp";
    o.rows = 32;
    o.cols = 89;
    auto t = Terminal::start(std::move(o));
    ASSERT_TRUE(t.has_value()) << t.error().message;
    Terminal& term = **t;
    auto shows = [&](const std::string& text) {
        for (const auto& row : rowsOf(term.screen()))
            if (row.find(text) != std::string::npos) return true;
        return false;
    };
    // A screen is complete when vttest asks for Return; `title` tells it from the last.
    auto waitFor = [&](const std::string& title, int cols) {
        return pumpUntil(term, [&] {
            return term.screen().cols() == cols && shows(title) &&
                   (shows("Push <RETURN>") || shows("Enter choice number"));
        });
    };
    // The keys, and the screen each leads to: its title and its width.
    struct Step {
        const char* keys;
        const char* title;
        int cols;
        int border;  // the width of its closed border, 0: none
    };
    const Step steps[] = {
        {"", "Choose test type", 89, 0},
        {"1\r", "and have an unbroken bor-", 80, 80},
        {"\r", "and have an unbroken bor-", 132, 132},
        {"\r", "Test of autowrap", 80, 0},
        {"\r", "Test of autowrap", 132, 0},
        {"\r", "inside ESC sequences", 80, 0},
        {"\r", "leading zeros", 80, 0},
        {"\r", "Choose test type", 80, 0},
        {"2\r", "three identical lines", 80, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.title);
        term.write(step.keys);
        ASSERT_TRUE(waitFor(step.title, step.cols));
        if (step.border > 0) expectClosedBorder(term.screen(), step.border);
    }
    auto rows = rowsOf(term.screen());
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_EQ(rows[r], std::string(80, '*'));
    ASSERT_TRUE(term.close());
}

}  // namespace
}  // namespace tolva::platform::terminal
