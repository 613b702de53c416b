/*
 * Checks what a SessionKeeper puts in the session file and when it writes it. The tests change
 * documents in a window, ask the keeper to save, then read the JSON back from disk. saveSession
 * has written the file by the time it returns, while autosave only queues a task on the fixture's
 * writer, so a test must call writer->runAll() before it looks at the file. Later tests cover
 * skipped, merged and failed writes, and how the file is replaced by way of session.json.tmp.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/model/files/encodings.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/services/session/session.h"
#include "app/services/session/session_testing.h"
#include "app/services/slots/services.h"
#include "base/base64.h"

namespace tolva::app::session {
namespace keeper_test {

using nlohmann::json;
using testing::SessionFixture;

struct ModifiedDocument : public ::testing::Test, SessionFixture {};

// Parses without exceptions: damaged JSON comes back as a discarded value and fails the
// expectation here. The file is read afresh on each call, so call it again after another save.
json written(const SessionFixture& f) {
    auto j = json::parse(testing::readAll(f.file()), nullptr, false);
    EXPECT_FALSE(j.is_discarded());
    return j;
}

TEST_F(ModifiedDocument, UntitledIsWrittenWithTextSyntaxEndingAndSelections) {
    auto w = tolva->newWindow();
    auto d = w->addDoc(newDocWithStamp("", "", Stamp{}));
    d->state.Document->Set("one\ntwo");
    d->state.Select(1, 3);
    auto k = keeper();
    ASSERT_TRUE(k->saveSession());
    std::string bytes = testing::readAll(file());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\n');
    // The break inside "one\ntwo" is escaped in JSON, so the only raw newline is the one that ends
    // the file.
    EXPECT_EQ(bytes.find("\n"), bytes.size() - 1) << "compact";
    json doc = written(*this)["windows"][0]["groups"][0]["docs"][0];
    EXPECT_FALSE(doc.contains("path"));
    EXPECT_EQ(doc["text"], "one\ntwo");
    EXPECT_EQ(doc["syntax"], "Plain Text");
    EXPECT_EQ(doc["line_ending"], "unix");
    EXPECT_EQ(doc["sels"], json::parse("[[1,3]]"));
    EXPECT_FALSE(doc.contains("raw"));
    EXPECT_FALSE(doc.contains("tab_size"));
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600U);
}

TEST_F(ModifiedDocument, InvalidUtf8IsWrittenRawOnly) {
    auto w = tolva->newWindow();
    auto d = w->addDoc(newDocWithStamp("/nowhere/a.txt", "x", Stamp{}));
    // Seven bytes. The literal is split because "\xfeb" would be read as a single hex escape that
    // swallows the b.
    d->state.Document->Set(
        std::string("a\xff\xfe"
                    "b\r\nc",
                    7));
    ASSERT_TRUE(keeper()->saveSession());
    json doc = written(*this)["windows"][0]["groups"][0]["docs"][0];
    EXPECT_FALSE(doc.contains("text"));
    // Six bytes, not seven: the document holds "\r\n" as "\n", and the raw form carries that
    // normalized text rather than the original breaks.
    EXPECT_EQ(doc["raw"], base64Encode(std::string("a\xff\xfe"
                                                   "b\nc",
                                                   6)));
    EXPECT_EQ(doc["path"], "/nowhere/a.txt");
}

TEST_F(ModifiedDocument, UnmodifiedHasNoTextNorEnding) {
    auto w = tolva->newWindow();
    auto d = w->addDoc(newDocWithStamp("/nowhere/a.go", "package a\n", Stamp{}));
    d->tabSize = 2;
    d->indent = editor::IndentStyle::tabs;
    // The expectation below reads the name from the same table entry, so the test does not depend
    // on which encoding sits at this index.
    d->enc = &encodingTable()[6];
    ASSERT_TRUE(keeper()->saveSession());
    json doc = written(*this)["windows"][0]["groups"][0]["docs"][0];
    EXPECT_FALSE(doc.contains("text"));
    EXPECT_FALSE(doc.contains("line_ending"));
    EXPECT_EQ(doc["syntax"], "Go");
    EXPECT_EQ(doc["tab_size"], 2);
    EXPECT_EQ(doc["translate_tabs_to_spaces"], false);
    EXPECT_EQ(doc["encoding"], std::string(encodingTable()[6].name));
}

struct FakeView : AttachedView {
    std::string title() const override { return "view"; }
};

TEST_F(ModifiedDocument, SpecialTabsAreLeftOutAndActiveLowered) {
    auto w = tolva->newWindow();
    // The two-column layout has to be set first, as the test then fills groups[0] and groups[1].
    w->setLayout(*layoutNamed("Columns: 2"));
    auto special = [](DocKind k) {
        auto d = newDocWithStamp("", "", Stamp{});
        d->kind = k;
        d->preview = std::make_shared<FakeView>();
        return d;
    };
    auto& g0 = *w->groups[0];
    g0.docs = {special(DocKind::comparison), newDocWithStamp("/x/a.txt", "", Stamp{}),
               special(DocKind::results), newDocWithStamp("/x/b.txt", "", Stamp{})};
    // Points at b.txt. The comparison and results tabs before it are not written, so index 3
    // becomes 3 - 2 = 1 in the file.
    g0.active = 3;
    w->groups[1]->docs = {special(DocKind::preview)};
    w->groups[1]->active = 0;
    ASSERT_TRUE(keeper()->saveSession());
    json groups = written(*this)["windows"][0]["groups"];
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(groups[0]["active"], 1);
    ASSERT_EQ(groups[0]["docs"].size(), 2U);
    EXPECT_EQ(groups[0]["docs"][1]["path"], "/x/b.txt");
    // A group whose tabs were all left out is still written, with an empty list, so the number of
    // groups keeps matching the layout.
    EXPECT_EQ(groups[1]["docs"], json::array());
    EXPECT_EQ(written(*this)["windows"][0]["layout"], "Columns: 2");
}

TEST_F(ModifiedDocument, HugeTextIsLeftOutOfAutosavesButKeptOnQuit) {
    auto w = tolva->newWindow();
    auto d = w->addDoc(newDocWithStamp("", "", Stamp{}));
    // 20 << 20 is 20,971,520 bytes, enough for autosave to drop the text. The line ending goes
    // with it, since that is written only beside an unsaved text.
    d->state.Document->Set(std::string(20 << 20, 'x'));
    auto k = keeper();
    ASSERT_TRUE(k->autosave());
    writer->runAll();
    json doc = written(*this)["windows"][0]["groups"][0]["docs"][0];
    EXPECT_FALSE(doc.contains("text"));
    EXPECT_FALSE(doc.contains("line_ending"));
    ASSERT_TRUE(k->saveSession());
    doc = written(*this)["windows"][0]["groups"][0]["docs"][0];
    EXPECT_EQ(doc["text"].get_ref<const std::string&>().size(), size_t(20 << 20));
}

TEST_F(ModifiedDocument, WithoutDataFolderSavingFailsOnlyWhileSomethingIsModified) {
    auto t = newTolva("", Settings{});
    auto w = t->newWindow();
    auto d = w->addDoc(newDocWithStamp("", "", Stamp{}));
    auto k = SessionKeeper::make(t, slots());
    // Nothing is modified yet, so there is no text to lose and saving without a folder counts as
    // success. The same keeper fails once the document holds unsaved text.
    EXPECT_TRUE(k->saveSession());
    d->state.Document->Set("unsaved");
    auto r = k->saveSession();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "no data folder to keep the open files in");
}

// --- the writer ---

struct Writer : public ::testing::Test, SessionFixture {
    // Members are initialized in declaration order after the base classes: the window needs the
    // fixture's tolva, and the document needs the window. Keep this order.
    std::shared_ptr<App> w = tolva->newWindow();
    std::shared_ptr<Doc> d = w->addDoc(newDocWithStamp("", "", Stamp{}));
    std::shared_ptr<SessionKeeper> k = keeper();

    // Gives "" when the document was written without a text, so "" does not mean that the file is
    // missing.
    std::string text() {
        return written(*this)["windows"][0]["groups"][0]["docs"][0].value("text", "");
    }
};

TEST_F(Writer, OnlyKeyedChangesWrite) {
    EXPECT_TRUE(k->autosave()) << "the first tick has no baseline";
    writer->runAll();
    ASSERT_TRUE(std::filesystem::exists(file()));
    // With the file removed, its return proves that a new write took place.
    std::filesystem::remove(file());
    d->state.Document->Set("abc");
    d->state.Select(0, 0);
    ASSERT_TRUE(k->autosave());
    writer->runAll();
    EXPECT_EQ(text(), "abc");
    std::filesystem::remove(file());
    // Caret moves, window bounds and project data are not in the key.
    d->state.Select(1, 2);
    w->bounds = {5, 5, 100, 100};
    EXPECT_FALSE(k->autosave());
    EXPECT_TRUE(writer->tasks.empty());
    EXPECT_FALSE(std::filesystem::exists(file()));
    // Select(1, 2) covers the "b" of "abc", so the insertion replaces it and gives "adc".
    d->state.Insert("d");
    EXPECT_TRUE(k->autosave());
    writer->runAll();
    EXPECT_EQ(text(), "adc");
}

TEST_F(Writer, TwoCapturesBeforeTheWriterRunsWriteOnceTheNewer) {
    d->state.Document->Set("first");
    ASSERT_TRUE(k->autosave());
    d->state.Document->Set("second");
    ASSERT_TRUE(k->autosave());
    ASSERT_EQ(writer->tasks.size(), 1U) << "one writer task at a time";
    writer->runAll();
    EXPECT_EQ(text(), "second");
    std::filesystem::remove(file());
    // The key now stands for the second capture, which was the one written, so an unchanged
    // session queues nothing.
    EXPECT_FALSE(k->autosave());
    EXPECT_TRUE(writer->tasks.empty());
}

TEST_F(Writer, AnOlderGenerationIsSkipped) {
    d->state.Document->Set("old");
    // Taken before saveSession draws its own, later generation. The late write below then reports
    // success but leaves the newer file in place.
    uint64_t older = k->nextGen();
    Session oldCapture = k->sessionFor(false);
    d->state.Document->Set("new");
    ASSERT_TRUE(k->saveSession());
    ASSERT_TRUE(k->writeSession(older, std::move(oldCapture)));
    EXPECT_EQ(text(), "new");
}

TEST_F(Writer, AFailedWriteIsRetriedOnTheNextTick) {
    ASSERT_TRUE(k->saveSession());
    d->state.Document->Set("kept");
    // The temporary cannot be made: a folder stands in its place.
    const std::string temp = dir + "/session.json.tmp/inside";
    // The inner folder makes the one at the temporary's path non-empty, so a plain unlink or rmdir
    // cannot clear it away.
    std::filesystem::create_directories(temp);
    // True means only that a write was queued. The failure happens later, inside the writer's
    // task.
    ASSERT_TRUE(k->autosave());
    writer->runAll();
    EXPECT_EQ(text(), "");
    std::filesystem::remove_all(dir + "/session.json.tmp");
    ASSERT_TRUE(k->autosave()) << "the failure reset the key";
    writer->runAll();
    EXPECT_EQ(text(), "kept");
}

TEST_F(Writer, QuittingStopsAutosave) {
    d->state.Document->Set("x");
    // The changed text would otherwise be due for a write, so the refusal comes from this flag.
    tolva->quitting = true;
    EXPECT_FALSE(k->autosave());
}

// --- the file ---

TEST_F(Writer, AStaleTemporaryOrALinkThereIsNeverUsed) {
    d->state.Document->Set("text");
    std::filesystem::create_directories(dir);
    const std::string temp = dir + "/session.json.tmp";
    testing::writeAll(temp, "stale");
    ::chmod(temp.c_str(), 0644);
    ASSERT_TRUE(k->saveSession());
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The stale temporary had mode 0644, so 0600 shows that its permissions were not carried over.
    EXPECT_EQ(st.st_mode & 0777, 0600U);
    EXPECT_FALSE(std::filesystem::exists(temp));

    const std::string target = folder("target");
    testing::writeAll(target, "untouched");
    ::chmod(target.c_str(), 0644);
    ASSERT_EQ(::symlink(target.c_str(), temp.c_str()), 0);
    d->state.Insert("!");
    ASSERT_TRUE(k->saveSession());
    EXPECT_EQ(testing::readAll(target), "untouched");
    // lstat does not follow links, so a symlink renamed into place would be seen here as a link
    // and not as a regular file.
    ASSERT_EQ(::lstat(file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600U);
    EXPECT_FALSE(std::filesystem::exists(temp));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644U);
}

TEST_F(Writer, AFolderNamedLikeTheFileIsLeftAlone) {
    d->state.Document->Set("text");
    std::filesystem::create_directories(file() + "/inside");
    EXPECT_FALSE(k->saveSession());
    EXPECT_TRUE(std::filesystem::is_directory(file() + "/inside"));
    // The failed save also removes its temporary.
    EXPECT_FALSE(std::filesystem::exists(dir + "/session.json.tmp"));
}

TEST_F(Writer, AFailedWriteKeepsThePreviousFile) {
    d->state.Document->Set("before");
    ASSERT_TRUE(k->saveSession());
    const std::string before = testing::readAll(file());
    ::chmod(dir.c_str(), 0500);
    // The folder is read-only at this point, so no temporary can be created in it. The mode is
    // restored before any check or skip can leave the test early.
    d->state.Document->Set("after");
    auto r = k->saveSession();
    ::chmod(dir.c_str(), 0755);
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into a read-only folder";
    EXPECT_FALSE(r);
    EXPECT_EQ(testing::readAll(file()), before);
}

}  // namespace keeper_test
}  // namespace tolva::app::session
