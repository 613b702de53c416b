/*
 * Checks the row layout on hand-made files, without a repository. Small builders make hunks and
 * files, and the results are compared with whole expected lists, so order, line numbers and gap
 * numbers all count. One test covers single files in both layouts, one expanded gaps, and one the
 * complete list with headers, notices and action rows.
 */
#include "app/ui/git_views/commit_rows.h"

#include <gtest/gtest.h>

namespace tolva::app::git {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `DiffRow` and outside the unnamed one below. The kind is cast because a scoped enum has no
// stream output of its own.
void PrintTo(const DiffRow& r, std::ostream* os) {
    *os << "{kind " << int(r.kind) << " file " << r.file << " old " << r.oldLine << " new "
        << r.newLine << " count " << r.count << " gap " << r.gap << "}";
}

namespace {

using Rows = std::vector<DiffRow>;
using K = RowKind;

// The numbers are old start, old count, new start and new count. They are not checked against
// `lines`, so a case must keep them consistent itself.
diff::PatchHunk hunkOf(int64_t os, int64_t ol, int64_t ns, int64_t nl,
                       std::vector<std::string> lines) {
    return {os, ol, ns, nl, "", std::move(lines)};
}

// Just the number of old lines matters to the row walk, which uses it for the trailing gap; their
// text is filler.
CommitFile fileOf(size_t oldLines, std::vector<diff::PatchHunk> hunks, char status = 'M') {
    CommitFile f;
    f.status = status;
    f.path = "f.txt";
    f.oldText.lines.assign(oldLines, "x");
    f.hunks = std::move(hunks);
    return f;
}

Rows rowsOf(const CommitFile& f, bool unified, bool actions = false) {
    Rows rows;
    appendRows(rows, f, 0, unified, actions);
    return rows;
}

TEST(CommitRows, AppendRowsTable) {
    const struct {
        const char* name;
        CommitFile file;
        bool unified;
        Rows rows;
    } cases[] = {
        {"no hunks: one gap over the old text", fileOf(5, {}), false, {{K::gap, 0, 1, 1, 5, 0}}},
        {"no hunks, no old text: nothing", fileOf(0, {}), false, {}},
        {"a hunk at the top has no gap before it",
         fileOf(3, {hunkOf(0, 0, 1, 2, {"+a", "+b"})}),
         false,
         {{K::changed, 0, 0, 1}, {K::changed, 0, 0, 2}, {K::gap, 0, 1, 3, 3, 1}}},
        {"3 deleted, 1 added side by side: 3 rows",
         fileOf(4, {hunkOf(2, 3, 2, 1, {"-a", "-b", "-c", "+d"})}),
         false,
         {{K::gap, 0, 1, 1, 1, 0},
          {K::changed, 0, 2, 2},
          {K::changed, 0, 3, 0},
          {K::changed, 0, 4, 0}}},
        {"3 deleted, 1 added unified: 4 rows, deletions first",
         fileOf(4, {hunkOf(2, 3, 2, 1, {"-a", "-b", "-c", "+d"})}),
         true,
         {{K::gap, 0, 1, 1, 1, 0},
          {K::changed, 0, 2, 0},
          {K::changed, 0, 3, 0},
          {K::changed, 0, 4, 0},
          {K::changed, 0, 0, 2}}},
        {"context between runs, the no-newline marker gives no row",
         fileOf(3, {hunkOf(1, 3, 1, 3, {" a", "-b", "+B", " c", "\\ No newline at end of file"})}),
         true,
         {{K::unchanged, 0, 1, 1},
          {K::changed, 0, 2, 0},
          {K::changed, 0, 0, 2},
          {K::unchanged, 0, 3, 3}}},
        {"a gap between two hunks and after the last",
         fileOf(10, {hunkOf(1, 1, 1, 1, {"-a", "+A"}), hunkOf(5, 1, 5, 2, {" e", "+f"})}),
         false,
         {{K::changed, 0, 1, 1},
          {K::gap, 0, 2, 2, 3, 1},
          {K::unchanged, 0, 5, 5},
          {K::changed, 0, 0, 6},
          {K::gap, 0, 6, 7, 5, 2}}},
        {"deleting every line leaves no trailing gap",
         fileOf(2, {hunkOf(1, 2, 0, 0, {"-a", "-b"})}),
         false,
         {{K::changed, 0, 1, 0}, {K::changed, 0, 2, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsOf(c.file, c.unified), c.rows) << c.name;
}

TEST(CommitRows, AnExpandedGapSurvivesALayoutSwitch) {
    CommitFile f = fileOf(6, {hunkOf(4, 1, 4, 1, {"-d", "+D"})});
    f.shown = {0};
    for (bool unified : {false, true}) {
        const Rows rows = rowsOf(f, unified);
        // Stops the test before the indexing below could run past a list that is too short.
        ASSERT_GE(rows.size(), 4u);
        for (int64_t j = 0; j < 3; j++)
            EXPECT_EQ(rows[size_t(j)], (DiffRow{K::unchanged, 0, 1 + j, 1 + j, 0, 0}));
        EXPECT_EQ(rows.back(), (DiffRow{K::gap, 0, 5, 5, 2, 1}));
    }
}

TEST(CommitRows, BuildRowsHeadersNoticesAndHunkActions) {
    EXPECT_EQ(buildRows({}, false, false), (Rows{{K::message}}));

    std::vector<CommitFile> files;
    files.push_back(fileOf(1, {hunkOf(1, 1, 1, 1, {"-a", "+b"})}));
    // The status '?' keeps this file free of action rows in the worktree list, although it has a
    // hunk.
    files.push_back(fileOf(0, {hunkOf(0, 0, 1, 1, {"+n"})}, '?'));
    files.push_back(fileOf(0, {}));
    files.back().binary = true;
    files.push_back(fileOf(0, {}));
    files.back().unreadable = true;
    // Modified and with a hunk, but folded, so neither its lines nor an action row may appear.
    files.push_back(fileOf(1, {hunkOf(1, 1, 1, 1, {"-a", "+b"})}));
    files.back().folded = true;

    const Rows commit = buildRows(files, false, false);
    EXPECT_EQ(commit, (Rows{{K::message},
                            {K::fileHeader, 0},
                            {K::changed, 0, 1, 1},
                            {K::fileHeader, 1},
                            {K::changed, 1, 0, 1},
                            {K::fileHeader, 2},
                            {K::binary, 2},
                            {K::fileHeader, 3},
                            {K::unreadable, 3},
                            {K::fileHeader, 4}}));
    const Rows worktree = buildRows(files, false, true);
    // Only file 0 is modified, readable and unfolded, and it has one hunk, hence exactly one row
    // more than the commit list.
    ASSERT_EQ(worktree.size(), commit.size() + 1);
    // Index 2 follows the message and the first file header, directly before the hunk's lines.
    EXPECT_EQ(worktree[2], (DiffRow{K::hunkActions, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::count_if(worktree.begin(), worktree.end(),
                            [](const DiffRow& r) { return r.kind == K::hunkActions; }),
              1);
}

}  // namespace
}  // namespace tolva::app::git
