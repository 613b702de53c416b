/*
 * Tests closing on a fake workspace whose slots record calls and hold back answers. A test starts
 * a close, may move the document while the question or the save dialog is pending, and then
 * replies by running the stored callback. The checks look at which window still holds the
 * document, what was recorded for reopening, what was released and whether closing more may go on.
 * Further tests cover views that close in turn, the search of a results tab, and the window
 * closing once its panes are empty.
 */
#include "app/services/closing/close.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/saving/save.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;

// A view showing given documents.
class ShowsDocs : public ComparisonView {
public:
    explicit ShowsDocs(std::vector<std::shared_ptr<Doc>> shown) : shown_(std::move(shown)) {}
    std::string title() const override { return "view"; }
    // Takes the first document, so the list given to the constructor must not be empty when this
    // is called.
    std::shared_ptr<Doc> source() const override { return shown_.front(); }
    // Compares addresses, so a different document with the same path or text does not count as
    // shown.
    bool shows(const Doc& d) const override {
        for (const auto& s : shown_)
            if (s.get() == &d) return true;
        return false;
    }

private:
    std::vector<std::shared_ptr<Doc>> shown_;
};

// A preview of one document.
class PreviewOf : public AttachedView {
public:
    explicit PreviewOf(std::shared_ptr<Doc> src) : src_(std::move(src)) {}
    std::string title() const override { return "preview"; }
    bool shows(const Doc& d) const override { return src_.get() == &d; }

private:
    std::shared_ptr<Doc> src_;
};

// The fake workspace with a temporary folder, closing and saving slots that
// record, and boxes and dialogs the test answers.
class Closing : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-close-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so tmpl holds the real folder name when dir_
        // takes it.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ws.services->close.stopSearch = [this](App&, const std::shared_ptr<Doc>& d) {
            stopped.push_back(d);
        };
        ws.services->close.release = [this](App&, const std::shared_ptr<Doc>& d) {
            released.push_back(d);
        };
        // Stores the callback instead of calling it, which leaves the question open until the test
        // calls answer().
        ws.services->save.messageBox = [this](App&, platform::ui::widgets::MessageBox box,
                                              std::function<void(Result<int>)> answer) {
            boxes.push_back(box);
            pendingBox = std::move(answer);
        };
        // Held back like the box's answer, so a test can act between choosing Save and picking a
        // path.
        ws.services->save.saveDialog = [this](App&, std::string,
                                              std::function<void(std::string)> answer) {
            ++dialogs;
            pendingPick = std::move(answer);
        };
    }
    void TearDown() override {
        // The error_code overload reports a failed cleanup without throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A document of `name` in the temporary folder (untitled when empty),
    // its file holding `text`, modified when `dirty`.
    std::shared_ptr<Doc> doc(const std::string& name, bool dirty) {
        std::string path;
        if (!name.empty()) {
            path = (dir_ / name).string();
            std::ofstream(path, std::ios::binary) << "text\n";
        }
        auto d = ws.w->addDoc(newDoc(path, "text\n"));
        // Edits the text after the document was built from it; the file on disk still holds the
        // old text.
        if (dirty) d->state.Document->Set("changed\n");
        return d;
    }
    void answer(Result<int> button) {
        // Moved to a local first, so the callback could open another box and fill pendingBox
        // without replacing the function that is running.
        auto a = std::move(pendingBox);
        ASSERT_TRUE(a);
        a(button);
    }

    fs::path dir_;
    fake::Workspace ws;
    std::vector<platform::ui::widgets::MessageBox> boxes;
    std::function<void(Result<int>)> pendingBox;
    std::function<void(std::string)> pendingPick;
    int dialogs = 0;
    // Strong references keep removed documents alive, so a pointer comparison cannot match a new
    // document at a reused address.
    std::vector<std::shared_ptr<Doc>> stopped, released;
};

TEST_F(Closing, CloseAsksOnlyForModifiedDocumentsAndFollowsTheAnswer) {
    struct Case {
        const char* label;
        const char* name;  // "" for untitled
        bool dirty;
        // Has two layers: an empty optional expects no box, while a Result holding an error is a
        // box that was asked for and failed.
        std::optional<Result<int>> button;  // the box's answer; none: no box
        // An empty string is a dialog that was shown and cancelled, unlike an empty optional.
        std::optional<std::string> pick;    // the save dialog's answer; none: no dialog
        bool closes;
    };
    // The button numbers are CloseChoice values: 0 saves, 1 does not save, 2 cancels.
    const Case cases[] = {
        {"clean", "a.txt", false, {}, {}, true},
        {"clean untitled", "", false, {}, {}, true},
        {"don't save", "b.txt", true, Result<int>(1), {}, true},
        {"don't save untitled", "", true, Result<int>(1), {}, true},
        {"cancel", "c.txt", true, Result<int>(2), {}, false},
        {"box failed", "d.txt", true, Result<int>(std::unexpected(Error{"no box"})), {}, false},
        {"save", "e.txt", true, Result<int>(0), {}, true},
        {"save untitled, dialog cancelled", "", true, Result<int>(0), std::string(), false},
        {"save untitled to a path", "", true, Result<int>(0), std::string("new.txt"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one fixture, so earlier records are cleared here. released keeps
        // growing, which is why its last entry is checked below.
        boxes.clear();
        dialogs = 0;
        ws.w->closed.clear();
        auto d = doc(c.name, c.dirty);
        // Copied before closing, because saving an untitled document gives it a path.
        const std::string path = d->path;
        // Stays empty until the callback runs. An empty optional equals neither true nor false, so
        // a callback that was not called fails the check below too.
        std::optional<bool> goOn;
        closeDoc(*ws.w, d, [&](bool on) { goOn = on; });
        // An ASSERT, because boxes[0] is read next and must exist.
        ASSERT_EQ(boxes.size(), c.button ? 1u : 0u);
        if (c.button) {
            EXPECT_EQ(boxes[0].type, platform::ui::widgets::MessageType::Question);
            EXPECT_EQ(boxes[0].message,
                      "Save changes to " + d->name(Messages()) + " before closing?");
            EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
            EXPECT_EQ(boxes[0].defaultButton, 0);
            EXPECT_EQ(boxes[0].cancelButton, 2);
            EXPECT_EQ(boxes[0].destructive, std::vector<int>{1});
            answer(*c.button);
        }
        EXPECT_EQ(dialogs, c.pick ? 1 : 0);
        if (c.pick) {
            auto pick = std::move(pendingPick);
            pick(c.pick->empty() ? "" : (dir_ / *c.pick).string());
        }
        EXPECT_FALSE(d->prompting);
        EXPECT_EQ(ws.w->groupOf(d.get()) == nullptr, c.closes);
        EXPECT_EQ(goOn, c.closes) << "closing more goes on exactly when this one closed";
        if (!c.closes) {
            // A document that stays must keep its modified state; a cancelled dialog must not mark
            // it as saved.
            EXPECT_EQ(d->dirty(), c.dirty);
            // Takes the kept document out directly, without closing it, so the next case does not
            // find it in the window.
            ws.w->take(d);
            continue;
        }
        // Saved under a new name: that name is what reopening gets.
        const std::string recorded = c.pick ? d->path : path;
        EXPECT_EQ(ws.w->closed, recorded.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{recorded});
        // Stops the test before back() is called on an empty vector, which is undefined.
        ASSERT_FALSE(released.empty());
        EXPECT_EQ(released.back(), d);
    }
}

TEST_F(Closing, AModifiedDocumentClosedTwiceShowsOneBox) {
    auto d = doc("a.txt", true);
    closeDoc(*ws.w, d);
    // The first question is still open, so this call returns at prompting without a second box.
    closeDoc(*ws.w, d);
    EXPECT_EQ(boxes.size(), 1u);
    // Cancel clears prompting and keeps the document, so the next close asks again and the count
    // reaches 2.
    answer(2);
    closeDoc(*ws.w, d);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(Closing, AnAnswerForADocumentThatLeftTheWindowIsDropped) {
    auto d = doc("a.txt", true);
    closeDoc(*ws.w, d);
    auto other = ws.tolva->newWindow();
    // take moves the tab without closing it, so the document lives on in the other window with its
    // question still open.
    ws.w->take(d);
    other->addDoc(d);
    // Don't Save would remove the document if the asking window still held it. Here the answer
    // clears prompting and does nothing else.
    answer(1);
    EXPECT_EQ(other->groupOf(d.get()), other->groups[0]);
    EXPECT_FALSE(d->prompting);
}

TEST_F(Closing, ASaveThatEndsAfterAMoveRemovesFromTheWindowHoldingIt) {
    auto d = doc("", true);
    closeDoc(*ws.w, d);
    // Saving an untitled document opens the dialog, and its pending answer leaves a gap in which
    // the tab can move.
    answer(0);
    auto other = ws.tolva->newWindow();
    ws.w->take(d);
    other->addDoc(d);
    auto pick = std::move(pendingPick);
    pick((dir_ / "moved.txt").string());
    EXPECT_EQ(other->groupOf(d.get()), nullptr);
    // The path lands in the closed list of the window that held the tab at the end, under the name
    // just saved.
    EXPECT_EQ(other->closed, std::vector<std::string>{(dir_ / "moved.txt").string()});
    EXPECT_TRUE(ws.w->closed.empty());
}

TEST_F(Closing, ViewsOfAClosedDocumentCloseInEveryWindowInTurn) {
    auto src = doc("src.txt", false);
    auto old = doc("old.txt", false);
    auto keep = doc("keep.txt", false);
    auto other = ws.tolva->newWindow();
    auto viewTab = [](std::vector<std::shared_ptr<Doc>> shown) {
        auto v = newDoc("", "");
        v->kind = DocKind::comparison;
        v->comparison = std::make_shared<ShowsDocs>(std::move(shown));
        return v;
    };
    // Shows src as the second of two documents: one match is enough to close the view, while keep
    // itself stays open.
    auto cmpHere = ws.w->addDoc(viewTab({keep, src}));
    auto cmpThere = other->addDoc(viewTab({old, src}));
    // Shows cmpThere and not src, so it closes only because cmpThere is itself added to the
    // documents gone.
    auto ofView = other->addDoc(viewTab({cmpThere}));  // closes in turn
    auto preview = other->addDoc(newDoc("", ""));
    preview->kind = DocKind::preview;
    preview->preview = std::make_shared<PreviewOf>(src);
    auto unrelated = other->addDoc(viewTab({keep, old}));
    auto previewOfOld = other->addDoc(newDoc("", ""));
    previewOfOld->preview = std::make_shared<PreviewOf>(old);
    // Read just before remove, so syncs from the setup do not satisfy the check below.
    const int syncs = ws.log->docWatchSyncs;

    remove(*ws.w, src);
    for (const auto& gone : {src, cmpHere, cmpThere, ofView, preview}) {
        EXPECT_EQ(ws.w->groupOf(gone.get()), nullptr);
        EXPECT_EQ(other->groupOf(gone.get()), nullptr);
    }
    EXPECT_NE(ws.w->groupOf(keep.get()), nullptr);
    EXPECT_NE(ws.w->groupOf(old.get()), nullptr);
    EXPECT_NE(other->groupOf(unrelated.get()), nullptr);
    EXPECT_NE(other->groupOf(previewOfOld.get()), nullptr);
    // The views have empty paths, so src is the one entry recorded for reopening.
    EXPECT_EQ(ws.w->closed, std::vector<std::string>{src->path});
    EXPECT_TRUE(other->closed.empty());
    // One release for each of src, cmpHere, cmpThere, ofView and preview.
    EXPECT_EQ(released.size(), 5u);
    EXPECT_GT(ws.log->docWatchSyncs, syncs);

    // A document no longer held: nothing at all.
    remove(*ws.w, src);
    // The count is unchanged because takeOut fails before it reaches the release slot.
    EXPECT_EQ(released.size(), 5u);
}

TEST_F(Closing, ClosingTheResultsTabStopsItsSearch) {
    auto results = newDoc("", "");
    results->kind = DocKind::results;
    ws.w->addDoc(results);
    auto plain = doc("a.txt", false);
    closeDoc(*ws.w, plain);
    // The slot is set, yet a document of another kind must not stop a search.
    EXPECT_TRUE(stopped.empty());
    closeDoc(*ws.w, results);
    EXPECT_EQ(stopped, std::vector<std::shared_ptr<Doc>>{results});
}

TEST_F(Closing, CloseCurrentClosesTheWindowOnlyWhenEveryPaneIsEmpty) {
    int closes = 0;
    ws.w->win = std::make_shared<NativeWindow>();
    // Counts the request instead of closing, so the test can go on using the window.
    ws.w->win->close = [&] { ++closes; };
    ws.w->setLayout(*layoutNamed("Columns: 2"));
    ASSERT_EQ(ws.w->groups.size(), 2u);
    auto d = doc("a.txt", false);
    ws.w->focusGroup(1);
    closeCurrent(*ws.w);  // the focused pane is empty, the other holds a tab
    EXPECT_EQ(closes, 0);
    EXPECT_NE(ws.w->groupOf(d.get()), nullptr);
    ws.w->focusGroup(0);
    closeCurrent(*ws.w);
    EXPECT_EQ(ws.w->groupOf(d.get()), nullptr);
    EXPECT_EQ(closes, 0);
    // Both panes are empty now, so this third call is the first to reach win->close.
    closeCurrent(*ws.w);
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace tolva::app
