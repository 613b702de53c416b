/*
 * Drives Editor and HoverState directly, without painting, and checks the state that hover
 * requests, inline suggestions and popups leave behind. The editor tests attach a buffer and call
 * sync() before they use offsets into its text. Several steps build on the state left by the one
 * before, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "platform/ui/element.h"

namespace tolva::editor {
namespace {

TEST(Hover, DiagnosticsCoverTheirRangeAndOneMore) {
    struct Case {
        int64_t start, end, offset;
        bool covered;
    };
    // The end is included, and an empty range counts as one character long: 10..10 covers 10 and
    // 11 but not 12. A reversed range such as 10..3 behaves like an empty one at its start, and
    // the widening must not overflow at INT64_MAX.
    const Case cases[] = {{10, 10, 9, false}, {10, 10, 10, true},
                          {10, 10, 11, true}, {10, 10, 12, false},
                          {10, 20, 20, true}, {10, 20, 21, false},
                          {10, 3, 11, true},  {INT64_MAX, INT64_MAX, INT64_MAX, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end << " at " << c.offset);
        EXPECT_EQ(covers(Diagnostic{c.start, c.end, Severity::error, "", ""}, c.offset), c.covered);
    }
}

TEST(Hover, RequestGathersDiagnosticsAndAsksOncePerOffset) {
    Editor e;
    e.view.buf = NewBuffer("0123456789abcdefghij");
    e.sync();
    EXPECT_FALSE(e.requestHover(3));  // neither host nor diagnostic

    // At offset 5 the first matches as 2..6 and the second as 4..4 widened to 5; the third starts
    // too late at 9.
    e.diags = {{2, 6, Severity::warning, "first", ""},
               {4, 4, Severity::error, "second", "lint"},
               {9, 12, Severity::info, "far", ""}};
    EXPECT_TRUE(e.requestHover(5));
    ASSERT_EQ(e.hover.diags.size(), 2u);
    EXPECT_EQ(e.hover.diags[0].Message, "first");
    EXPECT_EQ(e.hover.diags[1].Message, "second");
    EXPECT_TRUE(e.hover.shown);
    // The card takes its range from the first match in list order, not from the more severe second
    // one.
    EXPECT_EQ(e.hover.start, 2);
    EXPECT_EQ(e.hover.end, 6);
    EXPECT_TRUE(e.needsBuild);

    std::vector<HoverRequest> asked;
    e.options.onHover = [&](const HoverRequest& r) { asked.push_back(r); };
    e.hover.close();
    // No diagnostic reaches 15, so the result comes from the host alone; it stays true on the
    // repeat, although the host is not asked again.
    EXPECT_TRUE(e.requestHover(15));
    EXPECT_TRUE(e.requestHover(15));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Offset, 15);
    EXPECT_EQ(asked[0].Version, e.view.version);
    EXPECT_FALSE(e.hover.shown);  // waits for the host's answer
    e.hover.close();
    // Closing forgets the asked offset, so the same place asks the host anew.
    EXPECT_EQ(e.hover.asked, -1);
    e.requestHover(15);
    EXPECT_EQ(asked.size(), 2u);
}

TEST(Hover, CloseKeepsTheRestingPlace) {
    HoverState h;
    h.shown = h.pending = h.byPointer = h.focused = true;
    h.build = [](platform::ui::Context&, platform::ui::El) {};
    h.text = "t";
    h.diags = {{1, 2, Severity::error, "m", ""}};
    h.hideAt = std::chrono::milliseconds(5);
    h.asked = 3;
    h.restOff = 9;
    h.close();
    EXPECT_FALSE(h.shown || h.pending || h.byPointer || h.focused);
    EXPECT_FALSE(h.build);
    EXPECT_TRUE(h.text.empty());
    EXPECT_TRUE(h.diags.empty());
    EXPECT_EQ(h.hideAt.count(), 0);
    EXPECT_EQ(h.asked, -1);
    EXPECT_EQ(h.restOff, 9);
}

TEST(Suggestion, ShowsTheFirstLineAndInsertsAll) {
    Editor e;
    e.view.buf = NewBuffer("ab");
    e.sync();
    e.sels = {{2, 2, -1, 1}};
    e.view.inlays = {{2, "A", InlayKind::host, ""}};
    e.setSuggestion(2, "cd\nef");
    ASSERT_EQ(e.view.inlays.size(), 2u);
    EXPECT_EQ(e.view.inlays[1],
              (ShownInlay{2, "cd \u2026", InlayKind::suggestion, ""}));  // after the host's
    // A trailing line break is enough for the mark, even with no text after it.
    e.setSuggestion(2, "x\n");
    EXPECT_EQ(e.view.inlays[1].text, "x \u2026");
    e.setSuggestion(2, "cd\nef");

    EXPECT_TRUE(e.acceptSuggestion());
    EXPECT_EQ(e.view.text.String(), "abcd\nef");
    // The caret moves from 2 past the five inserted bytes, line break included, to 7.
    EXPECT_EQ(e.sels[0].head, 7);
    EXPECT_TRUE(e.suggestion.empty());
    ASSERT_EQ(e.view.inlays.size(), 1u);
    EXPECT_EQ(e.view.inlays[0].kind, InlayKind::host);
    EXPECT_FALSE(e.acceptSuggestion());
}

TEST(Suggestion, OnlyAtTheLoneCaret) {
    Editor e;
    e.view.buf = NewBuffer("abc");
    e.sync();
    e.sels = {{1, 1, -1, 1}};
    e.setSuggestion(2, "zz");
    EXPECT_FALSE(e.acceptSuggestion());  // one character away
    e.sels = {{0, 0, -1, 1}, {2, 2, -1, 2}};
    EXPECT_FALSE(e.acceptSuggestion());  // two carets
    // Moving the caret clears it.
    e.setSels({{2, 2, -1, 3}}, Reveal::none);
    EXPECT_TRUE(e.suggestion.empty());
    EXPECT_TRUE(e.view.inlays.empty());
    // So does an edit through the editor.
    e.setSuggestion(2, "zz");
    e.insert("q");
    EXPECT_TRUE(e.suggestion.empty());
    EXPECT_TRUE(e.view.inlays.empty());
}

TEST(Popup, ShowClampsAndCloseGivesFocusBack) {
    Editor e;
    e.view.buf = NewBuffer("abc");
    e.sync();
    EXPECT_FALSE(e.popupShown());
    e.showPopup(99, [](platform::ui::Context&, platform::ui::El) {});
    EXPECT_TRUE(e.popupShown());
    // The text is 3 long, so 99 is clamped to its end and -4 below to its start.
    EXPECT_EQ(e.popup.at, 3);
    EXPECT_EQ(e.popup.version, e.view.version);
    EXPECT_TRUE(e.popup.build);
    e.showPopup(-4, nullptr);
    EXPECT_EQ(e.popup.at, 0);
    // Set after showPopup, which clears it; closing asks for the focus back only when the popup
    // held it.
    e.popup.focused = true;
    e.closePopup();
    EXPECT_FALSE(e.popupShown());
    EXPECT_FALSE(e.popup.build);
    EXPECT_TRUE(e.refocus);
    e.refocus = false;
    // A second close finds nothing shown and returns before touching refocus.
    e.closePopup();
    EXPECT_FALSE(e.refocus);
}

}  // namespace
}  // namespace tolva::editor
