/*
 * Sends pointer and key events to drawn menu bars and checks what comes out in the recorder, the
 * models and the document. Each BarWindow adds a window and a document to the application under
 * test and draws them in its own harness. Command clicks wait in the recorder until they are
 * drained, while edit roles change the editor at once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/model/workspace/document.h"
#include "app/model/workspace/stamp.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_testing.h"
#include "editor/editor.h"
#include "editor/view/input/input.h"
#include "platform/ui/harness.h"

// The drawn bar in headless windows: a window's own copy of the model, clicks
// from the window they came from, marks put right after a click, edit roles
// reaching a real editor.
namespace tolva::app {
namespace {

namespace ui = platform::ui;

// One window model with its drawn bar over an editor of its current text
// document.
struct BarWindow {
    // The window and the document come before the harness because its build function reads both.
    // That function also captures this, so a BarWindow must stay where it was constructed.
    std::shared_ptr<App> w;
    std::shared_ptr<Doc> doc;
    ui::Harness h;

    explicit BarWindow(Tolva& t)
        : w(t.newWindow()),
          doc(w->addDoc(newDocWithStamp("/p/notes.txt", "hello\n", Stamp{}))),
          h([this](ui::Context& c) {
              return ui::column()
                  .grow()
                  .child(menuBarView(c, *w, "menubar"))
                  .child(ui::box().key("editor").grow().focusable().autoFocus(true).onInput(
                      [this](const ui::Event& e, const ui::Rect&) {
                          // This has to come first, as the next line dereferences the editor.
                          doc->state.ensure();
                          return editor::input(*doc->state.editor, e);
                      }));
          }) {
        // Nodes need a first frame before they can be found by label and clicked at their
        // rectangles.
        h.window().rebuild();
        h.frame();
    }
    ui::Node* find(std::string_view label) { return h.findByLabel(label); }
    void open(std::string_view title) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(find(title), nullptr) << title;
        h.click(ui::centerOf(find(title)->rect));
    }
    void hover(std::string_view label) {
        ASSERT_NE(find(label), nullptr) << label;
        h.move(ui::centerOf(find(label)->rect));
    }
    void choose(std::string_view label) {
        hover(label);
        // Hovering can change the tree, so the node is looked up again and no pointer is kept
        // across the move.
        ASSERT_NE(find(label), nullptr) << label;
        h.click(ui::centerOf(find(label)->rect));
    }
    platform::ui::widgets::MenuModel& barModel(Tolva& t) {
        // Each bar has its own model, found through the window it belongs to. The shared model is
        // returned only after a failure, to give the caller a valid reference.
        for (const auto& b : appMenu(t).bars)
            if (b->window.lock() == w) return b->bar.model();
        ADD_FAILURE() << "no bar";
        return appMenu(t).model;
    }
    std::string text() { return doc->state.Document->String(); }
};

struct MenuViewTest : ::testing::Test {
    fake::MenuRecorder rec;
    std::shared_ptr<Tolva> t = newTolva("", Settings{}, {}, rec.services);
    MenuViewTest() { installMenu(*t); }
};

TEST_F(MenuViewTest, NothingIsDrawnBeforeInstalling) {
    auto early = newTolva("", Settings{}, {}, rec.services);
    BarWindow win(*early);
    EXPECT_EQ(win.find("File"), nullptr);
    EXPECT_TRUE(appMenu(*early).bars.empty());
}

TEST_F(MenuViewTest, AClickRunsOncePostedInTheBarsWindow) {
    BarWindow first(*t), second(*t);
    // The other window is the last-focused one, so the command can reach the second window only
    // through the bar that was clicked.
    t->last = first.w;
    second.open("File");
    second.choose("Save");
    EXPECT_TRUE(rec.ran.empty());
    rec.drain();
    EXPECT_EQ(rec.ran, (std::vector<fake::MenuRecorder::Ran>{{second.w.get(), "save"}}));
    EXPECT_EQ(windowOfBar(*t, second.h.window()), second.w);
    // The bar takes no keys: the window's key map does.
    second.h.key(ui::keys::S, ui::mods::Ctrl);
    second.h.key(ui::keys::F10);
    second.h.key(ui::keys::F, ui::mods::Alt);
    EXPECT_EQ(second.find("Save As…"), nullptr);
    rec.drain();
    EXPECT_EQ(rec.ran.size(), 1u);
}

TEST_F(MenuViewTest, AnOpenMenuSurvivesASync) {
    BarWindow win(*t);
    t->last = win.w;
    syncMenu(*win.w);
    const bool wrap = t->set->WordWrap;
    ASSERT_EQ(win.barModel(*t).find("toggle_word_wrap")->checked, wrap);
    win.open("View");
    ASSERT_NE(win.find("Word Wrap"), nullptr);
    t->set->WordWrap = !wrap;
    syncMenu(*win.w);
    win.h.frame();
    EXPECT_NE(win.find("Word Wrap"), nullptr);
    EXPECT_EQ(win.barModel(*t).find("toggle_word_wrap")->checked, !wrap);
    // One sync must bring both the shared model and the window's copy up to date.
    EXPECT_EQ(appMenu(*t).model.find("toggle_word_wrap")->checked, !wrap);
}

TEST_F(MenuViewTest, AMarkTheCommandDidNotFollowIsPutBack) {
    BarWindow win(*t);
    t->last = win.w;
    win.doc->kind = DocKind::image;
    syncMenu(*win.w);
    ASSERT_TRUE(win.barModel(*t).find("set_line_ending unix")->checked);
    win.open("View");
    win.hover("Line Endings");
    win.choose("Windows");
    // The bar checked the item itself; the command changed nothing.
    EXPECT_TRUE(win.barModel(*t).find("set_line_ending windows")->checked);
    rec.drain();
    EXPECT_EQ(rec.ran.back().id, "set_line_ending windows");
    // The document is unchanged, so this sync corrects the marks only because the click had made
    // the stored key invalid.
    syncMenu(*win.w);
    EXPECT_TRUE(win.barModel(*t).find("set_line_ending unix")->checked);
    EXPECT_FALSE(win.barModel(*t).find("set_line_ending windows")->checked);
}

TEST_F(MenuViewTest, SelectAllThenDeleteEmptiesTheFocusedEditor) {
    BarWindow win(*t);
    ASSERT_EQ(win.text(), "hello\n");
    win.open("Edit");
    win.choose("Select All");
    // Choosing an item closes the menu, so it is opened again. The selection and the editor's
    // focus must survive that for Delete to empty the text.
    win.open("Edit");
    win.choose("Delete");
    EXPECT_EQ(win.text(), "");
    // The edit roles reach the editor directly and post no command.
    EXPECT_TRUE(rec.posted.empty());
}

TEST_F(MenuViewTest, ARefreshReachesEveryWindowsBar) {
    BarWindow win(*t);
    ASSERT_NE(win.find("File"), nullptr);
    platform::msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
    refreshMenu(*t);
    // The refresh changes the models; the window must be rebuilt before the new labels appear in
    // its tree.
    win.h.window().rebuild();
    win.h.frame();
    EXPECT_EQ(win.find("File"), nullptr);
    EXPECT_NE(win.find("文件"), nullptr);
}

}  // namespace
}  // namespace tolva::app
