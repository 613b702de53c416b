/*
 * Runs readBases against real repositories and checks which text ends up as each document's base.
 * The first two tests use the fixture's poster and look at the result right after the call; the
 * last holds the continuations in its own queue, so that requests overlap or a document moves
 * before they are applied. Blob, saved text and disk content are mostly made to differ, so the
 * base found tells which source it came from.
 */
#include "app/services/git/bases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/model/files/encodings.h"
#include "app/services/git/git_testing.h"

namespace tolva::app::git {
namespace {

using platform::shell::Poster;
using platform::shell::PostQueue;

class BasesTest : public testing::GitFixture {
protected:
    std::shared_ptr<Doc> open(const std::string& path, std::string text) {
        auto d = newDoc(path, std::move(text));
        return d;
    }
    static std::string baseOf(const Doc& d) {
        return d.state.DiffBase ? d.state.DiffBase->String() : "<none>";
    }
};

// A window's queue the test drains itself, so requests can overlap.
struct HeldWindow {
    std::shared_ptr<PostQueue> queue = std::make_shared<PostQueue>([] {});
    HeldWindow() { queue->windowOpened(1); }
    Poster poster() const { return Poster(queue, 1); }
    // Runs the continuations of `count` requests once they are posted.
    void finish(int count) {
        // The deadline bounds the wait: a request that never posts its continuation ends the loop
        // after 30 seconds instead of hanging the test.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int done = 0; done < count && std::chrono::steady_clock::now() < until;) {
            done += queue->drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_F(BasesTest, IndexOrHeadElseTheSavedText) {
    const std::string repo = initRepo("r");
    write("r/a", "a1\n");
    write("r/b", "b1\n");
    // This name contains a line break, so it would come apart if paths were handed to git one per
    // line.
    write("r/a\nb", "both\n");
    commitAll(repo, "one");
    // From here on the file has three versions: "a1" at HEAD, "a2" in the index, and "a3" on disk
    // and in the document.
    write("r/a", "a2\n");
    git(repo, {"add", "--", "a"});
    write("r/a", "a3\n");
    write("r/new", "untracked\n");
    auto a = open(repo + "/a", "a3\n"), b = open(repo + "/b", "b1\n");
    auto ab = open(repo + "/a\nb", "both\n"), fresh = open(repo + "/new", "untracked\n");
    auto untitled = open("", "x");
    const std::vector<std::shared_ptr<Doc>> docs = {a, b, ab, fresh, untitled};

    readBases(docs, "index", Poster());
    EXPECT_EQ(baseOf(*a), "a2\n");
    EXPECT_EQ(baseOf(*b), "b1\n");
    EXPECT_EQ(baseOf(*ab), "both\n");  // its own blob, not a's or b's
    EXPECT_EQ(baseOf(*fresh), "untracked\n");
    EXPECT_TRUE(fresh->base.empty());
    EXPECT_FALSE(a->base.empty());
    // A document without a path is not read, yet its generation still rises.
    EXPECT_EQ(untitled->baseGen, 1u);

    readBases(docs, "head", Poster());
    EXPECT_EQ(baseOf(*a), "a1\n");

    // The same blob again is not loaded again.
    const uint64_t version = b->state.DiffBase->Version();
    readBases({b}, "head", Poster());
    EXPECT_EQ(b->state.DiffBase->Version(), version);

    // Dropped from the index: back to the saved text.
    git(repo, {"rm", "-q", "-f", "--cached", "--", "a"});
    // With the entry gone from the index the blob id comes back empty. That differs from the id
    // the document holds, so the fallback to the saved text runs.
    readBases({a}, "index", Poster());
    EXPECT_EQ(baseOf(*a), "a3\n");
    EXPECT_TRUE(a->base.empty());
}

TEST_F(BasesTest, LinksEncodingsAndSizes) {
    const std::string repo = initRepo("r"), other = initRepo("other");
    write("other/c", "c1\n");
    commitAll(other, "c");
    std::filesystem::create_symlink(other + "/c", repo + "/link");
    write("r/bom",
          "\xEF\xBB\xBF"
          "marked\n");
    write("r/plain", "no mark\n");
    // Bare CR line ends in the blob must come out as "\n", or every line would differ from the
    // document's text.
    write("r/cr", "one\rtwo\r");
    commitAll(repo, "r");
    // The document says "c2" and the blob "c1", so a base of "c1" can only have come from git.
    auto link = open(repo + "/link", "c2\n");
    auto bom = open(repo + "/bom", "marked\n");
    bom->enc = encodingNamed("UTF-8 with BOM");
    auto plain = open(repo + "/plain", "saved\n");
    plain->enc = encodingNamed("UTF-8 with BOM");  // a blob without the mark does not decode
    auto cr = open(repo + "/cr", "one\ntwo\n");
    readBases({link, bom, plain, cr}, "", Poster());
    EXPECT_EQ(baseOf(*link), "c1\n");  // the repository of the link's target
    EXPECT_EQ(baseOf(*bom), "marked\n");
    EXPECT_EQ(baseOf(*plain), "saved\n");
    EXPECT_EQ(baseOf(*cr), "one\ntwo\n");

    // At most 16 MiB of saved text gets a base, and a blob of at most as much.
    const std::string limit(size_t(kMaxDiffBase), 'x'), over(size_t(kMaxDiffBase) + 1, 'x');
    write("r/big", over);
    write("r/edge", limit);
    commitAll(repo, "big");
    auto big = open(repo + "/big", "small\n");
    auto edge = open(repo + "/edge", "small\n");
    // Only this document is over the limit itself; for "big" it is the blob that is too large,
    // while the saved text is short.
    auto huge = open(repo + "/edge", over);
    readBases({big, edge, huge}, "", Poster());
    EXPECT_EQ(big->state.DiffBase, nullptr);
    ASSERT_NE(edge->state.DiffBase, nullptr);
    EXPECT_EQ(edge->state.DiffBase->Len(), kMaxDiffBase);
    EXPECT_EQ(huge->state.DiffBase, nullptr);
    EXPECT_EQ(huge->baseGen, 1u);
}

TEST_F(BasesTest, OnlyTheNewestRequestOfAnUnmovedDocumentApplies) {
    const std::string repo = initRepo("r");
    write("r/a", "a1\n");
    write("r/b", "b1\n");
    commitAll(repo, "one");
    write("r/a", "a2\n");
    git(repo, {"add", "--", "a"});
    HeldWindow window;
    auto a = open(repo + "/a", "a2\n");
    // Both requests are issued before either is applied. The first noted generation 1, and the
    // document is at 2 by the time the queue is drained, so the HEAD text "a1" must be dropped in
    // whichever order the two arrive.
    readBases({a}, "head", window.poster());
    readBases({a}, "index", window.poster());
    window.finish(2);
    EXPECT_EQ(baseOf(*a), "a2\n");
    EXPECT_EQ(a->baseGen, 2u);

    auto moved = open(repo + "/b", "saved\n");
    readBases({moved}, "", window.poster());
    // The path changes after the request noted it and before its continuation runs, so the blob
    // text "b1" must not be applied.
    moved->path = repo + "/elsewhere";
    window.finish(1);
    EXPECT_EQ(baseOf(*moved), "saved\n");
}

}  // namespace
}  // namespace tolva::app::git
