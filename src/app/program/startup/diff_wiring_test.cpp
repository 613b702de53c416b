#include "app/program/startup/diff_wiring.h"

#include <gtest/gtest.h>

#include "editor/diffview/diff_view.h"
#include "platform/ui/harness.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;

struct WiredDiffEditor : ::testing::Test {
    void SetUp() override { wireDiffEditor(); }
    void TearDown() override {
        editor::setDiffEditorElement({});
        editor::setDiffEditorBars({});
    }
};

// A click in a side of a comparison gives that side's editor the focus, and
// typing edits the new side of an editable one: the editor's own element
// takes keys and text.
TEST_F(WiredDiffEditor, ASideTakesFocusAndTyping) {
    editor::DiffState d;
    d.Editable = true;
    d.Old = editor::NewBuffer("one\ntwo\n");
    d.New = editor::NewBuffer("one\nthree\n");
    ui::Harness h([&](ui::Context& c) { return editor::DiffView(c, d); }, {800, 400});
    h.frame();
    const ui::Key newSide = ui::Key("diff view") / "new editor";
    const ui::Rect r = h.rect(newSide);
    ASSERT_GT(r.w, 0);
    h.click({r.x + 40, r.y + 8});
    h.frame();
    EXPECT_TRUE(d.eds[1]->focused);
    EXPECT_FALSE(d.eds[0]->focused);
    h.key(ui::keys::Home, ui::mods::Primary);
    h.type("x");
    h.frame();
    EXPECT_EQ(d.New->String().substr(0, 4), "xone");
    // The other side takes the focus over.
    const ui::Rect old = h.rect(ui::Key("diff view") / "old editor");
    h.click({old.x + 40, old.y + 8});
    h.frame();
    EXPECT_TRUE(d.eds[0]->focused);
    EXPECT_FALSE(d.eds[1]->focused);
}

}  // namespace
}  // namespace tolva::app
