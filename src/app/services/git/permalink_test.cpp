/*
 * Checks link building on plain strings, and the reading of remotes and files on real
 * repositories. The tests on HostedTest expect code.test as the web host, so addresses on other
 * hosts count as foreign. No test here looks at the pushed flag.
 */
#include "app/services/git/permalink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/git/git_testing.h"
#include "app/services/git/github.h"
#include "app/services/git/hosting.h"

namespace tolva::app::git {
namespace {

class HostedTest : public testing::HostedFixture {};

TEST(PermalinkTest, MarkupExtensions) {
    // The extension comes from the last path component and ignores case: "folder.md/x" has none,
    // and "data.TSV" matches ".tsv".
    const std::vector<std::pair<std::string, bool>> cases = {
        {"README.MD", true},    {"doc/guide.adoc", true}, {"data.TSV", true}, {"notes", false},
        {"folder.md/x", false}, {"main.cpp", false},      {"a.ipynb", true},  {".md", true},
        {"x.md.bak", false},
    };
    for (const auto& [path, want] : cases)
        EXPECT_EQ(isMarkup(path), want) << path;
}

TEST(PermalinkTest, LinkAddresses) {
    const std::string web = "https://code.test/o/n";
    // Lines are 0-based going in and 1-based in the address, so 2 to 2 gives "#L3" without a
    // range.
    EXPECT_EQ(permalinkUrl(web, "abc", "src/main.cpp", 2, 2),
              "https://code.test/o/n/blob/abc/src/main.cpp#L3");
    EXPECT_EQ(permalinkUrl(web, "abc", "a b/c#d.txt", 2, 3),
              "https://code.test/o/n/blob/abc/a%20b/c%23d.txt#L3-L4");
    EXPECT_EQ(permalinkUrl(web, "abc", "docs/README.md", 0, 9),
              "https://code.test/o/n/blob/abc/docs/README.md?plain=1#L1-L10");
}

TEST_F(HostedTest, RemoteUrls) {
    const std::vector<std::string> same = {
        "https://code.test/o/n.git",        "https://code.test/o/n", "https://CODE.test/o/n/",
        "ssh://git@code.test:2222/o/n.git", "git@code.test:o/n.git", "code.test:/o/n",
    };
    for (const auto& url : same)
        EXPECT_EQ(githubWeb(url), "https://code.test/o/n") << url;
    // These fail for different reasons, among them a third path part, another host, a missing
    // repository name, an empty owner, a local path, and a name that is nothing but ".git".
    const std::vector<std::string> refused = {
        "https://code.test/o/n/extra",
        "https://other.test/o/n",
        "git@code.test:o",
        "https://code.test//n",
        "/srv/git/o/n",
        "code.test/o/n",
        "https://code.test/o/.git",
        "",
    };
    for (const auto& url : refused)
        EXPECT_EQ(githubWeb(url), std::nullopt) << url;
    // Escapes already in the remote's address are kept as they are; escaping again would turn
    // "%20" into "%2520".
    EXPECT_EQ(githubWeb("https://code.test/my%20org/a%23b"), "https://code.test/my%20org/a%23b");
}

TEST_F(HostedTest, OriginWinsElseTheFirstRemote) {
    const std::string repo = initRepo("r");
    EXPECT_EQ(githubRepo(repo).web, "");
    git(repo, {"remote", "add", "aaa", "https://code.test/a/first.git"});
    git(repo, {"remote", "add", "local", path("elsewhere")});
    git(repo, {"remote", "add", "origin", "git@code.test:o/n.git"});
    EXPECT_EQ(githubRepo(repo).web, "https://code.test/o/n");
    EXPECT_EQ(githubRepo(repo).remote, "origin");

    const std::string other = initRepo("s");
    git(other, {"remote", "add", "upstream", "https://code.test/u/n.git"});
    git(other, {"remote", "add", "fork", "https://code.test/f/n.git"});
    git(other, {"remote", "add", "origin", "https://other.test/o/n.git"});
    // Here origin is on another host and so is passed over. "fork" wins although "upstream" was
    // added earlier, because the remotes are taken in name order.
    EXPECT_EQ(githubRepo(other).web, "https://code.test/f/n");
    EXPECT_EQ(githubRepo(other).remote, "fork");
}

TEST_F(HostedTest, SymbolicLinksAreResolved) {
    const std::string repo = initRepo("r");
    git(repo, {"remote", "add", "origin", "https://code.test/o/n.git"});
    write("r/deep/real.txt", "x\n");
    const std::string head = commitAll(repo, "one");
    // The link lies outside the repository, so git run in the link's own folder would not find it.
    // The address must carry the target's path, "deep/real.txt", and not the link's name.
    std::filesystem::create_symlink(path("r/deep/real.txt"), path("link.txt"));
    auto read = readPermalink(path("link.txt"), 0, 0);
    ASSERT_TRUE(std::holds_alternative<Permalink>(read));
    EXPECT_EQ(std::get<Permalink>(read).url,
              "https://code.test/o/n/blob/" + head + "/deep/real.txt#L1");
    EXPECT_TRUE(std::get<Permalink>(read).unchanged);
}

}  // namespace
}  // namespace tolva::app::git
