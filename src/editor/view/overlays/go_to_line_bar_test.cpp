/*
 * Checks the go-to-line bar through simulated keys and rebuilt frames, reading the outcome from
 * the editor's goTo, scroll and selection state and from the element tree. GoToWindow hosts an
 * editor, opens the bar by its command and rebuilds after typing, since the preview runs as part
 * of a build. The cases cover previewing, jumping, closing, columns after a multi-byte character,
 * the placeholder, a content-sized editor in an outer scroll view and a bar drawn by the host.
 */
#include "editor/view/overlays/go_to_line_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editor/edit/run.h"
#include "editor/view/overlays/bars_testing.h"
#include "platform/ui/harness.h"
#include "platform/ui/widgets/scroll_view.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
using testing::EditorHost;
using testing::inEditor;

// The last line gets no break, so the text has exactly n lines; a closing break would add an empty
// one.
std::string numberedLines(int n) {
    std::string s;
    for (int i = 1; i <= n; i++)
        s += "line " + std::to_string(i) + (i < n ? "\n" : "");
    return s;
}

// Nested as the builder nests it: the field's key inside that of the bar's box, which is inside
// the editor.
ui::Key goToField() {
    return ui::Key::within(inEditor("code go to line bar"), ui::Key("input"));
}

// An editor filling a window; `open` runs the command that opens the bar.
struct GoToWindow {
    // The build function captures this, so the window must stay where it was made.
    explicit GoToWindow(const std::string& text, Options o = {})
        : host(text, std::move(o)), h([this](ui::Context& c) {
              // Kept for the column test, which makes a GoToLineBar outside the build function.
              ctx = &c;
              return host.build(c);
          }) {}

    Editor& e() { return host.e; }
    void frame() {
        // Tests also change the editor's state directly, so the rebuild is asked for before the
        // frame.
        h.window().rebuild();
        h.frame();
    }
    void open() {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(run(e(), Command::goToLine));
        frame();
        ASSERT_EQ(h.window().focusedNode(), h.find(goToField()));
    }
    void type(std::string_view s) {
        h.type(s);
        frame();
    }
    // The scroll that puts `line` (from 0) in the middle of the view.
    double middleOf(int64_t line) {
        // The same sum as in preview, for a line no taller than the view.
        const double lh = e().view.lineHeight;
        return e().lineTop(line) - (e().frame.viewH - lh) / 2;
    }

    // Declared before the harness, whose build function uses it: members are made in this order
    // and destroyed in reverse.
    EditorHost host;
    ui::Context* ctx = nullptr;
    ui::Harness h;
};

TEST(GoToLineBar, TypingPreviewsTheLineOnlyWhenItChanges) {
    GoToWindow w(numberedLines(300));
    // The caret stays at offset 0 while the view is far below it, so a restored scroll can be told
    // from one that went to the caret.
    w.e().setScroll(w.e().lineTop(200));
    w.frame();
    const double saved = w.e().scroll.y;
    w.open();
    w.type("4");
    // Typed lines count from 1 and the preview from 0, so 4 is kept as 3.
    EXPECT_EQ(w.e().goTo.preview, 3);
    EXPECT_EQ(w.e().scroll.y, 0);  // the middle of line 4 is above the top
    w.type("2");
    EXPECT_EQ(w.e().goTo.preview, 41);
    EXPECT_DOUBLE_EQ(w.e().scroll.y, w.middleOf(41));
    // A column keeps the line: the view stays where the user put it.
    w.e().setScroll(123);
    w.type(":9");
    EXPECT_DOUBLE_EQ(w.e().scroll.y, 123);
    // Nothing moved the caret.
    EXPECT_EQ(w.e().primary().head, 0);
    // Escape puts the scroll back, and the next builds keep it there.
    w.h.key(ui::keys::Escape);
    w.frame();
    EXPECT_FALSE(w.e().goTo.open);
    EXPECT_DOUBLE_EQ(w.e().scroll.y, saved);
    w.frame();
    w.frame();
    EXPECT_DOUBLE_EQ(w.e().scroll.y, saved);
    EXPECT_EQ(w.e().goTo.preview, -1);
    EXPECT_EQ(w.h.window().focusedNode(), w.h.find(testing::kEditorKey));
}

TEST(GoToLineBar, EnterMovesTheCaretAndAnUnparsedTextStaysOpen) {
    GoToWindow w(numberedLines(300));
    w.open();
    w.type("abc");
    w.h.key(ui::keys::Enter);
    w.frame();
    EXPECT_TRUE(w.e().goTo.open);
    EXPECT_EQ(w.e().primary().head, 0);
    // The field is bound to this string, so it can be replaced here; the rebuild hands the new
    // text to the field before Enter.
    w.e().goTo.text = "120:3";
    w.frame();
    w.h.key(ui::keys::Enter);
    w.frame();
    EXPECT_FALSE(w.e().goTo.open);
    const int64_t at = w.e().view.text.LineStart(119) + 2;
    // Go raises nextID for the caret it sets, so the caret's id equals the counter afterwards.
    EXPECT_EQ(w.e().primary(), (Sel{at, at, -1, w.e().nextID}));
    EXPECT_EQ(w.e().reveal.last, at);
    EXPECT_EQ(w.h.window().focusedNode(), w.h.find(testing::kEditorKey));
}

// The current line counts bytes, the typed column characters: after a
// two-byte character the caret is in column 3, and column 2 puts it there.
TEST(GoToLineBar, TheCurrentColumnCountsBytes) {
    // In UTF-8 the é takes bytes 0 and 1, so the offset 2 used below lies just before the a.
    GoToWindow w("éa\nb");
    w.e().setSels({Sel{2, 2, -1, ++w.e().nextID}}, Reveal::none);
    w.open();
    EXPECT_FALSE(w.h.findByText("Current line 1 of 2, column 3").empty());
    GoToLineBar bar(*w.ctx, w.e());
    EXPECT_EQ(bar.Cursor(), (Pos{0, 2}));
    EXPECT_EQ(bar.LineCount(), 2);
    w.type("1:2");
    EXPECT_EQ(bar.Target(), (std::pair<Pos, bool>{{0, 2}, true}));
    w.h.key(ui::keys::Enter);
    w.frame();
    EXPECT_EQ(w.e().primary().head, 2);
}

TEST(GoToLineBar, ThePlaceholderHasTheLineCountUngrouped) {
    // Four digits are the fewest in which a thousands separator would show.
    GoToWindow w(numberedLines(1234));
    w.open();
    const ui::AccessNode* input = w.h.accessibility().findByLabel("Go to line");
    ASSERT_NE(input, nullptr);
    // The bar's box and its field share the label; the field has the text.
    bool found = false;
    for (const ui::AccessNode& n : w.h.accessibility().nodes)
        if (n.role == ui::Role::TextInput && n.label == "Go to line") {
            EXPECT_EQ(n.placeholder, "Line 1 to 1234, then :column");
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_FALSE(w.h.findByText("Current line 1 of 1234, column 1").empty());
}

TEST(GoToLineBar, AContentSizedEditorNeverPreviewsAndRevealsThroughItsContainer) {
    Options o;
    o.fitContent = true;
    EditorHost host(numberedLines(300), o);
    // The outer scroll view is 600 high and does the scrolling, while the editor inside it takes
    // the height of its 300 lines.
    ui::Harness h(
        [&host](ui::Context& c) {
            ui::El content = ui::column().fillWidth().child(
                testing::editorElement(host.e, c, host.buf, host.options));
            return ui::column().size(800, 600).child(
                platform::ui::widgets::scrollView(c, "outer", content, {.grow = true}));
        },
        {800, 600});
    ASSERT_TRUE(run(host.e, Command::goToLine));
    h.window().rebuild();
    h.frame();
    EXPECT_NE(h.find(inEditor("code go to line")), nullptr);
    h.type("250");
    h.window().rebuild();
    h.frame();
    // The target is recorded all the same, while neither the editor nor its container scrolls.
    EXPECT_EQ(host.e.goTo.preview, 249);
    EXPECT_EQ(host.e.scroll.y, 0);
    EXPECT_EQ(h.window().boundsOf(testing::kEditorKey).y, 0);
    h.key(ui::keys::Enter);
    h.window().rebuild();
    h.frame();
    const int64_t at = host.e.view.text.LineStart(249);
    EXPECT_EQ(host.e.primary().head, at);
    EXPECT_EQ(host.e.reveal.boxAt, at);
    EXPECT_EQ(host.e.reveal.last, at);
}

TEST(GoToLineBar, AHostBuilderDrivesTheBarThroughItsModel) {
    Options o;
    // The host makes its own field, and passing the result through bar.Input is what gives it the
    // focus, Enter and Escape.
    o.renderGoToLine = [](ui::Context& c, ui::El el, GoToLineBar& bar) {
        platform::ui::widgets::TextInputOptions io;
        io.escape = true;
        el.child(bar.Input(platform::ui::widgets::textInput(c, "host field", bar.Text(), io)));
    };
    GoToWindow w(numberedLines(50), o);
    ASSERT_TRUE(run(w.e(), Command::goToLine));
    w.frame();
    ASSERT_EQ(w.h.window().focusedNode(), w.h.find("host field"));
    // A signed number counts from the caret's line: from index 0, +5 leads to index 5, the sixth
    // line, where a plain 5 would lead to index 4.
    w.type("+5");
    w.h.key(ui::keys::Enter);
    w.frame();
    EXPECT_EQ(w.e().primary().head, w.e().view.text.LineStart(5));
}

}  // namespace
}  // namespace tolva::editor
