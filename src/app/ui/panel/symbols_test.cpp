/*
 * Exercises the "@" part of go-to queries through the quick panel, with heading lines as symbols.
 * The fixture replaces the symbol services: one lists an open document, another parses text read
 * from disk, and the runner keeps each step in `held` until finish() runs it. A test can thus look
 * at the panel while it loads and choose the order in which reads end. The last test calls
 * readSymbols directly.
 */
#include "app/ui/panel/symbols.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/project/project_testing.h"
#include "app/ui/panel/goto_panel.h"
#include "editor/syntax/languages.h"

namespace tolva::app::panel {
namespace {

// Markdown-like headings: "#" marks, a space, the name.
std::vector<Symbol> headings(std::string_view text) {
    std::vector<Symbol> out;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline gives npos, which the min turns into the end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        const std::size_t marks = line.find_first_not_of('#');
        // npos, from an empty line or one of marks only, is ruled out before indexing. "## Usage"
        // has 2 marks, so its name starts 3 bytes into the line and its level is 2.
        if (marks > 0 && marks != std::string_view::npos && line[marks] == ' ')
            out.push_back(
                {std::string(line.substr(marks + 1)), int64_t(at + marks + 1), int(marks)});
        at = end + 1;
    }
    return out;
}

struct SymbolWindow : ::testing::Test {
    fake::Workspace ws;
    project::fake::RecordingSlots slots{*ws.services};
    std::vector<platform::shell::Step> held;
    App& a = *ws.w;
    project::fake::TempDir dir;

    SymbolWindow() {
        ws.services->symbols.cachedSymbols = [](Doc& d) {
            return headings(d.state.Document->String());
        };
        ws.services->symbols.symbols = [](const editor::Language&, const rope::Text& t) {
            return headings(t.String());
        };
        // Keeps the step instead of running it, so no thread is involved and the panel stays
        // loading until finish().
        ws.services->symbols.run = [this](App&, platform::shell::Step step) {
            held.push_back(std::move(step));
        };
    }

    std::shared_ptr<Panel> show(std::string_view query) {
        showGoto(a, query);
        auto p = windowPanel(a).panel;
        p->refresh();
        return p;
    }
    // Gives an empty vector for "cannot list" too, so tests that need the difference look at
    // `shown`.
    std::vector<std::string> labels(const Panel& p) {
        std::vector<std::string> out;
        if (p.shown)
            for (const Item& i : *p.shown)
                out.push_back(i.label);
        return out;
    }
    // Runs both halves on the test's thread: the read, then the continuation it returns. An index
    // of a read never started throws.
    void finish(std::size_t i) {
        auto then = held.at(i)();
        if (then) then();
    }
};

TEST_F(SymbolWindow, AtAloneListsTheFirstHundredInOrder) {
    std::string text;
    // More than the limit of 100, so the cut shows.
    for (int i = 0; i < 150; ++i)
        text += "# s" + std::to_string(i) + "\n";
    ws.open("/tmp/tolva-sym/many.md", text);
    auto p = show("@");
    ASSERT_EQ(p->shown->size(), 100u);
    EXPECT_EQ(p->shown->front().label, "s0");
    EXPECT_EQ(p->shown->back().label, "s99");
    // Spaces alone count as an empty part, not as a query that would match nothing.
    EXPECT_EQ(labels(*show("@   ")).size(), 100u);
}

TEST_F(SymbolWindow, RankingLowersDeeperHeadingsAndIndentsThem) {
    ws.open("/tmp/tolva-sym/doc.md", "### Setup\n# Setup\n## Other\n");
    EXPECT_EQ(labels(*show("@")), (std::vector<std::string>{"    Setup", "Setup", "  Other"}));
    // The names match equally, so the penalty decides: 0 for level 1 against 4 for level 3, which
    // reverses the order in the text.
    EXPECT_EQ(labels(*show("@setup")), (std::vector<std::string>{"Setup", "    Setup"}));
}

TEST_F(SymbolWindow, PreviewSelectsInTheCurrentDocumentAndEscapeRestores) {
    auto d = ws.open("/tmp/tolva-sym/cur.md", "text\n# Alpha\n# Beta\n");
    // Puts the caret at 1, the place cancelling has to restore.
    d->state.Select(1, 1);
    auto p = show("@");
    // The list opens on "Alpha", so one step down previews "Beta".
    movePanel(a, 1);
    EXPECT_EQ(d->state.SelectedText(), "Beta");
    cancelPanel(a);
    EXPECT_EQ(d->state.Selection().Head, 1);
    p = show("@al");
    pickPanel(a);
    EXPECT_EQ(d->state.SelectedText(), "Alpha");
    EXPECT_EQ(d->state.Cursor(), d->state.Selection().End());
}

TEST_F(SymbolWindow, AnUnopenedFileLoadsOnATaskThenLists) {
    const std::string path = dir.write("notes.md", "# Intro\n## Usage\n");
    slots.host(a).proj.folders = {dir.path};
    slots.host(a).proj.files = {path};
    slots.host(a).proj.filesGen = 1;
    auto p = show("notes@us");
    EXPECT_FALSE(p->shown);
    EXPECT_TRUE(p->loading);
    pickPanel(a);
    EXPECT_TRUE(isOpen(a, p.get())) << "Enter is ignored while loading";
    ASSERT_EQ(held.size(), 1u);
    finish(0);
    // The finished read only marks the panel; the rows come with the refresh below, which finds
    // the buffer stored and starts no new read.
    EXPECT_TRUE(p->stale);
    p->refresh();
    EXPECT_FALSE(p->loading);
    EXPECT_EQ(labels(*p), std::vector<std::string>{"  Usage"});
    pickPanel(a);
    const auto opened = a.docAt(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(a.current(), opened);
    // The pick opened the file and selected the bare name, without the indent of its row.
    EXPECT_EQ(opened->state.SelectedText(), "Usage");
}

TEST_F(SymbolWindow, AResultForAnOlderSourceIsDropped) {
    slots.host(a).proj.folders = {dir.path};
    slots.host(a).proj.files = {dir.write("first.md", "# One\n"),
                                dir.write("second.md", "# Two\n")};
    slots.host(a).proj.filesGen = 1;
    auto p = show("first@");
    // The same panel changes its source, which raises the generation while the first read is still
    // held.
    p->query = "second@";
    p->refresh();
    ASSERT_EQ(held.size(), 2u);
    // The older read ends first. Its generation has passed, so it neither marks the panel nor ends
    // the loading of the second.
    finish(0);
    EXPECT_FALSE(p->stale);
    EXPECT_TRUE(p->loading);
    finish(1);
    p->refresh();
    EXPECT_EQ(labels(*p), std::vector<std::string>{"Two"});
}

TEST_F(SymbolWindow, AReplacedPanelIsNotMarked) {
    slots.host(a).proj.folders = {dir.path};
    slots.host(a).proj.files = {dir.write("late.md", "# Late\n")};
    slots.host(a).proj.filesGen = 1;
    auto first = show("late@");
    auto second = show("late@");
    // The test still holds the first panel, so the task's weak reference to it locks; it is no
    // longer the window's panel, which is why it must stay unmarked.
    finish(0);
    EXPECT_FALSE(first->stale);
}

TEST(ReadSymbols, RefusesWhatIsNotASmallTextFileWithoutBlocking) {
    project::fake::TempDir dir;
    const std::string fifo = dir.path + "/pipe.md";
    // Opening a FIFO with no writer for plain reading blocks, so a careless open would hang here.
    // The .md name gets it past the language check.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.write("big.md", "#");
    // One byte over the limit.
    std::filesystem::resize_file(big, kMaxSymbolFile + 1);
    std::string text = "# ok\n";
    // Exactly at the limit, the largest size accepted.
    text.resize(std::size_t(kMaxSymbolFile), 'a');
    const std::string exact = dir.write("exact.md", text);
    EXPECT_FALSE(readSymbols(fifo));
    EXPECT_FALSE(readSymbols(big));
    EXPECT_FALSE(readSymbols(dir.write("plain.unknownext", "x")));
    // The length is given because a C string would end at the zero byte, leaving just "int", which
    // is plain text.
    EXPECT_FALSE(readSymbols(dir.write("bin.c", std::string("int\0x", 5))));
    EXPECT_FALSE(readSymbols(dir.path + "/missing.md"));
    const auto ok = readSymbols(exact);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Language(), editor::LanguageFor("x.md"));
}

}  // namespace
}  // namespace tolva::app::panel
