/*
 * Drives the window view headlessly with the fake workspace, the real key map and commands. A test
 * changes the model or sends input, redraws, then reads the model or the rectangles of the last
 * tree. The cases cover split fractions, placeholders and loading tabs, file drops, chords and the
 * text they must swallow, and how settings reach the theme, the editor and the side bar.
 */
#include "app/ui/window/window_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/services/keys/keymap.h"
#include "app/ui/window/element_keys.h"
#include "platform/ui/harness.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;
namespace keys = ui::keys;
namespace mods = ui::mods;

// A base class rather than a member, because bases are constructed first: the package is set up
// before the fake workspace is made.
struct Package {
    Package() { initPackage(); }
};

// A window of the real model, key map and commands in a headless harness.
struct ViewFixture : Package {
    fake::Workspace ws;
    std::vector<std::vector<std::string>> opened;
    std::unique_ptr<WindowView> view;
    std::unique_ptr<ui::Harness> h;

    // The open slot is always replaced, so dropped paths are recorded and no file is opened. The
    // harness comes before attach, which needs its window. Its builder captures this fixture, so
    // the fixture must stay where it was made; being declared last, the harness is also destroyed
    // before the view.
    explicit ViewFixture(WindowSlots slots = {}) {
        slots.open = [this](App&, const std::vector<std::string>& paths) {
            opened.push_back(paths);
        };
        view = std::make_unique<WindowView>(ws.w, std::move(slots));
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return view->build(c); },
                                          ui::Size{1200, 800});
        view->attach(h->window());
        h->frame();
    }
    // The name must be that of a known layout, as the lookup's result is dereferenced unchecked.
    void layout(std::string_view name) {
        ws.w->setLayout(*layoutNamed(name));
        redraw();
    }
    // Needed after a direct change to the model and before reading rectangles, which otherwise
    // still describe the previous tree.
    void redraw() {
        h->window().rebuild();
        h->frame();
    }
    ui::Rect groupRect(int i) { return h->rect(elementKey(key(*ws.w->groups[i]))); }
    ui::Point centre(ui::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
};

TEST(WindowView, FractionsResetOnlyWhenTheirCountChanges) {
    ViewFixture f;
    EXPECT_TRUE(f.ws.w->cols.empty());
    f.layout("Columns: 3");
    ASSERT_EQ(f.ws.w->cols.size(), 2u);
    // Each fraction is a share of what is left: 100 / 3 = 33.33 for the first column, then 100 / 2
    // = 50 of the remaining two thirds, which makes three equal columns.
    EXPECT_NEAR(f.ws.w->cols[0], 33.33f, 0.01f);
    EXPECT_FLOAT_EQ(f.ws.w->cols[1], 50);
    EXPECT_NEAR(f.groupRect(0).w, f.groupRect(2).w, 2) << "three equal columns";
    f.layout("Columns: 2");
    f.ws.w->cols = {30};  // as a divider drag leaves it
    // Two columns need one fraction in either layout, so the 30 survives. The rows go from one to
    // two, so their missing fraction is set to 100 / 2 = 50; going back to one row empties it
    // again.
    f.layout("Grid: 4");
    EXPECT_EQ(f.ws.w->cols, (std::vector<float>{30}));
    EXPECT_EQ(f.ws.w->rows, (std::vector<float>{50}));
    f.layout("Columns: 2");
    EXPECT_EQ(f.ws.w->cols, (std::vector<float>{30}));
    EXPECT_TRUE(f.ws.w->rows.empty());
    EXPECT_LT(f.groupRect(0).w, f.groupRect(1).w);
}

TEST(WindowView, GroupsGoRowByRow) {
    ViewFixture f;
    f.layout("Grid: 4");
    const ui::Rect r[] = {f.groupRect(0), f.groupRect(1), f.groupRect(2), f.groupRect(3)};
    EXPECT_EQ(r[2].x, r[0].x) << "group 2 is bottom-left";
    // The pixel taken off leaves room for rounding where the panes meet.
    EXPECT_GT(r[2].y, r[0].y + r[0].h - 1);
    EXPECT_GT(r[1].x, r[0].x + r[0].w - 1);
    EXPECT_EQ(r[3].y, r[2].y);
}

// The placeholder is a document outside the group's tabs, without line numbers or folding. Typing
// moves the text into a real tab, which must gain both, and the group's blank is then gone.
TEST(WindowView, ATypedIntoPlaceholderBecomesATabWithLineNumbers) {
    ViewFixture f;
    Group& g = *f.ws.w->groups[0];
    ASSERT_TRUE(g.docs.empty());
    ASSERT_TRUE(g.blank);
    EXPECT_EQ(g.blank->state.LineNumbers, editor::LineNumbers::none);
    EXPECT_TRUE(g.blank->state.NoFolding);
    f.h->click(f.centre(f.groupRect(0)));
    f.h->type("hello");
    f.redraw();
    ASSERT_EQ(g.docs.size(), 1u);
    EXPECT_FALSE(g.blank);
    EXPECT_EQ(g.docs[0]->state.Document->String(), "hello");
    EXPECT_EQ(g.docs[0]->state.LineNumbers, editor::LineNumbers::absolute);
    EXPECT_FALSE(g.docs[0]->state.NoFolding);
}

// A tab whose file is still being read says so, and what is typed into it
// waits for the text: then it lands at the caret the text came with.
TEST(WindowView, KeysTypedWhileATabLoadsLandInItsTextOnceItIsIn) {
    ViewFixture f;
    auto d = f.ws.w->addDoc(newLoadingDoc("/tmp/notes.txt", Stamp{}));
    f.redraw();
    EXPECT_FALSE(f.h->findByText("Loading notes.txt…").empty());
    f.h->click(f.centre(f.groupRect(0)));
    // The click gave the loading tab the focus, so these keys are held for it, Enter included.
    f.h->type("ab");
    f.h->key(keys::Enter);
    EXPECT_EQ(d->state.Document->String(), "") << "nothing lands in the empty text";
    auto read = newDocWithStamp("/tmp/notes.txt", "one\ntwo\n", Stamp{1, 8, 1, 1});
    // Offset 4 is just after "one" and its line break, so a, b and Enter land there and make a
    // line of their own before "two".
    read->state.SetSelections({{4, 4}});
    // The text must be taken over before loaded is called, since that call rebuilds the tree and
    // sends the held keys to the editor at once.
    takeLoaded(*d, *read);
    f.view->loaded(*d);
    f.redraw();
    EXPECT_FALSE(d->loading);
    EXPECT_TRUE(f.h->findByText("Loading notes.txt…").empty());
    EXPECT_EQ(d->state.Document->String(), "one\nab\ntwo\n");
    EXPECT_EQ(d->disk, (Stamp{1, 8, 1, 1}));
    EXPECT_TRUE(d->dirty());
}

TEST(WindowView, DropsOpenInTheGroupDroppedOnOrTheFocusedOne) {
    WindowSlots slots;
    // The status bar gives the test a spot that lies in the window but in no group.
    slots.statusBar = [](ui::Context&) { return ui::box().key("status").height(24).fillWidth(); };
    ViewFixture f(std::move(slots));
    f.layout("Columns: 2");
    ASSERT_EQ(f.ws.w->focus, 0);
    f.h->drop(f.centre(f.groupRect(1)), {"/tmp/a.txt"});
    EXPECT_EQ(f.ws.w->focus, 1);
    f.ws.w->focusGroup(0);
    f.redraw();
    // No group lies under this drop, so the window's own handler takes it and the focus stays on
    // group 0; the drop on group 1 moved the focus there.
    f.h->drop(f.centre(f.h->rect("status")), {"/tmp/b.txt"});
    EXPECT_EQ(f.ws.w->focus, 0);
    EXPECT_EQ(f.opened, (std::vector<std::vector<std::string>>{{"/tmp/a.txt"}, {"/tmp/b.txt"}}));
}

TEST(WindowView, ALetterDuringAChordInsertsNothing) {
    ViewFixture f;
    f.h->click(f.centre(f.groupRect(0)));
    // Shows that the editor would take text at this point; without it an empty document at the end
    // would prove nothing.
    ASSERT_TRUE(f.h->window().wantsTextInput());
    f.h->keyDown(keys::K, mods::Ctrl);
    f.h->keyUp(keys::K, mods::Ctrl);
    ASSERT_TRUE(f.view->core().chords.chord);
    EXPECT_FALSE(f.h->window().inputMethodEnabled()) << "no composition starts while a chord waits";
    // Typed and composed text arrive here without a key press, so they test the swallowing of text
    // apart from the key that ends the chord.
    f.h->type("a");
    f.h->compose("n", 0, 1);
    Doc& blank = *f.ws.w->groups[0]->blank;
    EXPECT_EQ(blank.state.Document->String(), "");
    f.h->keyDown(keys::A);
    EXPECT_FALSE(f.view->core().chords.chord);
    EXPECT_EQ(blank.state.Document->String(), "");
}

TEST(WindowView, AChordRunsItsCommand) {
    ViewFixture f;
    f.h->click(f.centre(f.groupRect(0)));
    // Typing first turns the placeholder into a tab, so the command starts from a group with a
    // document.
    f.h->type("x");
    f.redraw();
    f.h->keyDown(keys::K, mods::Ctrl);
    f.h->keyUp(keys::K, mods::Ctrl);
    f.h->keyDown(keys::Up, mods::Ctrl);  // new_pane
    EXPECT_EQ(f.ws.w->groups.size(), 2u);
    EXPECT_FALSE(f.view->core().chords.chord);
}

// The platform sends a printable key's text right after its press: a key
// that ran a shortcut or ended a chord must not type it as well.
TEST(WindowView, AKeyThatRanAShortcutOrEndedAChordDoesNotType) {
    ViewFixture f;
    // The key map is copied, extended and swapped in whole, which leaves the map it was copied
    // from unchanged.
    auto km = std::make_shared<Keymap>(*f.ws.tolva->keys);
    // The true marks a binding that waits for Ctrl+K; the two below it, with false, run on their
    // own key press.
    km->window.push_back({mods::None, keys::Semicolon, true, "toggle_side_bar"});
    km->window.push_back({mods::Alt, keys::Z, false, "toggle_side_bar"});
    km->window.push_back({mods::None, keys::Backslash, false, "toggle_side_bar"});
    f.ws.tolva->keys = km;
    const std::shared_ptr<Doc> doc = f.ws.open("/notes/readme.md", "x");
    // The first redraw applies what the last shortcut did: toggling the side bar moves the group,
    // and the click must hit its new place. The second lets the tree follow the focus.
    auto intoTheEditor = [&] {
        f.redraw();
        f.h->click(f.centre(f.groupRect(0)));
        f.redraw();
    };
    auto chord = [&] {
        f.h->keyDown(keys::K, mods::Ctrl);
        f.h->keyUp(keys::K, mods::Ctrl);
    };
    intoTheEditor();
    // Each press is taken by its binding: Ctrl+K V (the preview to the side,
    // nothing here), Ctrl+K ;, Alt+Z and a backslash.
    chord();
    EXPECT_TRUE(f.h->typeKey(keys::V, "v"));
    intoTheEditor();
    chord();
    EXPECT_TRUE(f.h->typeKey(keys::Semicolon, ";"));
    intoTheEditor();
    EXPECT_TRUE(f.h->typeKey(keys::Z, "z", mods::Alt));
    intoTheEditor();
    EXPECT_TRUE(f.h->typeKey(keys::Backslash, "\\"));
    intoTheEditor();
    // A key that completes no chord ends it, and types nothing either.
    chord();
    f.h->typeKey(keys::A, "a");
    EXPECT_FALSE(f.view->core().chords.chord);
    // One check covers all five keys above: had v, the semicolon, z, the backslash or a typed
    // itself, the text would be longer than "x".
    EXPECT_EQ(doc->state.Document->String(), "x");
    // Keys of no shortcut type as ever.
    f.h->typeKey(keys::Q, "q");
    // The same key ran a command after Ctrl+K; alone it has no binding and types.
    f.h->typeKey(keys::V, "v");
    EXPECT_EQ(doc->state.Document->String(), "xqv");
}

// Built by hand instead of with the fixture, so that the sizes are zero from the very first frame.
// Package comes first for the same reason as in the fixture.
TEST(WindowView, SizesOfZeroGiveThirteenAndOneAndAHalf) {
    Package package;
    fake::Workspace ws;
    ws.w->set->UIFontSize = 0;
    ws.w->set->FontSize = 0;
    WindowView view(ws.w);
    ui::Harness h([&](ui::Context& c) { return view.build(c); });
    view.attach(h.window());
    h.frame();
    h.frame();
    EXPECT_FLOAT_EQ(h.window().theme().fontSize, 13);
    const editor::State& st = ws.w->groups[0]->blank->state;
    EXPECT_FLOAT_EQ(st.LineHeight, 1.5f);
    EXPECT_FLOAT_EQ(st.Font.size, 13);
    EXPECT_FLOAT_EQ(lineHeightOf(0, 0, 0), 1.5f);
    // The paddings over the size plus 1.5: (2 + 3) / 10 + 1.5 = 2.0. The line above divides by 13
    // in place of 0 and gets 0 + 1.5.
    EXPECT_FLOAT_EQ(lineHeightOf(10, 2, 3), 2.0f);
}

TEST(WindowView, TheEditorTakesTheWindowsSettingsAndKeys) {
    ViewFixture f;
    f.ws.w->set->WordWrap = false;
    f.ws.w->set->ShowScrollBars = true;
    f.redraw();
    const editor::State& st = f.ws.w->groups[0]->blank->state;
    EXPECT_FALSE(st.SoftWrap);
    // The editor's flag is the setting negated: showing scroll bars means NoScrollbars is false.
    EXPECT_FALSE(st.NoScrollbars);
    EXPECT_EQ(st.Bindings, f.ws.tolva->keys->editor);
    EXPECT_EQ(st.Colors, theme::editorTheme(*f.view->scheme));
    EXPECT_TRUE(st.OnInput);
}

TEST(WindowView, ASchemeChangeDrawsOneInstantFrame) {
    ViewFixture f;
    const theme::Scheme* before = f.view->scheme;
    // Picks the opposite of the present scheme, so a change is certain whatever the defaults are.
    f.ws.w->set->Appearance = f.view->scheme->dark ? "light" : "dark";
    f.redraw();
    EXPECT_NE(f.view->scheme, before);
    EXPECT_EQ(f.h->window().theme().dark, f.view->scheme->dark);
}

TEST(WindowView, WithTheSideBarTheSplitFollowsItsSetting) {
    WindowSlots slots;
    slots.sideBar = [](ui::Context&) { return ui::box().key("side").fillHeight(); };
    ViewFixture f(std::move(slots));
    f.ws.w->side = SidePanel::files;
    f.redraw();
    // The pane is sized in pixels by the setting itself, not as a share of the window.
    EXPECT_FLOAT_EQ(f.h->rect("side").w, f.ws.w->set->SideBarWidth);
    f.ws.w->side = SidePanel::none;
    f.redraw();
    EXPECT_FALSE(f.h->find("side"));
    // With the side bar gone no split is built, and the single group spans the harness's full
    // width of 1200, give or take a pixel.
    EXPECT_NEAR(f.groupRect(0).w, 1200, 1);
}

}  // namespace
}  // namespace tolva::app::window
