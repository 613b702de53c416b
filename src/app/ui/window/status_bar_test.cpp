/*
 * Checks notices and the status bar by building a bar over a fake window and looking up its
 * elements by key. A test changes the window or a document, calls redraw, and only then reads the
 * elements, because the bar shows a change only after it is built again. Notice times run on
 * manual timers, so seconds pass only through advance. Checks on `notice` itself need no redraw,
 * as they read the window's state directly.
 */
#include "app/ui/window/status_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/model/theme/derive.h"
#include "app/services/commands/no_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/ui/window/bars_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::app::window {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;

using fake::colorOf;
using fake::textOf;

// The notice row's text, empty when none shows.
std::string noticeShown(fake::Bars& f) {
    // The text is the row's last child whether or not the error icon stands before it, so this
    // reads plain notices and errors alike.
    ui::Node* row = f.h->find("status notice");
    return row ? textOf(row->last) : std::string();
}

// The calls come at 0, 1 and 2 s, so their four seconds end at 4, 5 and 6 s. A timer whose notice
// has been replaced must leave the newer one alone.
TEST(Notices, EachLivesFourSecondsFromItsOwnCall) {
    fake::ManualTimers timers;
    fake::Bars f;
    int rebuilds = 0;
    f.ws.w->win = timers.on(std::make_shared<NativeWindow>());
    f.ws.w->win->rebuild = [&] { ++rebuilds; };
    notify(*f.ws.w, "one");
    timers.advance(1s);
    notify(*f.ws.w, "two");
    timers.advance(1s);
    notify(*f.ws.w, "three");
    f.redraw();
    EXPECT_EQ(noticeShown(f), "three");
    timers.advance(2s);  // the first two timers fire
    f.redraw();
    EXPECT_EQ(noticeShown(f), "three") << "older timers clear nothing";
    EXPECT_EQ(rebuilds, 0);
    // This stops at 5.999 s, one millisecond before the third notice ends, to pin down the exact
    // limit.
    timers.advance(1999ms);
    EXPECT_EQ(f.ws.w->notice.text, "three");
    timers.advance(1ms);
    f.redraw();
    EXPECT_EQ(noticeShown(f), "");
    EXPECT_EQ(rebuilds, 1) << "the window is asked for a frame";
    notify(*f.ws.w, "four");
    notify(*f.ws.w, "");
    EXPECT_EQ(f.ws.w->notice.text, "") << "an empty text hides it at once";
}

// Covers both ends of a window's life: a notice given before the native window exists starts no
// timer, and a timer may fire after its window was destroyed.
TEST(Notices, WithoutANativeWindowANoticeStaysAndAClosedWindowIsLeftAlone) {
    fake::ManualTimers timers;
    fake::Bars f;
    notify(*f.ws.w, "early");
    EXPECT_TRUE(timers.pending.empty());
    timers.advance(10s);
    EXPECT_EQ(f.ws.w->notice.text, "early");

    auto gone = f.ws.tolva->newWindow();
    gone->win = timers.on(std::make_shared<NativeWindow>());
    notify(*gone, "late");
    // Both owners must let go, this pointer and the `wins` list, or the window would still be
    // alive when the timer fires.
    gone.reset();
    f.ws.tolva->wins.pop_back();
    timers.advance(5s);  // the timer finds its window gone
}

TEST(Notices, AnErrorShowsTheIconInTheDangerColourUntilAPlainNotice) {
    fake::Bars f;
    notifyError(*f.ws.w, "No Git Repository");
    f.redraw();
    const ui::Color danger = theme::danger(*f.view->scheme);
    EXPECT_EQ(noticeShown(f), "No Git Repository");
    EXPECT_EQ(colorOf(f.h->find("status notice")->last), danger);
    ASSERT_NE(f.h->find("status warning"), nullptr);
    // A non-zero image tells the drawn icon from the empty box that noticeRow puts in when it has
    // no icon cache.
    EXPECT_NE(f.h->find("status warning")->image, 0u) << "drawn from its SVG";
    notify(*f.ws.w, "Saved");
    f.redraw();
    EXPECT_EQ(f.h->find("status warning"), nullptr);
    EXPECT_EQ(colorOf(f.h->find("status notice")->last), theme::shell(*f.view).muted);
}

// Messages sent through the git host must land in the window's own notice, with `err` telling the
// two kinds apart.
TEST(Notices, TheWindowsGitHostShowsThem) {
    fake::Bars f;
    f.ws.w->ops = noOps(*f.ws.w);
    git::BranchHost& host = *f.ws.w->ops->git;
    host.notify("plain");
    EXPECT_EQ(f.ws.w->notice.text, "plain");
    EXPECT_FALSE(f.ws.w->notice.err);
    host.notifyError("failed");
    EXPECT_EQ(f.ws.w->notice.text, "failed");
    EXPECT_TRUE(f.ws.w->notice.err);
}

TEST(StatusBar, PositionSelectionsAndChord) {
    fake::Bars f;
    // The text is split after \xb1 because the letter b is a hex digit and would be read as part
    // of the escape.
    auto d = f.ws.open("/p/a.txt",
                       "a\xc3\xb1"
                       "b\nline two\n");
    // Offset 4 lies after a, ñ and b, which are four bytes but three characters, hence column 4.
    // The selection from 0 to 3 below covers a and ñ, two characters.
    d->state.Select(4, 4);
    f.redraw();
    EXPECT_EQ(textOf(f.h->find("status position")), "Line 1, Column 4");
    EXPECT_EQ(f.h->find("status selection"), nullptr);
    d->state.Select(0, 3);
    f.redraw();
    EXPECT_EQ(textOf(f.h->find("status selection")), "2 characters selected");
    // Two bare carets change the position text to a count but select no characters, so no summary
    // appears.
    d->state.SetSelections({{1, 1}, {7, 7}});
    f.redraw();
    EXPECT_EQ(textOf(f.h->find("status position")), "2 selection regions");
    EXPECT_EQ(f.h->find("status selection"), nullptr);

    EXPECT_EQ(f.h->find("status chord"), nullptr);
    f.view->core().chords.chord = true;
    f.redraw();
    EXPECT_EQ(textOf(f.h->find("status chord")), "Ctrl+K\u2026");
    EXPECT_EQ(colorOf(f.h->find("status chord")), f.view->scheme->accent);
    f.view->core().chords.chord = false;
    fake::Ops ops;
    ops.install(*f.ws.w);
    ops.git->remote = "Pulling\u2026";
    f.redraw();
    EXPECT_EQ(textOf(f.h->find("status remote")), "Pulling\u2026");
}

TEST(StatusBar, ADocumentsButtonsFollowItsKind) {
    BarsSlots env;
    // The slots return fixed values and empty keyed boxes, so the test sees only whether the bar
    // asks for them.
    env.imageSize = [](const Doc&) { return std::optional<ui::Size>({640, 480}); };
    env.diffCounts = [](ui::Context&, Doc&) { return ui::box().key("diff counts"); };
    env.diffLayoutButton = [](ui::Context&, Doc&) { return ui::box().key("diff layout"); };
    fake::Bars f(env);
    auto text = f.ws.open("/p/a.txt", "x");
    f.redraw();
    for (const char* k :
         {"status encoding", "status line ending", "status indent", "status syntax"})
        EXPECT_NE(f.h->find(k), nullptr) << k;
    EXPECT_EQ(textOf(f.h->find("status encoding")->first), "UTF-8");
    EXPECT_EQ(f.h->find("diff counts"), nullptr);

    auto image = f.ws.open("/p/b.png");
    // The kind is set by hand after opening, since only the bar's choice by kind is under test
    // here.
    image->kind = DocKind::image;
    f.redraw();
    EXPECT_EQ(textOf(f.h->find("status position")), "640 \u00d7 480");
    for (const char* k : {"status encoding", "status syntax", "diff layout", "diff counts"})
        EXPECT_EQ(f.h->find(k), nullptr) << k;

    auto cmp = f.ws.open("/p/c.txt", "y");
    cmp->kind = DocKind::comparison;
    f.redraw();
    EXPECT_NE(f.h->find("diff counts"), nullptr);
    EXPECT_NE(f.h->find("diff layout"), nullptr);
    for (const char* k : {"status encoding", "status syntax"})
        EXPECT_EQ(f.h->find(k), nullptr) << k;
    // The position element is still there for a comparison, only its text is empty.
    EXPECT_EQ(textOf(f.h->find("status position")), "");
}

TEST(StatusBar, TheSyntaxMenuChecksTheLanguageAndSetsAnother) {
    fake::Bars f;
    auto d = f.ws.open("/p/main.go", "package main\n");
    const editor::Language* go = editor::LanguageFor("main.go");
    ASSERT_NE(go, nullptr);
    // Sets the language explicitly, so the test does not depend on what opening the file chose.
    d->state.Document->SetLanguage(go);
    f.redraw();
    ui::Node* button = f.h->find("status syntax");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(textOf(button->first), go->Name);
    EXPECT_EQ(std::string(button->access->label), "Syntax: " + go->Name);
    f.h->click("status syntax");
    // The button's own label starts with "Syntax: ", so the bare language name leads to the row in
    // the open menu.
    ui::Node* checked = f.h->findByLabel(go->Name);
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(checked->access->states & ui::states::Checked);
    ui::Node* plain = f.h->findByLabel("Plain Text");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->access->states & ui::states::Checked);
    // The row is clicked at its centre because the menu gives it no key that the test could use.
    f.h->click(ui::centerOf(plain->rect));
    EXPECT_EQ(d->state.Document->Language(), nullptr);
    // The document changed at the click, but the button keeps its old text until the bar is built
    // again.
    f.redraw();
    EXPECT_EQ(textOf(f.h->find("status syntax")->first), "Plain Text");
}

}  // namespace
}  // namespace tolva::app::window
