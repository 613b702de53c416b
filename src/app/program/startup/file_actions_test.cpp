/*
 * Runs file actions on documents of a fake workspace and checks the text, line ending and
 * indentation they leave behind. The table cases need no file on disk, while the reopen test
 * writes a real one because reopening reads it. The reopen steps share one document and build on
 * each other: a refused encoding, an accepted one, then a refusal because of an edit.
 */
#include "app/program/startup/file_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/model/files/line_endings.h"
#include "app/model/workspace/workspace_testing.h"

namespace tolva::app {
namespace {

namespace fs = std::filesystem;

// Returns a reference into the table, so callers may keep its address. An unknown name fails the
// test but still yields a usable row.
const LineEnding& ending(std::string_view typ) {
    for (const LineEnding& e : lineEndingTable())
        if (e.typ == typ) return e;
    ADD_FAILURE() << typ;
    return lineEndingTable().front();
}

TEST(FileActions, LineEndingAndIndentationActOnTheDocument) {
    fake::Workspace ws;
    ws.w->set->TabSize = 4;
    struct Case {
        const char* name;
        std::string text;
        FileAction action;
        std::string wantText;
        IndentStyle wantIndent;
        int wantTabSize;
    };
    // With a width of 4, eight spaces become two tabs and three spaces stay, being less than one
    // stop. The other way, a space and a tab become four spaces, not five, since the tab only
    // fills up to column 4.
    const Case cases[] = {
        {"to tabs", "a\n        b\n   c\n", ConvertIndentation{IndentDirection::toTabs},
         "a\n\t\tb\n   c\n", IndentStyle::tabs, 0},
        {"to spaces", "a\n\tb\n \tc\n", ConvertIndentation{IndentDirection::toSpaces},
         "a\n    b\n    c\n", IndentStyle::spaces, 0},
        {"toggle from spaces", "a\n", ToggleIndentSpaces{}, "a\n", IndentStyle::tabs, 0},
        {"guess", "a\n  b\n    c\n", GuessIndentation{}, "a\n  b\n    c\n", IndentStyle::spaces, 2},
        {"tab size", "a\n", SetTabSize{3}, "a\n", IndentStyle::none, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = ws.open("/nowhere/" + std::string(c.name) + ".txt", c.text);
        // Only the toggle needs a known starting style; the other cases start with none.
        if (std::holds_alternative<ToggleIndentSpaces>(c.action)) d->indent = IndentStyle::spaces;
        runFileAction(*ws.w, *d, c.action);
        EXPECT_EQ(d->state.Document->String(), c.wantText);
        EXPECT_EQ(d->indent, c.wantIndent);
        EXPECT_EQ(d->tabSize, c.wantTabSize);
    }

    // A line ending is the document's until saved: it counts as modified.
    auto d = ws.open("/nowhere/endings.txt", "a\nb\n");
    runFileAction(*ws.w, *d, SetLineEnding{&ending("windows")});
    EXPECT_EQ(d->lineEnding(), "\r\n");
    EXPECT_TRUE(d->dirty());
    runFileAction(*ws.w, *d, SetLineEnding{&ending("cr")});
    EXPECT_TRUE(d->crEnding);
    EXPECT_EQ(d->lineEnding(), "\r");
}

struct ReopenFile : ::testing::Test {
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("tolva-reopen-" + std::to_string(::getpid()));
    fs::path file = dir / "latin.txt";
    void SetUp() override {
        fs::create_directories(dir);
        // Binary mode keeps the bytes as written. The byte E9 is é in Windows 1252 but is not
        // valid UTF-8 before a carriage return.
        std::ofstream(file, std::ios::binary) << "caf\xE9\r\nbar\r\n";
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Without a window the read runs at once, so each outcome is there on return.
TEST_F(ReopenFile, TakesTheTextInTheEncodingOrSaysWhyNot) {
    fake::Workspace ws;
    auto d = ws.open(file.string(), "caf?\nbar\n");
    // The document must count as clean, or the first reopen would be refused for its edits and not
    // for the encoding.
    d->state.Document->MarkSaved();
    d->saved = d->state.Document->Snapshot();
    // The caret starts away from 0, so the later check shows that reopening moved it.
    d->state.Select(5, 5);

    // A file without its mark does not fit a row that begins with one.
    const FileEncoding* utf16 = encodingNamed("UTF-16 LE with BOM");
    ASSERT_NE(utf16, nullptr);
    runFileAction(*ws.w, *d, ReopenWithEncoding{utf16});
    EXPECT_EQ(d->state.Document->String(), "caf?\nbar\n");
    EXPECT_TRUE(ws.w->notice.err);
    EXPECT_NE(ws.w->notice.text, "");

    const FileEncoding* western = encodingNamed("Western (Windows 1252)");
    ASSERT_NE(western, nullptr);
    runFileAction(*ws.w, *d, ReopenWithEncoding{western});
    EXPECT_EQ(d->state.Document->String(), "caf\xC3\xA9\nbar\n");
    EXPECT_EQ(d->enc, western);
    EXPECT_EQ(d->lineEnding(), "\r\n");
    EXPECT_EQ(d->state.Selection().Head, 0);
    EXPECT_FALSE(d->dirty());

    // A modified document is never replaced.
    d->state.Document->Set("edited\n");
    // Clears the notice left by the first refusal, so the error checked below can only come from
    // this step.
    ws.w->notice = {};
    runFileAction(*ws.w, *d, ReopenWithEncoding{&utf8Encoding()});
    EXPECT_EQ(d->state.Document->String(), "edited\n");
    EXPECT_TRUE(ws.w->notice.err);
}

}  // namespace
}  // namespace tolva::app
