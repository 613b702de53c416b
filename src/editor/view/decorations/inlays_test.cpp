/*
 * Checks which cached widths and layouts survive a change of inlays. The width tests call
 * inlaysChanged directly on a bare view and look at the lines left in its measured widths. The end
 * mark and suggestion tests use a whole editor with a fake text system, reading the displayed line
 * text and asking the line cache whether a layout is still there.
 */
#include "editor/view/decorations/inlays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/view/measure/line_view.h"
#include "platform/text/fake_text_system.h"

namespace tolva::editor {
namespace {

ShownInlay shown(int64_t at, std::string text, InlayKind kind = InlayKind::host) {
    return {at, std::move(text), kind, {}};
}

// The lines of a four-line view whose measured widths survive going from
// `before` to `after`.
std::vector<int64_t> keptWidths(std::vector<ShownInlay> before, std::vector<ShownInlay> after) {
    ViewState v;
    // The lines start at offsets 0, 5, 10 and 15, and the text ends at 19.
    v.text = rope::Text().Replace(0, 0, "aaaa\nbbbb\ncccc\ndddd");
    for (int64_t line = 0; line < 4; line++)
        v.measured.set(line, static_cast<float>(10 * (line + 1)));
    // inlaysChanged compares against the view's own list, so the new inlays must be in place
    // before the call.
    v.inlays = std::move(after);
    inlaysChanged(v, before);
    std::vector<int64_t> kept;
    for (const LineWidth& w : v.measured.entries())
        kept.push_back(w.line);
    // Sorted so that the expectations don't depend on the order in which widths are stored.
    std::ranges::sort(kept);
    return kept;
}

TEST(Inlays, ChangedOffsetsForgetTheirLinesWidths) {
    struct Case {
        const char* name;
        std::vector<ShownInlay> before, after;
        std::vector<int64_t> kept;
    };
    const std::vector<ShownInlay> two = {shown(5, "A"), shown(5, "B"), shown(12, "C")};
    const Case cases[] = {
        {"same", two, two, {0, 1, 2, 3}},
        {"text", two, {shown(5, "A"), shown(5, "X"), shown(12, "C")}, {0, 2, 3}},
        {"order", two, {shown(5, "B"), shown(5, "A"), shown(12, "C")}, {0, 2, 3}},
        {"kind",
         two,
         {shown(5, "A"), shown(5, "B"), shown(12, "C", InlayKind::hostTrailing)},
         {0, 1, 3}},
        {"added at a line break",
         two,
         {shown(5, "A"), shown(5, "B"), shown(12, "C"), shown(14, "D")},
         {0, 1, 3}},
        {"removed", {shown(0, "Z"), shown(19, "E")}, {shown(19, "E")}, {1, 2, 3}},
        {"one fewer at an offset", two, {shown(5, "A"), shown(12, "C")}, {0, 2, 3}},
        {"all gone", two, {}, {0, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keptWidths(c.before, c.after), c.kept) << c.name;
}

TEST(Inlays, SortKeepsTheOrderAtOneOffset) {
    std::vector<ShownInlay> list = {shown(5, "A"), shown(2, "x"), shown(5, "B"),
                                    shown(5, "S", InlayKind::suggestion), shown(0, "y")};
    // The three inlays at offset 5 keep the order A, B, S whatever their kind.
    sortInlays(list);
    std::string order;
    for (const ShownInlay& i : list)
        order += i.text;
    EXPECT_EQ(order, "yxABS");
}

TEST(Inlays, EndMarkStaysOneAtTheEnd) {
    platform::text::FakeTextSystem sys;
    Editor e;
    setTextSystem(e.view, &sys);
    e.init(NewBuffer("ab\ncd"), {}, {});
    LineView& lines = *lineViewOf(e.view);
    auto marks = [&] {
        std::vector<ShownInlay> out;
        std::ranges::copy_if(e.view.inlays, std::back_inserter(out),
                             [](const ShownInlay& i) { return i.kind == InlayKind::endMark; });
        return out;
    };
    e.setInlays({{5, "host", false, {}}});
    markEnd(e.view, true, "  none");
    ASSERT_EQ(marks().size(), 1U);
    EXPECT_EQ(marks()[0].at, 5);
    // Reading the line also lays it out and caches it, which the checks on the cache below rely
    // on. The mark comes after the host's inlay at the same offset.
    EXPECT_EQ(lines.line(1).disp, "cdhost  none");
    markEnd(e.view, true, "  none");  // unchanged: the layout stays
    EXPECT_TRUE(lines.cache().has(1));
    markEnd(e.view, true, "  other");
    ASSERT_EQ(marks().size(), 1U);
    EXPECT_EQ(marks()[0].text, "  other");
    EXPECT_FALSE(lines.cache().has(1));
    markEnd(e.view, false, "");
    EXPECT_TRUE(marks().empty());
    EXPECT_EQ(lines.line(1).disp, "cdhost");
    // The host's list leaves the mark alone.
    markEnd(e.view, true, "  none");
    e.setInlays({});
    EXPECT_EQ(marks().size(), 1U);
}

TEST(Inlays, SuggestionChangesRelayTheLine) {
    platform::text::FakeTextSystem sys;
    Editor e;
    setTextSystem(e.view, &sys);
    e.init(NewBuffer("ab"), {}, {});
    LineView& lines = *lineViewOf(e.view);
    lines.line(0);
    e.setSuggestion(0, {});  // nothing was shown: the layout stays
    EXPECT_TRUE(lines.cache().has(0));
    e.setSuggestion(2, "cd\nef");
    // Only the suggestion's first line is displayed, with an ellipsis for the rest.
    EXPECT_EQ(lines.line(0).disp, "abcd \u2026");
    e.setSuggestion(0, {});
    EXPECT_EQ(lines.line(0).disp, "ab");
}

}  // namespace
}  // namespace tolva::editor
