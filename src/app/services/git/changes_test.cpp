/*
 * Checks the order, layout, selection and background reading of the Changes panel. Rows are turned
 * into short strings, so a whole layout is compared at once, with section, path, depth and folder
 * in view. The tree order is tested by a table, by a second implementation over random paths, and
 * through the layout, which sorts by prepared keys instead of calling `treeCompare`. The reading
 * tests use real repositories and, for overlapping reads, a substitute reader that starts a newer
 * read from inside an older one.
 */
#include "app/services/git/changes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/services/git/git_testing.h"
#include "base/random_testing.h"

namespace tolva::app::git {
namespace {

using platform::shell::Poster;

// A row as "sec:path@depth", folder rows with "dir=…", headers as "sec:".
std::string shown(const Changes& c, const ChangeRow& r) {
    const ChangeKey key = c.keyOf(r);
    std::string out = std::to_string(static_cast<int>(key.sec)) + ":" + key.path;
    // A header's key has an empty path, so it ends here as "1:" for the staged section or "2:" for
    // the unstaged one.
    if (r.header()) return out;
    out += "@" + std::to_string(r.depth);
    if (!r.dir.empty()) out += " dir=" + r.dir;
    return out;
}

std::vector<std::string> shownRows(const Changes& c) {
    std::vector<std::string> out;
    for (const ChangeRow& r : c.rows)
        out.push_back(shown(c, r));
    return out;
}

std::vector<GitChange> modified(std::vector<std::string> paths) {
    std::vector<GitChange> out;
    for (std::string& p : paths)
        out.push_back({'M', std::move(p), ""});
    return out;
}

TEST(TreeCompare, Order) {
    struct Case {
        std::string_view a, b;
        int want;
    };
    // "src/ab" and "src/a" are both files in one folder, so their names decide; "src/a/x" against
    // "src/ab" is decided earlier, by folder against file. "\xff" after "a" shows that bytes
    // compare as unsigned, and "" counts as one empty file name.
    const Case cases[] = {
        {"a", "a", 0},
        {"a", "b", -1},
        {"b", "a", 1},
        {"a/z/y", "a/c", -1},
        {"a/c", "a/z/y", 1},
        {"src/ab", "src/a", 1},
        {"src/a/x", "src/ab", -1},  // folder before file
        {"src/a/x", "src/ab/x", -1},
        {"a", "a/b", 1},
        {"a/b", "a", -1},
        {"z/x", "a", -1},
        {"B", "a", -1},
        {"\xff", "a", 1},
        {"a/b", "a/b", 0},
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        const int got = treeCompare(c.a, c.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 first.
        EXPECT_EQ((got > 0) - (got < 0), c.want) << c.a << " vs " << c.b;
    }
}

// treeCompare is a strict weak order (so sorting by it is sound) and agrees
// with a model over component lists.
TEST(TreeCompare, IsAnOrderAndAgreesWithAComponentModel) {
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    auto model = [](const std::string& a, const std::string& b) {
        auto parts = [](const std::string& p) {
            // Starting with one empty component gives "" a single component, and each "/" opens
            // another, as `treeCompare` sees them.
            std::vector<std::string> out(1);
            for (char ch : p) {
                if (ch == '/') {
                    out.emplace_back();
                } else {
                    out.back() += ch;
                }
            }
            return out;
        };
        const auto pa = parts(a), pb = parts(b);
        // Each component as (file?, text), compared in that order.
        auto keyed = [](const std::vector<std::string>& p) {
            // False sorts before true, so a folder precedes a file. "a/c" gives (false, a), (true,
            // c) and "a/z/y" gives (false, a), (false, z), (true, y); the second pair decides for
            // "a/z/y".
            std::vector<std::pair<bool, std::string>> out;
            for (size_t i = 0; i < p.size(); i++)
                out.emplace_back(i + 1 == p.size(), p[i]);
            return out;
        };
        const auto ka = keyed(pa), kb = keyed(pb);
        return ka < kb ? -1 : kb < ka ? 1 : 0;
    };
    for (uint64_t seed : tolva::testing::seeds(1, 20)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::vector<std::string> paths;
        // Few letters and an optional "b" make shared folders, equal paths and names that begin
        // one another, such as "a" and "ab", likely.
        for (int i = 0; i < 30; i++) {
            std::string p;
            const int parts = static_cast<int>(rng.between(1, 4));
            for (int k = 0; k < parts; k++)
                p += (k ? "/" : "") + std::string(1, static_cast<char>('a' + rng.between(0, 3))) +
                     (rng.between(0, 1) ? "b" : "");
            paths.push_back(p);
        }
        for (const std::string& a : paths) {
            for (const std::string& b : paths) {
                const int ab = sign(treeCompare(a, b));
                ASSERT_EQ(ab, model(a, b)) << a << " vs " << b;
                // Swapping the arguments must flip the sign; for a path against itself this
                // demands 0.
                ASSERT_EQ(ab, -sign(treeCompare(b, a))) << a << " vs " << b;
                // Transitivity over each triple: if a is not after b and b not after c, a must not
                // be after c. A cycle would make the sort unsound.
                for (const std::string& c : paths) {
                    if (ab <= 0 && sign(treeCompare(b, c)) <= 0) {
                        ASSERT_LE(sign(treeCompare(a, c)), 0) << a << " " << b << " " << c;
                    }
                }
            }
        }
        // The tree layout sorts by prepared keys: its file rows must come in
        // this order, every path once.
        Changes ch;
        listOf(ch.files, Section::Unstaged) = modified(paths);
        ch.layRows(true);
        std::vector<std::string> laid;
        // `changeOf` gives null for headers and folder rows, so only the file rows are collected.
        for (const ChangeRow& r : ch.rows)
            if (const GitChange* change = ch.changeOf(r)) laid.push_back(change->path);
        std::vector<std::string> want = paths;
        std::stable_sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
            return treeCompare(a, b) < 0;
        });
        // Full equality also catches a lost or repeated row: a path drawn twice must be laid out
        // twice.
        ASSERT_EQ(laid, want);
    }
}

TEST(LayRows, FlatAndTree) {
    struct Case {
        const char* name;
        bool tree;
        std::vector<std::string> staged, unstaged;
        std::vector<std::string> want;
    };
    // In "tree", "a/b/x" sorts before "a/c" and brings the rows "a/" and "a/b/"; "a/c" then shares
    // "a" with it and needs no new folder row. In "whole components only", "a" and "ab" share text
    // but no folder, so each gets its own row under "src/". An empty section has no header, hence
    // no rows at all for "nothing".
    const Case cases[] = {
        {"flat keeps git's order",
         false,
         {"b", "a/c"},
         {"x/y"},
         {"1:", "1:b@0", "1:a/c@0", "2:", "2:x/y@0"}},
        {"tree",
         true,
         {"a/c", "a/b/x"},
         {},
         {"1:", "1:a/@0 dir=a", "1:a/b/@1 dir=a/b", "1:a/b/x@2", "1:a/c@1"}},
        {"folders before files",
         true,
         {"a/c", "a/z/y", "top"},
         {},
         {"1:", "1:a/@0 dir=a", "1:a/z/@1 dir=a/z", "1:a/z/y@2", "1:a/c@1", "1:top@0"}},
        {"whole components only",
         true,
         {"src/ab/x", "src/a/y"},
         {},
         {"1:", "1:src/@0 dir=src", "1:src/a/@1 dir=src/a", "1:src/a/y@2", "1:src/ab/@1 dir=src/ab",
          "1:src/ab/x@2"}},
        {"sections start afresh",
         true,
         {"a/x"},
         {"a/y"},
         {"1:", "1:a/@0 dir=a", "1:a/x@1", "2:", "2:a/@0 dir=a", "2:a/y@1"}},
        {"a file and a folder of one name",
         true,
         {"d", "d/x"},
         {},
         {"1:", "1:d/@0 dir=d", "1:d/x@1", "1:d@0"}},
        {"nothing", true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        Changes ch;
        listOf(ch.files, Section::Staged) = modified(c.staged);
        listOf(ch.files, Section::Unstaged) = modified(c.unstaged);
        ch.layRows(c.tree);
        EXPECT_EQ(shownRows(ch), c.want) << c.name;
        // A fresh panel has `dataGen` 0, which the first layout raises to 1 and stamps on the
        // rows.
        EXPECT_EQ(ch.rowsGen, 1u);
        EXPECT_EQ(ch.rowsTree, c.tree);
    }
}

TEST(LayRows, RowsOlderThanTheListsShowNoChange) {
    Changes ch;
    listOf(ch.files, Section::Unstaged) = modified({"a", "b"});
    ch.layRows(false);
    // One header and two files, so index 2 below is the row of "b".
    ASSERT_EQ(ch.rows.size(), 3u);
    EXPECT_EQ(ch.changeOf(ch.rows[2])->path, "b");
    EXPECT_EQ(ch.changeOf(ch.rows[0]), nullptr);
    // New lists arrive before the next layout: an index past them is no row.
    listOf(ch.files, Section::Unstaged) = modified({"a"});
    EXPECT_EQ(ch.changeOf(ch.rows[2]), nullptr);
    EXPECT_EQ(ch.keyOf(ch.rows[2]), (ChangeKey{Section::Unstaged, ""}));
}

TEST(LayRows, CollapsingHidesTheRowsBelowAndKeepsTheirSelection) {
    Changes ch;
    listOf(ch.files, Section::Staged) = modified({"a/b/x", "a/c", "a/b/y", "d"});
    listOf(ch.files, Section::Unstaged) = modified({"a/c"});
    ch.sel = {{Section::Staged, "a/b/x"}, {Section::Staged, "a/c"}};
    ch.ensureRows(true);
    const std::vector<std::string> open = shownRows(ch);

    // Only the rows of "a/b/x" and "a/b/y" go; the folder's own row stays, and "a/c" keeps depth
    // 1. The unstaged "a/" is another key and stays open throughout.
    ch.setClosed({Section::Staged, "a/b/"}, true);
    ch.ensureRows(true);
    EXPECT_EQ(shownRows(ch),
              (std::vector<std::string>{"1:", "1:a/@0 dir=a", "1:a/b/@1 dir=a/b", "1:a/c@1",
                                        "1:d@0", "2:", "2:a/@0 dir=a", "2:a/c@1"}));
    // Closing the outer folder hides the row of "a/b/" but leaves its collapsed mark, which is why
    // both have to be opened again further down.
    ch.setClosed({Section::Staged, "a/"}, true);
    ch.ensureRows(true);
    EXPECT_EQ(shownRows(ch), (std::vector<std::string>{"1:", "1:a/@0 dir=a", "1:d@0",
                                                       "2:", "2:a/@0 dir=a", "2:a/c@1"}));
    EXPECT_EQ(ch.sel.size(), 2u);
    // The selected files have no rows now and are still chosen, since the choice is made from
    // `files` and `sel`.
    EXPECT_EQ(ch.chosen(Section::Staged), modified({"a/b/x", "a/c"}));

    ch.setClosed({Section::Staged, "a/"}, false);
    ch.setClosed({Section::Staged, "a/b/"}, false);
    ch.ensureRows(true);
    EXPECT_EQ(shownRows(ch), open);
    // The flat form shows no folders to collapse.
    ch.setClosed({Section::Staged, "a/"}, true);
    ch.ensureRows(false);
    // Two headers, four staged files and one unstaged file: the collapsed mark on "a/" has no
    // effect in the flat form.
    EXPECT_EQ(ch.rows.size(), 7u);
}

TEST(LayRows, EnsureRowsFollowsDataAndForm) {
    Changes ch;
    listOf(ch.files, Section::Staged) = modified({"a/x"});
    ch.ensureRows(false);
    EXPECT_EQ(ch.rows.size(), 2u);
    // Emptied by hand without touching the generations, so rows that came back would reveal a
    // needless layout.
    ch.rows.clear();
    ch.ensureRows(false);  // nothing changed: kept
    EXPECT_TRUE(ch.rows.empty());
    ch.ensureRows(true);
    EXPECT_EQ(ch.rows.size(), 3u);
    listOf(ch.files, Section::Staged) = modified({"a/x", "b"});
    // Replacing `files` directly goes unnoticed, so the count is raised here as `readChanges` does
    // when it applies a result. The new layout has the header, "a/", "a/x" and "b".
    ch.dataGen++;
    ch.ensureRows(true);
    EXPECT_EQ(ch.rows.size(), 4u);
}

TEST(Chosen, BySelectedRowsAndFolders) {
    struct Case {
        const char* name;
        std::set<ChangeKey> sel;
        Section sec;
        std::vector<std::string> want;
    };
    using enum Section;
    // The "/" at the end tells the kinds of key apart: "a/b/" covers both files in that folder,
    // while "a/b" could only be a file of that name. Overlapping keys, such as "a/" with "a/c",
    // must not yield a change twice, and the result follows the list and not the order of the
    // selection.
    const Case cases[] = {
        {"a file", {{Staged, "a/b/x"}}, Staged, {"a/b/x"}},
        {"other section", {{Unstaged, "a/b/x"}}, Staged, {}},
        {"a folder covers all below it", {{Staged, "a/"}}, Staged, {"a/b/x", "a/c", "a/b/y"}},
        {"an inner folder", {{Staged, "a/b/"}}, Staged, {"a/b/x", "a/b/y"}},
        {"a folder key is not a file prefix", {{Staged, "a/b"}}, Staged, {}},
        {"a header chooses nothing", {{Staged, ""}}, Staged, {}},
        {"in list order, once",
         {{Staged, "top"}, {Staged, "a/"}, {Staged, "a/c"}},
         Staged,
         {"a/b/x", "a/c", "a/b/y", "top"}},
        {"never conflicts", {{Conflicts, "a/c"}, {Conflicts, "a/"}}, Conflicts, {}},
    };
    for (const Case& c : cases) {
        Changes ch;
        const std::vector<std::string> all = {"a/b/x", "a/c", "a/b/y", "top"};
        // The conflicts are filled as well, so their empty result comes from the rule in `chosen`
        // and not from an empty list.
        for (Section s : {Conflicts, Staged, Unstaged})
            listOf(ch.files, s) = modified(all);
        ch.sel = c.sel;
        EXPECT_EQ(ch.chosen(c.sec), modified(c.want)) << c.name;
    }
}

class ReadChangesTest : public testing::GitFixture {};

TEST_F(ReadChangesTest, TheWorktreeReadsThePanelOnlyWhileItShows) {
    const std::string repo = initRepo("r");
    write("r/f", "x\n");
    auto ch = std::make_shared<Changes>();
    std::vector<std::string> reloaded;
    const auto reload = [&](const std::string& root) { reloaded.push_back(root); };
    // The checks look at the panel straight after each call, so these tests rely on a read with an
    // empty `Poster` being finished, continuation included, when the call returns.
    readWorktree(ch, repo, false, Poster(), reload);
    // An unchanged `gen` proves that no read was started for the hidden panel, although its views
    // were reloaded.
    EXPECT_EQ(ch->gen, 0u);
    readWorktree(ch, repo, true, Poster(), reload);
    EXPECT_EQ(listOf(ch->files, Section::Unstaged), (std::vector<GitChange>{{'?', "f", ""}}));
    readWorktree(ch, "", true, Poster(), reload);  // no repository: no views to reload
    EXPECT_EQ(reloaded, (std::vector<std::string>{repo, repo}));
}

TEST_F(ReadChangesTest, ANewRootResetsThePanelAndStaleReadsAreDropped) {
    const std::string repo = initRepo("r");
    write("r/f", "x\n");
    auto ch = std::make_shared<Changes>();
    ch->message = "kept?";
    readChanges(ch, repo, Poster());
    EXPECT_EQ(ch->root, repo);
    EXPECT_EQ(ch->message, "");
    // One reset so far: the panel began with an empty root, so the first read counted as a change
    // of repository.
    EXPECT_EQ(ch->amendGen, 1u);
    EXPECT_EQ(listOf(ch->files, Section::Unstaged), (std::vector<GitChange>{{'?', "f", ""}}));
    EXPECT_EQ(ch->dataGen, 1u);

    // The same root keeps the panel's state.
    ch->message = "draft";
    ch->sel = {{Section::Unstaged, "f"}};
    ch->cur = 1;
    readChanges(ch, repo, Poster());
    EXPECT_EQ(ch->message, "draft");
    EXPECT_EQ(ch->sel.size(), 1u);
    // The second read replaced the lists again, but the root was the same, so message and
    // selection were left alone.
    EXPECT_EQ(ch->dataGen, 2u);

    // A read that a newer one overtakes is dropped.
    StatusRead overtaken = [&](const std::string& root) {
        readChanges(ch, root, Poster(), [](const std::string&) {
            StatusLists l;
            listOf(l, Section::Staged) = {{'A', "newest", ""}};
            return l;
        });
        return StatusLists{};
    };
    readChanges(ch, repo, Poster(), overtaken);
    EXPECT_EQ(listOf(ch->files, Section::Staged), (std::vector<GitChange>{{'A', "newest", ""}}));

    // No repository: reset, nothing read.
    const uint64_t gen = ch->gen;
    readChanges(ch, "", Poster());
    EXPECT_EQ(ch->root, "");
    EXPECT_EQ(ch->files, StatusLists{});
    EXPECT_EQ(ch->cur, -1);
    EXPECT_TRUE(ch->sel.empty());
    EXPECT_EQ(ch->message, "");
    // The second change of root raised this again, while the unchanged `gen` below shows that the
    // reset keeps the count and that an empty root starts no read.
    EXPECT_EQ(ch->amendGen, 2u);
    EXPECT_EQ(ch->gen, gen);
}

}  // namespace
}  // namespace tolva::app::git
