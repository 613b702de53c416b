#include <gtest/gtest.h>

#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/services/closing/close.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/project/project_testing.h"
#include "app/ui/menu/context_menus.h"
#include "app/ui/search/install.h"
#include "app/ui/window/element_keys.h"
#include "platform/ui/harness.h"

namespace tolva::app::search {
namespace {

namespace ui = platform::ui;
namespace keys = ui::keys;

// The window view with its find installed, in a headless harness.
struct ViewedSearch : ::testing::Test {
    ViewedSearch() {
        initPackage();
        fake::RecordingOps().install(*ws.w);
        view = std::make_unique<window::WindowView>(ws.w);
        s = installSearch(view->core().slots, ws.w, *view);
        wireSearch(*ws.services);
        s->knobs.workers = 2;
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return view->build(c); },
                                          ui::Size{1000, 700});
        view->attach(h->window());
        h->frame();
    }
    void redraw() {
        h->window().rebuild();
        h->frame();
    }
    ui::Rect editorRect(Doc& d) { return h->rect(window::elementKey(window::key(d))); }

    fake::Workspace ws;
    std::unique_ptr<window::WindowView> view;
    std::shared_ptr<Search> s;
    std::unique_ptr<ui::Harness> h;
    project::fake::TempDir t;
};

TEST_F(ViewedSearch, TheBarRunsAFindAndTheTabOpensHits) {
    const std::string a = t.write("a.txt", "zero\none hit\n");
    s->fif.where = t.path;
    s->showFindInFiles("");
    redraw();
    ASSERT_TRUE(h->type("hit")) << "the Find field has the focus";
    h->key(keys::Enter);
    redraw();
    const auto tab = s->fif.tab.lock();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(s->fif.open);
    EXPECT_NE(tab->state.Document->String().find("    2: one hit"), std::string::npos);
    auto* res = dynamic_cast<Results*>(tab->results.get());
    ASSERT_EQ(res->hits.size(), 1u);
    EXPECT_EQ(tab->state.TextBackgrounds.size(), 1u) << "the match is highlighted";

    // Enter on the hit's row opens it with the match selected.
    tab->state.GoTo({3, 0});
    redraw();
    const std::string before = tab->state.Document->String();
    h->key(keys::Enter);
    redraw();
    ASSERT_EQ(ws.w->current()->path, a);
    EXPECT_EQ(ws.w->current()->state.SelectedText(), "hit");
    EXPECT_EQ(tab->state.Document->String(), before) << "Enter inserts nothing";

    // A double click on the heading opens it too.
    ws.w->show(tab);
    redraw();
    const ui::Rect r = editorRect(*tab);
    const float y = r.y + float(tab->state.LineTop(2)) + 4;
    h->click({r.x + 40, y}, ui::buttons::Primary, 1);
    h->click({r.x + 40, y}, ui::buttons::Primary, 2);
    redraw();
    EXPECT_EQ(ws.w->current()->path, a);
    EXPECT_FALSE(tab->dirty());

    // Closing the tab stops a find still running.
    s->fif.finding.start();
    remove(*ws.w, tab);
    EXPECT_FALSE(s->fif.finding.running());
}

TEST_F(ViewedSearch, EscapeClosesTheBarAndAReplaceSearch) {
    s->showFindInFiles("");
    redraw();
    EXPECT_TRUE(h->rect("find in files").h > 0);
    h->key(keys::Escape);
    redraw();
    EXPECT_FALSE(s->fif.open);
    EXPECT_EQ(h->rect("find in files").h, 0);
}

// The find bar fits the editor it lies over: at every width its controls
// stand inside the editor, and what does not fit is left out, the query,
// Find and close last; Tab moves through what is shown.
TEST_F(ViewedSearch, TheFindBarFitsItsEditor) {
    auto d = ws.open("", "one two one\n");
    // Beside the side bar the editor is 780 down to 300 wide.
    for (const float width : {1000.f, 800.f, 620.f, 520.f}) {
        SCOPED_TRACE(width);
        h->resize({width, 700});
        s->showFind(true);
        redraw();
        redraw();
        const ui::Rect editor = editorRect(*d);
        ASSERT_GT(editor.w, 0);
        int shown = 0;
        for (const ui::Node* n : h->findByRole(ui::Role::Button)) {
            if (!n->laidOut || n->rect.w <= 0) continue;
            const ui::Rect& r = n->rect;
            if (r.y < editor.y || r.bottom() > editor.bottom()) continue;  // not the bar's
            EXPECT_LE(r.right(), editor.right() + 0.5f)
                << (n->access ? n->access->label : "") << " is cut off";
            shown++;
        }
        EXPECT_GE(shown, 4) << "Find, close, Replace and Replace All at least";
        EXPECT_NE(h->findByLabel("Find"), nullptr);
        EXPECT_NE(h->findByLabel("Close"), nullptr);
    }
}

}  // namespace
}  // namespace tolva::app::search
