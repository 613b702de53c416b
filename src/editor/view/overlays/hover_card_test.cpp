/*
 * Checks the hover card's content, colours, place and closing on an editor in a test window.
 * HoverWindow builds the editor and clicks into it. The tests then either ask for a hover at an
 * offset, which picks the diagnostics over it, or set the hover state directly, and rebuild before
 * they look at the element tree or the drawn rectangles.
 */
#include "editor/view/overlays/hover_card.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/view/overlays/bars_testing.h"
#include "platform/ui/harness.h"
#include "platform/ui/widgets/button.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
using testing::EditorHost;
using testing::inEditor;

// The card's key is nested in that of its anchor, as buildHover scopes it.
ui::Key cardKey() {
    return ui::Key::within(inEditor("code hover anchor"), ui::Key("code hover"));
}

struct HoverWindow {
    // The build function captures this, so the window must not be moved, and host is declared
    // before h because that function uses it.
    explicit HoverWindow(const std::string& text, Options o = {}, ui::Size size = {800, 600})
        : host(text, std::move(o)), h([this](ui::Context& c) { return host.build(c); }, size) {
        h.click(testing::kEditorKey);
    }

    Editor& e() { return host.e; }
    void frame() {
        h.window().rebuild();
        h.frame();
    }

    EditorHost host;
    ui::Harness h;
};

// Ten empty lines first, so a card fits above its text.
constexpr const char* kText = "\n\n\n\n\n\n\n\n\n\nlet value = compute(1, 2)\nnext line\n";

TEST(HoverCard, DiagnosticsInOrderWithTheirSources) {
    HoverWindow w(kText);
    // The ten breaks take the offsets 0 to 9, so "value" runs from 14 to 19 and "compute" from 22
    // to 29. The empty range at 14 is still expected at offset 15, one byte on, while the range at
    // 22 is not.
    w.e().diags = {
        {14, 19, Severity::warning, "unused value", "lint"},
        {14, 14, Severity::error, "shadowed", ""},
        {22, 29, Severity::info, "elsewhere", ""},
    };
    ASSERT_TRUE(w.e().requestHover(15));
    w.frame();
    ASSERT_NE(w.h.find(cardKey()), nullptr);
    const std::vector<ui::Node*> first = w.h.findByText("unused value (lint)");
    const std::vector<ui::Node*> second = w.h.findByText("shadowed");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The first two start at the same offset, so they are expected in the order they were given.
    EXPECT_LT(first[0]->rect.y, second[0]->rect.y);
    EXPECT_TRUE(w.h.findByText("elsewhere").empty());
    // Above the hovered text, starting where it starts.
    const ui::Rect card = w.h.rect(cardKey());
    const ui::Rect anchor = w.h.rect(inEditor("code hover anchor"));
    EXPECT_LE(card.bottom(), anchor.y);
    EXPECT_EQ(card.x, anchor.x);
    EXPECT_EQ(w.h.find(cardKey())->access->role, ui::Role::Tooltip);
}

TEST(HoverCard, SeverityBarsTakeTheirColours) {
    HoverWindow w(kText, {}, {800, 600});
    // The value 7 is outside the enumerators but fits the uint8_t beneath them, so the cast is
    // well defined; its bar is expected in the error colour.
    w.e().diags = {{40, 43, Severity(7), "odd", ""}, {40, 41, Severity::hint, "hint", ""}};
    ASSERT_TRUE(w.e().requestHover(40));
    w.frame();
    const Theme& theme = w.e().view.theme;
    const ui::Rect card = w.h.rect(cardKey());
    int error = 0, hint = 0;
    for (const ui::DrawOp& op : w.h.displayList().ops()) {
        const auto* r = std::get_if<ui::DrawRect>(&op);
        // The scroll bar's marks have the same colours.
        if (!r || r->rect.w != 3 || r->rect.x < card.x || r->rect.right() > card.right()) continue;
        // What is left are rectangles as wide as a severity bar, 3, and within the card's sides;
        // each comparison adds 1 when the colour matches.
        error += r->color == theme.Error;
        hint += r->color == theme.Hint;
    }
    EXPECT_EQ(error, 1);
    EXPECT_EQ(hint, 1);
}

TEST(HoverCard, NothingIsBuiltWithoutContent) {
    HoverWindow w(kText);
    // The state is set by hand with no text, diagnostic or builder, so the anchor is built but the
    // card is not.
    w.e().hover.shown = true;
    w.e().hover.start = 14;
    w.e().hover.end = 19;
    w.frame();
    EXPECT_NE(w.h.find(inEditor("code hover anchor")), nullptr);
    EXPECT_EQ(w.h.find(cardKey()), nullptr);
    w.e().hover.text = "value: int\nthe second line";
    w.frame();
    ASSERT_NE(w.h.find(cardKey()), nullptr);
    EXPECT_EQ(w.h.findByText("value: int").size(), 1u);
    EXPECT_EQ(w.h.findByText("the second line").size(), 1u);
    EXPECT_TRUE(w.h.find(cardKey())->selectable);
    // The host's content comes last; a builder alone is content enough.
    w.e().hover.build = [](ui::Context&, ui::El el) { el.child(ui::text("host part")); };
    w.frame();
    const std::vector<ui::Node*> host = w.h.findByText("host part");
    ASSERT_EQ(host.size(), 1u);
    EXPECT_GT(host[0]->rect.y, w.h.findByText("the second line")[0]->rect.y);
    w.e().hover.text.clear();
    w.frame();
    EXPECT_EQ(w.h.findByText("host part").size(), 1u);
}

// Escape in a card that holds the focus closes it and gives the focus back
// to the text.
TEST(HoverCard, EscapeOnAFocusedCardGivesTheFocusBack) {
    Options o;
    // A host builder can call the built-in one and add to it; the button gives the card something
    // that can take the focus.
    o.renderHover = [](ui::Context& c, ui::El el, HoverCard& card) {
        DefaultHover(c, el, card);
        el.child(platform::ui::widgets::button(c, "host action", "Fix", [] {}));
    };
    HoverWindow w(kText, o);
    w.e().diags = {{40, 43, Severity::error, "broken", ""}};
    ASSERT_TRUE(w.e().requestHover(41));
    w.frame();
    w.h.click("host action");
    // hover.focused is only refreshed by a build, so a frame must come between the click and
    // Escape, or the handler would still find it false.
    w.frame();
    EXPECT_TRUE(w.e().hover.focused);
    EXPECT_FALSE(w.h.findByText("broken").empty());
    w.h.key(ui::keys::Escape);
    w.frame();
    EXPECT_FALSE(w.e().hover.shown);
    EXPECT_EQ(w.h.find(cardKey()), nullptr);
    EXPECT_EQ(w.h.window().focusedNode(), w.h.find(testing::kEditorKey));
}

// A text taller than the window scrolls inside the card, which stays in
// the window.
TEST(HoverCard, ALongTextScrollsInsideTheWindow) {
    HoverWindow w(kText, {}, {800, 600});
    std::string text;
    // Each line ends in a break, so the card gets 501 line elements, the last one empty, far more
    // than fit in a window 600 high.
    for (int i = 0; i < 500; i++)
        text += "a line of the hover text " + std::to_string(i) + "\n";
    // Set directly, so the test needs neither a diagnostic nor a request to the host.
    w.e().hover.shown = true;
    w.e().hover.start = 40;
    w.e().hover.end = 41;
    w.e().hover.text = text;
    w.frame();
    const ui::Rect card = w.h.rect(cardKey());
    ASSERT_GT(card.h, 0);
    EXPECT_GE(card.y, 0);
    EXPECT_LE(card.bottom(), 600);
    // The body may take half the window less 6 units and the card's padding adds 4 units, so the
    // whole card stays close to half the height; the 8 is slack.
    EXPECT_LE(card.h, 600 / 2 + 8);
}

}  // namespace
}  // namespace tolva::editor
