// Program output through the terminal screen: whatever arrives, the scroll-back,
// title and directory report stay within their caps, the cursor on the screen,
// and reading lines, links and searching always return.

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/search.h"
#include "platform/terminal/view.h"

using namespace tolva::platform::terminal;

// The input length picks the screen size and the piece size, so the same bytes replay the same
// run; the first bytes later double as the search text.
void fuzzOne(std::span<const uint8_t> data) {
    std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    ScreenLimits limits;
    limits.scrollbackBytes = 64 * 1024;
    // Rows come out between 2 and 24, columns between 2 and 98: 100 bytes give 10 rows and 5
    // columns.
    int rows = 2 + static_cast<int>(data.size() % 23);
    int cols = 2 + static_cast<int>(data.size() % 97);
    Screen s(rows, cols, limits);
    std::string lastTitle;
    s.onTitle = [&](const std::string& t) { lastTitle = t; };

    // Fed in pieces, so sequences split across reads; resized half-way.
    std::size_t piece = 1 + data.size() % 61;
    // The resize falls after the piece that covers the midpoint, so it happens once. With 100
    // bytes the pieces are 40 long, the midpoint is 50, and the second piece (40 to 79) triggers
    // it. Empty input skips the loop.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        s.feed(bytes.substr(at, piece));
        if (at <= bytes.size() / 2 && at + piece > bytes.size() / 2)
            s.resize(rows + 3, cols / 2 + 1);
        (void)s.takeOutput();
    }

    TOLVA_FUZZ_CHECK(s.scrollbackBytes() <= limits.scrollbackBytes);
    TOLVA_FUZZ_CHECK(s.title().size() <= limits.titleBytes);
    TOLVA_FUZZ_CHECK(lastTitle == s.title());
    for (unsigned char c : s.title())
        TOLVA_FUZZ_CHECK(c >= 0x20 && c != 0x7f);
    TOLVA_FUZZ_CHECK(s.reportedDir().size() <= 8192);
    auto path = pathFromFileUrl(s.reportedDir(), "host");
    TOLVA_FUZZ_CHECK(path.find('\0') == std::string::npos);
    TOLVA_FUZZ_CHECK(s.cursorRow() >= 0 && s.cursorRow() < s.rows());
    // The column may equal the width, one past the last cell; the row has no such allowance.
    TOLVA_FUZZ_CHECK(s.cursorCol() >= 0 && s.cursorCol() <= s.cols());

    std::vector<Cell> cells;
    for (std::size_t i = 0; i < s.lineCount(); ++i) {
        s.line(i, cells);
        auto text = s.lineText(i);
        for (int col = 0; col < static_cast<int>(cells.size()); col += 7)
            (void)linkAt(text, col);
    }

    Search search;
    // Empty input searches for "a", so the search starts with a non-empty text.
    search.start(bytes.substr(0, 3).empty() ? "a" : bytes.substr(0, 3));
    int slices = 0;
    // The cap turns a search that does not end into a failed check instead of a hang.
    while (search.step(s, 16))
        TOLVA_FUZZ_CHECK(++slices < 100000);
    auto st = search.status();
    TOLVA_FUZZ_CHECK(!st.searching && st.total == static_cast<int>(search.matches().size()));

    s.clear();
    TOLVA_FUZZ_CHECK(s.scrollbackLines() == 0 && s.cursorRow() == 0);
}
