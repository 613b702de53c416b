/*
 * Runs a real Lifecycle on a fake workspace whose slots count calls and keep each question until
 * the test answers it. A test makes documents modified, calls a handler with a fresh Refusable and
 * checks whether it was refused, what was asked and what was written. The fake windows count close
 * requests without carrying them out, so the tests call the handlers again themselves to play the
 * second round. The last part builds real window parts and watches them through weak pointers, to
 * show that a closed window is let go of.
 */
#include "app/program/startup/lifecycle.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "app/model/workspace/window_parts.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/search/search.h"
#include "app/ui/git_views/history_install.h"
#include "app/ui/git_views/marks_window.h"
#include "app/ui/panel/panel.h"
#include "app/ui/search/install.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/symbols/definitions.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/window_view.h"

namespace tolva::app {
namespace {

namespace shell = platform::shell;

// Lifecycle slots that record what they were asked; boxes wait for the test
// to answer them.
struct LifeFixture {
    fake::Workspace ws;
    int sessionWrites = 0;
    bool sessionFails = false;
    int settingsWrites = 0;
    int quits = 0;
    bool saveAllSucceeds = true;
    int saveAlls = 0;
    std::vector<std::string> errors;
    // Holds a question as the lifecycle asked it. Calling `answer` with an index plays the press
    // of that button: 0 Save, 1 Don't Save, 2 Cancel.
    struct Asked {
        App* window;
        platform::ui::widgets::MessageBox box;
        std::function<void(Result<int>)> answer;
    };
    std::vector<Asked> asked;
    std::vector<std::shared_ptr<Doc>> removed;
    std::unique_ptr<Lifecycle> life;

    // The slots capture `this`, so a fixture must stay where it was made.
    LifeFixture() {
        LifeSlots h;
        h.saveSession = [this]() -> Result<void> {
            // Counts attempts, failed ones included.
            ++sessionWrites;
            if (sessionFails) return fail("disk full");
            return {};
        };
        h.saveSettings = [this](Tolva&) { ++settingsWrites; };
        h.askMessage = [this](App& a, platform::ui::widgets::MessageBox box,
                              std::function<void(Result<int>)> answer) {
            asked.push_back({&a, std::move(box), std::move(answer)});
        };
        h.showError = [this](Tolva&, std::string title, std::string detail) {
            errors.push_back(title + " | " + detail);
        };
        h.saveAll = [this](App& a, std::function<void(bool)> then) {
            ++saveAlls;
            // Taking the present text as the saved one makes each document unmodified, which the
            // lifecycle checks before it closes the window. After a failure the documents stay
            // modified.
            if (saveAllSucceeds)
                for (const auto& d : a.allDocs())
                    d->saved = d->state.Document->Snapshot();
            // Answers at once, so a whole chain of saves is finished by the time the test's call
            // of `answer` returns.
            then(saveAllSucceeds);
        };
        h.remove = [this](App& a, const std::shared_ptr<Doc>& d) {
            // Kept here as well as taken out of the window, so that the test can count the
            // documents dropped.
            removed.push_back(d);
            a.take(d);
        };
        // The request is counted and goes no further; a test that wants the quit to arrive calls
        // quitRequested.
        h.quit = [this] { ++quits; };
        life = std::make_unique<Lifecycle>(ws.tolva, std::move(h));
    }

    // The text differs from the one the document was made with, so it counts as modified.
    std::shared_ptr<Doc> dirty(App& a, const std::string& path) {
        auto d = a.addDoc(newDocWithStamp(path, "saved", Stamp{}));
        d->state.Document->Set("changed");
        return d;
    }
    // A second window with a native window of its own.
    std::shared_ptr<App> second() {
        // newWindow gives the model alone. The native window is made separately and is what the
        // lifecycle asks to close.
        auto w = ws.tolva->newWindow();
        w->win = ws.tolva->slots.makeWindow(*w, {});
        return w;
    }
    // Counts by native window in the order makeWindow made them, so after one call of `second`
    // index 0 is that window and not the workspace's first.
    int closesOf(size_t window) const { return *ws.log->closes.at(window); }
};

TEST(Lifecycle, TheLastWindowKeepsEverythingWithoutAsking) {
    LifeFixture f;
    f.dirty(*f.ws.w, "/tmp/a.txt");
    shell::Refusable r;
    f.life->closing(*f.ws.w, r);
    EXPECT_FALSE(r.refused());
    EXPECT_TRUE(f.asked.empty());
    // The modified document raised no question because it went into the session, written once.
    EXPECT_EQ(f.sessionWrites, 1);
    EXPECT_EQ(f.settingsWrites, 1);
    EXPECT_TRUE(f.ws.tolva->quitting);

    // Once the last window is gone, a quit writes nothing more.
    f.life->closed(*f.ws.w);
    // `quitting` is still set from the close, so this request returns before it reaches keep.
    shell::Refusable quit;
    f.life->quitRequested(quit);
    EXPECT_FALSE(quit.refused());
    EXPECT_EQ(f.sessionWrites, 1);
    EXPECT_EQ(f.settingsWrites, 1);
}

TEST(Lifecycle, AFailedSessionWriteRefusesAndSaysSo) {
    LifeFixture f;
    f.sessionFails = true;
    shell::Refusable r;
    f.life->closing(*f.ws.w, r);
    EXPECT_TRUE(r.refused());
    // Must stay false: otherwise the next close would pass without anything being kept.
    EXPECT_FALSE(f.ws.tolva->quitting);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(f.errors[0], DialogUnableToKeepFiles() + " | disk full");

    f.sessionFails = false;
    shell::Refusable again;
    // The retry is a quit and not a close, which shows that both lead to the same writing of the
    // session.
    f.life->quitRequested(again);
    EXPECT_FALSE(again.refused());
    EXPECT_TRUE(f.ws.tolva->quitting);
}

TEST(Lifecycle, ClosingOneOfTwoWindowsAsksOnceAboutItsModifiedFiles) {
    enum class Answer { dontSave, cancel, saveFails, saves };
    // Each answer gets a fresh fixture, since the counts and the modified state carry over within
    // one.
    for (Answer answer : {Answer::dontSave, Answer::cancel, Answer::saveFails, Answer::saves}) {
        LifeFixture f;
        auto w = f.second();
        for (const char* p : {"/tmp/a", "/tmp/b", "/tmp/c"})
            f.dirty(*w, p);
        shell::Refusable r;
        f.life->closing(*w, r);
        EXPECT_TRUE(r.refused());
        ASSERT_EQ(f.asked.size(), 1u);
        EXPECT_EQ(f.asked[0].box.message, DialogSaveWindowChanges(3));
        EXPECT_EQ(f.asked[0].box.destructive, std::vector<int>{1});
        shell::Refusable meanwhile;
        // The first question is still unanswered here, so this close meets `closingPrompt`.
        f.life->closing(*w, meanwhile);
        EXPECT_TRUE(meanwhile.refused());
        EXPECT_EQ(f.asked.size(), 1u) << "no second box while one is open";

        // Has to be set before the answer, because the fake save runs inside that call.
        f.saveAllSucceeds = answer == Answer::saves;
        // The two save cases press the same button, 0, and differ in whether the save succeeds.
        const int button = answer == Answer::dontSave ? 1 : answer == Answer::cancel ? 2 : 0;
        f.asked[0].answer(button);
        const bool closes = answer == Answer::dontSave || answer == Answer::saves;
        EXPECT_EQ(f.closesOf(0), closes ? 1 : 0) << int(answer);
        EXPECT_EQ(f.removed.size(), answer == Answer::dontSave ? 3u : 0u);
        // The other window is still open, so this close does not count as a quit and leaves the
        // session alone.
        EXPECT_EQ(f.sessionWrites, 0);
        if (closes) {
            // The close comes back and now finds nothing to ask.
            shell::Refusable back;
            // The window is still in the list, as `closed` was not called. This close therefore
            // takes the path for one of several windows again and finds no modified document.
            f.life->closing(*w, back);
            EXPECT_FALSE(back.refused());
        } else {
            // After Cancel or a failed save the window still has its three documents.
            EXPECT_EQ(w->allDocs().size(), 3u);
        }
    }
}

TEST(Lifecycle, WithoutADataFolderQuittingAsksAboutModifiedFiles) {
    for (int button : {0, 1, 2}) {
        LifeFixture f;
        // An empty folder path makes keep ask instead of writing a session.
        f.ws.tolva->dir.clear();
        auto w = f.second();
        f.dirty(*f.ws.w, "/tmp/a");
        f.dirty(*w, "/tmp/b");
        shell::Refusable r;
        f.life->quitRequested(r);
        EXPECT_TRUE(r.refused());
        ASSERT_EQ(f.asked.size(), 1u);
        // One question covers the application: one modified document in each window makes 2.
        EXPECT_EQ(f.asked[0].box.message, DialogSaveWindowChanges(2));
        f.asked[0].answer(button);
        // Save goes through both windows in turn, one call for each.
        EXPECT_EQ(f.saveAlls, button == 0 ? 2 : 0);
        EXPECT_EQ(f.quits, button == 2 ? 0 : 1) << button;
        shell::Refusable next;
        f.life->quitRequested(next);
        // After Save nothing is modified, and after Don't Save the choice is remembered, so both
        // let the quit pass. After Cancel the question is due again.
        EXPECT_EQ(next.refused(), button == 2) << button;
        EXPECT_EQ(f.sessionWrites, 0);
    }
}

TEST(Lifecycle, ReopenBringsBackAWindowWithATab) {
    LifeFixture f;
    // Calling `closed` directly leaves the application without windows and with `quitting` unset.
    f.life->closed(*f.ws.w);
    EXPECT_TRUE(f.ws.tolva->wins.empty());
    EXPECT_FALSE(f.ws.tolva->last.lock());
    // The fixture has no restoreSession slot, so the window comes from newWindow and its tab and
    // native window from reopen.
    f.life->reopen();
    ASSERT_EQ(f.ws.tolva->wins.size(), 1u);
    const auto& w = f.ws.tolva->wins[0];
    EXPECT_EQ(w->allDocs().size(), 1u);
    EXPECT_TRUE(w->win);
}

TEST(Lifecycle, ClosingTheLastFocusedWindowFocusesTheLastOneLeft) {
    LifeFixture f;
    auto w2 = f.second();
    auto w3 = f.second();
    // Makes the middle one of three windows the last focused. Once it is gone, the list holds the
    // first window and w3, and its back is taken.
    f.ws.tolva->last = w2;
    f.life->closed(*w2);
    EXPECT_EQ(f.ws.tolva->wins.size(), 2u);
    EXPECT_EQ(f.ws.tolva->last.lock(), w3);
}

// A native window holding its window's view, as start-up's does.
struct ViewWindow : NativeWindow {
    // The view is built with the window's shared pointer and the window holds this native window,
    // so the three keep each other alive until `win` is reset.
    std::unique_ptr<window::WindowView> view;
};

// A window and its parts, held weakly: whether anything still holds them.
struct HeldParts {
    std::weak_ptr<App> window;
    std::weak_ptr<sidebar::SideBar> sideBar;
    std::weak_ptr<git::GitMarks> marks;
    std::weak_ptr<git::GitViews> gitViews;
    std::weak_ptr<search::Search> search;
    std::weak_ptr<panel::WindowPanel> panel;

    // Gives names and not a count, so a failed comparison says which part is still held.
    std::vector<std::string> alive() const {
        std::vector<std::string> out;
        const std::pair<const char*, bool> held[] = {
            {"window", !window.expired()}, {"side bar", !sideBar.expired()},
            {"marks", !marks.expired()},   {"git views", !gitViews.expired()},
            {"search", !search.expired()}, {"panel", !panel.expired()}};
        for (const auto& [name, on] : held)
            if (on) out.push_back(name);
        return out;
    }
};

// Gives `a` a native window with its view and the parts the view's
// installers make.
HeldParts withParts(const std::shared_ptr<App>& a) {
    auto native = std::make_shared<ViewWindow>();
    native->view = std::make_unique<window::WindowView>(a);
    window::WindowView& view = *native->view;
    window::WindowSlots& slots = view.core().slots;
    window::BarsSlots bars;
    sidebar::SideBarSlots sideBarSlots;
    // Marks add to the side bar's slots, so they are installed before those slots are moved into
    // the side bar.
    git::installMarks(a, view, sideBarSlots);
    sidebar::installSideBar(slots, a, view, std::move(sideBarSlots));
    search::installSearch(slots, a, view);
    git::installGitViews(slots, bars, a, view, [] { return std::string(); });
    // Called for its effect: the window's panel exists from here on.
    panel::windowPanel(*a);
    a->win = native;
    const WindowParts& p = *a->parts;
    // Turned into weak pointers, so the result watches the parts without keeping them alive.
    return {a, p.sideBar, p.marks, p.gitViews, p.search, p.panel};
}

// Of two windows, the one closed is let go of with every part of it, and
// nothing the application keeps reaches it; the other keeps its own.
TEST(Lifecycle, AClosedWindowAndItsPartsAreLetGoOf) {
    LifeFixture f;
    const HeldParts kept = withParts(f.ws.w);
    auto closing = f.ws.tolva->newWindow();
    const HeldParts closed = withParts(closing);
    // Makes sure that all six existed first; a part that was not made would otherwise pass for one
    // let go of.
    ASSERT_EQ(closed.alive().size(), 6u);
    // What is kept of its documents, such as their scanned symbols, goes with them.
    std::weak_ptr<symbols::SymbolCache> scanned;
    {
        // The inner scope drops this reference to the document, leaving the window as its holder.
        const auto d = closing->addDoc(newDocWithStamp("/p/a.go", "func a() {}\n", Stamp{}));
        (void)symbols::cachedSymbols(*d);
        scanned = d->symbols;
    }
    ASSERT_FALSE(scanned.expired());

    f.life->closed(*closing);
    // The test's own reference has to go too, or the window would still be alive at the check.
    closing.reset();
    EXPECT_EQ(closed.alive(), std::vector<std::string>{});
    EXPECT_TRUE(scanned.expired());
    // The window left open keeps its six parts, and the lookups below still find the same side bar
    // and search.
    EXPECT_EQ(kept.alive().size(), 6u);
    EXPECT_EQ(sidebar::sideBarOf(*f.ws.w), kept.sideBar.lock());
    EXPECT_EQ(search::searchOf(*f.ws.w), kept.search.lock().get());
    // The view holds its window as the program's native windows do: the
    // program breaks that ring when it ends.
    f.ws.w->win.reset();
}

}  // namespace
}  // namespace tolva::app
