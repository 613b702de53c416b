/*
 * Checks batch object reads at two levels: the public calls against a repository the fixture
 * builds, and the parsers against canned answers. In the first, `rev-parse` supplies the expected
 * names, so they do not come from the code under test. Present, missing and line-breaking requests
 * are mixed in one list, because a reader that loses its place there would hand one object's bytes
 * to another request. Failures are expected as empty entries in a result that keeps one entry per
 * request.
 */
#include "app/services/git/cat_file.h"

#include <gtest/gtest.h>

#include "app/services/git/git_testing.h"

namespace tolva::app::git {

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `GitObject`; inside the unnamed namespace below it would not be found.
void PrintTo(const GitObject& o, std::ostream* os) {
    *os << "{" << o.id << ", \"" << o.text << "\"}";
}

namespace {

class CatFileTest : public testing::GitFixture {};

// A path holding "\n" and a missing request that holds one as well: neither may
// shift the answers after them.
TEST_F(CatFileTest, ReadsEveryAnswerAgainstItsRequest) {
    std::string repo = initRepo("r");
    write("r/a\nb", "x");
    write("r/c", "c\n");
    commitAll(repo, "files");
    auto id = [&](const std::string& request) {
        std::string out = git(repo, {"rev-parse", "--verify", request});
        return out.substr(0, out.find('\n'));
    };
    // The text after the second request's line break resembles an object header. ":c" reads the
    // index, which equals HEAD right after the commit, so the last two requests share one object.
    const std::vector<std::string> requests = {"HEAD:a\nb", "HEAD:gone\nc blob 2", "HEAD:c", ":c"};
    const std::string ab = id("HEAD:a\nb"), c = id("HEAD:c");

    EXPECT_EQ(catObjects(repo, requests),
              (std::vector<GitObject>{{ab, "x"}, {}, {c, "c\n"}, {c, "c\n"}}));
    EXPECT_EQ(catFiles(repo, requests), (std::vector<std::string>{"x", "", "c\n", "c\n"}));
    EXPECT_EQ(catObjectIDs(repo, requests), (std::vector<std::string>{ab, "", c, c}));
    // A missing object has no size at all, which keeps it apart from an existing object of 0
    // bytes.
    EXPECT_EQ(catObjectSizes(repo, requests),
              (std::vector<std::optional<int64_t>>{1, std::nullopt, 2, 2}));
}

TEST_F(CatFileTest, NoRequestsOrNoRepositoryGiveEmptyAnswers) {
    EXPECT_TRUE(catObjects(root(), {}).empty());
    EXPECT_TRUE(catObjectIDs(root(), {}).empty());
    const std::vector<std::string> requests = {"HEAD:a", "HEAD:b"};
    // The vector of two empty objects also pins the length: a failed process still yields one
    // entry per request.
    EXPECT_EQ(catObjects(path("nowhere"), requests), std::vector<GitObject>(2));
    EXPECT_EQ(catObjectIDs(path("nowhere"), requests), std::vector<std::string>(2));
    EXPECT_EQ(catObjectSizes(path("nowhere"), requests), std::vector<std::optional<int64_t>>(2));
}

// Canned answers: a header line that is not "<name> <type> <size>" leaves its
// own object empty; a size that cannot be read leaves it and every later one
// empty. Never another request's bytes.
TEST(CatFileParseTest, BatchAnswers) {
    const std::vector<std::string> requests = {"s1", "s2\nid blob 1", "s3"};
    struct Case {
        const char* name;
        std::string answer;
        std::vector<GitObject> objects;
    };
    // In "size past the end", i2 claims 99 bytes where only "q" and a line break remain, so the
    // start of the next answer is unknown and s3 stays empty too. In "double space" only one line
    // is lost and i2 is still read.
    const Case cases[] = {
        {"all there",
         "i1 blob 2\nab\ni2 blob 0\n\ni3 tree 3\na\nb\n",
         {{"i1", "ab"}, {"i2", ""}, {"i3", "a\nb"}}},
        {"missing request with a line break",
         "i1 blob 1\na\ns2\nid blob 1 missing\ni3 blob 1\nz\n",
         {{"i1", "a"}, {}, {"i3", "z"}}},
        {"ambiguous", "s1 ambiguous\ni2 blob 1\nq\ni3 blob 1\nz\n", {{}, {"i2", "q"}, {"i3", "z"}}},
        {"a name git printed otherwise",
         "other missing\ni2 blob 1\nq\ni3 blob 1\nz\n",
         {{}, {"i2", "q"}, {"i3", "z"}}},
        {"four fields",
         "i1 blob 1 x\ni2 blob 1\nq\ni3 blob 1\nz\n",
         {{}, {"i2", "q"}, {"i3", "z"}}},
        {"double space", "i1  blob 1\ni2 blob 1\nq\n", {{}, {"i2", "q"}, {}}},
        {"no name", " blob 1\ni2 blob 1\nq\n", {{}, {"i2", "q"}, {}}},
        {"size not a number", "i1 blob -1\ni2 blob 1\nq\n", {{}, {}, {}}},
        {"size past the end", "i1 blob 1\na\ni2 blob 99\nq\n", {{"i1", "a"}, {}, {}}},
        {"no line break after the content", "i1 blob 1\nab", {{}, {}, {}}},
        {"cut short", "i1 blob 1\na\n", {{"i1", "a"}, {}, {}}},
        {"empty", "", {{}, {}, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseBatch(c.answer, requests), c.objects) << c.name;
}

TEST(CatFileParseTest, BatchCheckAnswers) {
    const std::vector<std::string> requests = {"s1", "s2", "s3"};
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> fields;
    };
    // The field of "cut short" lacks its final line break, so "b" may be half a name and is
    // dropped.
    const Case cases[] = {
        {"all there", "a\nb\nc\n", {"a", "b", "c"}},
        {"missing", "a\ns2 missing\nc\n", {"a", "", "c"}},
        {"a space", "a\nb x\nc\n", {"a", "", "c"}},
        {"empty line", "a\n\nc\n", {"a", "", "c"}},
        {"cut short", "a\nb", {"a", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseBatchCheck(c.answer, requests), c.fields) << c.name;
}

}  // namespace
}  // namespace tolva::app::git
