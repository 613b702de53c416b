/*
 * Writes real files into a temporary folder, flattens them through flattenTree and checks the row
 * order, what makes the cache rebuild and which folder listings survive. The fixture's list
 * callback stands between the tree and the project and records a folder in reads only when the
 * project holds no listing for it, so a test can tell a rebuild of the rows from a new listing.
 * Tests change the project's fields directly and ask for the rows again, since that call is where
 * the cache is compared with its inputs.
 */
#include "app/ui/sidebar/tree_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/services/project/exclude.h"
#include "app/services/project/project_testing.h"

namespace tolva::app::sidebar {
namespace {

using project::DirItem;

// A project over a temporary tree whose folder reads are counted: a read is
// a listing asked for that the project has not cached.
struct TreeFixture {
    project::fake::TempDir dir;
    project::fake::Host host;
    TreeCache cache;
    // Copies of the default excludes, so a test can add a pattern to its own fixture without
    // touching the shared lists.
    TreePatterns patterns{
        {project::defaultFolderExcludes().begin(), project::defaultFolderExcludes().end()},
        {project::defaultFileExcludes().begin(), project::defaultFileExcludes().end()}};
    std::vector<std::string> reads;
    ListFolder list = [this](const std::string& folder) -> const std::vector<DirItem>& {
        // This check has to come before shownDirItems, which stores the folder's listing in
        // dirItems; the other way round no read would be recorded.
        if (!host.proj.dirItems.contains(folder)) reads.push_back(folder);
        return project::shownDirItems(host, folder);
    };

    project::Project& p() { return host.proj; }
    const std::vector<TreeRowItem>& rows() { return flattenTree(cache, p(), patterns, list); }
    // Every row as "depth root name", a creation row as "depth root +".
    std::vector<std::string> shape() {
        std::vector<std::string> out;
        for (const TreeRowItem& r : rows())
            out.push_back(std::to_string(r.depth) + " " + std::to_string(r.root) + " " +
                          (r.create ? "+" : r.name));
        return out;
    }
};

TEST(TreeRows, TwoFoldersWithTheSameSubfolderKeepTheirOwnRoots) {
    TreeFixture f;
    f.dir.write("a/sub/x.txt");
    f.dir.write("a/b.txt");
    f.dir.write("a/Z.txt");
    f.dir.write("c/sub/y.txt");
    f.p().folders = {f.dir.at("a"), f.dir.at("c")};
    // This first call also creates the closed flags of both sub folders, which the writes below
    // dereference; for a path not yet in the map, open[...] would give a null pointer.
    EXPECT_EQ(f.shape(), (std::vector<std::string>{"0 0 a", "1 0 sub", "1 0 b.txt", "1 0 Z.txt",
                                                   "0 1 c", "1 1 sub"}))
        << "project folders open, deeper ones closed, folders first";
    *f.p().open[f.dir.at("a/sub")] = true;
    *f.p().open[f.dir.at("c/sub")] = true;
    EXPECT_EQ(f.shape(), (std::vector<std::string>{"0 0 a", "1 0 sub", "2 0 x.txt", "1 0 b.txt",
                                                   "1 0 Z.txt", "0 1 c", "1 1 sub", "2 1 y.txt"}));
    const auto& rows = f.rows();
    EXPECT_EQ(rows[2].parent, f.dir.at("a/sub")) << "a file drops into its folder";
    EXPECT_EQ(rows[1].parent, f.dir.at("a/sub")) << "a folder drops into itself";

    f.p().create = project::Creation{f.dir.at("c/sub"), false, {}, false};
    EXPECT_EQ(f.shape(),
              (std::vector<std::string>{"0 0 a", "1 0 sub", "2 0 x.txt", "1 0 b.txt", "1 0 Z.txt",
                                        "0 1 c", "1 1 sub", "2 1 +", "2 1 y.txt"}))
        << "the creation row comes first in its folder";
    // Row 7 is the creation row: the first project folder takes rows 0 to 4, c is row 5 and its
    // sub is row 6.
    EXPECT_EQ(f.rows()[7].path, creationRowPath(f.dir.at("c/sub")));

    *f.p().open[f.dir.at("a/sub")] = false;
    // Listings are dropped as part of a rebuild, so the rows must be asked for once before
    // dirItems is checked.
    f.rows();
    EXPECT_FALSE(f.p().dirItems.contains(f.dir.at("a/sub"))) << "a hidden folder's listing goes";
    EXPECT_TRUE(f.p().dirItems.contains(f.dir.at("c/sub")));
}

TEST(TreeRows, EachInputOfTheCacheRebuildsAndNothingElseReadsAgain) {
    TreeFixture f;
    f.dir.write("a/sub/x.txt");
    f.dir.write("a/keep.o");
    f.dir.write("b/y.txt");
    f.p().folders = {f.dir.at("a")};
    *f.p().open.emplace(f.dir.at("a/sub"), std::make_shared<bool>(true)).first->second = true;
    // The flag of a/sub is already in the map and true, so the first build goes into it and lists
    // two folders, the parent first.
    f.rows();
    ASSERT_EQ(f.reads, (std::vector<std::string>{f.dir.at("a"), f.dir.at("a/sub")}));

    // What each rebuild reads: only folders never listed or dropped.
    struct Case {
        const char* input;
        std::function<void(TreeFixture&)> change;
        std::vector<std::string> reads;
    };
    // The cases run in order on one fixture and lean on each other: the creation folder case needs
    // the record set just before it, and the flag is closed first so that opening it again finds
    // its listing dropped.
    const Case cases[] = {
        {"generation", [](TreeFixture& f) { ++f.p().treeGen; }, {}},
        {"creation record",
         [](TreeFixture& f) {
             // The record lives inside the project, so the next case changes its folder while its
             // address stays the same; comparing the pointer alone would miss that.
             f.p().create = project::Creation{f.dir.at("a"), true, {}, false};
         },
         {}},
        {"creation folder", [](TreeFixture& f) { f.p().create->dir = f.dir.at("a/sub"); }, {}},
        {"creation gone", [](TreeFixture& f) { f.p().create.reset(); }, {}},
        {"folders",
         [](TreeFixture& f) { f.p().folders.push_back(f.dir.at("b")); },
         {f.dir.at("b")}},
        {"patterns", [](TreeFixture& f) { f.patterns.files.push_back("*.txt"); }, {}},
        {"expansion flag", [](TreeFixture& f) { *f.p().open[f.dir.at("a/sub")] = false; }, {}},
        {"expansion flag back",
         [](TreeFixture& f) { *f.p().open[f.dir.at("a/sub")] = true; },
         {f.dir.at("a/sub")}},
        {"project reset",
         [](TreeFixture& f) {
             // The folder list is carried over the reset, so both project folders are read again.
             // The listing of a/sub is not, because its new flag starts closed.
             const auto folders = f.p().folders;
             f.p().reset();
             f.p().folders = folders;
         },
         {f.dir.at("a"), f.dir.at("b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Fresh before the change, so the staleness found after it comes from this case alone.
        ASSERT_TRUE(treeCacheFresh(f.cache, f.p(), f.patterns));
        f.reads.clear();
        f.rows();
        EXPECT_TRUE(f.reads.empty()) << "a fresh cache lists nothing";
        c.change(f);
        EXPECT_FALSE(treeCacheFresh(f.cache, f.p(), f.patterns));
        f.rows();
        EXPECT_TRUE(treeCacheFresh(f.cache, f.p(), f.patterns));
        // The comparison is exact, so a folder listed without need fails the case just as a missed
        // one does.
        EXPECT_EQ(f.reads, c.reads);
    }
}

TEST(TreeRows, DroppingTheCachesForgetsEveryListing) {
    TreeFixture f;
    f.dir.write("a/x.txt");
    f.p().folders = {f.dir.at("a")};
    f.rows();
    ASSERT_FALSE(f.p().dirItems.empty());
    dropTreeCaches(f.cache, f.p());
    EXPECT_TRUE(f.p().dirItems.empty());
    EXPECT_TRUE(f.p().dirs.empty());
    EXPECT_FALSE(f.cache.valid);
    f.reads.clear();
    f.rows();
    // A rebuild alone would not read the folder again; the entry in reads shows that its listing
    // was really gone.
    EXPECT_EQ(f.reads, (std::vector<std::string>{f.dir.at("a")}));
}

TEST(TreeRows, AnUnreadableFolderShowsEmpty) {
    TreeFixture f;
    f.p().folders = {f.dir.at("missing")};
    // The folder was never created, so it lists nothing, but its own row comes from the project's
    // folder list and stays.
    ASSERT_EQ(f.shape(), (std::vector<std::string>{"0 0 missing"}));
}

}  // namespace
}  // namespace tolva::app::sidebar
