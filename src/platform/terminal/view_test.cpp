/*
 * Tests the terminal view from the outside: real child programs run in a terminal, a UI harness
 * lays out and draws the view, and the checks read the screen, the draw operations, the clipboard
 * or the view's callbacks. A fixture owns the view and the harness, and its wait loop draws frames
 * until the child's output shows up, so a test waits for a known text before it sends input or
 * looks at results. Tests that send keys click the view first. The last two tests need no child
 * and check link detection and colour lookup from tables.
 */
#include "platform/terminal/view.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <variant>

#include "platform/ui/harness.h"

namespace tolva::platform::terminal {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;

// Shared by the build function and the tests: the harness finds the view's box, and clicks it, by
// this key.
const ui::Key kTermKey = ui::Key("term");

// Leaves rows and columns at their defaults, since the view takes its size from the layout.
std::shared_ptr<TerminalView> startView(std::vector<std::string> command) {
    TerminalOptions o;
    o.command = std::move(command);
    o.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8"};
    o.dir = "/tmp";
    auto t = Terminal::start(std::move(o));
    EXPECT_TRUE(t);
    return std::make_shared<TerminalView>(std::move(*t));
}

// Ends each row with a newline, so a search for a text without one can't match across two rows.
std::string allText(const Screen& s) {
    std::string out;
    for (std::size_t i = 0; i < s.lineCount(); ++i)
        out += s.lineText(i) + "\n";
    return out;
}

// A shell that runs `script`, then holds the terminal open, taking what is
// typed, until the test closes it.
std::vector<std::string> heldShell(const std::string& script) {
    // The ";" runs cat even when the script fails, and exec puts cat in the shell's place.
    return {"/bin/sh", "-c", script + "; exec cat > /dev/null"};
}

// The order of the members matters: the harness builds through `view` and `shortcutRuns`, so both
// come before `h` and outlive it. Its build function holds `this`, so a fixture has to stay where
// it was constructed.
struct ViewFixture {
    std::shared_ptr<TerminalView> view;
    int shortcutRuns = 0;
    ui::Harness h;

    explicit ViewFixture(std::vector<std::string> command, ui::Size size = {800, 600})
        : view(startView(std::move(command))),
          h(
              [this](ui::Context& ctx) {
                  ctx.shortcut(ui::mods::Ctrl, ui::keys::T, [this] { ++shortcutRuns; });
                  // Both the column and the view grow, so the view fills the window and its size
                  // can be worked out from the window's.
                  return ui::column().grow().child(view->build(ctx, kTermKey).grow());
              },
              size) {}

    // Frames until the screen shows `text` (a deadline for a hung child only).
    bool waitFor(const std::string& text) {
        // A steady clock keeps the deadline right when the system time is changed.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            h.window().rebuild();
            h.frame();
            // Looked at after a frame, so the box and the display list exist once this returns
            // true.
            if (allText(view->terminal().screen()).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Where the middle of cell (row, col) is, in the window.
    ui::Point cellPoint(int row, int col, float cellW = 6.5f, float cellH = 16) const {
        // Needs a frame drawn before, as the box comes from the layout. With a padding of 10,
        // column 4 has its middle at 10 + 4.5 * 6.5 = 39.25 px from the box's left edge.
        auto r = h.rect(kTermKey);
        return {r.x + view->paddingX + (static_cast<float>(col) + 0.5f) * cellW,
                r.y + view->paddingY + (static_cast<float>(row) + 0.5f) * cellH};
    }
};

TEST(TerminalView, SizeComesFromLayoutAndCellMetrics) {
    // The fake text system: "M" is 6.5 px wide at 13 px, a line 15.6 (16) high.
    ViewFixture f({"/bin/sh", "-c", "echo ready; read x; stty size; read y; stty size"});
    // The child now blocks in its first `read`, so each Enter below lets exactly one `stty size`
    // run, after the layout has set the size.
    ASSERT_TRUE(f.waitFor("ready"));
    EXPECT_EQ(f.view->terminal().screen().cols(), static_cast<int>((800 - 20) / 6.5));
    EXPECT_EQ(f.view->terminal().screen().rows(), (600 - 12) / 16);
    f.h.click(kTermKey);
    f.h.key(ui::keys::Enter);
    // stty prints rows first: (600 - 12) / 16 = 36.75 gives 36, and 780 / 6.5 gives 120.
    EXPECT_TRUE(f.waitFor("36 120")) << allText(f.view->terminal().screen());
    f.h.resize({400, 300});
    f.h.frame();
    f.h.key(ui::keys::Enter);
    // 288 / 16 = 18 rows and 380 / 6.5 = 58.46, so 58 columns: "18 58".
    EXPECT_TRUE(f.waitFor(fmt::format("{} {}", (300 - 12) / 16, static_cast<int>(380 / 6.5))));
}

TEST(TerminalView, CellsPaintTheirColours) {
    // SGR 31 and 42 pick palette entries 1 and 2. The backslashes are doubled so that the shell's
    // printf, not C++, makes the escape.
    ViewFixture f(heldShell("printf '\\033[31mred\\033[0m \\033[42mgreen\\033[0m'"));
    ASSERT_TRUE(f.waitFor("red green"));
    const auto& dark = f.view->colors();
    auto box = f.h.rect(kTermKey);
    bool redText = false, greenBackground = false;
    for (const auto& op : f.h.displayList().ops()) {
        if (const auto* t = std::get_if<ui::DrawText>(&op)) {
            for (auto run : f.h.displayList().runsOf(*t))
                if (run.color == dark.palette[1] && run.start == 0) redText = true;
        }
        if (const auto* r = std::get_if<ui::DrawRect>(&op)) {
            // "red " takes four cells, so the fill starts 26 px after the padding and is five
            // cells, 32.5 px, wide. The checks run for every rectangle of this colour, so a stray
            // one elsewhere fails too.
            if (r->color == dark.palette[2]) {
                greenBackground = true;
                // Device pixels: edges rounded.
                EXPECT_NEAR(r->rect.x, box.x + 10 + 4 * 6.5f, 1);
                EXPECT_NEAR(r->rect.w, 5 * 6.5f, 1);
                EXPECT_NEAR(r->rect.h, 16, 1);
            }
        }
    }
    EXPECT_TRUE(redText);
    EXPECT_TRUE(greenBackground);
}

TEST(TerminalView, AScreenInReverseVideoIsReversedToItsEdges) {
    ViewFixture f(heldShell("printf '\\033[?5hlight'"));
    ASSERT_TRUE(f.waitFor("light"));
    ASSERT_TRUE(f.view->terminal().screen().reverseVideo());
    const auto& colors = f.view->colors();
    auto box = f.h.rect(kTermKey);
    // Light everywhere, the padding too, and nothing dark laid over it.
    bool lightBackground = false, darkText = false, darkFill = false;
    for (const auto& op : f.h.displayList().ops()) {
        if (const auto* r = std::get_if<ui::DrawRect>(&op)) {
            // Only a rectangle as large as the whole box counts, with a pixel allowed for
            // rounding.
            if (r->rect.w >= box.w - 1 && r->rect.h >= box.h - 1)
                lightBackground |= r->color == colors.foreground;
            // A rectangle of any size in the normal background colour fails the test.
            darkFill |= r->color == colors.background;
        }
        if (const auto* t = std::get_if<ui::DrawText>(&op)) {
            if (f.h.displayList().textOf(*t).starts_with("light"))
                darkText = t->color == colors.background;
        }
    }
    EXPECT_TRUE(lightBackground);
    EXPECT_FALSE(darkFill);
    EXPECT_TRUE(darkText);
}

TEST(TerminalView, KeysReachTheProgramButWindowShortcutsComeFirst) {
    // Without -icanon, cat would get nothing before a line end; without -echo, the terminal would
    // show the keys a second time. "ready" is printed after stty, so the modes hold before the
    // first key.
    ViewFixture f({"/bin/sh", "-c", "stty -isig -icanon -echo; echo ready; cat -v"});
    ASSERT_TRUE(f.waitFor("ready"));
    f.h.click(kTermKey);
    f.h.type("hi");
    f.h.key(ui::keys::A, ui::mods::Ctrl);
    f.h.key(ui::keys::T, ui::mods::Ctrl);  // the window's
    f.h.key(ui::keys::Up);
    f.h.key(ui::keys::F5);
    f.h.key(ui::keys::X, ui::mods::Alt);
    // cat -v writes ESC as ^[ and Ctrl+A as ^A. The match is unbroken, so a Ctrl+T that leaked
    // through would put ^T after ^A and fail it.
    EXPECT_TRUE(f.waitFor("hi^A^[[A^[[15~^[x"));
    EXPECT_EQ(f.shortcutRuns, 1);
}

TEST(TerminalView, SelectionCopiesAndPasteIsSent) {
    // With echo off, "pasted" can only appear because cat received it and wrote it back.
    ViewFixture f({"/bin/sh", "-c", "stty -echo; echo hello world; cat"});
    ASSERT_TRUE(f.waitFor("hello world"));
    f.h.click(kTermKey);
    // From near the first cell's left edge to past the middle of the fifth:
    // the selection snaps to the nearest cell boundaries.
    f.h.drag(f.cellPoint(0, 0) - ui::Point{2, 0}, f.cellPoint(0, 4) + ui::Point{1, 0});
    // The drag runs from 11.25 to 40.25 px. The nearest cell edges are 10 and 42.5, columns 0 and
    // 5, which gives five characters.
    EXPECT_EQ(f.view->selectedText(), "hello");
    f.h.key(ui::keys::C, ui::mods::Ctrl | ui::mods::Shift);
    EXPECT_EQ(f.h.window().clipboard().text(), "hello");

    // Column 8 is the "r" of "world"; two clicks take the word, three the line.
    f.h.click(f.cellPoint(0, 8), ui::buttons::Primary, 2);
    EXPECT_EQ(f.view->selectedText(), "world");
    f.h.click(f.cellPoint(0, 2), ui::buttons::Primary, 3);
    EXPECT_EQ(f.view->selectedText(), "hello world");

    // Replaces the "hello" copied above; the line end hands the text to cat, which reads whole
    // lines here.
    f.h.window().clipboard().setText("pasted\n");
    f.h.key(ui::keys::V, ui::mods::Ctrl | ui::mods::Shift);
    EXPECT_TRUE(f.waitFor("pasted"));
}

TEST(TerminalView, WheelScrollsBackOrZooms) {
    // A hundred lines overflow the 36 rows, so there is history to scroll into.
    ViewFixture f(heldShell("i=0; while [ $i -lt 100 ]; do echo line$i; i=$((i+1)); done"));
    ASSERT_TRUE(f.waitFor("line99"));
    std::vector<std::pair<int, bool>> zooms;
    f.view->callbacks.onZoom = [&](int steps, bool reset) {
        zooms.emplace_back(steps, reset);
        return true;
    };
    auto at = f.cellPoint(2, 2);
    f.h.wheel(at, {0, -40});
    EXPECT_EQ(f.view->scrolledBack(), 3);
    f.h.wheel(at, {0, 40});
    EXPECT_EQ(f.view->scrolledBack(), 0);
    f.h.wheel(at, {0, -40}, ui::mods::Ctrl);
    f.h.wheel(at, {0, 40}, ui::mods::Ctrl);
    f.h.click(kTermKey);
    f.h.key(ui::keys::Digit0, ui::mods::Ctrl);
    // Ctrl with the wheel gives steps of +1 and -1, Ctrl+0 a reset with no steps, and none of them
    // scrolls.
    EXPECT_EQ(zooms, (std::vector<std::pair<int, bool>>{{1, false}, {-1, false}, {0, true}}));
    EXPECT_EQ(f.view->scrolledBack(), 0);
}

TEST(TerminalView, CtrlClickOffersLinksAndWebLinksFallBackToTheBrowser) {
    ViewFixture f(heldShell("echo 'see src/u.go:12:5, https://x.org/a.'"));
    ASSERT_TRUE(f.waitFor("x.org"));
    std::vector<std::string> offered, browsed;
    bool accept = false;
    f.view->callbacks.openLink = [&](const std::string& t) {
        offered.push_back(t);
        return accept;
    };
    f.view->callbacks.openUrl = [&](std::string_view u) { browsed.emplace_back(u); };
    // Columns 4 to 16 hold the path and 19 to 33 the address; the comma and full stop after them
    // are not part of the links.
    f.h.click(f.cellPoint(0, 6), ui::buttons::Primary, 1, ui::mods::Ctrl);
    f.h.click(f.cellPoint(0, 25), ui::buttons::Primary, 1, ui::mods::Ctrl);
    accept = true;
    f.h.click(f.cellPoint(0, 25), ui::buttons::Primary, 1, ui::mods::Ctrl);
    EXPECT_EQ(offered,
              (std::vector<std::string>{"src/u.go:12:5", "https://x.org/a", "https://x.org/a"}));
    // Refused links reach the browser only if they are web addresses: the path never does, and the
    // second click on the address was accepted.
    EXPECT_EQ(browsed, (std::vector<std::string>{"https://x.org/a"}));
}

TEST(TerminalView, SearchReportsItsStatus) {
    ViewFixture f(heldShell("echo abc; echo xabcx; echo none"));
    ASSERT_TRUE(f.waitFor("none"));
    std::vector<SearchStatus> seen;
    f.view->callbacks.onSearch = [&](const SearchStatus& s) { seen.push_back(s); };
    f.view->search("abc");
    f.h.window().rebuild();
    f.h.frame();
    ASSERT_FALSE(seen.empty());
    // Two matches, none current yet, hence 0 of 2. Stepping back from there goes to the last, 2 of
    // 2.
    EXPECT_EQ(seen.back(), (SearchStatus{"abc", 0, 2, false}));
    f.view->searchPrev();
    f.h.window().rebuild();
    f.h.frame();
    EXPECT_EQ(seen.back(), (SearchStatus{"abc", 2, 2, false}));
    f.view->endSearch();
    f.h.window().rebuild();
    f.h.frame();
    EXPECT_EQ(seen.back(), SearchStatus{});
}

TEST(TerminalView, LinkTextUnderAColumn) {
    struct Case {
        const char* line;
        int col;
        const char* want;
    };
    // Columns count characters, not cells: in the last case column 4 is the "t" of "/tmp/a", while
    // counted in cells it would be the space. A blank or a column past the end gives an empty
    // string.
    const Case cases[] = {
        {"open src/u.go:12:5 now", 7, "src/u.go:12:5"},
        {"open src/u.go:12:5 now", 2, ""},  // a plain word
        {"(see ~/x.txt).", 6, "~/x.txt"},
        {"go https://a.b/c?d=1, then", 5, "https://a.b/c?d=1"},
        {"mail MAILTO:me@x.org", 8, "MAILTO:me@x.org"},
        {"  ", 1, ""},
        {"short", 40, ""},
        {"世界 /tmp/a", 4, "/tmp/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(linkAt(c.line, c.col), c.want);
    }
}

TEST(TerminalView, PaletteAndCubeColours) {
    auto dark = defaultDarkColors();
    struct Case {
        CellColor c;
        // Decides only what the default colour means, text or background.
        bool fg;
        ui::Color want;
    };
    // Indexes from 16 form a 6 x 6 x 6 cube: 196 = 16 + 5 * 36 is full red. From 232 come greys in
    // steps of 10: 255 gives 8 + 23 * 10 = 238.
    const Case cases[] = {
        {{}, true, dark.foreground},
        {{}, false, dark.background},
        {{CellColor::Kind::Indexed, 9, 0, 0, 0}, true, dark.palette[9]},
        {{CellColor::Kind::Indexed, 16, 0, 0, 0}, true, {0, 0, 0, 255}},
        {{CellColor::Kind::Indexed, 196, 0, 0, 0}, true, {255, 0, 0, 255}},
        {{CellColor::Kind::Indexed, 232, 0, 0, 0}, true, {8, 8, 8, 255}},
        {{CellColor::Kind::Indexed, 255, 0, 0, 0}, true, {238, 238, 238, 255}},
        {{CellColor::Kind::Rgb, 0, 1, 2, 3}, false, {1, 2, 3, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveColor(c.c, dark, c.fg), c.want);
}

}  // namespace
}  // namespace tolva::platform::terminal
