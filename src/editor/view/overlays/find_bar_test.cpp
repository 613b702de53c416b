/*
 * Tests the find bar in a simulated window, with keys, clicks and the wheel, and checks the
 * selection, the text, the focus and which parts were built. FindWindow opens an editor with the
 * bar on a query; tests then change the editor's state directly or through input and call `frame`
 * to see the effect. Parts are looked up by key through `inBar`, so the names used here must match
 * those in the built-in bar. Several tests share one text with four matches, where stepping and
 * wrapping are easy to follow.
 */
#include "editor/view/overlays/find_bar.h"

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

// Nests the name under the bar's box as the builder does, so it takes "query", "next" or a
// toggle's glyph such as "Aa".
ui::Key inBar(std::string_view name) {
    return ui::Key::within(inEditor("code find"), ui::Key(name));
}

// An editor filling a window with its find bar open on `query`.
struct FindWindow {
    // Sets the query before `show`, so the bar opens already searching for it, and ends with a
    // frame that draws the open bar.
    explicit FindWindow(const std::string& text, Options o = {}, ui::Size size = {800, 600},
                        const std::string& query = "ab", bool laidOut = true)
        : host(text, std::move(o)),
          h(
              [this](ui::Context& c) {
                  // Kept so that a test can make its own FindBar outside the build callback.
                  ctx = &c;
                  return host.build(c);
              },
              size) {
        // With both widths cleared the editor is as it was before any layout, and `findBarWidth`
        // falls back to 600.
        if (!laidOut) {
            e().frame.laidW = 0;
            e().frame.box = {};
        }
        e().find.query = query;
        e().find.show(e(), false);
        frame();
    }

    Editor& e() { return host.e; }
    // Asks for a build first, so that a field set directly on the editor is picked up even if
    // nothing else called for one.
    void frame() {
        h.window().rebuild();
        h.frame();
    }
    std::pair<int64_t, int64_t> selection() {
        const Sel& p = e().primary();
        return {p.start(), p.end()};
    }

    // The order of these members matters. The harness's callback uses `host` and writes `ctx`, so
    // both must be initialized before `h`; declared after it, `ctx` could be reset to null once a
    // build had set it.
    EditorHost host;
    ui::Context* ctx = nullptr;
    ui::Harness h;
};

// The query "ab" matches at 0 to 2, 3 to 5, 6 to 8 and 9 to 11, the positions the tests below
// expect.
constexpr const char* kFour = "ab ab ab ab";

TEST(FindBar, WidthClassesShowWhatFits) {
    struct WidthCase {
        float width;
        bool toggles, steps, status, replaceButtons;
    };
    // The widths sit on both sides of each limit: 359 and 360 for the narrow class, 519 and 520
    // for the wide one.
    const WidthCase cases[] = {
        {359, false, false, false, false},
        {360, true, true, false, true},
        {519, true, true, false, true},
        {520, true, true, true, true},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.width);
        Options o;
        FindWindow w(kFour, o, {c.width, 400});
        // Without the replacement row, the missing replace buttons would say nothing about the
        // width.
        w.e().find.replacing = true;
        w.frame();
        // Makes sure that the layout really put the editor in the class this case is about.
        EXPECT_EQ(findBarWidthClass(findBarWidth(w.e())), findBarWidthClass(c.width));
        EXPECT_EQ(w.h.findByLabel("Match case") != nullptr, c.toggles);
        EXPECT_EQ(w.h.findByLabel("Find in selection") != nullptr, c.toggles);
        EXPECT_EQ(w.h.find(inBar("previous")) != nullptr, c.steps);
        EXPECT_EQ(w.h.find(inBar("next")) != nullptr, c.steps);
        EXPECT_EQ(!w.h.findByRole(ui::Role::Status).empty(), c.status);
        EXPECT_EQ(w.h.find(inBar("replace all")) != nullptr, c.replaceButtons);
        // In every class: the field, the replace toggle, close, the second field.
        EXPECT_NE(w.h.find(inBar("query")), nullptr);
        EXPECT_NE(w.h.find(inBar("replace toggle")), nullptr);
        EXPECT_NE(w.h.find(inBar("close")), nullptr);
        EXPECT_NE(w.h.find(inBar("replacement")), nullptr);
    }
}

// Before the first layout the bar is wide; the paint that lays the editor
// out narrower asks for the build that follows it, without any input.
TEST(FindBar, FirstBuildIsWideAndTheLayoutRebuildsItNarrow) {
    FindWindow w(kFour, {}, {300, 400}, "ab", false);
    // The window is 300 wide, but this build used the fallback of 600, so the counter of the wide
    // class is there.
    EXPECT_FALSE(w.h.findByRole(ui::Role::Status).empty());
    EXPECT_TRUE(w.h.window().needsBuild());
    // Calls the harness directly: `w.frame()` would ask for a build itself and hide whether the
    // layout had done so.
    w.h.frame();
    EXPECT_TRUE(w.h.findByRole(ui::Role::Status).empty());
    EXPECT_EQ(w.h.find(inBar("previous")), nullptr);
    EXPECT_EQ(w.e().find.builtW, 300);
    // The built width now equals the laid out one, so the rebuilding stops after one round.
    EXPECT_FALSE(w.h.window().needsBuild());
}

TEST(FindBar, QueryFieldKeys) {
    struct KeyCase {
        const char* name;
        ui::Mods mods;
        ui::KeyCode key;
        std::pair<int64_t, int64_t> want;
        bool open;
        size_t sels;
    };
    const KeyCase cases[] = {
        {"Enter steps to the next match", ui::mods::None, ui::keys::Enter, {3, 5}, true, 1},
        {"Shift+Enter to the previous, wrapping",
         ui::mods::Shift,
         ui::keys::Enter,
         {9, 11},
         true,
         1},
        {"Shift is tested before Alt",
         ui::mods::Shift | ui::mods::Alt,
         ui::keys::Enter,
         {9, 11},
         true,
         1},
        {"Alt+Enter selects every match and closes",
         ui::mods::Alt,
         ui::keys::Enter,
         {9, 11},
         false,
         4},
        {"Escape closes and keeps the selection",
         ui::mods::None,
         ui::keys::Escape,
         {0, 2},
         false,
         1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        FindWindow w(kFour);
        // Opening has selected the first match. One step on gives {3, 5}, and one step back wraps
        // round to the last match, {9, 11}. After Alt+Enter the primary selection is the last of
        // the four.
        ASSERT_EQ(w.selection(), (std::pair<int64_t, int64_t>{0, 2}));
        ASSERT_EQ(w.h.window().focusedNode(), w.h.find(inBar("query")));
        w.h.key(c.key, c.mods);
        w.frame();
        EXPECT_EQ(w.selection(), c.want);
        EXPECT_EQ(w.e().find.open, c.open);
        EXPECT_EQ(w.e().sels.size(), c.sels);
        // Closing from the keyboard must give the focus back to the text, whichever key did it.
        if (!c.open) {
            EXPECT_EQ(w.h.window().focusedNode(), w.h.find(testing::kEditorKey));
        }
    }
}

TEST(FindBar, ReplacementFieldKeys) {
    struct KeyCase {
        const char* name;
        ui::Mods mods;
        std::string want;
    };
    const KeyCase cases[] = {
        {"Enter replaces the current match and steps on", ui::mods::None, "X ab ab ab"},
        {"Ctrl+Enter replaces all", ui::mods::Ctrl, "X X X X"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        FindWindow w(kFour);
        w.e().find.replacing = true;
        w.e().find.replace = "X";
        w.frame();
        // Opening put the focus in the query field, so the replacement field has to be clicked
        // before it can receive Enter.
        w.h.click(inBar("replacement"));
        ASSERT_EQ(w.h.window().focusedNode(), w.h.find(inBar("replacement")));
        w.h.key(ui::keys::Enter, c.mods);
        w.frame();
        EXPECT_EQ(w.e().view.text.String(), c.want);
        // The focus stays in the field, so Enter can be pressed again for the next match.
        EXPECT_EQ(w.h.window().focusedNode(), w.h.find(inBar("replacement")));
    }
    // Escape there closes the bar too.
    FindWindow w(kFour);
    w.e().find.replacing = true;
    w.frame();
    w.h.click(inBar("replacement"));
    w.h.key(ui::keys::Escape);
    w.frame();
    EXPECT_FALSE(w.e().find.open);
}

// Opening selects the whole query, so typing replaces it; later builds
// leave the field's selection alone.
TEST(FindBar, TheQueryIsSelectedOnceOnOpening) {
    FindWindow w("alpha beta", {}, {800, 600}, "alpha");
    w.h.type("b");
    w.frame();
    EXPECT_EQ(w.e().find.query, "b");
    // If the build after "b" had selected the query again, this key would have replaced it and
    // left "e" instead of "be".
    w.h.type("e");
    w.frame();
    EXPECT_EQ(w.e().find.query, "be");
    // The new query took effect in the build that saw it.
    EXPECT_EQ(w.selection(), (std::pair<int64_t, int64_t>{6, 8}));
}

TEST(FindBar, TogglesAndButtonsKeepTheFocusInTheField) {
    FindWindow w("ab Ab ab");
    const ui::Node* field = w.h.find(inBar("query"));
    ASSERT_NE(field, nullptr);
    w.h.click(inBar("Aa"));
    w.frame();
    EXPECT_TRUE(w.e().find.caseSens);
    EXPECT_EQ(w.h.window().focusedNode(), w.h.find(inBar("query")));
    // Ignoring case, the text has three matches. Matching case drops "Ab" at 3, which leaves two,
    // with the first one current.
    EXPECT_EQ(FindBar(*w.ctx, w.e()).Matches(), (std::pair<int64_t, int64_t>{2, 0}));
    w.h.click(inBar("next"));
    w.frame();
    // The step goes from 0 to 6, past "Ab", so the button uses the matches of the changed option.
    EXPECT_EQ(w.selection(), (std::pair<int64_t, int64_t>{6, 8}));
    EXPECT_EQ(w.h.window().focusedNode(), w.h.find(inBar("query")));
    w.h.click(inBar("close"));
    w.frame();
    EXPECT_FALSE(w.e().find.open);
    EXPECT_EQ(w.h.window().focusedNode(), w.h.find(testing::kEditorKey));
}

TEST(FindBar, ReadOnlyEditorsCannotReplace) {
    Options o;
    o.readOnly = true;
    FindWindow w(kFour, o);
    FindBar bar(*w.ctx, w.e());
    // The flag itself is stored, as the next check shows; the read-only option masks it in
    // `Replacing` and removes the toggle and the field from the bar.
    bar.SetReplacing(true);
    EXPECT_TRUE(w.e().find.replacing);
    EXPECT_FALSE(bar.Replacing());
    EXPECT_FALSE(bar.CanReplace());
    w.frame();
    EXPECT_EQ(w.h.find(inBar("replace toggle")), nullptr);
    EXPECT_EQ(w.h.find(inBar("replacement")), nullptr);
}

TEST(FindBar, AnInvalidPatternShowsTheDangerBorderAndStepsNothing) {
    FindWindow w("a(b a(b", {}, {800, 600}, "(");
    // As plain text "(" is a valid query; as a regular expression it is a group that never closes.
    w.e().find.regex = true;
    // The bar opened with a plain search, which may have selected a match, so the test puts a lone
    // caret at 0 before it compares selections.
    w.e().setSels({Sel{0, 0, -1, ++w.e().nextID}}, Reveal::none);
    w.frame();
    FindBar bar(*w.ctx, w.e());
    EXPECT_TRUE(bar.Err().has_value());
    EXPECT_EQ(bar.Status(), "Invalid");
    EXPECT_EQ(bar.Matches(), (std::pair<int64_t, int64_t>{0, -1}));
    const auto before = w.selection();
    w.h.key(ui::keys::Enter);
    w.frame();
    EXPECT_EQ(w.selection(), before);
    // The border belongs to the row around the input, which is the input's parent.
    const ui::Node* row = w.h.find(inBar("query"))->parent;
    EXPECT_EQ(row->borderColor[0], w.h.window().theme().danger);
    // A valid pattern is back to the accent of the focused field.
    w.e().find.query = "a\\(";
    w.frame();
    EXPECT_EQ(w.h.find(inBar("query"))->parent->borderColor[0], w.h.window().theme().accent);
    EXPECT_EQ(FindBar(*w.ctx, w.e()).Status(), "1 of 2");
}

// The steps from the keyboard belong to the editor's element, so a host bar
// that draws nothing still has them, from the text as from the field.
TEST(FindBar, F3StepsUnderAHostBuilderThatDrawsNothing) {
    Options o;
    int built = 0;
    o.renderFindBar = [&built](ui::Context&, ui::El, FindBar& bar) {
        built++;
        EXPECT_EQ(bar.Query(), "ab");
    };
    FindWindow w(kFour, o);
    // Shows that the host's builder really ran; otherwise the missing query field below would
    // prove little.
    EXPECT_GT(built, 0);
    EXPECT_EQ(w.h.find(inBar("query")), nullptr);
    // No field exists to take the focus, so the test sends it to the text before pressing F3.
    w.e().refocus = true;
    w.frame();
    ASSERT_EQ(w.h.window().focusedNode(), w.h.find(testing::kEditorKey));
    w.h.key(ui::keys::F3);
    w.frame();
    EXPECT_EQ(w.selection(), (std::pair<int64_t, int64_t>{3, 5}));
    // Two steps back from {3, 5}: the first reaches {0, 2}, the second wraps to {9, 11}.
    w.h.key(ui::keys::F3, ui::mods::Shift);
    w.h.key(ui::keys::F3, ui::mods::Shift);
    w.frame();
    EXPECT_EQ(w.selection(), (std::pair<int64_t, int64_t>{9, 11}));
}

// A content-sized editor in a scroll view: the bar stays s below the top of
// what is visible, at the row's end.
TEST(FindBar, AContentSizedEditorsBarSticksBelowTheVisibleTop) {
    std::string text;
    // Two hundred lines make the editor much taller than the 600 of the window, so the outer view
    // has something to scroll.
    for (int i = 0; i < 200; i++)
        text += "line ab\n";
    Options o;
    o.fitContent = true;
    EditorHost host(text, o);
    ui::Harness h(
        [&host](ui::Context& c) {
            ui::El content = ui::column().fillWidth().child(
                testing::editorElement(host.e, c, host.buf, host.options));
            return ui::column().size(800, 600).child(
                platform::ui::widgets::scrollView(c, "outer", content, {.grow = true}));
        },
        {800, 600});
    host.e.find.query = "ab";
    host.e.find.show(host.e, false);
    // There is no FindWindow here, since the editor has to sit inside a scroll view, so the build
    // and the frame are requested by hand.
    h.window().rebuild();
    h.frame();
    const ui::Rect before = h.rect(inEditor("code find"));
    ASSERT_GT(before.w, 0);
    EXPECT_EQ(before.y, 4);
    EXPECT_NEAR(before.right(), 800 - 16, 12);  // its right margin, and the scroll bar
    h.wheel({400, 300}, {0, 2000});
    h.window().rebuild();
    h.frame();
    // The same 4 as before the wheel: the bar held its place in the window while the content
    // moved.
    EXPECT_EQ(h.rect(inEditor("code find")).y, 4);
    EXPECT_GT(h.window().boundsOf(testing::kEditorKey).y, -10000);
    // The editor's own top is now far above the window. Without this check the bar could seem to
    // stick merely because nothing had scrolled.
    EXPECT_LT(h.window().boundsOf(testing::kEditorKey).y, -100);
}

}  // namespace
}  // namespace tolva::editor
