/*
 * Drives text selection through a test window with simulated presses, drags and keys, then reads
 * back the selected text, the clipboard, the cursor and the drawn highlight. The views are small
 * columns of fixed-width text, so a character index converts straight into a pointer position.
 * Between them the tests cover dragging, selecting by word, regions of several texts, and what
 * keeps or ends a selection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

// The fake text system at size 10: every character 5 wide, lines 12 high.
El line(std::string_view s) {
    return text(s).fontSize(10);
}

// The point just right of the caret before character `i` of a text that
// starts at `origin`.
Point caret(Point origin, int i, float dy = 6) {
    // One pixel past the boundary, on a 5-pixel grid, makes caret `i` the nearest: it is 1 away
    // and the next is 4. The default `dy` is the middle of a 12-pixel line.
    return {origin.x + 5 * float(i) + 1, origin.y + dy};
}

std::vector<DrawRect> selectionFills(const DisplayList& l, Color c) {
    std::vector<DrawRect> out;
    for (const DrawOp& op : l.ops())
        if (auto* r = std::get_if<DrawRect>(&op); r && r->color == c) out.push_back(*r);
    return out;
}

TEST(TextSelection, DragSelectsWithinATextPaintedUnderItAndCopies) {
    Harness h([](Context&) {
        return column().padding(10).child(line("hello world").key("t").selectable());
    });
    Point o = h.rect("t").origin();
    h.drag(caret(o, 0), caret(o, 5));
    EXPECT_EQ(h.window().selectedText(), "hello");
    EXPECT_EQ(h.window().cursor(), Cursor::Text);

    const Color sel = h.window().theme().selection;
    auto fills = selectionFills(h.displayList(), sel);
    ASSERT_EQ(fills.size(), 1u);
    // The padding puts the text at (10, 10); five characters of 5 make the width 25.
    EXPECT_EQ(fills[0].rect, (Rect{10, 10, 25, 12}));
    // Under the text: the highlight comes first.
    const auto& ops = h.displayList().ops();
    // Starting past the end makes a missing highlight fail the comparison below.
    std::size_t highlight = ops.size(), glyphs = ops.size();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (auto* r = std::get_if<DrawRect>(&ops[i]); r && r->color == sel) highlight = i;
        if (std::holds_alternative<DrawText>(ops[i])) glyphs = i;
    }
    EXPECT_LT(highlight, glyphs);

    EXPECT_TRUE(h.key(keys::C, mods::Primary));
    EXPECT_EQ(h.window().clipboard().text(), "hello");

    // Backwards, then copied through the edit action.
    h.drag(caret(o, 11), caret(o, 6));
    // The head lies before the anchor here, yet the text still reads forwards.
    EXPECT_EQ(h.window().selectedText(), "world");
    EXPECT_TRUE(h.editAction("copy"));
    EXPECT_EQ(h.window().clipboard().text(), "world");
}

TEST(TextSelection, DoubleClickSelectsAWordAndDraggingExtendsByWords) {
    Harness h(
        [](Context&) { return column().child(line("alpha beta_2 gamma").key("t").selectable()); });
    Point o = h.rect("t").origin();
    struct Case {
        int at;
        std::string word;
    };
    // Index 8 is inside "beta_2", whose underscore counts as a word character; 5 is on the space,
    // which is a run of its own; 18 is the end of the text and takes the word before it.
    for (const Case& c : {Case{8, "beta_2"}, Case{0, "alpha"}, Case{5, " "}, Case{18, "gamma"}}) {
        h.click(caret(o, c.at), buttons::Primary, 2);
        EXPECT_EQ(h.window().selectedText(), c.word) << c.at;
    }

    // The button stays down between the moves, so both extend the same double-click.
    h.press(caret(o, 8), buttons::Primary, 2);
    h.move(caret(o, 15));
    EXPECT_EQ(h.window().selectedText(), "beta_2 gamma");
    // Moving back before the pressed word gives up "gamma" but keeps "beta_2" whole.
    h.move(caret(o, 2));
    EXPECT_EQ(h.window().selectedText(), "alpha beta_2");
    h.release(caret(o, 2), buttons::Primary, 2);
    EXPECT_EQ(h.window().selectedText(), "alpha beta_2");
}

TEST(TextSelection, SelectsAcrossTheTextsOfOneSelectableRegion) {
    Harness h([](Context&) {
        return column().child(column()
                                  .key("card")
                                  .padding(4)
                                  .selectable()
                                  .child(line("first line").key("a"))
                                  .child(line("second").key("b"))
                                  .child(line("third").key("c")));
    });
    Point a = h.rect("a").origin(), c = h.rect("c").origin();
    h.drag(caret(a, 6), caret(c, 3));
    // Six characters into "first line" leaves "line", and three into "third" gives "thi"; the text
    // between them is taken whole.
    EXPECT_EQ(h.window().selectedText(), "line\nsecond\nthi");
    EXPECT_EQ(selectionFills(h.displayList(), h.window().theme().selection).size(), 3u);

    // Past the region's last text: to its end; from the padding above: the start.
    h.drag({a.x + 2, a.y - 3}, {c.x + 200, c.y + 40});
    EXPECT_EQ(h.window().selectedText(), "first line\nsecond\nthird");
}

TEST(TextSelection, PressElsewhereEndsItAndButtonsInsideKeepTheirClicks) {
    int clicks = 0;
    std::vector<KeyCode> keysSeen;
    Harness h([&](Context&) {
        return column()
            .child(column()
                       .key("card")
                       .selectable()
                       .child(line("some text").key("t"))
                       .child(box().key("btn").size(40, 20).onClick([&](int) { ++clicks; })))
            .child(box().key("field").size(100, 20).focusable().onInput(
                [&](const Event& e, const Rect&) {
                    if (auto* k = std::get_if<KeyDown>(&e)) keysSeen.push_back(k->code());
                    return true;
                }));
    });
    Point o = h.rect("t").origin();
    h.drag(caret(o, 0), caret(o, 4));
    EXPECT_EQ(h.window().selectedText(), "some");
    h.click("btn");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(h.window().selectedText(), "some");  // a press inside the element keeps it

    h.drag(caret(o, 0), caret(o, 4));
    h.click("field");
    EXPECT_EQ(h.window().selectedText(), "");
    // With no selection left to copy, the key reaches the field, whose handler returns true; the
    // clipboard therefore stays empty.
    EXPECT_TRUE(h.key(keys::C, mods::Primary));  // to the focused field now
    // Just one key: the field saw nothing before it was clicked.
    EXPECT_EQ(keysSeen, std::vector<KeyCode>{keys::C});
    EXPECT_EQ(h.window().clipboard().text(), "");
    EXPECT_TRUE(selectionFills(h.displayList(), h.window().theme().selection).empty());
}

TEST(TextSelection, OnlySelectableTextsAndTheSelectionEndsWithItsElement) {
    bool shown = true;
    Harness h([&](Context&) {
        El c = column().child(line("plain words").key("plain"));
        if (shown) c.child(line("chosen words").key("t").selectable());
        return c;
    });
    Point p = h.rect("plain").origin();
    h.drag(caret(p, 0), caret(p, 5));
    EXPECT_EQ(h.window().selectedText(), "");
    EXPECT_EQ(h.window().cursor(), Cursor::Arrow);

    Point o = h.rect("t").origin();
    // Counted before the drag, to show that a selection adds no accessibility nodes.
    std::size_t accessNodes = h.accessibility().nodes.size();
    h.drag(caret(o, 0), caret(o, 6));
    EXPECT_EQ(h.window().selectedText(), "chosen");
    EXPECT_EQ(h.accessibility().nodes.size(), accessNodes);

    // The view reads `shown` only while it is being built, so the tree must be rebuilt and a frame
    // made before the checks.
    shown = false;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().selectedText(), "");
    // Neither a selection nor a focused element is there to take the key, so it goes unhandled.
    EXPECT_FALSE(h.key(keys::C, mods::Primary));
}

}  // namespace
}  // namespace tolva::platform::ui
