/*
 * Checks the editor's painting by running frames in a UI harness and reading back the recorded
 * display list. The fixture joins an editor to a fake text system of fixed advances, so expected
 * positions can be worked out by hand from character counts. The usual path is to set options and
 * state directly on the editor, paint a frame, then pick out operations by theme colour and
 * compare their rectangles. Some tests skip the frame and call the layout, blink, guide or
 * scroll-link functions themselves. Random tests compare the results with a simple model instead
 * of fixed values.
 */
#include "editor/view/paint/paint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/edit/run.h"
#include "editor/editor.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/paint/guides.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"
#include "platform/ui/harness.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
using std::chrono::milliseconds;

// The fake text system's advance at 13 px.
constexpr float kPaintCell = 6.5F;

// An editor painted by a bare painter element filling an 800 by 600 window,
// measuring with the harness's fake text system on the real line view.
struct PaintingEditor {
    explicit PaintingEditor(const std::string& text, Options o = {})
        : h([this](ui::Context&) {
              return ui::painter([this](ui::Painter& p, const ui::PaintArgs& a) { paint(e, p, a); })
                  .grow();
          }) {
        // The text system and the options go in first, because the line view below is given the
        // line height that the view holds by then.
        setTextSystem(e.view, &h.textSystem());
        e.init(NewBuffer(text), ui::Theme{}, std::move(o));
        auto lines = std::make_shared<LineView>(e.view);
        lines->lineHeights().setLineHeight(e.view.lineHeight);
        e.view.layout = lines;
        // Bar and underline carets are painted only with focus, so tests start focused and clear
        // the flag where they need to.
        e.focused = true;
    }

    // Selections from (anchor, head) pairs.
    void select(std::vector<std::pair<int64_t, int64_t>> sels) {
        // Each selection gets an id of its own from the editor's counter, and no reveal is asked
        // for, so that selecting does not ask the next frame to scroll.
        std::vector<Sel> list;
        for (auto [a, b] : sels)
            list.push_back({a, b, -1, e.nextID++});
        e.setSels(list, Reveal::none);
    }

    // Tests change `e` behind the window's back, so a rebuild is asked for before the frame. The
    // result refers to the harness's own list, the same one that `fills`, `borders` and `paths`
    // read.
    const ui::DisplayList& frame() {
        h.window().rebuild();
        h.frame();
        return h.displayList();
    }

    // The filled rectangles of one colour, in drawing order.
    std::vector<ui::Rect> fills(Color c) {
        // Matching is by colour alone: anything else filled in the same colour, such as a scroll
        // bar mark, is returned too.
        std::vector<ui::Rect> out;
        for (const ui::DrawOp& op : h.displayList().ops())
            if (const auto* r = std::get_if<ui::DrawRect>(&op); r && r->color == c)
                out.push_back(r->rect);
        return out;
    }
    std::vector<ui::DrawBorder> borders() {
        std::vector<ui::DrawBorder> out;
        for (const ui::DrawOp& op : h.displayList().ops())
            if (const auto* r = std::get_if<ui::DrawBorder>(&op)) out.push_back(*r);
        return out;
    }
    std::vector<ui::DrawPath> paths(Color c) {
        std::vector<ui::DrawPath> out;
        for (const ui::DrawOp& op : h.displayList().ops())
            if (const auto* r = std::get_if<ui::DrawPath>(&op); r && r->color == c)
                out.push_back(*r);
        return out;
    }

    // Declared before the harness, whose painter refers to it: members are destroyed in reverse
    // order, so the editor outlives the harness.
    Editor e;
    ui::Harness h;
};

// A rectangle as the display list holds it: edges on whole pixels.
ui::Rect px(ui::Rect r) {
    // The edges are rounded, not the width, so equal widths can come out different. One cell at 8
    // runs from 8 to 14.5 and becomes 7 wide; the next runs from 14.5 to 21, is snapped to 15 and
    // becomes 6 wide.
    const float x = std::round(r.x), y = std::round(r.y);
    return {x, y, std::round(r.x + r.w) - x, std::round(r.y + r.h) - y};
}

std::vector<ui::Rect> px(std::vector<ui::Rect> rs) {
    for (ui::Rect& r : rs)
        r = px(r);
    return rs;
}

const Theme& themeOf(const PaintingEditor& t) {
    return t.e.view.theme;
}

TEST(Paint, LayersOfOneLineInOrder) {
    Options o;
    o.whitespace = Whitespace::all;
    // With no folding and no line numbers the text starts 8 px from the left, which the expected
    // rectangles rely on.
    o.folding = false;
    o.lineNumbers = LineNumbers::none;
    PaintingEditor t("    foo(x) foo\n    bar", o);
    t.e.find.open = true;
    t.e.find.query = "bar";
    // The query is written straight into the finder, so its matches have to be marked out of date
    // for the frame to look for "bar".
    t.e.find.stale = true;
    t.e.diags = {{0, 0, Severity::warning, "w", ""}};
    t.select({{4, 7}});  // "foo": its other occurrence is marked
    t.frame();
    const Theme& th = themeOf(t);
    // Kinds and colours of everything drawn, in order, with the names of
    // the theme colours.
    const std::pair<Color, const char*> names[] = {
        {th.Background, "background"}, {th.ActiveLine, "active"},
        {th.Occurrence, "occurrence"}, {th.Selection, "selection"},
        {th.IndentGuide, "guide"},     {th.ActiveIndentGuide, "active guide"},
        {th.Whitespace, "space"},      {th.Match, "match"},
        {th.CurrentMatch, "current"},  {th.Warning, "warning"},
        {th.Cursor, "caret"},
    };
    std::vector<std::string> got;
    for (const ui::DrawOp& op : t.h.displayList().ops()) {
        // The first equal colour gives the name, so theme colours that are equal would go by the
        // earlier one. The scroll bar's track is in none of them and becomes "other".
        auto name = [&](Color c) -> std::string {
            for (const auto& [col, n] : names)
                if (col == c) return n;
            return "other";
        };
        // Only these five kinds are recorded; a border, for example, would not show up in the
        // list.
        if (const auto* r = std::get_if<ui::DrawRect>(&op)) got.push_back("rect " + name(r->color));
        if (const auto* r = std::get_if<ui::DrawPath>(&op)) got.push_back("path " + name(r->color));
        if (std::holds_alternative<ui::DrawText>(op)) got.push_back("text");
        if (std::holds_alternative<ui::PushClip>(op)) got.push_back("clip");
        if (std::holds_alternative<ui::PopClip>(op)) got.push_back("unclip");
    }
    // The order is what counts here. Occurrences, selection, match and guides come before the text
    // and so lie under the glyphs, while space marks, the diagnostic and the caret lie over them.
    // The background is drawn before the clip is pushed and the scroll bars after it is popped.
    const std::vector<std::string> want{
        "rect background",
        "clip",
        // Line 0: the selection's line gets no active-line highlight.
        "rect occurrence",
        "rect occurrence",  // "foo" itself and the other one
        "rect selection",
        "rect active guide",  // indented 4 with tab size 4: one guide at column 0, active
        "text",
        "rect space",
        "rect space",
        "rect space",
        "rect space",
        "rect space",
        "path warning",  // the zero-length diagnostic at 0 covers one byte
        "rect caret",
        // Line 1: the match, its guide, text and marks.
        "rect current",
        "rect active guide",
        "text",
        "rect space",
        "rect space",
        "rect space",
        "rect space",
        "unclip",
        // Then the scroll bars: the track and its marks of the matches and
        // the diagnostic.
        "rect other",
        "rect current",
        "rect warning",
    };
    EXPECT_EQ(got, want);
    // The selection covers "foo" exactly; the caret stands at its end.
    EXPECT_EQ(t.fills(th.Selection),
              px({{8 + 4 * kPaintCell, 0, 3 * kPaintCell, t.e.view.lineHeight}}));
    // The caret is 2 px wide and starts 1 px left of its offset: 8 + 45.5 - 1 is 52.5, which snaps
    // to 53.
    EXPECT_EQ(t.fills(th.Cursor), px({{8 + 7 * kPaintCell - 1, 0, 2, t.e.view.lineHeight}}));
}

TEST(Paint, EdgeCases) {
    // One row of the table: the text and state to paint, and the fills expected in one theme
    // colour. An empty `want` means that nothing in that colour may be painted.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<int64_t, int64_t>> sels;
        CursorShape shape = CursorShape::bar;
        bool focused = true;
        float wrapAt = 0;  // a wrapped width in characters, 0 for none
        // What to look for: fills of the colour `what` at these rectangles.
        Color Theme::*what = &Theme::Cursor;
        std::vector<ui::Rect> want;
    };
    const float lh = 20;  // the fake system's 13 px at 1.5 rounds to 20
    // In the first case the selection takes in "b", the line break and "c", giving three fills;
    // the break's block is 0.6 of a cell wide. In the wrapped cases "aaaa bbbb " fills the upper
    // row with 10 characters, so offset 10 is both that row's end and the lower row's start. Which
    // one the caret takes depends on whether it is the head of a forward selection.
    const Case cases[] = {
        {"a selection over a line break shows a block after the line",
         "ab\ncd",
         {{1, 4}},
         CursorShape::bar,
         true,
         0,
         &Theme::Selection,
         {{8 + kPaintCell, 0, kPaintCell, lh},
          {8 + 2 * kPaintCell, 0, 0.6F * kPaintCell, lh},
          {8, lh, kPaintCell, lh}}},
        {"a selection ending at the line's end shows none",
         "ab\ncd",
         {{0, 2}},
         CursorShape::bar,
         true,
         0,
         &Theme::Selection,
         {{8, 0, 2 * kPaintCell, lh}}},
        {"unfocused: no bar", "ab", {{1, 1}}, CursorShape::bar, false, 0, &Theme::Cursor, {}},
        {"unfocused: no underline",
         "ab",
         {{1, 1}},
         CursorShape::underline,
         false,
         0,
         &Theme::Cursor,
         {}},
        {"focused underline",
         "ab",
         {{1, 1}},
         CursorShape::underline,
         true,
         0,
         &Theme::Cursor,
         {{8 + kPaintCell, lh - 2, kPaintCell, 2}}},
        {"a forward selection's head at a wrap boundary ends the upper row",
         "aaaa bbbb cccc dddd eeee",
         {{0, 10}},
         CursorShape::bar,
         true,
         12,
         &Theme::Cursor,
         {{8 + 10 * kPaintCell - 1, 0, 2, lh}}},
        {"a lone caret there starts the lower row",
         "aaaa bbbb cccc dddd eeee",
         {{10, 10}},
         CursorShape::bar,
         true,
         12,
         &Theme::Cursor,
         {{8 - 1, lh, 2, lh}}},
    };
    for (const Case& c : cases) {
        Options o;
        o.cursorShape = c.shape;
        o.folding = false;
        o.lineNumbers = LineNumbers::none;
        o.whitespace = Whitespace::never;
        o.indentGuides = false;
        if (c.wrapAt > 0) {
            o.wrap = true;
            o.wrapColumn = int(c.wrapAt);
        }
        PaintingEditor t(c.text, o);
        // Set after construction, since the constructor turns focus on.
        t.e.focused = c.focused;
        t.select(c.sels);
        t.frame();
        // The table holds a pointer to a theme member, because the colour itself can be read only
        // once the editor and its theme exist.
        const Color col = themeOf(t).*c.what;
        EXPECT_EQ(t.fills(col), px(c.want)) << c.name;
    }
}

// Random edits, folds, wrap widths and scrolls: the caret is painted where
// `caretRect` puts it, and no row wholly outside the painter's visible
// rectangle is painted.
TEST(Paint, RandomFramesKeepCaretsOnTheirRows) {
    for (const uint64_t seed : tolva::testing::seeds(1, 20)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        Options o;
        o.wrap = rng.below(2) == 0;
        std::string text;
        // The number of lines is drawn once, before the loop. The mix of blanks, tabs and letters
        // gives the wrapping varied places to break, and the final line break leaves an empty last
        // line.
        for (int64_t i = 0, n = rng.between(1, 60); i < n; i++)
            text += rng.text(rng.below(90), "ab  \tcd(") + "\n";
        PaintingEditor t(text, o);
        for (int64_t step = 0; step < tolva::testing::steps(25); step++) {
            Editor& e = t.e;
            const int64_t len = e.view.text.Len();
            switch (rng.below(5)) {
                case 0: {
                    // `len + 1` lets the insertion fall at the very end of the text as well.
                    const int64_t at = rng.below(len + 1);
                    e.retry([&] {
                        return e.applyEnds({{at, at, rng.text(rng.below(30), "xy \n\t")}},
                                           EditKind::typing);
                    });
                    break;
                }
                case 1: {
                    const int64_t lines = e.view.text.LineCount();
                    const int64_t a = rng.below(lines);
                    // The fold ends at most four lines below its first and never past the last
                    // line. Folds are added without a look at the others, so they may overlap,
                    // repeat or come out of order.
                    e.folds.push_back({a, std::min(lines - 1, a + rng.below(5))});
                    break;
                }
                case 2:
                    t.h.resize({float(rng.between(120, 900)), float(rng.between(60, 600))});
                    break;
                case 3:
                    e.setScroll(double(rng.below(2000)));
                    break;
                default:
                    e.folds.clear();
                    break;
            }
            // The length is read again, as an insertion above may have made the text longer.
            const int64_t head = rng.below(e.view.text.Len() + 1);
            e.setSels({{head, head, -1, e.nextID++}}, Reveal::none);
            // Restarting the blink puts the frame in the shown half of the cycle; otherwise a
            // missing caret could just be blinking.
            e.blink.start = t.h.clock().now();
            // The caret's line laid out first, so that its rows count in the
            // geometry the frame paints with.
            e.caretRect(head);
            t.frame();
            const ui::Rect box = e.frame.box;
            const ui::Rect clip{box.x + e.frame.gutterW, box.y, box.w - e.frame.gutterW, box.h};
            // Counts the clips in force. Rectangles outside any clip, such as the background and
            // the scroll bars, are not held to the row limits.
            int depth = 0;
            for (const ui::DrawOp& op : t.h.displayList().ops()) {
                if (std::holds_alternative<ui::PushClip>(op)) depth++;
                if (std::holds_alternative<ui::PopClip>(op)) depth--;
                const auto* r = std::get_if<ui::DrawRect>(&op);
                if (!r || depth == 0) continue;
                // Marks within a row that shows may lie outside by less than a row.
                EXPECT_LT(r->rect.y, clip.y + clip.h + e.view.lineHeight) << step;
                EXPECT_GT(r->rect.y + r->rect.h, clip.y - e.view.lineHeight) << step;
            }
            const std::vector<ui::Rect> carets = t.fills(themeOf(t).Cursor);
            // Asked again after the frame, because painting may have laid out more lines and moved
            // the rows.
            const CaretBox want = e.caretRect(head);
            // A caret with no place, or on a line hidden in a fold, must not be painted at all.
            if (!want.present || e.lineHeights().isHidden(e.view.text.LineOf(head))) {
                EXPECT_TRUE(carets.empty()) << step;
                continue;
            }
            // From document to window coordinates: the scroll is taken off and the box's origin
            // added.
            const auto y = float(want.y - e.scroll.y) + box.y;
            // A caret wholly above or below the view may be painted or not; one that shows even in
            // part has to be there.
            if (y + want.height <= 0 || y >= box.h) continue;
            // An assertion that ends the test, since `carets[0]` below needs an element.
            ASSERT_EQ(carets.size(), 1U) << step;
            EXPECT_EQ(carets[0],
                      px({want.x + e.frame.textX - e.scroll.x - 1 + box.x, y, 2, want.height}))
                << step;
        }
    }
}

// Without focus a block caret becomes a border of one cell around the character it stands on, here
// "a" at offset 0, where the caret of a new editor is.
TEST(Paint, UnfocusedBlockCaretIsAnOutline) {
    Options o;
    o.cursorShape = CursorShape::block;
    o.folding = false;
    o.lineNumbers = LineNumbers::none;
    PaintingEditor t("ab", o);
    t.e.focused = false;
    t.frame();
    const std::vector<ui::DrawBorder> b = t.borders();
    ASSERT_EQ(b.size(), 1U);
    EXPECT_EQ(b[0].colors[0], themeOf(t).Cursor);
    EXPECT_EQ(b[0].rect, px({8, 0, kPaintCell, t.e.view.lineHeight}));
}

TEST(Paint, OccurrencesStandAloneUnlessTheWordStartsOtherwise) {
    struct Case {
        std::string text;
        std::pair<int64_t, int64_t> sel;
        size_t marked;  // occurrence fills, the selection's own included
    };
    // A selection that begins with a letter matches whole words: "foo" is found at 0 and 6 but not
    // inside "food". "(a" begins with a bracket, so it is also found at the start of "(ab".
    const Case cases[] = {
        {"foo a foo b food", {0, 3}, 2},
        {"(a (a (ab", {0, 2}, 3},
        {"   x   ", {0, 3}, 0},  // white space only: no word
    };
    for (const Case& c : cases) {
        Options o;
        o.indentGuides = false;
        PaintingEditor t(c.text, o);
        t.select({c.sel});
        t.frame();
        EXPECT_EQ(t.fills(themeOf(t).Occurrence).size(), c.marked) << c.text;
    }
}

TEST(Paint, DiagnosticsOnEmptyLinesAndZeroLength) {
    Options o;
    o.indentGuides = false;
    o.folding = false;
    o.lineNumbers = LineNumbers::none;
    PaintingEditor t("abc\n\nxyz", o);
    // The error at byte 1 stands on "b". Offset 4 is the start of the empty line, where there is
    // no character to underline.
    t.e.diags = {{1, 1, Severity::error, "", ""}, {4, 4, Severity::hint, "", ""}};
    t.select({{8, 8}});
    t.frame();
    const std::vector<ui::DrawPath> err = t.paths(themeOf(t).Error);
    const std::vector<ui::DrawPath> hint = t.paths(themeOf(t).Hint);
    ASSERT_EQ(err.size(), 1U);
    ASSERT_EQ(hint.size(), 1U);
    // The ends are those of the path's first and last points. Path points are not snapped to whole
    // pixels as the rectangles are, so 14.5 to 21 is compared unrounded for the error.
    auto span = [&](const ui::DrawPath& p) {
        const auto pts = t.h.displayList().pointsOf(p);
        return std::pair{pts.front().x, pts.back().x};
    };
    EXPECT_EQ(span(err[0]), (std::pair{8 + kPaintCell, 8 + 2 * kPaintCell}));  // one byte
    EXPECT_EQ(span(hint[0]), (std::pair{8.0F, 8 + kPaintCell}));               // one character wide
}

TEST(Paint, CaretsBlinkOnHalfSeconds) {
    PaintingEditor t("ab");
    t.e.blink.start = t.h.clock().now();
    const Color caret = themeOf(t).Cursor;
    struct Step {
        int ms;
        bool dragging;
        bool shown;
    };
    // The caret shows in even half seconds and hides in odd ones: 499 / 500 is 0 and shown, 500 /
    // 500 is 1 and hidden. 1700 falls in a hidden half, yet a drag keeps the caret on.
    const Step steps[] = {
        {0, false, true},    {499, false, true}, {500, false, false},  {999, false, false},
        {1000, false, true}, {1700, true, true}, {1800, false, false},
    };
    for (const Step& s : steps) {
        t.e.gesture.active = s.dragging;
        const auto at = t.e.blink.start + milliseconds(s.ms);
        EXPECT_EQ(caretsShown(t.e, at), s.shown) << s.ms;
        const std::optional<Clock::Duration> next = nextBlink(t.e, at);
        // A drag stops the blinking, so there is no next change to wait for. Otherwise it is the
        // next multiple of 500 ms: 499 gives 500, and 500 gives 1000.
        EXPECT_EQ(next.has_value(), !s.dragging) << s.ms;
        if (next) {
            EXPECT_EQ(*next, t.e.blink.start + milliseconds((s.ms / 500 + 1) * 500)) << s.ms;
        }
    }
    t.e.gesture.active = false;
    t.frame();
    EXPECT_EQ(t.fills(caret).size(), 1U);
    // Painting a blinking caret also asks the window to wake at the next change.
    EXPECT_EQ(t.h.window().wakeAt(), t.e.blink.start + milliseconds(500));
    // This passes the wake-up at 500 ms and stops in the hidden half. The list must have been
    // painted anew without a call to `frame`.
    t.h.step(milliseconds(600));
    EXPECT_TRUE(t.fills(caret).empty());
}

TEST(Paint, GutterWidthCountsDigits) {
    struct Case {
        int lines;
        float cells;
    };
    // The width is 1.5 cells more than the digits, plus 4 px, rounded up. Nine lines need one
    // digit but get the minimum of three: 4.5 * 6.5 + 4 is 33.25, so 34. 12345 lines have five
    // digits: 46.25 becomes 47.
    const Case cases[] = {{9, 4.5F}, {12345, 6.5F}};
    for (const Case& c : cases) {
        Options o;
        o.folding = false;
        o.minDigits = 3;
        // A text of n - 1 line breaks has n lines.
        PaintingEditor t(std::string(size_t(c.lines - 1), '\n'), o);
        EXPECT_EQ(gutterWidth(t.e), std::ceil(c.cells * t.e.view.charWidth + 4)) << c.lines;
    }
}

TEST(Paint, WrapWidthLeavesTheTrackAndKeepsEightCharacters) {
    Options o;
    o.wrap = true;
    PaintingEditor t("x", o);
    layout(t.e, 400, 300, 1);
    const float track = t.e.barStyle.trackWidth;
    EXPECT_EQ(t.e.view.wrapWidth, std::floor(400 - t.e.frame.textX - track - 4));
    // Hidden scroll bars give their track's width back to the text; the 4 px margin stays.
    t.e.options.hideScrollbars = true;
    layout(t.e, 400, 300, 1);
    EXPECT_EQ(t.e.view.wrapWidth, std::floor(400 - t.e.frame.textX - 4));
    // A width of 10 leaves no room for text, so the lower limit of eight characters applies: 8 *
    // 6.5 is 52.
    layout(t.e, 10, 300, 1);
    EXPECT_EQ(t.e.view.wrapWidth, std::floor(8 * kPaintCell));
    t.e.toggledWrap = true;  // the user's toggle turns it off
    layout(t.e, 400, 300, 1);
    EXPECT_FALSE(t.e.view.wrap);
}

TEST(Paint, TheTopLineStaysWhenALineAboveRewraps) {
    Options o;
    o.wrap = true;
    std::string text;
    for (int i = 0; i < 200; i++)
        text += (i == 3 ? std::string(300, 'w') : "line " + std::to_string(i)) + "\n";
    PaintingEditor t(text, o);
    t.frame();
    t.e.setScroll(t.e.lineHeights().top(50));
    t.frame();
    EXPECT_EQ(t.e.shown.lines.first, 50);
    // A narrower window wraps line 3 onto more rows; line 50 stays on top.
    t.h.resize({500, 600});
    t.frame();
    EXPECT_EQ(t.e.shown.lines.first, 50);
    // The offset itself has to change with the rows added above; keeping the old number would show
    // an earlier line.
    EXPECT_EQ(t.e.scroll.y, t.e.lineHeights().top(50));
}

TEST(Paint, SharedScrollClampsToTheLargestRange) {
    // Makes an editor without a window: the text, a sync and a view height are enough for a scroll
    // range.
    auto side = [](int lines) {
        auto e = std::make_unique<Editor>();
        e->view.buf = NewBuffer(std::string(size_t(lines - 1), '\n'));
        e->sync();
        e->frame.viewH = 400;
        return e;
    };
    auto a = side(100), b = side(1000);
    ScrollLink link;
    // The link holds plain pointers. The editors sit on the heap, so they do not move, and are
    // declared before the link, so they outlive it.
    link.members = {a.get(), b.get()};
    a->reveal.level = b->reveal.level = Reveal::keep;
    // Far beyond both ranges, so it is clamped to the range of the side with 1000 lines.
    link.set(1e9);
    EXPECT_EQ(link.y, b->scrollMax());
    EXPECT_EQ(a->scroll.y, b->scrollMax());  // beyond the short side's own range
    EXPECT_EQ(b->scroll.y, b->scrollMax());
    EXPECT_EQ(a->reveal.level, Reveal::keep);  // set leaves reveals alone
    link.scroll(link.y);                       // not moved: reveals stay
    EXPECT_EQ(b->reveal.level, Reveal::keep);
    // Unlike `set`, a `scroll` that really moves the position drops the reveals still waiting on
    // every member.
    link.scroll(100);
    EXPECT_EQ(a->scroll.y, 100);
    EXPECT_EQ(a->reveal.level, Reveal::none);
    EXPECT_EQ(b->reveal.level, Reveal::none);
    link.scroll(-5);
    EXPECT_EQ(b->scroll.y, 0);
}

TEST(Guides, IndentsAndTheActiveGuide) {
    Options o;
    o.tabSize = 4;
    PaintingEditor t("x\n    a\n        b\n\n        c\n    d\n\te", o);
    const int64_t want[] = {0, 4, 8, 8, 8, 4, 4};
    for (int64_t i = 0; i < 7; i++)
        EXPECT_EQ(lineIndent(t.e, i), want[i]) << i;
    PaintFrame f;
    activeGuide(t.e, f, 2);
    EXPECT_EQ(f.guideLevel, 1);
    EXPECT_EQ(f.guideFirst, 2);
    EXPECT_EQ(f.guideLast, 4);
    PaintFrame none;
    // A line without indent has no active guide, and the level stays -1.
    activeGuide(t.e, none, 0);
    EXPECT_EQ(none.guideLevel, -1);
}

// The active guide, read in one pass, spans what walking line by line with
// lineIndent spans: blank lines, tabs and a last line without a break.
TEST(Guides, TheActiveGuideMatchesALineByLineWalk) {
    for (const uint64_t seed : tolva::testing::seeds(1, 60)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string text;
        // One text in five or so may have up to 5000 lines, enough for a walk to meet its limit of
        // 2000 lines each way.
        const int64_t lines = 1 + rng.below(rng.chance(0.2) ? 5000 : 120);
        // Half the texts indent every line, so that walks reach their limit.
        const int64_t least = rng.chance(0.5) ? 1 : 0;
        for (int64_t i = 0; i < lines; i++) {
            if (i > 0) text += '\n';
            if (rng.chance(0.15)) {
                text += std::string(size_t(rng.below(3)), ' ');  // blank
                continue;
            }
            // Each step is a tab or two spaces, so tabs also follow spaces and start off a tab
            // stop.
            for (int64_t d = least + rng.below(4); d > 0; d--)
                text += rng.chance(0.3) ? "\t" : "  ";
            text += "x";
        }
        Options o;
        o.tabSize = 1 + int(rng.below(4));
        PaintingEditor t(text, o);
        const int64_t n = t.e.view.text.LineCount();
        for (int probe = 0; probe < 5; probe++) {
            const int64_t line = rng.below(n);
            // A fresh frame for each probe, so that no earlier span is left over when the line has
            // no guide.
            PaintFrame got;
            activeGuide(t.e, got, line);
            // The walk as a model: lineIndent asked of every line.
            const int64_t indent = lineIndent(t.e, line);
            if (indent < 1) {
                EXPECT_EQ(got.guideLevel, -1) << line;
                continue;
            }
            // The guide is the last one strictly left of the text. With tab size 4, an indent of 5
            // gives level 1 and column 4, while an indent of 4 gives level 0 and column 0.
            const int64_t level = (indent - 1) / o.tabSize, deeper = level * o.tabSize;
            int64_t first = line, last = line;
            while (line - first < 2000 && first > 0 && lineIndent(t.e, first - 1) > deeper)
                first--;
            while (last - line < 2000 && last + 1 < n && lineIndent(t.e, last + 1) > deeper)
                last++;
            EXPECT_EQ(got.guideLevel, level) << line;
            EXPECT_EQ(got.guideFirst, first) << line;
            EXPECT_EQ(got.guideLast, last) << line;
        }
    }
}

TEST(Guides, GuideColumnsAndRulers) {
    Options o;
    o.tabSize = 4;
    o.folding = false;
    o.lineNumbers = LineNumbers::none;
    o.wrapGuides = {10, -3, 2000000000};  // rulers out of range are not drawn
    PaintingEditor t("        b\n    c\nd", o);
    t.select({{17, 17}});  // the caret on "d": no active guide
    t.frame();
    const Theme& th = themeOf(t);
    std::vector<float> xs;
    for (const ui::Rect& r : t.fills(th.IndentGuide))
        xs.push_back(r.x);
    EXPECT_EQ(xs, (std::vector<float>{8, std::round(8 + 4 * kPaintCell), 8}));
    EXPECT_EQ(t.fills(th.WrapGuide).size(), 3U);  // once per painted line
    EXPECT_EQ(t.fills(th.WrapGuide)[0].x, std::round(8 + 10 * kPaintCell));
    // Turning the indent guides off takes the rulers away too.
    t.e.options.indentGuides = false;
    t.frame();
    EXPECT_TRUE(t.fills(th.WrapGuide).empty());
    EXPECT_TRUE(t.fills(th.IndentGuide).empty());
}

TEST(Guides, WhiteSpaceModes) {
    struct Case {
        Whitespace mode;
        std::string text;
        size_t dots, arrows;
    };
    // At boundaries a single space between words gets no mark, but a run of two, a space beside a
    // tab and blanks at either end of the line do. A line of blanks only counts as trailing. With
    // just a caret, nothing lies in a selection.
    const Case cases[] = {
        {Whitespace::boundary, "a b", 0, 0},      {Whitespace::boundary, "a  b", 2, 0},
        {Whitespace::boundary, "a \tb", 1, 1},    {Whitespace::boundary, " a ", 2, 0},
        {Whitespace::trailing, "   ", 3, 0},      {Whitespace::trailing, "a b  ", 2, 0},
        {Whitespace::all, "a b\t", 1, 1},         {Whitespace::never, "a b", 0, 0},
        {Whitespace::inSelection, "a b c", 0, 0},
    };
    for (const Case& c : cases) {
        Options o;
        o.whitespace = c.mode;
        o.indentGuides = false;
        PaintingEditor t(c.text, o);
        t.frame();
        const Color ws = themeOf(t).Whitespace;
        EXPECT_EQ(t.fills(ws).size(), c.dots) << c.text << " mode " << int(c.mode);
        // A space is marked by one fill and a tab by an arrow made of two paths.
        EXPECT_EQ(t.paths(ws).size(), 2 * c.arrows) << c.text << " mode " << int(c.mode);
    }
    // Inside a selection only the selected blanks.
    Options o;
    // The white space mode is left at its default here. The selection from 0 to 2 covers the first
    // of the two spaces.
    o.indentGuides = false;
    PaintingEditor t("a b c", o);
    t.select({{0, 2}});
    t.frame();
    EXPECT_EQ(t.fills(themeOf(t).Whitespace).size(), 1U);
}

}  // namespace
}  // namespace tolva::editor

namespace tolva::editor {
namespace {

// Cancelling the go-to-line bar scrolls back through the anchor, so the next
// frame, which restores the scroll from it, stays there.
TEST(Paint, GoToLineCancelKeepsItsScrollAcrossFrames) {
    std::string text;
    for (int i = 0; i < 300; i++)
        text += "line\n";
    PaintingEditor t(text);
    // A first frame gives the view its size before the scroll is set by hand.
    t.frame();
    t.e.goTo.open = true;
    t.e.goTo.savedY = 400;
    t.e.setScroll(2000);
    // This frame takes 2000 as the position to keep, which the cancel then has to replace.
    t.frame();
    ASSERT_TRUE(run(t.e, Command::cancel));
    t.frame();
    EXPECT_EQ(t.e.scroll.y, 400);
    EXPECT_EQ(t.e.shown.lines.first, 20);
}

// With a shared scroll the finder selects the match but leaves the reveal to
// the comparison.
TEST(Paint, FinderRevealsOnlyWithoutASharedScroll) {
    std::string text;
    for (int i = 0; i < 300; i++)
        text += i == 250 ? "needle\n" : "line\n";
    for (const bool shared : {false, true}) {
        PaintingEditor t(text);
        t.frame();
        auto link = std::make_shared<ScrollLink>();
        if (shared) {
            link->members = {&t.e};
            t.e.options.sharedScroll = link;
        }
        t.e.find.open = true;
        t.e.find.query = "needle";
        t.e.find.stale = true;
        // Called directly, so the selection and the scroll are checked as the finder leaves them,
        // before another frame.
        t.e.find.update(t.e);
        EXPECT_EQ(t.e.primary().start(), t.e.view.text.LineStart(250)) << shared;
        EXPECT_EQ(t.e.scroll.y > 0, !shared) << shared;
    }
}

}  // namespace
}  // namespace tolva::editor
