/*
 * Checks LineWidths first alone, for merging, the limit, forgetting and splicing, and then inside
 * an Editor, whose sync has to carry buffer edits over to the view's widths. Lists are compared
 * entry by entry, so the order in which entries stand is checked too.
 */
#include "editor/view/measure/line_widths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"

namespace tolva::editor {
namespace {

using Entries = std::vector<LineWidth>;

// Copied into a vector because a span has no comparison of its own.
Entries entriesOf(const LineWidths& w) {
    return {w.entries().begin(), w.entries().end()};
}

// Widths for lines 0..63: line i measures 10 + i, except line 5, which is as
// narrow as line 0.
LineWidths full() {
    LineWidths w;
    for (int64_t line = 0; line < 64; ++line)
        w.set(line, line == 5 ? 10.0F : 10.0F + static_cast<float>(line));
    return w;
}

TEST(LineWidths, KeepsTheWidestOfEachLine) {
    LineWidths w;
    w.set(3, 40);
    w.set(3, 20);
    w.set(7, 0);
    w.set(8, -5);
    w.set(9, 12);
    w.set(3, 50);
    EXPECT_EQ(entriesOf(w), (Entries{{3, 50}, {9, 12}}));
    EXPECT_EQ(w.widest(), 50);
    w.reset();
    EXPECT_TRUE(w.entries().empty());
    EXPECT_EQ(w.widest(), 0);
}

TEST(LineWidths, APastTheLimitReplacesTheFirstNarrowestOnlyWhenWider) {
    struct Row {
        int64_t line;
        float width;
        bool replaces;
    };
    // The narrowest entry is 10 wide, so 10 and 9 change nothing and 10.5 takes its place.
    for (const Row r : {Row{100, 10, false}, Row{100, 9, false}, Row{100, 10.5F, true}}) {
        SCOPED_TRACE(r.width);
        LineWidths w = full();
        ASSERT_EQ(w.entries().size(), LineWidths::kMax);
        w.set(r.line, r.width);
        ASSERT_EQ(w.entries().size(), LineWidths::kMax);
        // Lines 0 and 5 are the narrowest; the first of them goes.
        EXPECT_EQ(w.entries()[0], (r.replaces ? LineWidth{100, r.width} : LineWidth{0, 10}));
        EXPECT_EQ(w.entries()[5], (LineWidth{5, 10}));
    }
}

TEST(LineWidths, ForgetsAndSplicesLines) {
    struct Row {
        const char* what;
        int64_t at, removed, inserted;
        Entries want;
    };
    const Entries start = {{2, 1}, {5, 2}, {6, 3}, {9, 4}};
    for (const Row& r : std::vector<Row>{
             {"two lines inserted", 3, 0, 2, {{2, 1}, {7, 2}, {8, 3}, {11, 4}}},
             {"a line replaced", 5, 1, 1, {{2, 1}, {6, 3}, {9, 4}}},
             {"three lines joined", 5, 3, 1, {{2, 1}, {7, 4}}},
             {"lines removed at the start", 0, 3, 0, {{2, 2}, {3, 3}, {6, 4}}},
             {"nothing", 4, 0, 0, start},
         }) {
        SCOPED_TRACE(r.what);
        LineWidths w;
        for (const LineWidth& e : start)
            w.set(e.line, e.width);
        w.splice(r.at, r.removed, r.inserted);
        EXPECT_EQ(entriesOf(w), r.want);
    }
    LineWidths w;
    for (const LineWidth& e : start)
        w.set(e.line, e.width);
    // Unlike a splice, forgetting moves no line: 9 stays 9.
    w.forget(5, 6);
    EXPECT_EQ(entriesOf(w), (Entries{{2, 1}, {9, 4}}));
}

// An edit made elsewhere: another view or the host.
void editOtherwise(Buffer& b, std::vector<Edit> batch) {
    // The edit goes straight to the buffer under its lock, so the view learns of it only at the
    // next sync.
    Buffer::Locked l(b);
    b.editEnds(l, batch, {}, EditKind::none, nullptr, {});
}

TEST(LineWidths, FollowTheEditsTheEditorCatchesUpWith) {
    Editor e;
    std::string text;
    for (int i = 0; i < 10; i++)
        text += "line\n";
    e.init(NewBuffer(text), {}, {});
    for (int64_t line : {1, 4, 8, 10})
        e.view.measured.set(line, static_cast<float>(10 + line));
    // Both edits below are given in offsets of the text as it is before either is applied.
    const rope::Text& t = e.view.text;
    // Two lines above line 4, and line 8 rewritten.
    editOtherwise(*e.view.buf, {{t.LineStart(3), t.LineStart(3), "a\nb\n"},
                                {t.LineStart(8), t.LineEnd(8), "x"}});
    e.sync();
    EXPECT_EQ(entriesOf(e.view.measured), (Entries{{1, 11}, {6, 14}, {12, 20}}));
    // The last lines deleted: widths past the end go.
    editOtherwise(*e.view.buf, {{e.view.text.LineStart(5), e.view.text.Len(), ""}});
    e.sync();
    EXPECT_EQ(entriesOf(e.view.measured), (Entries{{1, 11}}));
    // A new style drops them all.
    platform::text::TextStyle font;
    font.size = 20;
    // Widths measured at the old size say nothing about the new one.
    setStyle(e.view, font, 4, 1.5, 1);
    EXPECT_TRUE(e.view.measured.entries().empty());
}

}  // namespace
}  // namespace tolva::editor
