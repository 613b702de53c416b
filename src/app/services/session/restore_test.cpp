/*
 * Checks restoring from end to end: a test writes a session file and the tabs' files, runs a
 * keeper over them and compares the window model that results. With slots() the tabs are complete
 * when restoreSession returns. With loopSlots() the tabs without unsaved text arrive only while
 * the test drains the loop, so it must drain before it looks at them. Tests that restore several
 * times replace `tolva` first, so windows of an earlier run do not count. The last test saves
 * random models and compares a printed description of them before and after.
 */
#include "app/services/session/restore.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "app/model/files/line_endings.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/services/opening/file_kind.h"
#include "app/services/opening/read_open.h"
#include "app/services/session/session.h"
#include "app/services/session/session_testing.h"
#include "app/services/slots/services.h"
#include "base/base64.h"
#include "base/random_testing.h"
#include "editor/syntax/languages.h"
#include "platform/encoding/codec.h"
#include "platform/shell/post_queue.h"
#include "platform/shell/post_queue_testing.h"

namespace tolva::app::session {
namespace restore_test {

using testing::SessionFixture;

struct Restore : public ::testing::Test, SessionFixture {
    std::string files = folder("files");

    Restore() { std::filesystem::create_directories(files); }
    // Returns the full path. The tests paste it into JSON without escaping, so names must not
    // contain quotes or backslashes.
    std::string put(std::string_view name, std::string_view bytes) {
        std::string p = files + "/" + std::string(name);
        testing::writeAll(p, bytes);
        return p;
    }
    // Makes the folder first, because the session is written before any keeper has run.
    void session(std::string_view json) {
        std::filesystem::create_directories(dir);
        testing::writeAll(file(), json);
    }
    // The keeper is handed back so the caller can hold it. A background read has only a weak
    // pointer to it, and with the keeper gone the late tabs would stay loading.
    std::shared_ptr<SessionKeeper> restored(SessionSlots h) {
        auto k = keeper(std::move(h));
        k->restoreSession();
        return k;
    }
    std::shared_ptr<SessionKeeper> restored() { return restored(slots()); }
    std::string text(const Doc& d) { return d.state.Document->String(); }

    // The run loop's queue, where tabs read after the window shows arrive.
    platform::shell::testing::WaitingQueue loop;
    // The poster is the only difference from slots(), and it is what makes restore put off the
    // tabs without unsaved text.
    SessionSlots loopSlots() const {
        SessionSlots h = slots();
        h.poster = [q = loop.queue] { return platform::shell::Poster(q, 0); };
        return h;
    }
    // A tab that was dropped is no longer in its window, so it counts as finished too.
    bool loadingLeft() const {
        for (const auto& w : tolva->wins)
            for (const auto& d : w->allDocs())
                if (d->loading) return true;
        return false;
    }
    // Drains the loop until no tab is loading, for at most ten seconds.
    bool drainUntilLoaded() {
        return loop.drainUntil([&] { return !loadingLeft(); }, std::chrono::seconds(10));
    }
};

// Counts what the window model asks its native window for.
struct CountingNative : NativeWindow {
    int rebuilds = 0;
    std::vector<std::string> loadedPaths;
    // Both callbacks capture `this`, so the object must not be copied or moved once made; the test
    // shares it by pointer.
    CountingNative() {
        rebuild = [this] { rebuilds++; };
        loaded = [this](const Doc& d) { loadedPaths.push_back(d.path); };
    }
};

// With a poster the window shows at once: tabs with unsaved text are whole,
// the others load, keep their carets for a capture meanwhile and take their
// texts when read; one whose file went by then goes.
TEST_F(Restore, TabsWithoutUnsavedTextLoadWhileTheWindowShows) {
    const std::string a = put("a.go", "package a\n\nfunc A() {}\n"), b = put("b.txt", "beta\n"),
                      c = put("c.txt", "gamma\n");
    const std::string missing = files + "/missing.txt", pic = files + "/pic.png";
    // Five records for four tabs. Neither missing.txt nor pic.png exists, but the image path keeps
    // its tab. The caret at 11 is the start of "func" in a.go: nine characters and two line breaks
    // come before it.
    session(fmt::format(R"({{"windows":[{{"groups":[{{"active":0,"docs":[)"
                        R"({{"path":"{}","sels":[[11,11]],"syntax":"Plain Text"}},)"
                        R"({{"path":"{}"}},{{"path":"{}","text":"changed\n"}},)"
                        R"({{"path":"{}"}},{{"path":"{}"}}]}}]}}]}})",
                        a, missing, c, b, pic));
    // The reads off this thread wait until b has gone, so its tab meets a
    // file that went.
    std::promise<void> gate;
    SessionSlots h = loopSlots();
    // prepareRestoreDoc asks for the kind before it reads, so waiting here holds back the whole
    // read. The test's own thread must pass: c, the one tab with unsaved text, is prepared on it,
    // and waiting there would hang the restore. The future is shared because several tasks may
    // wait on it.
    h.fileKind = [opened = gate.get_future().share(),
                  test = std::this_thread::get_id()](const std::string& path) {
        if (std::this_thread::get_id() != test) opened.wait();
        return window::fileKind(path);
    };
    auto k = restored(std::move(h));
    ASSERT_EQ(tolva->wins.size(), 1U);
    App& w = *tolva->wins[0];
    auto native = std::make_shared<CountingNative>();
    // Attached before the loop is drained, so the window has its native side when the late tabs
    // arrive.
    w.win = native;
    std::vector<std::string> paths;
    for (const auto& d : w.allDocs())
        paths.push_back(d->path);
    EXPECT_EQ(paths, (std::vector<std::string>{a, c, b, pic})) << "a missing file goes at once";
    // Holds the documents themselves, so the same objects can be checked once loaded. The indexes
    // below keep this order, a, c, b, pic, even after b has left the window.
    const auto docs = w.allDocs();
    EXPECT_TRUE(docs[0]->loading);
    EXPECT_EQ(text(*docs[0]), "");
    // The path ends in .go, so a null language can only come from the record's "Plain Text".
    EXPECT_EQ(docs[0]->state.Document->Language(), nullptr) << "the record's language meanwhile";
    EXPECT_FALSE(docs[1]->loading);
    EXPECT_EQ(text(*docs[1]), "changed\n");
    EXPECT_TRUE(docs[1]->dirty());
    EXPECT_FALSE(docs[0]->dirty());
    const SessionWindow captured = k->sessionFor(w, false);
    ASSERT_EQ(captured.groups[0].docs.size(), 4U);
    EXPECT_EQ(captured.groups[0].docs[0].sels, (std::vector<std::pair<int64_t, int64_t>>{{11, 11}}))
        << "a capture while loading keeps the carets";
    EXPECT_FALSE(captured.groups[0].docs[0].text);

    // The file must go before the gate opens, or a task could have read it already.
    std::filesystem::remove(b);
    gate.set_value();
    ASSERT_TRUE(drainUntilLoaded());
    paths.clear();
    for (const auto& d : w.allDocs())
        paths.push_back(d->path);
    EXPECT_EQ(paths, (std::vector<std::string>{a, c, pic})) << "the tab whose file went goes";
    EXPECT_EQ(text(*docs[0]), "package a\n\nfunc A() {}\n");
    EXPECT_EQ(docs[0]->state.Cursor(), 11);
    EXPECT_FALSE(docs[0]->dirty());
    EXPECT_FALSE(docs[0]->state.ReadOnly);
    EXPECT_EQ(docs[0]->disk, stampOf(a));
    EXPECT_EQ(docs[0]->state.Document->Language(), nullptr);
    EXPECT_EQ(docs[3]->kind, DocKind::image);
    // c is not listed because it was complete from the start, and b because its tab was dropped.
    EXPECT_EQ(native->loadedPaths, (std::vector<std::string>{a, pic}));
    EXPECT_GE(native->rebuilds, 1);
}

TEST_F(Restore, OlderTopLevelFormAndWindowsBeatIt) {
    std::string a = put("a.txt", "alpha\n");
    std::string b = put("b.txt", "beta\n");
    // There is no window list here, so the top-level groups become the one window.
    session(fmt::format(
        R"({{"groups":[{{"active":0,"docs":[{{"path":"{}"}}]}}],"side_bar":"git"}})", a));
    restored();
    ASSERT_EQ(tolva->wins.size(), 1U);
    ASSERT_EQ(tolva->wins[0]->groups[0]->docs.size(), 1U);
    EXPECT_EQ(tolva->wins[0]->groups[0]->docs[0]->path, a);
    EXPECT_EQ(tolva->wins[0]->side, SidePanel::git);

    tolva = newTolva(dir, Settings{});
    // Both forms are present, with a at the top level and b in the window list; only b may come
    // back.
    session(fmt::format(
        R"({{"groups":[{{"docs":[{{"path":"{}"}}]}}],"windows":[{{"groups":[{{"docs":[{{"path":"{}"}}]}}]}}]}})",
        a, b));
    restored();
    ASSERT_EQ(tolva->wins.size(), 1U);
    ASSERT_EQ(tolva->wins[0]->groups[0]->docs.size(), 1U);
    EXPECT_EQ(tolva->wins[0]->groups[0]->docs[0]->path, b);
}

TEST_F(Restore, KeysMatchIgnoringCaseAndTheLastRepeatWins) {
    std::string a = put("a.txt", "alpha\n");
    // `tab_size` is given twice, as 2 and then 3, and the check below expects 3.
    session(fmt::format(
        R"({{"WINDOWS":[{{"Groups":[{{"docs":[{{"PATH":"{}","tab_size":2,"tab_size":3}}]}}]}}],"recent":{{"files":["/r"]}}}})",
        a));
    restored();
    ASSERT_EQ(tolva->wins.size(), 1U);
    auto& docs = tolva->wins[0]->groups[0]->docs;
    ASSERT_EQ(docs.size(), 1U);
    EXPECT_EQ(docs[0]->tabSize, 3);
    EXPECT_EQ(recent->Files, std::vector<std::string>{"/r"});
}

struct TabCase {
    const char* name;
    // The doc record, "$" standing for the file's path.
    std::string record;
    std::string fileName;
    // No value means the file does not exist, which is not the same as an empty file.
    std::optional<std::string> fileBytes;
    // When false, no tab is expected and the fields below are not looked at.
    bool kept = true;
    DocKind kind = DocKind::text;
    std::string text;
    bool modified = false;
    std::string ending = "\n";
    std::string language;  // empty: plain text
};

TEST_F(Restore, TabsComeBackAsRecorded) {
    const std::string gbk("\xc4\xe3\xba\xc3", 4);  // 你好 in GBK
    const auto none = std::optional<std::string>();
    // Lengths are passed where a literal holds a NUL byte, which would otherwise end the string
    // early. The last literal is split after \x80 because the "b" that follows is a hex digit and
    // would be read into the escape.
    const TabCase cases[] = {
        {"deleted and clean", R"({"path":"$"})", "gone.txt", none, false, DocKind::text, "", false,
         "\n", ""},
        {"deleted with unsaved text", R"({"path":"$","text":"left","line_ending":"unix"})",
         "gone.txt", none, true, DocKind::text, "left", true, "\n", ""},
        {"missing image", R"({"path":"$"})", "pic.PNG", none, true, DocKind::image, "", false, "\n",
         ""},
        {"binary", R"({"path":"$"})", "data.bin", std::string("a\0b", 3), true, DocKind::binary, "",
         false, "\n", ""},
        {"encoding named in lower case", R"({"path":"$","encoding":"gbk"})", "g.txt", gbk, true,
         DocKind::text, "你好", false, "\n", ""},
        {"windows ending over an LF file",
         R"({"path":"$","text":"x\ny\n","line_ending":"windows"})", "w.txt", std::string("x\n"),
         true, DocKind::text, "x\ny\n", true, "\r\n", ""},
        {"cr ending", R"({"path":"$","text":"x\ny","line_ending":"cr"})", "c.txt", std::string("x"),
         true, DocKind::text, "x\ny", true, "\r", ""},
        {"another language's plain text keeps the path's language",
         R"({"path":"$","syntax":"纯文本"})", "m.go", std::string("package m\n"), true,
         DocKind::text, "package m\n", false, "\n", "Go"},
        {"plain text by name", R"({"path":"$","syntax":"Plain Text"})", "p.go",
         std::string("package p\n"), true, DocKind::text, "package p\n", false, "\n", ""},
        {"raw bytes", R"({"path":"$","raw":"YYBi","line_ending":"unix"})", "r.txt",
         std::string("a"), true, DocKind::text,
         std::string("a\x80"
                     "b",
                     3),
         true, "\n", ""},
    };
    // The same whether the tabs are read before the window shows or after.
    for (const bool later : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(fmt::format("{}, {}", c.name, later ? "read later" : "read at once"));
            tolva = newTolva(dir, Settings{});
            std::string path = files + "/" + c.fileName;
            // The same names come up again in the second round, so `fileBytes` alone must decide
            // whether the file exists.
            std::filesystem::remove(path);
            if (c.fileBytes) put(c.fileName, *c.fileBytes);
            // A copy, as the case is used again in the other round and needs its "$" then.
            std::string record = c.record;
            record.replace(record.find('$'), 1, path);
            session(R"({"windows":[{"groups":[{"active":0,"docs":[)" + record + "]}]}]}");
            // `k` has to live through the drain below. Records with `text` or `raw` are read at
            // once even with the poster, and the drain then ends without waiting.
            auto k = restored(later ? loopSlots() : slots());
            if (later) {
                ASSERT_TRUE(drainUntilLoaded());
            }
            ASSERT_EQ(tolva->wins.size(), 1U);
            auto& docs = tolva->wins[0]->groups[0]->docs;
            ASSERT_EQ(docs.size(), c.kept ? 1U : 0U);
            if (!c.kept) {
                // The record says 0, but a group left without tabs has no active one.
                EXPECT_EQ(tolva->wins[0]->groups[0]->active, -1);
                continue;
            }
            auto& d = *docs[0];
            EXPECT_EQ(d.kind, c.kind);
            // Image and binary tabs are built with an empty buffer and none of the record's text
            // settings, so the rest does not apply.
            if (c.kind != DocKind::text) continue;
            EXPECT_EQ(text(d), c.text);
            EXPECT_EQ(d.dirty(), c.modified);
            EXPECT_EQ(d.lineEnding(), c.ending);
            const auto* lang = d.state.Document->Language();
            EXPECT_EQ(lang ? lang->Name : "", c.language);
        }
}

// A large file is folded into its tree as opening folds it, when it is UTF-8
// as remembered; one remembered in another encoding is decoded in it whole.
TEST_F(Restore, LargeFilesAreFoldedWhileTheyAreUTF8AsRemembered) {
    const int64_t saved = largeTextSize();
    // With a limit of 1, any file that is not empty counts as large.
    largeTextSize() = 1;
    const std::string u = put("u.txt", "a\r\n\tb\r\n"),
                      g = put("g.txt", std::string("\xc4\xe3\xba\xc3", 4));
    session(fmt::format(R"({{"windows":[{{"groups":[{{"active":0,"docs":[)"
                        R"({{"path":"{}"}},{{"path":"{}","encoding":"GBK"}}]}}]}}]}})",
                        u, g));
    restored();
    // Put back before the first assertion, since a failed ASSERT leaves the test at once and the
    // changed limit would reach later tests.
    largeTextSize() = saved;
    const auto docs = tolva->wins[0]->allDocs();
    ASSERT_EQ(docs.size(), 2U);
    // The buffer holds plain "\n" breaks; the file's CRLF survives only as the line ending checked
    // next.
    EXPECT_EQ(text(*docs[0]), "a\n\tb\n");
    EXPECT_EQ(docs[0]->lineEnding(), "\r\n");
    // The record names no style; the one indented line in the file starts with a tab.
    EXPECT_EQ(docs[0]->indent, editor::IndentStyle::tabs);
    EXPECT_FALSE(docs[0]->dirty());
    EXPECT_EQ(docs[0]->disk, stampOf(u));
    // These four bytes are not valid UTF-8, so the text comes out right only if the remembered
    // encoding is used.
    EXPECT_EQ(text(*docs[1]), "你好");
    ASSERT_TRUE(docs[1]->enc);
    EXPECT_EQ(docs[1]->enc->name, "GBK");
}

TEST_F(Restore, ActiveFocusAndSelectionsAreClamped) {
    std::string a = put("a.txt", "0123456789");
    std::string b = put("b.txt", "bb");
    session(fmt::format(
        R"({{"windows":[{{"layout":"Columns: 2","focus":9,"groups":[{{"active":5,"docs":[{{"path":"{}"}},{{"path":"{}","sels":[[-4,1],[1,99]]}}]}},{{"active":3,"docs":[]}}]}}]}})",
        a, b));
    restored();
    auto& w = *tolva->wins[0];
    ASSERT_EQ(w.groups.size(), 2U);
    // The record asks for tab 5 of a group with two tabs, so the last one, index 1, is taken. The
    // second group asks for 3 but is empty and gets -1, and focus 9 becomes the last of two
    // groups.
    EXPECT_EQ(w.groups[0]->active, 1);
    EXPECT_EQ(w.groups[1]->active, -1);
    EXPECT_EQ(w.focus, 1);
    auto sels = w.groups[0]->docs[1]->state.Selections();
    ASSERT_EQ(sels.size(), 2U);
    // b.txt holds two characters, so -4 moves up to 0 here and 99 down to 2 in the next selection.
    EXPECT_EQ(sels[0], (editor::Selection{0, 1}));
    EXPECT_EQ(sels[1], (editor::Selection{1, 2}));
}

TEST_F(Restore, SurplusGroupsJoinTheLastGroup) {
    std::string a = put("a.txt", "a"), b = put("b.txt", "b"), c = put("c.txt", "c");
    // The first layout has two groups for three records. The unknown one leaves the new window
    // with its single group, which then takes all three tabs.
    for (auto layout : {"Columns: 2", "No such layout"}) {
        SCOPED_TRACE(layout);
        tolva = newTolva(dir, Settings{});
        session(fmt::format(
            R"({{"windows":[{{"layout":"{}","groups":[{{"docs":[{{"path":"{}"}}]}},{{"docs":[{{"path":"{}"}}]}},{{"docs":[{{"path":"{}"}}]}}]}}]}})",
            layout, a, b, c));
        restored();
        auto& w = *tolva->wins[0];
        std::vector<std::string> last;
        for (auto& d : w.groups.back()->docs)
            last.push_back(d->path);
        if (w.groups.size() == 2) {
            EXPECT_EQ(w.groups[0]->docs.size(), 1U);
            EXPECT_EQ(last, (std::vector<std::string>{b, c}));
        } else {
            EXPECT_EQ(last, (std::vector<std::string>{a, b, c}));
        }
    }
}

TEST_F(Restore, AFileThatDoesNotDecodeIsKeptAsideAndNothingIsRestored) {
    // Filled beforehand to show that a failed decode leaves the recent list alone.
    recent->Files = {"/before"};
    // The text stops after a comma, with the outer brace still open, so the whole file fails
    // although its window record is complete.
    const std::string broken = R"({"windows":[{"groups":[{"docs":[{"text":"only copy"}]}]}],)";
    session(broken);
    auto k = restored();
    EXPECT_TRUE(tolva->wins.empty());
    EXPECT_EQ(recent->Files, std::vector<std::string>{"/before"});
    EXPECT_FALSE(std::filesystem::exists(file()));
    std::vector<std::string> kept;
    // The end of the kept file's name is not fixed, so it is looked up by its prefix.
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with("session.json.broken-")) {
            kept.push_back(e.path().string());
        }
    }
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(testing::readAll(kept[0]), broken);
    auto notice = k->takeNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, "Unable to open session.json");
    EXPECT_NE(notice->detail.find(kept[0]), std::string::npos);
    EXPECT_FALSE(k->takeNotice()) << "shown once";
    // Writing later never touches the kept copy.
    auto w = tolva->newWindow();
    w->addDoc(newDocWithStamp("", "", Stamp{}))->state.Document->Set("new");
    // Moving the file aside worked, so writing is still on and a new session file is made next to
    // the kept one.
    ASSERT_TRUE(k->saveSession());
    EXPECT_EQ(testing::readAll(kept[0]), broken);
}

TEST_F(Restore, AFolderInThePlaceOfTheFileStopsWrites) {
    // Makes a folder with the session file's own name and another inside it, which would be lost
    // if anything replaced the outer one.
    std::filesystem::create_directories(file() + "/inside");
    auto k = restored();
    EXPECT_TRUE(k->takeNotice());
    auto w = tolva->newWindow();
    w->addDoc(newDocWithStamp("", "", Stamp{}))->state.Document->Set("new");
    // Saving reports success although writes are off; the folder checked next shows that nothing
    // took its place.
    EXPECT_TRUE(k->saveSession());
    EXPECT_TRUE(std::filesystem::is_directory(file() + "/inside"));
}

TEST_F(Restore, ALockHeldElsewhereRestoresAndWritesNothing) {
    std::string a = put("a.txt", "a");
    session(fmt::format(R"({{"windows":[{{"groups":[{{"docs":[{{"path":"{}"}}]}}]}}]}})", a));
    const std::string before = testing::readAll(file());
    // An flock belongs to the open file, not to the process, so a second open in this same process
    // can play the other instance.
    int other = ::open((dir + "/session.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    auto k = restored();
    EXPECT_TRUE(tolva->wins.empty());
    EXPECT_TRUE(k->takeNotice());
    auto w = tolva->newWindow();
    w->addDoc(newDocWithStamp("", "", Stamp{}))->state.Document->Set("new");
    // With the lock held elsewhere autosave reports false and saveSession true, yet neither
    // changes the file, as the comparison with `before` shows.
    EXPECT_FALSE(k->autosave());
    EXPECT_TRUE(k->saveSession());
    EXPECT_EQ(testing::readAll(file()), before);
    ::close(other);
}

TEST_F(Restore, ProjectFieldsComeBackAndOlderFilesReadTheProject) {
    // Shared, because the slots are copied into the keeper. A std::map keeps its elements in
    // place, so the pointer given for the first window stays good when the second is added.
    auto projects = std::make_shared<std::map<const App*, project::Project>>();
    auto loads = std::make_shared<std::vector<std::string>>();
    auto h = slots();
    h.project = [projects](App& a) { return &(*projects)[&a]; };
    // Brings a folder list unlike the record's, so the checks can tell which of the two wins.
    h.loadProject = [projects, loads](App& a, const std::string& path) -> Result<void> {
        loads->push_back(path);
        (*projects)[&a].meta["loaded"] = "true";
        (*projects)[&a].folders = {"/from-the-file"};
        return {};
    };
    session(
        R"({"windows":[{"project":"/p/x.tolva-project","folders":["/p"],"project_meta":{"k":[1]},"folder_meta":{"/p":{"name":"P"}}},{"project":"/q/y.tolva-project","folders":["/q"]}]})");
    auto k = restored(h);
    ASSERT_EQ(tolva->wins.size(), 2U);
    const auto& first = (*projects)[tolva->wins[0].get()];
    EXPECT_EQ(first.path, "/p/x.tolva-project");
    EXPECT_EQ(first.folders, std::vector<std::string>{"/p"});
    // Metadata values are held as JSON text, so a string keeps its quotes, as the name "P" does
    // below.
    EXPECT_EQ(first.meta.at("k"), "[1]");
    EXPECT_EQ(first.folderMeta.at("/p").at("name"), R"("P")");
    EXPECT_EQ(*loads, std::vector<std::string>{"/q/y.tolva-project"})
        << "only a window without either metadata reads its project file";
    const auto& second = (*projects)[tolva->wins[1].get()];
    EXPECT_EQ(second.meta.at("loaded"), "true");
    EXPECT_EQ(second.folders, std::vector<std::string>{"/q"}) << "the record's folders win";

    ASSERT_TRUE(k->saveSession());
    // Parsed again rather than compared as text: the raw metadata must come out as real JSON
    // values, not as quoted strings.
    auto written = nlohmann::json::parse(testing::readAll(file()));
    EXPECT_EQ(written["windows"][0]["project_meta"], nlohmann::json::parse(R"({"k":[1]})"));
    EXPECT_EQ(written["windows"][0]["folder_meta"],
              nlohmann::json::parse(R"({"/p":{"name":"P"}})"));
    EXPECT_EQ(written["windows"][1]["folders"], nlohmann::json::parse(R"(["/q"])"));
}

// Counts the preparing tasks: each waits a little for a partner, so two
// allowed at once are seen at once.
struct Preparing {
    std::mutex mu;
    std::condition_variable cv;
    // The tasks inside the hook at this moment, with `most` the highest value it reached. Both
    // change only under `mu`.
    int now = 0;
    int most = 0;
    std::set<std::thread::id> threads;
};

TEST_F(Restore, TabsArePreparedInParallelExceptOne) {
    // One tab is prepared on the caller, two just fill the limit, and five go beyond it.
    for (int tabs : {1, 2, 5}) {
        SCOPED_TRACE(tabs);
        tolva = newTolva(dir, Settings{});
        std::string docs;
        for (int i = 0; i < tabs; ++i)
            docs += fmt::format("{}{{\"path\":\"{}\"}}", i ? "," : "",
                                put(fmt::format("{}.txt", i), "x"));
        session(R"({"windows":[{"groups":[{"docs":[)" + docs + "]}]}]}");
        auto seen = std::make_shared<Preparing>();
        auto h = slots();
        // One processor, so the limit of two comes from the lower bound in prepareAll.
        h.processors = [] { return 1U; };
        h.fileKind = [seen](const std::string&) {
            std::unique_lock lock(seen->mu);
            seen->threads.insert(std::this_thread::get_id());
            // The task counts itself before comparing, so a lone task records 1.
            seen->most = std::max(seen->most, ++seen->now);
            seen->cv.notify_all();
            // Waiting gives up the mutex, which lets a partner in. The time limit is needed
            // because one of five tasks may find no partner and would otherwise wait for good.
            seen->cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return seen->now >= 2; });
            --seen->now;
            return DocKind::text;
        };
        restored(h);
        EXPECT_EQ(tolva->wins[0]->groups[0]->docs.size(), size_t(tabs));
        if (tabs == 1) {
            EXPECT_EQ(seen->threads, std::set<std::thread::id>{std::this_thread::get_id()});
        } else {
            // Equality checks both sides: two tasks did run together, and a third was held back by
            // the semaphore.
            EXPECT_EQ(seen->most, 2) << "max(2, processors) at once";
            EXPECT_FALSE(seen->threads.contains(std::this_thread::get_id()));
        }
    }
}

// --- round trip ---

std::string randomText(tolva::testing::TestRng& rng) {
    // Pieces that tend to break a round trip: all three line breaks, characters of several bytes,
    // and bytes that are not UTF-8. Neighbours can join as well, so "\r" followed by "\n" makes
    // one CRLF.
    static const std::vector<std::string> pieces = {"a",    "b c",  "\n",   "\r\n",         "\r",
                                                    "\t",   "    ", "你好", "\xe2\x82\xac", "\xff",
                                                    "\xc3", "é",    "{}"};
    std::string out;
    int64_t n = rng.below(30);
    for (int64_t i = 0; i < n; ++i)
        out += rng.pick(std::span<const std::string>(pieces));
    return out;
}

// What a restored model is compared by.
std::string describe(Tolva& t) {
    std::string out;
    for (auto& w : t.wins) {
        out +=
            fmt::format("window {} focus {} side {} cols {} rows {}\n", w->layout->name, w->focus,
                        int(w->side), fmt::join(w->cols, ","), fmt::join(w->rows, ","));
        for (auto& g : w->groups) {
            out += fmt::format(" group active {}\n", g->active);
            for (auto& d : g->docs) {
                std::string sels;
                for (auto s : d->state.Selections())
                    sels += fmt::format("[{},{}]", s.Anchor, s.Head);
                const auto* lang = d->state.Document->Language();
                out += fmt::format(
                    "  doc {} dirty {} ending {} enc {} tab {} indent {} lang {} sels {} text {}\n",
                    d->path, d->dirty(), nlohmann::json(std::string(d->lineEnding())).dump(),
                    d->enc ? d->enc->name : "-", d->tabSize, int(d->indent),
                    lang ? lang->Name : "-", sels,
                    nlohmann::json(d->state.Document->String())
                        .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
                // The dump above replaces bytes that are not UTF-8, so two different damaged texts
                // could print alike. The Base64 line keeps them apart.
                if (!platform::encoding::isUtf8(d->state.Document->String())) {
                    out += "   bytes " + base64Encode(d->state.Document->String()) + "\n";
                }
            }
        }
    }
    return out;
}

TEST_F(Restore, RandomModelsSurviveSaveAndRestore) {
    std::vector<std::string> onDisk;
    for (int i = 0; i < 6; ++i)
        onDisk.push_back(
            put(fmt::format("f{}.{}", i, i % 2 ? "go" : "txt"), fmt::format("line {}\n", i)));
    for (uint64_t seed : tolva::testing::seeds(1, 12)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        tolva = newTolva(dir, Settings{});
        auto h = slots();
        // A tab without a recorded tab size or style could otherwise come back with a guessed one
        // and no longer match the saved model.
        h.detectIndentation = [] { return false; };
        int windows = int(rng.between(1, 2));
        for (int wi = 0; wi < windows; ++wi) {
            auto w = tolva->newWindow();
            w->setLayout(layouts()[size_t(rng.below(int64_t(layouts().size())))]);
            // Values such as 100/3 have no short decimal form, so they show whether column widths
            // pass through JSON unchanged.
            if (rng.chance(0.5)) w->cols = {float(rng.below(1000)) / 7.0F, 100.0F / 3.0F};
            w->side = SidePanel(rng.below(3));
            for (auto& g : w->groups) {
                int tabs = int(rng.below(4));
                for (int ti = 0; ti < tabs; ++ti) {
                    std::string path =
                        rng.chance(0.3) ? "" : rng.pick(std::span<const std::string>(onDisk));
                    // A file already open in this window becomes an untitled tab instead, so a
                    // path occurs at most once per window.
                    if (!path.empty() && w->docAt(path)) path.clear();
                    auto d =
                        newDocWithStamp(path, path.empty() ? "" : testing::readAll(path), Stamp{});
                    // Restoring sets the encoding the file was decoded in, so the saved model must
                    // carry one too for the descriptions to agree.
                    if (!path.empty()) d->enc = &utf8Encoding();
                    if (path.empty() || rng.chance(0.6)) d->state.Document->Set(randomText(rng));
                    if (rng.chance(0.3)) {
                        auto& row = lineEndingTable()[size_t(rng.below(3))];
                        d->state.Document->SetLineEnding(row.text);
                        // Kept in step with the buffer's ending, as buildRestoredDoc does.
                        d->crEnding = row.text == "\r";
                    }
                    if (!d->dirty()) {
                        // A clean tab keeps the file's own ending.
                        d->state.Document->SetLineEnding(d->savedEnding);
                        d->crEnding = d->savedEnding == "\r";
                    }
                    d->tabSize = int(rng.below(3)) * 2;
                    d->indent = editor::IndentStyle(rng.below(3));
                    int64_t len = d->state.Document->Len();
                    // The bound is one more than the length so that the end of the text can be
                    // picked. The first position may lie after the second, which covers selections
                    // made backwards.
                    d->state.Select(rng.below(len + 1), rng.below(len + 1));
                    g->docs.push_back(d);
                }
                // Follows the rule restore keeps: -1 for an empty group, else an index within its
                // tabs.
                g->active = g->docs.empty() ? -1 : int(rng.below(int64_t(g->docs.size())));
            }
            w->focusGroup(int(rng.below(int64_t(w->groups.size()))));
        }
        const std::string before = describe(*tolva);
        {
            // This keeper has its own scope because it must be gone before the next one starts:
            // both need the session folder's lock.
            auto k = keeper(h);
            ASSERT_TRUE(k->saveSession());
        }
        // A new model, so whatever the description shows can only have come from the files.
        tolva = newTolva(dir, Settings{});
        restored(h);
        EXPECT_EQ(describe(*tolva), before);
    }
}

}  // namespace restore_test
}  // namespace tolva::app::session
