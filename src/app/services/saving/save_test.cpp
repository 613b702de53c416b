/*
 * Runs the save roads against real files in a temporary folder, with the prompts replaced by slots
 * that record the question and keep its callback. A test starts a save, checks the state while the
 * prompt is open, then releases the callback with `answerBox` or `answerPick`. Results are judged
 * both by the raw bytes on disk and by the document's own records, such as its stamp, encoding and
 * saved text.
 */
#include "app/services/saving/save.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

std::string slurp(const std::string& p) {
    // Binary here and in `spit`, so no line ending is translated and the comparisons hold byte for
    // byte.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

const FileEncoding& row(std::string_view name) {
    // The name must be a known one, as the lookup is dereferenced unchecked. Tests compare the
    // addresses of rows, so a reference is returned and not a copy.
    return *encodingNamed(name);
}

// A temporary folder, saving slots that record what they were asked, and a
// window of the fake workspace.
class Saving : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-save-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, which is why it gets the string's
        // own buffer; each test so has a folder to itself.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        SaveSlots& h = ws.services->save;
        // The slots read the fixture's fields when called, so a test may switch `trim` and
        // `newline` on after SetUp.
        h.trimOnSave = [this](const App&) { return trim; };
        h.newlineOnSave = [this](const App&) { return newline; };
        h.showError = [this](App&, std::string title, std::string detail) {
            errors.push_back(title + " | " + detail);
        };
        h.messageBox = [this](App&, platform::ui::widgets::MessageBox box,
                              std::function<void(Result<int>)> answer) {
            boxes.push_back(box);
            pendingBox = std::move(answer);
        };
        h.saveDialog = [this](App&, std::string suggested,
                              std::function<void(std::string)> answer) {
            suggestions.push_back(suggested);
            pendingPick = std::move(answer);
        };
        h.reloadFromDisk = [this](App&, const std::shared_ptr<Doc>& d) { reloaded.push_back(d); };
        // The temporary folder counts as the project, so each successful save into it ends in one
        // of the two counters below.
        h.projectFolders = [this](const App&) { return std::vector<std::string>{dir_.string()}; };
        h.refreshFolders = [this](App&) { ++folderRefreshes; };
        h.readMarks = [this](App&) { ++markReads; };
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Answer the prompt showing; the slot may be set again meanwhile.
    void answerBox(int button) {
        auto answer = std::move(pendingBox);
        answer(button);
    }
    void answerPick(const std::string& chosen) {
        auto answer = std::move(pendingPick);
        answer(chosen);
    }

    // An open document of the file `name` holding `bytes`, read just now.
    std::shared_ptr<Doc> opened(const std::string& name, const std::string& bytes) {
        // The file is written before its stamp is taken, so the document starts out in step with
        // the disk.
        spit(path(name), bytes);
        return ws.w->addDoc(newDocWithStamp(path(name), bytes, stampOf(path(name))));
    }
    static void type(Doc& d, const std::string& text) {
        d.state.ensure();
        const int64_t end = d.state.Document->Len();
        const editor::Edit e{end, end, text};
        d.state.Document->Edit(std::span(&e, 1));
    }
    static std::string textOf(Doc& d) { return d.state.Document->String(); }

    fake::Workspace ws;
    fs::path dir_;
    bool trim = false;
    bool newline = false;
    std::vector<std::string> errors;
    std::vector<platform::ui::widgets::MessageBox> boxes;
    std::function<void(Result<int>)> pendingBox;
    std::vector<std::string> suggestions;
    std::function<void(std::string)> pendingPick;
    std::vector<std::shared_ptr<Doc>> reloaded;
    int folderRefreshes = 0;
    int markReads = 0;
};

TEST(FileBytes, RestoresEndingsAndFallsBackToUTF8) {
    struct Case {
        const char* what;
        std::string text;
        bool cr;
        const FileEncoding* row;
        std::string bytes;
        const FileEncoding* used;
    };
    // Mixed endings must survive unless the document is a CR one, where only the '\n' changes:
    // "a\rb\n" gives "a\rb\r". In the "not in GBK" case the first character alone could be
    // encoded, as the case before shows, but the second cannot, so all seven bytes go out as
    // UTF-8.
    const Case cases[] = {
        {"own endings", "a\r\nb\nc", false, &utf8Encoding(), "a\r\nb\nc", &utf8Encoding()},
        {"CR document", "a\rb\n", true, &utf8Encoding(), "a\rb\r", &utf8Encoding()},
        {"invalid UTF-8 kept", "\xFF\xFEz\x80", false, &utf8Encoding(), "\xFF\xFEz\x80",
         &utf8Encoding()},
        {"GBK", "\xE4\xB8\xAD", false, &row("GBK"), "\xD6\xD0", &row("GBK")},
        {"not in GBK", "\xE4\xB8\xAD\xF0\x9F\x98\x80", false, &row("GBK"),
         "\xE4\xB8\xAD\xF0\x9F\x98\x80", &utf8Encoding()},
        {"mark", "x", false, &row("UTF-8 with BOM"), "\xEF\xBB\xBFx", &row("UTF-8 with BOM")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto buffer = editor::NewBuffer(c.text);
        auto got = fileBytes(buffer->Snapshot(), c.cr, *c.row);
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(got->bytes, c.bytes);
        // Compares addresses, as `writeIn` does to notice the fallback.
        EXPECT_EQ(got->row, c.used);
    }
}

TEST_F(Saving, ACleanSaveWritesAndAModifiedOneBecomesClean) {
    auto d = opened("a.txt", "one\n");
    // With the file gone, its return proves that an unmodified document is written too, and the
    // empty `boxes` below that a missing file raises no question.
    fs::remove(path("a.txt"));
    save(*ws.w, d);
    EXPECT_EQ(slurp(path("a.txt")), "one\n");

    type(*d, "two\n");
    ASSERT_TRUE(d->dirty());
    save(*ws.w, d);
    EXPECT_EQ(slurp(path("a.txt")), "one\ntwo\n");
    EXPECT_FALSE(d->dirty());
    EXPECT_EQ(d->disk, stampOf(path("a.txt")));
    EXPECT_EQ(d->saved.String(), "one\ntwo\n");
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(boxes.empty()) << "a deleted file is written unasked";
}

TEST_F(Saving, AFailedWriteChangesNothingButTheTidying) {
    auto d = opened("a.txt", "x  ");
    // Trimming turns "x  " into "x" before the write is tried, so the failed save still leaves a
    // changed, dirty buffer.
    trim = true;
    const Stamp disk = d->disk;
    fs::remove(path("a.txt"));
    fs::remove_all(dir_);  // the folder is gone: nothing can be written there
    // GBK is passed while `d->enc` is null, so a null afterwards shows that a failed write does
    // not adopt the row.
    auto got = writeIn(*ws.w, d, d->path, row("GBK"));
    fs::create_directory(dir_);
    ASSERT_FALSE(got);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Unable to save a.txt | ", 0), 0u) << errors[0];
    EXPECT_EQ(textOf(*d), "x");
    EXPECT_TRUE(d->dirty());
    EXPECT_EQ(d->saved.String(), "x  ");
    EXPECT_EQ(d->enc, nullptr);
    EXPECT_EQ(d->disk, disk);
}

TEST_F(Saving, TidyingIsOneUndoStepAndLeavesEmptyAndEndedTextsAlone) {
    trim = newline = true;
    struct Case {
        std::string text;
        std::string saved;
    };
    // The first text needs both trimming and a newline; the last is trimmed to nothing and so must
    // not get one.
    const Case cases[] = {{"a  \nb\t", "a\nb\n"}, {"", ""}, {"a\n", "a\n"}, {"  ", ""}};
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string name = "t" + std::to_string(i++);
        auto d = opened(name, c.text);
        save(*ws.w, d);
        EXPECT_EQ(slurp(path(name)), c.saved);
        if (c.saved != c.text) {
            // A single Undo has to bring back the opened text even where trimming and the newline
            // were separate edits. Unchanged texts are left out, having no step to undo.
            ASSERT_TRUE(d->state.Document->Undo());
            EXPECT_EQ(textOf(*d), c.text);
        }
    }
}

TEST_F(Saving, ACharacterTheEncodingLacksSavesAsUTF8AndSaysSo) {
    auto d = opened("g.txt", "");
    d->enc = &row("GBK");
    type(*d, "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    save(*ws.w, d);
    EXPECT_EQ(slurp(path("g.txt")), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // The document moves to the row really used, not the one it had.
    EXPECT_EQ(d->enc, &utf8Encoding());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Saved g.txt as UTF-8 | Not all characters are representable in GBK.");
}

TEST_F(Saving, AFileChangedOnDiskAsksOverwriteReloadOrCancel) {
    for (DiskChoice choice : {DiskChoice::cancel, DiskChoice::reload, DiskChoice::overwrite}) {
        SCOPED_TRACE(int(choice));
        boxes.clear();
        reloaded.clear();
        auto d = opened("c.txt", "mine");
        type(*d, "!");
        // 14 bytes against the 4 that were opened, so the file differs in size and not just in
        // content.
        spit(path("c.txt"), "theirs, longer");
        std::vector<bool> done;
        saveThen(*ws.w, d, utf8Encoding(), [&](bool ok) { done.push_back(ok); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message, "c.txt has changed on disk.");
        EXPECT_EQ(boxes[0].defaultButton, 2);
        EXPECT_EQ(boxes[0].cancelButton, 2);
        EXPECT_EQ(boxes[0].destructive, std::vector<int>{0});
        // A second save while the box is open is refused at once.
        saveThen(*ws.w, d, utf8Encoding(), [&](bool ok) { done.push_back(ok); });
        // This one false comes from the refused second call; the first save is still waiting for
        // its box.
        EXPECT_EQ(done, std::vector<bool>{false});
        EXPECT_EQ(boxes.size(), 1u);

        answerBox(int(choice));
        EXPECT_FALSE(d->prompting);
        const bool overwrite = choice == DiskChoice::overwrite;
        // The second entry is the answered save's own report, true only for Overwrite.
        EXPECT_EQ(done, (std::vector<bool>{false, overwrite}));
        EXPECT_EQ(slurp(path("c.txt")), overwrite ? "mine!" : "theirs, longer");
        EXPECT_EQ(reloaded.size(), choice == DiskChoice::reload ? 1u : 0u);
        // Takes the tab out of the window, so the next round opens the same path as a new
        // document.
        ws.w->take(d);
    }
}

TEST_F(Saving, AnAnswerForADocumentNoWindowHoldsIsDropped) {
    auto d = opened("c.txt", "mine");
    spit(path("c.txt"), "theirs, longer");
    std::vector<bool> done;
    saveThen(*ws.w, d, utf8Encoding(), [&](bool ok) { done.push_back(ok); });
    // The test's own `d` keeps the document alive, so the answer does lock its weak pointer and is
    // dropped because `windowHolding` finds no window.
    ws.w->take(d);
    answerBox(int(DiskChoice::overwrite));
    EXPECT_EQ(done, std::vector<bool>{false});
    EXPECT_EQ(slurp(path("c.txt")), "theirs, longer");
}

TEST_F(Saving, SaveAllWritesOnlyModifiedDocumentsAndShowsEachUntitledInTurn) {
    auto clean = opened("clean.txt", "c");
    // Removed so that any write of the unmodified document would show as a file at the end.
    fs::remove(path("clean.txt"));
    auto first = ws.w->newFile();
    type(*first, "1");
    auto edited = opened("e.txt", "e");
    type(*edited, "!");
    auto second = ws.w->newFile();
    type(*second, "2");

    std::vector<bool> done;
    saveAllThen(*ws.w, [&](bool ok) { done.push_back(ok); });
    // One question only: the walk stops at the first untitled document and has not yet reached
    // e.txt.
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(ws.w->current(), first);
    answerPick("");  // cancelled: the walk goes on
    // Written inside `answerPick`: the cancelled answer re-entered the walk, which saved this file
    // and went on to the next dialog.
    EXPECT_EQ(slurp(path("e.txt")), "e!");
    ASSERT_EQ(suggestions.size(), 2u);
    EXPECT_EQ(ws.w->current(), second);
    EXPECT_TRUE(done.empty());
    answerPick(path("second.txt"));
    EXPECT_EQ(slurp(path("second.txt")), "2");
    EXPECT_EQ(second->path, path("second.txt"));
    EXPECT_FALSE(fs::exists(path("clean.txt")));
    // False although two files were written, because the first dialog was cancelled; it is
    // reported once, after the last answer.
    EXPECT_EQ(done, std::vector<bool>{false});
}

TEST_F(Saving, SaveAsIntoTheProjectRefreshesTheTreeOnlyForANewFile) {
    auto d = ws.w->newFile();
    type(*d, "x");
    saveAs(*ws.w, d);
    answerPick(path("new.cpp"));
    EXPECT_EQ(d->path, path("new.cpp"));
    // The path did not exist before the write, so the folders are read again and the marks are
    // not.
    EXPECT_EQ(folderRefreshes, 1);
    EXPECT_EQ(markReads, 0);
    ASSERT_NE(d->state.Document->Language(), nullptr);

    type(*d, "y");
    save(*ws.w, d);
    EXPECT_EQ(folderRefreshes, 1);
    // The second save finds the file in place, so now the marks are read and the refresh count
    // stays at 1.
    EXPECT_EQ(markReads, 1);
    EXPECT_EQ(slurp(path("new.cpp")), "xy");
}

}  // namespace
}  // namespace tolva::app
