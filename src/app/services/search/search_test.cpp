/*
 * Drives a whole Search in a fake window over real temporary files: finding into the results tab,
 * opening and stepping through hits, and replacing in documents. The fixture installs recording
 * operations, so notices can be read back from a log in the order they were given. Tests set the
 * fields of `fif` as the bar would, start the action and inspect the tab or documents directly
 * afterwards. Replacements are answered through the `ask` hook, where 0 confirms and 1 cancels.
 */
#include "app/services/search/search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/messages.h"
#include "app/model/files/encodings.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/project/exclude.h"
#include "app/services/project/project_testing.h"
#include "app/services/saving/save.h"
#include "editor/editor.h"

namespace tolva::app::search {
namespace {

using project::fake::TempDir;

// Writes notices into the notes the recording shell already uses, so a test can compare the last
// log entry with "notify " and the message.
class NoticeShell : public fake::RecordingShell {
public:
    using RecordingShell::RecordingShell;
    void notify(std::string_view text) override { notes_->note("notify", text); }
};

struct NoticeOps : fake::RecordingOps {
    // The new shell shares this object's notes; with notes of its own, its notices would be
    // missing from `log`.
    NoticeOps() { shell = std::make_shared<NoticeShell>(notes); }
};

// Binary mode keeps line endings and byte order marks exactly as they are on disk.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Members are built in declaration order, so `ws` must stay above `s`, which is constructed from
// its window.
struct SearchFixture : ::testing::Test {
    SearchFixture() {
        initPackage();
        ops->install(*ws.w);
        s->knobs.workers = 2;
    }
    std::string text(const std::shared_ptr<Doc>& d) { return d->state.Document->String(); }
    std::shared_ptr<Doc> tab() { return s->fif.tab.lock(); }
    // Needs a find to have made the tab first, as neither the tab nor the cast is checked.
    Results& results() { return *dynamic_cast<Results*>(tab()->results.get()); }
    // Runs a find of `query` in `where`.
    void find(std::string query, std::string where) {
        // Sets only the query and the place. Option toggles keep their values from one find to the
        // next, so a test that turns one on has it on for later finds too.
        s->fif.query = std::move(query);
        s->fif.where = std::move(where);
        s->searchInFiles();
    }

    fake::Workspace ws;
    std::shared_ptr<NoticeOps> ops = std::make_shared<NoticeOps>();
    std::shared_ptr<Search> s = std::make_shared<Search>(ws.w);
    TempDir t;
};

TEST_F(SearchFixture, TheTabShowsTheFormattedOutcome) {
    t.write("a.txt", "one hit\nhit again\n");
    t.write("b/c.txt", "no\n");
    t.write("b/d.txt", "a hit\n");
    s->fif.open = true;
    s->fif.regex = true;
    s->fif.wholeWord = true;
    find("hit", t.path);
    project::Scope scope = project::parseWhere(t.path, {});
    // The same options as set on the bar: regular expression on, case sensitivity off, whole word
    // on. Searching directly and formatting that outcome gives the expected text, so the test
    // checks how Search joins the pieces, not the layout itself.
    const Outcome o =
        searchFiles(CancelToken::never(), *project::FindMatcher::make("hit", true, false, true), {},
                    "", kFindLimit, scope);
    ASSERT_TRUE(tab());
    EXPECT_EQ(text(tab()), formatResults(FindResultsHeader(3, "hit") + " (" + FindRegex() + ", " +
                                             FindWholeWord() + ")",
                                         o.files, o.searched, o.matches)
                               .text);
    EXPECT_FALSE(s->fif.open) << "a find closes the bar";
    EXPECT_EQ(ws.w->current(), tab());
    EXPECT_FALSE(tab()->dirty());
    EXPECT_TRUE(tab()->state.ReadOnly);
    EXPECT_EQ(tab()->kind, DocKind::results);
    EXPECT_EQ(tab()->name(Messages()), FindResults());

    find("again", t.path);
    EXPECT_EQ(ws.w->groups[0]->docs.size(), 1u) << "the tab is reused";
}

TEST_F(SearchFixture, ADroppedRunShowsNothingAndBadInputStartsNothing) {
    t.write("a.txt", "hit\n");
    // Stops the job from inside a worker, before the first read, so the run is already dropped
    // when its outcome is ready. The tab then keeps the line shown while searching.
    s->knobs.beforeRead = [this](const Source&) { s->fif.finding.stop(); };
    find("hit", t.path);
    EXPECT_EQ(text(tab()), FindResultsSearching("hit") + "\n");
    s->knobs.beforeRead = {};

    find("hit", t.path);
    // A good result to compare with: both the bad expression and the empty query must leave it in
    // place.
    const std::string shown = text(tab());
    s->fif.regex = true;
    find("(", t.path);
    EXPECT_EQ(text(tab()), shown);
    EXPECT_EQ(ops->log.back(), "notifyError " + StatusInvalidRegex());
    // The bad expression gives an error notice, while the empty query must add nothing to the log.
    const size_t logged = ops->log.size();
    find("", t.path);
    EXPECT_EQ(text(tab()), shown);
    EXPECT_EQ(ops->log.size(), logged);
    EXPECT_FALSE(s->fif.finding.running());
}

TEST_F(SearchFixture, EnterOnEveryKindOfRowAndSteppingBothWays) {
    const std::string a = t.write("a.txt", "zero\nhit one\ntwo hit\n");
    const std::string b = t.write("b.txt", "hit\n");
    find("hit", t.path);
    ASSERT_EQ(results().hits.size(), 3u);
    // Rows: 0 header, 1 empty, 2 a.txt:, 3 and 4 its hits, 5 empty, 6 b.txt:,
    // 7 its hit, 8 empty, 9 the summary.
    struct Case {
        int64_t row;
        std::string path;
        int64_t line;
    };
    // An empty path marks a row that opens nothing. Heading rows 2 and 6 open the first hit of
    // their file, the same as rows 3 and 7.
    const std::vector<Case> cases = {{0, "", 0}, {1, "", 0}, {2, a, 1}, {3, a, 1}, {4, a, 2},
                                     {5, "", 0}, {6, b, 0},  {7, b, 0}, {9, "", 0}};
    for (const Case& c : cases) {
        // Back to the results tab before each row, since a row that does nothing is recognised by
        // this tab still being current.
        ws.w->show(tab());
        s->openResult(*tab(), c.row);
        const auto cur = ws.w->current();
        if (c.path.empty()) {
            EXPECT_EQ(cur, tab()) << c.row;
            continue;
        }
        EXPECT_EQ(cur->path, c.path) << c.row;
        EXPECT_EQ(cur->state.CursorPos().Line, c.line) << c.row;
        EXPECT_EQ(cur->state.SelectedText(), "hit") << c.row;
    }
    results().at = -1;
    std::vector<int64_t> lines;
    for (int delta : {1, 1, 1, 1, -1, -1}) {
        s->stepResult(delta);
        lines.push_back(ws.w->current()->state.CursorPos().Line);
    }
    EXPECT_EQ(lines, (std::vector<int64_t>{1, 2, 0, 1, 0, 2}));
    results().at = -1;
    s->stepResult(-1);
    EXPECT_EQ(results().at, 2) << "no current hit: back picks the last";
    EXPECT_FALSE(tab()->dirty());
}

TEST_F(SearchFixture, AHitOutlivingItsTextOrDocument) {
    const std::string p = t.write("a.txt", "one\ntwo\nthree hit\n");
    find("hit", t.path);
    std::filesystem::resize_file(p, 6);  // "one\ntw"
    s->openResult(*tab(), 3);
    const auto d = ws.w->current();
    EXPECT_EQ(d->state.CursorPos().Line, 1) << "the last line";
    EXPECT_EQ(d->state.Selection().Start(), d->state.Selection().End())
        << "the columns are kept within the line";

    auto untitled = ws.open("", "a hit");
    find("hit", std::string(project::kOpenFiles));
    ASSERT_EQ(results().hits.size(), 1u) << "the open a.txt holds its shortened text";
    // `untitled` still keeps the document alive here, so the hit's weak pointer has not expired.
    // Opening must therefore check that the window still holds the document.
    ws.w->take(untitled);
    const auto before = ws.w->current();
    s->openResult(*tab(), results().hits.back().row);
    EXPECT_EQ(ws.w->current(), before) << "a closed untitled document opens nothing";
}

// `bytes` is the file before the run, and `saved` is what it must hold once the replaced document
// has been written.
struct ReplaceCase {
    std::string name;
    std::string bytes;
    std::string saved;
};

TEST_F(SearchFixture, ReplaceThenSaveChangesOnlyTheMatches) {
    const std::vector<ReplaceCase> cases = {
        {"utf8.txt", "foo bar\nfoo\n", "qux bar\nqux\n"},
        {"bom.txt",
         "\xEF\xBB\xBF"
         "foo\n",
         "\xEF\xBB\xBF"
         "qux\n"},
        {"utf16.txt",
         std::string("\xFF\xFE"
                     "f\0o\0o\0\n\0",
                     10),
         std::string("\xFF\xFE"
                     "q\0u\0x\0\n\0",
                     10)},
        {"cp1252.txt", "caf\xE9 foo\n", "caf\xE9 qux\n"},
        {"crlf.txt", "foo\r\nfoo\r\n", "qux\r\nqux\r\n"},
        // Opening gives a document one ending, CRLF when any break is one:
        // the LF break is written as CRLF whether or not anything is replaced.
        {"mixed.txt", "foo\r\nbar foo\nfoo", "qux\r\nbar qux\r\nqux"},
        {"bare.txt", "x foo", "x qux"},
    };
    for (const ReplaceCase& c : cases)
        t.write(c.name, c.bytes);
    s->ask = [](platform::ui::widgets::MessageBox box, std::move_only_function<void(int)> answer) {
        // The matches per file are 2, 1, 1, 1, 2, 3 and 1, which makes 11 in 7 files.
        EXPECT_EQ(box.message, DialogReplaceInFiles(11, 7));
        answer(0);
    };
    s->fif.query = "foo";
    s->fif.replace = "qux";
    s->fif.where = t.path;
    s->fif.open = true;
    s->replaceInFiles();
    EXPECT_FALSE(s->fif.open);
    EXPECT_EQ(ops->log.back(), "notify " + StatusReplacedInFiles(11, 7));
    for (const ReplaceCase& c : cases) {
        const std::string p = t.path + "/" + c.name;
        // Replacing leaves each file open as a changed document and writes nothing itself, so the
        // test saves each one to see the final bytes.
        const auto d = ws.w->docAt(p);
        ASSERT_TRUE(d) << c.name;
        EXPECT_TRUE(d->dirty()) << c.name;
        EXPECT_FALSE(d->state.editor) << "no editor is made for a tab not shown: " << c.name;
        EXPECT_EQ(readBytes(p), c.bytes) << "nothing written yet: " << c.name;
        // Saves in the encoding the document was opened with, or UTF-8 when it records none. This
        // is what must bring back the byte order marks and the single E9 byte.
        ASSERT_TRUE(writeIn(*ws.w, d, p, d->enc ? *d->enc : utf8Encoding())) << c.name;
        EXPECT_EQ(readBytes(p), c.saved) << c.name;
    }
}

TEST_F(SearchFixture, ReplaceOptionsUndoAndCancel) {
    struct Case {
        std::string query, replacement;
        bool regex, wholeWord;
        std::string text, want;
    };
    // $1 stands for the group only in a regular expression; in a literal replace it is inserted as
    // typed. Whole-word matching counts the underscore as part of a word, so foo_x stays, while
    // the brackets around foo are boundaries.
    const std::vector<Case> cases = {
        {"f(o)o", "<$1>", true, false, "foo fao\nfoo", "<o> fao\n<o>"},
        {"foo", "<$1>", false, false, "foo", "<$1>"},
        {"foo", "bar", false, true, "foo foobar foo_x xfoo (foo)", "bar foobar foo_x xfoo (bar)"},
    };
    for (const Case& c : cases) {
        auto d = ws.open("", c.text);
        s->ask = [](platform::ui::widgets::MessageBox, std::move_only_function<void(int)> a) {
            a(0);
        };
        s->fif.query = c.query;
        s->fif.replace = c.replacement;
        s->fif.regex = c.regex;
        s->fif.wholeWord = c.wholeWord;
        s->fif.where = std::string(project::kOpenFiles);
        s->replaceInFiles();
        EXPECT_EQ(text(d), c.want) << c.query;
        // The first case replaces two matches, so a single undo restores the text only if both
        // edits form one step.
        d->state.Document->Undo();
        EXPECT_EQ(text(d), c.text) << "one undo restores it: " << c.query;
        // Each case searches the open files, so a document left open would be searched again in
        // the next one.
        ws.w->take(d);
    }
    auto d = ws.open("", "foo");
    s->ask = [](platform::ui::widgets::MessageBox, std::move_only_function<void(int)> a) { a(1); };
    // Clears the whole-word option and the replacement left by the last case.
    s->fif = {};
    s->fif.query = "foo";
    s->fif.where = std::string(project::kOpenFiles);
    const size_t logged = ops->log.size();
    s->replaceInFiles();
    EXPECT_EQ(text(d), "foo") << "Cancel changes nothing";
    EXPECT_EQ(ops->log.size(), logged) << "and says nothing";
}

TEST_F(SearchFixture, AFileChangedBeforeTheAnswerIsReplacedInItsCurrentText) {
    const std::string p = t.write("a.txt", "foo\n");
    s->ask = [&](platform::ui::widgets::MessageBox, std::move_only_function<void(int)> a) {
        // Runs after the search has counted one match and before the answer. The temporary stream
        // closes at the end of this statement, so the new bytes are on disk when the replacement
        // opens the file.
        std::ofstream(p, std::ios::binary) << "foo foo foo\n";
        a(0);
    };
    s->fif.query = "foo";
    s->fif.replace = "x";
    s->fif.where = t.path;
    s->replaceInFiles();
    const auto d = ws.w->docAt(p);
    ASSERT_TRUE(d);
    EXPECT_EQ(text(d), "x x x\n");
    // The notice reports the 3 replacements made in the new text, not the 1 match found by the
    // search.
    EXPECT_EQ(ops->log.back(), "notify " + StatusReplacedInFiles(3, 1));
}

}  // namespace
}  // namespace tolva::app::search
