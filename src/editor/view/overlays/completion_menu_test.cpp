/*
 * Runs the completion menu in a whole editor window driven by simulated keys and clicks.
 * MenuWindow sets up a focused editor with its caret after the text, show() hands it items and
 * builds a frame, and the tests read back the element tree, the editor's state and its text. A
 * click is acted on by the build that follows it, so a frame() stands between an action and its
 * checks.
 */
#include "editor/view/overlays/completion_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/edit/run.h"
#include "editor/view/overlays/bars_testing.h"
#include "platform/ui/harness.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
using testing::EditorHost;
using testing::inEditor;

// Must follow the nesting the elements are built with: editor, caret anchor, menu. If a key
// changes there, lookups here find nothing.
ui::Key menuKey() {
    return ui::Key::within(inEditor("code caret"), ui::Key("code completions"));
}
ui::Key rowKey(int64_t i) {
    return ui::Key::within(menuKey(), ui::Key(i));
}

std::vector<Completion> numberedItems(int n) {
    std::vector<Completion> items;
    for (int i = 0; i < n; i++) {
        Completion c;
        c.Label = "item" + std::to_string(i);
        items.push_back(c);
    }
    return items;
}

// An editor filling a window, focused, with the caret after `text`, which
// is the prefix the items are filtered with.
struct MenuWindow {
    explicit MenuWindow(const std::string& text, Options o = {})
        : host(text, std::move(o)), h([this](ui::Context& c) {
              ctx = &c;
              return host.build(c);
          }) {
        // The build hands host.options to the editor's init, so the callback goes into both
        // copies. It does nothing, as the tests supply the items themselves.
        e().options.onCompletion = [](const CompletionRequest&) {};
        host.options.onCompletion = e().options.onCompletion;
        h.click(testing::kEditorKey);
        const auto end = static_cast<int64_t>(text.size());
        e().setSels({Sel{end, end, -1, ++e().nextID}}, Reveal::none);
        frame();
    }

    Editor& e() { return host.e; }
    // Asks for the build itself, so changes made directly on the editor show as well.
    void frame() {
        h.window().rebuild();
        h.frame();
    }
    void show(std::vector<Completion> items) {
        e().showCompletions(-1, std::move(items));
        frame();
    }
    size_t rows() { return h.findByRole(ui::Role::ListItem).size(); }

    // h comes last: its callback uses host and writes ctx, and members are initialised in this
    // order, so both are ready before h exists.
    EditorHost host;
    ui::Context* ctx = nullptr;
    ui::Harness h;
};

// The cap of 200 limits rows, not matches: the selection can stand on index 249, and Enter
// replaces the typed "it" with that match's label.
TEST(CompletionMenu, TheBuiltInMenuBuildsAtMost200RowsAndReachesThemAll) {
    MenuWindow w("it");
    w.show(numberedItems(250));
    ASSERT_TRUE(w.e().completing());
    EXPECT_EQ(w.rows(), kMaxCompletionRows);
    EXPECT_EQ(w.h.findByLabel("Completions")->overlay != nullptr, true);
    // Up from the first match wraps to the 250th, which has no row.
    w.h.key(ui::keys::Up);
    w.frame();
    EXPECT_EQ(w.e().complete.selected, 249u);
    w.h.key(ui::keys::Enter);
    w.frame();
    EXPECT_EQ(w.e().view.text.String(), "item249");
    EXPECT_FALSE(w.e().complete.shown);
    EXPECT_EQ(w.h.find(menuKey()), nullptr);
}

// Equal addresses show that the item was not copied. This menu is made without a key, which is
// enough because no row is built from it.
TEST(CompletionMenu, ItemsReadTheMatchesInPlace) {
    MenuWindow w("");
    w.show(numberedItems(50000));
    CompletionMenu menu(*w.ctx, w.e());
    const CompletionMatches items = menu.Items();
    ASSERT_EQ(items.size(), 50000u);
    EXPECT_EQ(&items[7], &w.e().complete.items[w.e().complete.filtered[7]]);
    size_t n = 0;
    for (const Completion& c : items)
        n += c.Label.starts_with("item") ? 1 : 0;
    EXPECT_EQ(n, 50000u);
    EXPECT_EQ(w.rows(), kMaxCompletionRows);
}

TEST(CompletionMenu, AClickAcceptsAndKeepsTheFocusInTheText) {
    MenuWindow w("item1");
    w.show(numberedItems(20));  // item1, item10 … item19 match
    ASSERT_EQ(w.rows(), 11u);
    // Matches 0, 1 and 2 are item1, item10 and item11, so the third row inserts item11.
    w.h.click(rowKey(2));
    w.frame();
    EXPECT_EQ(w.e().view.text.String(), "item11");
    EXPECT_EQ(w.h.window().focusedNode(), w.h.find(testing::kEditorKey));
    EXPECT_FALSE(w.e().completing());
}

// Kinds 0 to 9 each have a table entry; 10 and 255 stand for those beyond it. The two items shown
// afterwards cover an icon with a token colour and one without.
TEST(CompletionMenu, KindsPickTheIconAndItsColour) {
    struct KindCase {
        CompletionKind kind;
        std::string_view icon;
        TokenKind token;
    };
    const KindCase cases[] = {
        {0, "≡", TokenKind::Text},     {1, "k", TokenKind::Keyword}, {2, "ƒ", TokenKind::Function},
        {3, "ƒ", TokenKind::Function}, {4, "x", TokenKind::Text},    {5, "·", TokenKind::Property},
        {6, "T", TokenKind::Type},     {7, "{}", TokenKind::Type},   {8, "π", TokenKind::Constant},
        {9, "⌘", TokenKind::Text},     {10, "≡", TokenKind::Text},   {255, "≡", TokenKind::Text},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(completionIcon(c.kind), c.icon);
        EXPECT_EQ(completionToken(c.kind), c.token);
    }
    MenuWindow w("");
    std::vector<Completion> items(2);
    items[0].Label = "return";
    items[0].Kind = 1;
    items[1].Label = "plain";
    items[1].Kind = 4;
    w.show(items);
    const Theme& theme = w.e().view.theme;
    const std::vector<ui::Node*> keyword = w.h.findByText("k");
    ASSERT_EQ(keyword.size(), 1u);
    EXPECT_EQ(keyword[0]->text->color, theme.Tokens[size_t(TokenKind::Keyword)].Color);
    // A kind whose token has no colour of its own is drawn in the text colour.
    const std::vector<ui::Node*> plain = w.h.findByText("x");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->text->color, theme.Text);
}

TEST(CompletionMenu, TheDocumentationShowsWhileItsItemIsSelected) {
    MenuWindow w("");
    std::vector<Completion> items(2);
    items[0].Label = "first";
    items[1].Label = "second";
    items[1].Detail = "func()";
    items[1].Documentation = "Does the second thing.";
    w.show(items);
    EXPECT_TRUE(w.h.findByText("Does the second thing.").empty());
    EXPECT_FALSE(w.h.findByText("func()").empty());
    // Counted while no documentation shows, so the difference below is just what the selection
    // adds, whatever else the menu holds.
    const size_t plainChildren = w.h.find(menuKey())->childCount;
    w.h.key(ui::keys::Down);
    w.frame();
    EXPECT_EQ(w.e().complete.selected, 1u);
    EXPECT_FALSE(w.h.findByText("Does the second thing.").empty());
    // The divider and the text.
    EXPECT_EQ(w.h.find(menuKey())->childCount, plainChildren + 2);
    const ui::Node* selected = w.h.find(rowKey(1));
    EXPECT_TRUE(selected->access->states & ui::states::Selected);
}

// Choosing 7 of two matches is ignored, so the menu has to stay open and the text empty, just as
// when the builder does nothing.
TEST(CompletionMenu, AHostBuilderChoosesAndCloses) {
    struct HostCase {
        const char* name;
        int64_t choose;
        bool close;
        std::string text;
        bool open;
    };
    const HostCase cases[] = {
        {"a choice is accepted", 1, false, "beta", false},
        {"a choice outside the matches is ignored", 7, false, "", true},
        {"close closes", -1, true, "", false},
        {"a builder that does neither keeps the menu", -1, false, "", true},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        // Declared before the window, as the builder keeps a reference to it and runs while the
        // window lives.
        bool act = false;
        o.renderCompletions = [&](ui::Context&, ui::El, CompletionMenu& m) {
            EXPECT_EQ(m.Items().size(), 2u);
            if (!act) return;
            // Lets the builder act once; it runs in each build of the menu and would otherwise
            // repeat its choice.
            act = false;
            if (c.choose >= 0) m.Choose(c.choose);
            if (c.close) m.Close();
        };
        MenuWindow w("", o);
        std::vector<Completion> items(2);
        items[0].Label = "alpha";
        items[1].Label = "beta";
        w.show(items);
        // Set only once the menu is up. The first frame then lets the builder act, and the second
        // builds what came of it.
        act = true;
        w.frame();
        w.frame();
        EXPECT_EQ(w.e().view.text.String(), c.text);
        EXPECT_EQ(w.e().completing(), c.open);
    }
}

}  // namespace
}  // namespace tolva::editor
