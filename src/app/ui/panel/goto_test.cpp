/*
 * Tests the query parser, base names and caret placement with fixed tables, then the picker's rows
 * over a fake workspace. The fixture keeps one entry cache across its list calls, so a test that
 * replaces the project's files also changes the generation. The ranking test compares the pruned
 * result with a plain scoring of every entry over seeded random paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/fuzzy/rank.h"
#include "app/services/project/project_testing.h"
#include "app/ui/panel/goto_panel.h"
#include "base/random_testing.h"

namespace tolva::app::panel {
namespace {

struct LocCase {
    const char* query;
    const char* file;
    int64_t line;
    int64_t col;
    bool ok;
};

TEST(GotoLoc, Table) {
    // A suffix that is no valid number leaves the whole query as the file, as with "x:+3" or a
    // number beyond 64 bits; 9223372036854775807 is the largest that fits. In "::" nothing stands
    // between the colons, so only the last one is cut off and the file is ":".
    const LocCase cases[] = {
        {"", "", 0, 0, false},
        {"abc", "abc", 0, 0, false},
        {":", "", 0, 0, true},
        {":0", "", 0, 0, true},
        {":25", "", 25, 0, true},
        {":25:", "", 25, 0, true},
        {":25:7", "", 25, 7, true},
        {"main.go:", "main.go", 0, 0, true},
        {"main.go:12", "main.go", 12, 0, true},
        {"main.go:12:3", "main.go", 12, 3, true},
        {"a:b:12", "a:b", 12, 0, true},
        {"x:+3", "x:+3", 0, 0, false},
        {"f: 3", "f: 3", 0, 0, false},
        {"f:99999999999999999999", "f:99999999999999999999", 0, 0, false},
        {"f:9223372036854775807", "f", 9223372036854775807, 0, true},
        {"C:\\x", "C:\\x", 0, 0, false},
        {"::", ":", 0, 0, true},
    };
    for (const LocCase& c : cases) {
        SCOPED_TRACE(c.query);
        const GotoLoc got = parseGotoLoc(c.query);
        EXPECT_EQ(got.file, c.file);
        EXPECT_EQ(got.line, c.line);
        EXPECT_EQ(got.col, c.col);
        EXPECT_EQ(got.ok, c.ok);
    }
    EXPECT_FALSE(parseGotoInt(""));
    EXPECT_FALSE(parseGotoInt("-1"));
    // Leading zeros are plain digits and are accepted.
    EXPECT_EQ(parseGotoInt("007"), 7);
}

TEST(GotoFiles, FastBase) {
    EXPECT_EQ(fastBase("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(fastBase("/a/b/"), "b");
    // A backslash does not separate names, so it stays in the result.
    EXPECT_EQ(fastBase("/a/b\\c"), "b\\c");
    EXPECT_EQ(fastBase("name"), "name");
    EXPECT_EQ(fastBase("///"), "/");
}

TEST(GotoLine, RunesAndClamping) {
    fake::Workspace ws;
    // The literal is split after the two \xff bytes because "a" and "b" are hex digits and would
    // join the escape. The first line has 11 runes in 13 bytes.
    auto d = ws.open("/tmp/tolva-goto/runes.txt",
                     "h\xc3\xa9llo w\xc3\xb6rld\n\xff\xff"
                     "ab\n");
    struct Case {
        int64_t line, col;
        editor::Pos want;
    };
    const Case cases[] = {
        {1, 0, {0, 0}}, {1, 1, {0, 0}},  {1, 3, {0, 3}}, {1, 99, {0, 13}},
        {2, 3, {1, 2}}, {99, 1, {2, 0}}, {2, 5, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << ":" << c.col);
        goToLine(*d, c.line, c.col);
        EXPECT_EQ(d->state.CursorPos(), c.want);
    }
    d->state.Select(1, 2);
    goToLine(*d, 0, 4);
    EXPECT_EQ(d->state.Selection().Anchor, 1);
}

// Members are built in order, and slots and a both need ws to exist first. The asker is null here,
// as no panel is open for these listings.
struct GotoWindow : ::testing::Test {
    fake::Workspace ws;
    project::fake::RecordingSlots slots{*ws.services};
    App& a = *ws.w;
    std::shared_ptr<SymbolFile> sf = std::make_shared<SymbolFile>();
    GotoCache cache;

    Rows list(std::string_view q) { return gotoList(a, q, sf, cache, nullptr); }
    project::Project& proj() { return slots.host(a).proj; }
};

TEST_F(GotoWindow, LineModeRows) {
    EXPECT_FALSE(list(":")) << "no current document";
    auto d = ws.open("/tmp/tolva-goto/lines.txt", "a\nb\nc\n");
    auto rows = list(":");
    ASSERT_TRUE(rows && rows->size() == 1);
    EXPECT_EQ((*rows)[0].label, "Type a line number to go to");
    EXPECT_EQ((*rows)[0].detail, "lines.txt");
    EXPECT_FALSE((*rows)[0].pick);
    rows = list(":12345");
    EXPECT_EQ((*rows)[0].label, "Go to line 12345");
    rows = list(":2:1");
    (*rows)[0].pick();
    EXPECT_EQ(d->state.CursorPos(), (editor::Pos{1, 0}));
}

TEST_F(GotoWindow, RecentlyUsedFirstThenIndexOrderOnceEach) {
    project::fake::TempDir dir;
    proj().folders = {dir.path};
    // More files than kGotoRows, so the size check below also proves the cap.
    for (int i = 0; i < 150; ++i)
        proj().files.push_back(dir.write("f" + std::to_string(i) + ".txt"));
    proj().filesGen = 1;
    // The opening order matters: the document opened last has to be listed first.
    auto older = ws.open(proj().files[7], "x");
    auto newer = ws.open(proj().files[3], "x");
    auto rows = list("");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 100u);
    EXPECT_EQ((*rows)[0].tab.lock(), newer);
    EXPECT_EQ((*rows)[1].tab.lock(), older);
    std::vector<std::string> labels;
    for (const Item& r : *rows)
        labels.push_back(r.label);
    // After the two documents come f0, f1, f2 and then f4, so index 5 shows that f3 was left out.
    EXPECT_EQ(labels[2], "f0.txt");
    EXPECT_EQ(labels[5], "f4.txt") << "f3 is listed once, as its document";
    EXPECT_EQ(std::ranges::count(labels, "f3.txt"), 1);
    const std::string folder(fastBase(dir.path));
    EXPECT_EQ((*rows)[2].detail, folder + "/f0.txt");
}

TEST_F(GotoWindow, AClosedTabsRowOpensItsPath) {
    project::fake::TempDir dir;
    const std::string path = dir.write("gone.txt", "x\ny\n");
    auto d = ws.open(path, "x\ny\n");
    auto rows = list("gone:2");
    ASSERT_TRUE(rows && !rows->empty());
    // A copy of the row holds the document only weakly. Once it is taken from the window and the
    // local pointer is reset, the pick has to go by the path.
    Item row = (*rows)[0];
    a.take(d);
    d.reset();
    row.pick();
    const auto reopened = a.docAt(path);
    ASSERT_TRUE(reopened);
    // The ":2" of the query is kept in the row and applied to the reopened document, as line index
    // 1.
    EXPECT_EQ(reopened->state.CursorPos(), (editor::Pos{1, 0}));
}

// Paths like a project's: folders of words, files with extensions, some
// non-ASCII names.
std::vector<std::string> seededPaths(std::mt19937& rng, int n, bool nonAscii) {
    // The moduli 16 and 6 below are the lengths of these two arrays and must change with them.
    const char* words[] = {"src",  "app",  "panel", "view",  "test", "core", "goto", "file",
                           "main", "util", "docs",  "build", "lib",  "net",  "io",   "ui"};
    const char* exts[] = {".cpp", ".h", ".md", ".txt", ".go", ".json"};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        std::string p = "/proj";
        const int depth = 1 + int(rng() % 4);
        for (int k = 0; k < depth; ++k)
            p += "/" + std::string(words[rng() % 16]);
        p += "/" + std::string(words[rng() % 16]) + std::to_string(rng() % 100);
        // About one path in ten gets a non-ASCII label, which scoreGotoFile sends past the mask
        // and bound checks. With nonAscii false no number is drawn here, so the same seed gives
        // other paths.
        if (nonAscii && rng() % 10 == 0) p += "\xe6\x96\x87\xe4\xbb\xb6";
        p += exts[rng() % 6];
        out.push_back(p);
    }
    return out;
}

TEST_F(GotoWindow, LabelMatchesRankAboveDetailMatchesAndPruningChangesNothing) {
    for (uint64_t seed : tolva::testing::seeds(174, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        proj().folders = {"/proj"};
        proj().files = seededPaths(rng, 3000, true);
        // Without a new generation the cache could take the new list for the old one.
        ++proj().filesGen;
        // The reference stays good for all the queries below, as the file list does not change and
        // the cache is not rebuilt.
        const auto& entries = cache.list(a);
        for (const char* query :
             {"m", "ap", "view", "srcmain", "gofi", "\xe6\x96\x87", "ui/io", "zz"}) {
            SCOPED_TRACE(query);
            const fuzzy::FuzzyQuery q = fuzzy::prepareFuzzyQuery(query);
            auto rows = list(query);
            ASSERT_TRUE(rows);
            // Once a row matches by its detail only, no later row may match by its label.
            bool detailSeen = false;
            for (const Item& r : *rows) {
                const bool byLabel = bool(fuzzy::fuzzy(query, r.label));
                EXPECT_FALSE(detailSeen && byLabel) << r.label;
                detailSeen = detailSeen || !byLabel;
            }
            // The same as scoring every entry and sorting stably.
            std::vector<std::pair<int64_t, std::size_t>> all;
            // With the lowest possible threshold the bound rejects nothing, while the masks still
            // apply.
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (auto s = scoreGotoFile(q, entries[i], std::numeric_limits<int64_t>::min()))
                    all.push_back({*s, i});
            // Equal scores keep their entry order, which the ranker's rows must follow too.
            std::ranges::stable_sort(all, [](auto x, auto y) { return x.first > y.first; });
            // Rows are compared by detail, so a wrong choice among equal labels shows as well.
            ASSERT_EQ(rows->size(), std::min<std::size_t>(all.size(), 100));
            for (std::size_t i = 0; i < rows->size(); ++i)
                EXPECT_EQ((*rows)[i].detail, entries[all[i].second].detail) << i;
        }
    }
}

TEST_F(GotoWindow, ANewIndexKeepsTheSelectedRow) {
    // Opening indexes the folders anew; the index arrives afterwards.
    showGoto(a, "one");
    proj().folders = {"/proj"};
    proj().files = {"/proj/a/one.txt", "/proj/b/one.txt", "/proj/c/one.txt"};
    ++proj().filesGen;
    auto p = windowPanel(a).panel;
    p->refresh();
    movePanel(a, 2);
    // The three labels are all "one.txt", so only the detail tells which row was selected.
    const std::string chosen = p->selected()->detail;
    // The new path goes in front and moves the old rows down by one, so a selection kept by
    // position would land on another file.
    proj().files = {"/proj/0/one.txt", "/proj/a/one.txt", "/proj/b/one.txt", "/proj/c/one.txt"};
    ++proj().filesGen;
    markStale(a);
    p->refresh();
    EXPECT_EQ(p->shown->size(), 4u);
    EXPECT_EQ(p->selected()->detail, chosen);
}

}  // namespace
}  // namespace tolva::app::panel
