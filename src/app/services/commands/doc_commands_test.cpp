/*
 * Tests the document commands against a fake workspace whose slots and operations record what they
 * are asked. The fixture makes a temporary folder for real files, so reverts go through actual
 * reads, while closing and revealing only append to lists. Without a queue a revert is complete
 * when the call returns. With one, a test can wait until the read has posted its continuation,
 * disturb the document, and then drain the queue to see whether the result is dropped.
 */
#include "app/services/commands/doc_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/commands/window_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/saving/save.h"
#include "platform/shell/post_queue.h"

namespace tolva::app {
namespace {

namespace fs = std::filesystem;
namespace widgets = platform::ui::widgets;

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// revert right after it reads the full content. Binary mode keeps "\r\n" as given.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A window's operations as these commands use them: message boxes wait for
// the test's answer; with a queue, background work really runs on a thread
// and its continuations wait for `drain`; settings changes are noted.
class NotedSettings : public fake::SettingsMap {
public:
    // One entry for each call, as name and number, such as "font_size 48"; an empty list shows
    // that a setter saved nothing.
    std::vector<std::string> changes;
    void changeSetting(std::string_view name, SettingValue v) override {
        // The number is read before `v` is moved into the map on the next line.
        changes.push_back(std::string(name) + " " + fmt::format("{}", numberOf(v)));
        SettingsMap::changeSetting(name, std::move(v));
    }
};

// `settings` and `noted` are the same object. The second pointer keeps the derived type, through
// which tests reach `changes`.
struct RevertOps : fake::Ops {
    std::shared_ptr<NotedSettings> noted = std::make_shared<NotedSettings>();
    RevertOps() { settings = noted; }
};

// A comparison tab's view of another document.
class ComparedView : public ComparisonView {
public:
    // Holds the shown document strongly and hands it out as `source`; the closing tests use it
    // both as a comparison and as a preview.
    explicit ComparedView(std::shared_ptr<Doc> of) : of_(std::move(of)) {}
    std::string title() const override { return "comparison"; }
    std::shared_ptr<Doc> source() const override { return of_; }

private:
    std::shared_ptr<Doc> of_;
};

class DocCommands : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-doccmd-XXXXXX").string();
        // `mkdtemp` writes the final name over the X's in place, so `tmpl` holds the real folder
        // only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        SaveSlots& h = ws.services->save;
        h.showError = [this](App&, std::string title, std::string detail) {
            errors.push_back(title);
            details.push_back(detail);
        };
        h.readBases = [this](App&, const std::shared_ptr<Doc>&) { ++baseReads; };
        h.diskChanged = [this](App&, const std::shared_ptr<Doc>&) { ++diskChanges; };
        DocCommandSlots& d = ws.services->docCommand;
        // Records the question, not an actual closing: the tab stays in its group, so one test can
        // close the same tabs repeatedly. The answer comes within the call, which takes the loop
        // path of the walk, and is false only for the path in `keptAtQuestion`.
        d.closeDoc = [this](App&, const std::shared_ptr<Doc>& doc, std::function<void(bool)> then) {
            closed.push_back(doc->path);
            then(doc->path != keptAtQuestion);
        };
        d.revealPath = [this](App&, std::string path) { revealed.push_back(path); };
        d.openFolder = [this](App&, const std::string& folder) { opened.push_back(folder); };
        ops->install(*w);
    }
    void TearDown() override {
        // With an error code `remove_all` reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A document of a new file holding `bytes`, opened in the window.
    std::shared_ptr<Doc> openFile(const std::string& name, const std::string& bytes) {
        writeFile(dir / name, bytes);
        return w->addDoc(newDoc((dir / name).string(), bytes));
    }

    // Background work posts to a queue; `waitPosted` waits for a
    // continuation, `drain` runs it.
    void useQueue() {
        // The callback runs on the thread that posts, so `posted` is set under the mutex that
        // `waitPosted` also takes.
        ops->shell->queue = std::make_shared<platform::shell::PostQueue>([this] {
            std::lock_guard lock(mu);
            posted = true;
            cv.notify_all();
        });
        ops->shell->queue->windowOpened(1);
    }
    void waitPosted() {
        std::unique_lock lock(mu);
        // The predicate covers a post that came before the wait began. Clearing the flag
        // afterwards makes the next call wait for a new post.
        cv.wait(lock, [this] { return posted; });
        posted = false;
    }

public:
    // Public because the case lambdas reach these members through a plain `DocCommands&`, which
    // protected access would not allow even inside a test.
    fs::path dir;
    fake::Workspace ws;
    // Initialised from `ws`, so it has to be declared after it.
    std::shared_ptr<App> w = ws.w;
    std::shared_ptr<RevertOps> ops = std::make_shared<RevertOps>();
    std::vector<std::string> errors, details, closed, revealed, opened;
    // The document whose save question the user answers with Cancel.
    std::string keptAtQuestion;
    int baseReads = 0, diskChanges = 0;
    std::mutex mu;
    std::condition_variable cv;
    bool posted = false;
};

TEST_F(DocCommands, CleanRevertTakesTheFileWithoutAsking) {
    auto d = openFile("a.txt", "one\n");
    // The file changes behind the document, in text and in line ending, so both must come from the
    // new read.
    writeFile(dir / "a.txt", "two\r\nlines\r\n");
    revert(*w, d);
    EXPECT_TRUE(ops->shell->boxes.empty());
    // The buffer holds plain "\n" whatever the file uses; the "\r\n" is kept apart as the
    // document's line ending.
    EXPECT_EQ(d->state.Document->String(), "two\nlines\n");
    EXPECT_EQ(d->lineEnding(), "\r\n");
    EXPECT_EQ(d->savedEnding, "\r\n");
    EXPECT_FALSE(d->dirty());
    EXPECT_EQ(d->disk, stampOf(d->path));
    EXPECT_EQ(baseReads, 1);
    EXPECT_EQ(diskChanges, 1);
    // A revert is one undoable change.
    ASSERT_TRUE(d->state.Document->Undo());
    EXPECT_EQ(d->state.Document->String(), "one\n");
}

TEST_F(DocCommands, DirtyRevertAsksAndOnlyRevertGoesOn) {
    auto d = openFile("b.txt", "disk\n");
    d->state.Insert("edit ");
    const std::string edited = d->state.Document->String();
    // 1 is the Cancel button and -1 matches no button; neither may revert.
    for (int answer : {1, -1}) {
        revert(*w, d);
        ASSERT_TRUE(ops->shell->answer);
        // The stored answer is emptied before it is called, so the check above proves in the next
        // round that a new box was shown.
        std::exchange(ops->shell->answer, {})(answer);
        EXPECT_EQ(d->state.Document->String(), edited) << answer;
    }
    ASSERT_EQ(ops->shell->boxes.size(), 2u);
    const widgets::MessageBox& box = ops->shell->boxes.front();
    EXPECT_EQ(box.type, widgets::MessageType::Warning);
    EXPECT_EQ(box.message, DialogRevertFile("b.txt"));
    EXPECT_EQ(box.detail, DialogUnsavedLost());
    EXPECT_EQ(box.buttons, (std::vector<std::string>{ButtonRevert(), ButtonCancel()}));
    EXPECT_EQ(box.defaultButton, 0);
    EXPECT_EQ(box.cancelButton, 1);
    EXPECT_EQ(box.destructive, std::vector<int>{0});

    revert(*w, d);
    std::exchange(ops->shell->answer, {})(0);
    EXPECT_EQ(d->state.Document->String(), "disk\n");
    EXPECT_FALSE(d->dirty());
    // A single undo brings back the unsaved edit, not the older file text, so the revert discards
    // nothing for good.
    ASSERT_TRUE(d->state.Document->Undo());
    EXPECT_EQ(d->state.Document->String(), edited);
}

TEST_F(DocCommands, AnswerAfterTheTabLeftDoesNothing) {
    auto d = openFile("c.txt", "disk\n");
    d->state.Insert("edit ");
    revert(*w, d);
    // The test still holds `d`, so the weak pointer locks and it is the group lookup in the answer
    // that stops the revert.
    w->take(d);
    std::exchange(ops->shell->answer, {})(0);
    EXPECT_EQ(d->state.Document->String(), "edit disk\n");
}

TEST_F(DocCommands, OnlyTextDocumentsWithAPathRevert) {
    auto untitled = w->addDoc(newDoc("", "x"));
    auto image = openFile("i.png", "x");
    image->kind = DocKind::image;
    // The file now differs from the document, so a revert wrongly let through would show as "y".
    writeFile(dir / "i.png", "y");
    for (const auto& d : {untitled, image}) {
        revert(*w, d);
        // Called directly as well, since `revertDoc` has its own guard and does not rely on
        // `revert`.
        revertDoc(*w, d);
        EXPECT_EQ(d->state.Document->String(), "x");
    }
    revert(*w, nullptr);
    EXPECT_TRUE(ops->shell->boxes.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(DocCommands, UnreadableFilesShowTheErrorBox) {
    auto gone = openFile("gone.txt", "kept");
    fs::remove(dir / "gone.txt");
    auto fifo = openFile("pipe", "kept");
    fs::remove(dir / "pipe");
    // Opening a FIFO for reading normally blocks until a writer comes, so a read that did not
    // check the file type could hang here.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const auto& d : {gone, fifo})
        revertDoc(*w, d);
    EXPECT_EQ(errors, (std::vector<std::string>{DialogUnableToOpen("gone.txt"),
                                                DialogUnableToOpen("pipe")}));
    for (const std::string& detail : details)
        EXPECT_FALSE(detail.empty());
    EXPECT_EQ(gone->state.Document->String(), "kept");
    EXPECT_EQ(fifo->state.Document->String(), "kept");
}

// Each case makes one change between the posting of the read's result and its delivery, and each
// must leave the document as that change left it.
TEST_F(DocCommands, RevertInFlightIsDroppedWhenOvertaken) {
    struct Case {
        const char* name;
        std::function<void(DocCommands&, const std::shared_ptr<Doc>&)> meanwhile;
    };
    const Case cases[] = {
        {"an edit is kept", [](DocCommands&, const auto& d) { d->state.Insert("typed "); }},
        {"a tab moved to another window",
         [](DocCommands& t, const auto& d) { t.ws.tolva->newWindow()->moveTab(d, 0, 0); }},
        {"a closed tab", [](DocCommands& t, const auto& d) { t.w->take(d); }},
        {"a changed path", [](DocCommands& t, const auto& d) { d->path = (t.dir / "z").string(); }},
    };
    useQueue();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file for each case keeps the documents of earlier cases out of the way.
        const std::string name = "f" + std::to_string(n++);
        auto d = openFile(name, "old\n");
        writeFile(dir / name, "new\n");
        revertDoc(*w, d);
        waitPosted();
        c.meanwhile(*this, d);
        // Taken after the disturbance, because the first case itself alters the text.
        const std::string before = d->state.Document->String();
        // The count of 1 shows that the continuation did run and dropped the result itself, rather
        // than not being delivered.
        EXPECT_EQ(ops->shell->queue->drain(), 1);
        EXPECT_EQ(d->state.Document->String(), before);
    }
    // Undisturbed, the same road reverts.
    auto d = openFile("g", "old\n");
    writeFile(dir / "g", "new\n");
    revertDoc(*w, d);
    waitPosted();
    ops->shell->queue->drain();
    EXPECT_EQ(d->state.Document->String(), "new\n");
}

TEST_F(DocCommands, CloseOtherTabsKeepsWhatTheTabIsBuiltOn) {
    auto other = w->addDoc(newDocWithStamp("/other", "", Stamp{}));
    auto src = w->addDoc(newDocWithStamp("/src", "", Stamp{}));
    auto old = w->addDoc(newDocWithStamp("/old", "", Stamp{}));
    auto cmp = w->addDoc(newDocWithStamp("/cmp", "", Stamp{}));
    cmp->kind = DocKind::comparison;
    cmp->comparison = std::make_shared<ComparedView>(src);
    auto preview = w->addDoc(newDocWithStamp("/preview", "", Stamp{}));
    preview->kind = DocKind::preview;

    // With `builtOn` unset only the comparison's own view counts: "/src" is kept, while "/old" is
    // closed like an unrelated tab.
    closeOtherTabs(*w, 0, cmp);
    EXPECT_EQ(closed, (std::vector<std::string>{"/other", "/old", "/preview"}));

    // Now the slot decides alone. It names "/old" too for the comparison, and gives the preview a
    // source although no preview view is set on it.
    ws.services->docCommand.builtOn = [&](const Doc& d) {
        if (&d == cmp.get()) return std::vector<std::shared_ptr<Doc>>{src, old};
        if (&d == preview.get()) return std::vector<std::shared_ptr<Doc>>{src};
        return std::vector<std::shared_ptr<Doc>>{};
    };
    closed.clear();
    closeOtherTabs(*w, 0, cmp);
    EXPECT_EQ(closed, (std::vector<std::string>{"/other", "/preview"}));
    closed.clear();
    closeOtherTabs(*w, 0, w->groups[0]->indexOf(preview.get()));
    EXPECT_EQ(closed, (std::vector<std::string>{"/other", "/old", "/cmp"}));
    closed.clear();
    // Tab 99 and group 7 are both out of range, one for each overload, and must ask nothing.
    closeOtherTabs(*w, 0, 99);
    closeOtherTabs(*w, 7, cmp);
    EXPECT_TRUE(closed.empty());
}

TEST_F(DocCommands, CloseOtherTabsKeepsWhatTheViewsShowAndStopsWhereTheUserKeepsOne) {
    w->addDoc(newDocWithStamp("/other", "", Stamp{}));
    auto src = w->addDoc(newDocWithStamp("/src", "", Stamp{}));
    w->addDoc(newDocWithStamp("/more", "", Stamp{}));
    auto preview = w->addDoc(newDocWithStamp("/preview", "", Stamp{}));
    preview->kind = DocKind::preview;
    // A preview shows its source as a comparison does.
    preview->preview = std::make_shared<ComparedView>(src);
    w->addDoc(newDocWithStamp("/last", "", Stamp{}));
    struct Case {
        const char* label;
        const char* keptAtQuestion;
        std::vector<std::string> closed;
    };
    // `closed` lists the tabs asked about, so the one the user keeps is its last entry: with
    // "/more" kept, "/other" and "/more" are asked and "/last" is not reached. "/src" is missing
    // throughout because the preview shows it.
    const Case cases[] = {
        {"every answer closes", "", {"/other", "/more", "/last"}},
        {"cancel at the first question", "/other", {"/other"}},
        {"cancel at the second question", "/more", {"/other", "/more"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        closed.clear();
        keptAtQuestion = c.keptAtQuestion;
        closeOtherTabs(*w, 0, w->groups[0]->indexOf(preview.get()));
        EXPECT_EQ(closed, c.closed);
    }
}

TEST_F(DocCommands, RevealOpensTheFoldersUpToTheProject) {
    // The folder that does not match comes first, so the search has to go past it.
    ops->project->projectFolders = {"/elsewhere", "/p"};
    w->side = SidePanel::none;
    revealInSideBar(*w, "/p/a/b/f.txt");
    EXPECT_EQ(revealed, std::vector<std::string>{"/p/a/b/f.txt"});
    EXPECT_EQ(ops->sideBar->shown, std::vector<SidePanel>{SidePanel::files});
    EXPECT_EQ(opened, (std::vector<std::string>{"/p/a/b", "/p/a", "/p"}));

    revealed.clear(), opened.clear(), ops->sideBar->shown.clear();
    // With the files panel already showing, it must not be asked for again, though path and
    // folders are still passed on.
    w->side = SidePanel::files;
    revealInSideBar(*w, "\\p\\a\\g.txt");
    EXPECT_EQ(revealed, std::vector<std::string>{"/p/a/g.txt"});
    EXPECT_TRUE(ops->sideBar->shown.empty());
    EXPECT_EQ(opened, (std::vector<std::string>{"/p/a", "/p"}));

    revealed.clear(), opened.clear();
    // "/pq/x" shares only leading letters with "/p", and "/q/p/x" has the folder name deeper down;
    // neither lies inside the project.
    for (const char* outside : {"", "/pq/x", "/q/p/x"})
        revealInSideBar(*w, outside);
    EXPECT_TRUE(revealed.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(DocCommands, FontSettersClampAndSaveOnlyChanges) {
    struct Case {
        void (*setter)(SettingsOps&, float);
        const char* setting;
        SettingValue stored;
        float size;
        // For 13 stored and 49 asked, the limit of 48 is saved; for 48 stored and 60 asked, the
        // clamped size equals the stored one and nothing is.
        const char* change;  // empty: no save
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {setUIFontSize, "ui_font_size", 13, 30, "ui_font_size 24"},
        {setUIFontSize, "ui_font_size", 13, 9, "ui_font_size 10"},
        {setFontSize, "font_size", 13, 7, "font_size 8"},
        {setFontSize, "font_size", 13, 49, "font_size 48"},
        {setFontSize, "font_size", 13, 14, "font_size 14"},
        // Sizes keep their fraction; the file writes 13.5 as a fraction, 14 as a whole number.
        {setFontSize, "font_size", 13.5, 14.5, "font_size 14.5"},
        {setFontSize, "font_size", 14.5, 14.5, ""},
        {setUIFontSize, "ui_font_size", 13, 12.5, "ui_font_size 12.5"},
        {setFontSize, "font_size", 13, 13, ""},
        {setFontSize, "font_size", 48, 60, ""},
        {setFontSize, "font_size", 13, inf, ""},
        {setFontSize, "font_size", 13, std::nanf(""), ""},
        {setTerminalFontSize, "terminal_font_size", 13, 4, "terminal_font_size 8"},
        {setTerminalFontSize, "terminal_font_size", 13, 100, "terminal_font_size 48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.setting << " " << c.size);
        // Replaces the whole map, so a size saved by one case cannot affect the next.
        ops->noted->settings = {{c.setting, c.stored}};
        ops->noted->changes.clear();
        c.setter(*ops->noted, c.size);
        // An empty `change` starts with its terminating zero, which selects the empty list.
        EXPECT_EQ(ops->noted->changes,
                  c.change[0] ? std::vector<std::string>{c.change} : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tolva::app
