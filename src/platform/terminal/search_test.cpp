/*
 * Drives the search over screens filled by hand, with no program or window behind them. A test
 * feeds lines, starts a query, steps it until nothing is left to do and then checks the status and
 * the match list. The cases cover rows that scrolled away, matches beside a wide character,
 * selection that wraps around, and rows the scroll-back limit dropped.
 */
#include "platform/terminal/search.h"

#include <gtest/gtest.h>

#include <string>

namespace tolva::platform::terminal {
namespace {

// Runs a search to its end in slices; answers how many slices it took.
int searchToEnd(Search& s, const Screen& screen, std::size_t slice) {
    int slices = 1;
    while (s.step(screen, slice)) {
        EXPECT_TRUE(s.status().searching);
        ++slices;
    }
    EXPECT_FALSE(s.status().searching);
    return slices;
}

TEST(Search, CountsOverScrolledLinesInSlices) {
    Screen screen(24, 80);
    for (int i = 0; i < 5000; ++i)
        screen.feed("row " + std::to_string(i) + "\r\n");
    ASSERT_EQ(screen.firstLine(), 0u);
    // 5000 rows that each end in a newline leave the cursor on an empty 5001st line; with 24 on
    // the screen, 4977 are scrolled back.
    ASSERT_EQ(screen.scrollbackLines(), 5000u - 23);

    struct Case {
        const char* query;
        int total;
    };
    // "row 4", "row 40".."row 49", "row 400".., "row 4000"..: 1 + 10 + 100 + 1000.
    const Case cases[] = {
        {"row 4", 1111}, {"ROW 4", 1111}, {"row 4999", 1}, {"nothing", 0}, {"ow", 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Search s;
        s.start(c.query);
        EXPECT_GT(searchToEnd(s, screen, 500), 5);
        auto st = s.status();
        EXPECT_EQ(st.query, c.query);
        EXPECT_EQ(st.total, c.total);
        EXPECT_EQ(st.selected, 0);
    }
}

TEST(Search, MatchesSitAtTheirCellsAndWrap) {
    Screen screen(4, 20);
    screen.feed("世ab x ab\r\nAB");
    Search s;
    s.start("ab");
    searchToEnd(s, screen, 1);
    ASSERT_EQ(s.matches().size(), 3u);
    // The wide character takes columns 0 and 1, so the first "ab" starts at 2; with " x " in
    // between, the second starts at 7.
    EXPECT_EQ(s.matches()[0], (Match{0, 2, 2}));
    EXPECT_EQ(s.matches()[1], (Match{0, 7, 2}));
    EXPECT_EQ(s.matches()[2], (Match{1, 0, 2}));

    // With nothing selected, prev picks the last match; next then wraps from the third to the
    // first.
    s.prev();
    EXPECT_EQ(s.status().selected, 3);
    s.next();
    EXPECT_EQ(s.status().selected, 1);
    s.prev();
    EXPECT_EQ(s.status().selected, 3);
    s.next();
    s.next();
    EXPECT_EQ(s.status().selected, 2);

    // New output: searched again, the selected match kept.
    screen.feed("\r\nab");
    EXPECT_FALSE(s.step(screen, 100));
    EXPECT_EQ(s.status().total, 4);
    EXPECT_EQ(s.selected(), (Match{0, 7, 2}));

    // A new query starts with nothing selected; an empty one ends it.
    s.start("x");
    searchToEnd(s, screen, 100);
    EXPECT_EQ(s.status(), (SearchStatus{"x", 0, 1, false}));
    s.start("");
    EXPECT_FALSE(s.active());
    EXPECT_EQ(s.status(), SearchStatus{});
}

TEST(Search, DroppedLinesAreNotFound) {
    ScreenLimits limits;
    limits.scrollbackBytes = 8 * 1024;
    Screen screen(4, 10, limits);
    for (int i = 0; i < 200; ++i)
        screen.feed("n" + std::to_string(i) + "\r\n");
    ASSERT_GT(screen.firstLine(), 0u);
    Search s;
    s.start("n");
    searchToEnd(s, screen, 64);
    // Each line still held has one n, except the empty one the cursor is on.
    EXPECT_EQ(static_cast<std::size_t>(s.status().total), screen.lineCount() - 1);
    EXPECT_EQ(s.matches().front().line, screen.firstLine());
}

}  // namespace
}  // namespace tolva::platform::terminal
