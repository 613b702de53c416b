/*
 * Checks the ignore engine first with tables of single lines and rules, then against git itself.
 * The random test builds a repository with ignore files at several levels, asks `git check-ignore`
 * about each file and expects the folder walk to list just the files git does not ignore. The seed
 * decides the names, tree and rules, so a failing case can be built again from it.
 */
#include "app/services/project/ignore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/services/git/git_testing.h"
#include "app/services/project/index.h"
#include "base/random_testing.h"
#include "platform/process/process.h"

namespace tolva::app::project {
namespace {

// A line and the rule expected from it; when `pattern` is empty, the flags are not looked at.
struct ParseCase {
    const char* line;
    // Empty: no rule.
    const char* pattern;
    bool negated;
    bool dirOnly;
    bool nameOnly;
};

TEST(ParseIgnore, Lines) {
    // The escaped rows show that "\" stays in the pattern and is left to the matcher. "x//" and
    // "//y" show that just one trailing slash is removed and that leading ones are kept.
    const ParseCase cases[] = {
        {"# comment", "", false, false, false},   {"", "", false, false, false},
        {"   ", "", false, false, false},         {"foo  ", "foo", false, false, true},
        {"foo\\ ", "foo\\ ", false, false, true}, {"foo\\  ", "foo\\ ", false, false, true},
        {"foo\r", "foo", false, false, true},     {"\\#x", "\\#x", false, false, true},
        {"!x", "x", true, false, true},           {"\\!x", "\\!x", false, false, true},
        {"!", "", false, false, false},           {"/", "", false, false, false},
        {"build/", "build", false, true, true},   {"x//", "x/", false, true, false},
        {"//y", "//y", false, false, false},      {"/out", "/out", false, false, false},
        {"a/b", "a/b", false, false, false},      {"!/a/", "/a", true, true, false},
    };
    for (const auto& c : cases) {
        const auto rules = parseIgnore(c.line);
        if (*c.pattern == '\0') {
            EXPECT_TRUE(rules.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(rules.size(), 1u) << c.line;
        EXPECT_EQ(rules[0].pattern, c.pattern) << c.line;
        EXPECT_EQ(rules[0].negated, c.negated) << c.line;
        EXPECT_EQ(rules[0].dirOnly, c.dirOnly) << c.line;
        EXPECT_EQ(rules[0].nameOnly, c.nameOnly) << c.line;
    }
}

TEST(ParseIgnore, ByteOrderMarkAndLineEnds) {
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // escape "\xBF".
    const auto rules = parseIgnore(
        "\xEF\xBB\xBF"
        "a\r\n#b\nc");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].pattern, "a");
    EXPECT_EQ(rules[1].pattern, "c");
}

// One ignore file placed at /r and the answer expected for one path below it.
struct StackCase {
    const char* rules;
    const char* path;  // below /r
    bool isDir;
    bool ignored;
};

TEST(IgnoreStack, RulesOfOneFile) {
    const StackCase cases[] = {
        {"*.log\n!keep.log", "a.log", false, true},
        {"*.log\n!keep.log", "keep.log", false, false},
        {"*.log\n!keep.log", "d/x.log", false, true},
        {"build/", "build", true, true},
        {"build/", "build", false, false},
        {"/out", "out", true, true},
        {"/out", "a/out", true, false},
        {"out", "a/out", true, true},
        {"a/b", "a/b", false, true},
        {"a/b", "x/a/b", false, false},
        {"**/b", "x/y/b", false, true},
        {"docs/**/*.md", "docs/a.md", false, true},
        {"docs/**/*.md", "docs/x/y/b.md", false, true},
        {"logs/**", "logs", true, false},
        {"logs/**", "logs/a", false, true},
        {"x//", "x", true, false},
        {"//y", "y", false, false},
        {"[!a]", "b", false, true},
        {"[]]", "]", false, true},
        {"foo\\ ", "foo ", false, true},
        {"foo  ", "foo", false, true},
        {"\\#h", "#h", false, true},
        {"\\!n", "!n", false, true},
    };
    for (const auto& c : cases) {
        IgnoreStack stack;
        stack.push("/r", parseIgnore(c.rules));
        EXPECT_EQ(stack.ignored(std::string("/r/") + c.path, c.isDir), c.ignored)
            << c.rules << " : " << c.path;
    }
}

TEST(IgnoreStack, DeeperFileDecidesAndPrunePops) {
    IgnoreStack stack;
    stack.push("/r", parseIgnore("*.c"));
    stack.push("/r/d", parseIgnore("!a.c"));
    // Both layers match "a.c" here; the inner "!a.c" is asked first and decides.
    EXPECT_FALSE(stack.ignored("/r/d/a.c", false));
    EXPECT_TRUE(stack.ignored("/r/a.c", false));
    EXPECT_FALSE(stack.ignored("/r/d", true));  // its own layer is passed over
    // "/r/e/a.c" is not under "/r/d", so that layer goes, while "/r" holds the path and stays.
    stack.prune("/r/e/a.c", 0);
    EXPECT_EQ(stack.depth(), 1u);
    // With the inner layer gone, the same path falls to the outer "*.c".
    EXPECT_TRUE(stack.ignored("/r/d/a.c", false));
    // "/other" is outside "/r" too, but a base of 1 protects the first layer.
    stack.prune("/other", 1);
    EXPECT_EQ(stack.depth(), 1u);
}

// Random ignore files in a real repository; every file the walk lists must be
// one git does not ignore, and every other file one git ignores (itself or a
// folder above it).
class IgnoreAgainstGit : public git::testing::GitFixture {};

// Joins one to four pieces and then adds markers by chance. "/" is in the list three times so that
// patterns with several segments come up more often.
std::string randomPattern(tolva::testing::TestRng& rng) {
    static const char* const kPieces[] = {
        "a",     "b",    "ab",   "c",    "d",           ".c",          "*",   "?",   "**",
        "[a-c]", "[!a]", "[^b]", "[]a]", "[[:alpha:]]", "[[:digit:]]", "\\a", "\\*", "x y",
        "/",     "/",    "/",    "s"};
    std::string line;
    const int64_t n = rng.between(1, 4);
    for (int64_t i = 0; i < n; i++)
        line += rng.pick(std::span<const char* const>(kPieces));
    // The order of these steps matters: with "/" put in front afterwards, "!a" becomes "/!a",
    // where "!" is an ordinary byte.
    if (rng.chance(0.2)) line = "!" + line;
    if (rng.chance(0.15)) line = "/" + line;
    if (rng.chance(0.2)) line += "/";
    if (rng.chance(0.1)) line += "  ";
    // An escaped space after the plain ones above keeps them all, since they no longer end the
    // line.
    if (rng.chance(0.05)) line += "\\ ";
    if (rng.chance(0.05)) line = "\\#" + line;
    if (rng.chance(0.05)) line = "\\!" + line;
    if (rng.chance(0.05)) line = "#" + line;
    if (rng.chance(0.05)) line += "\r";
    return line;
}

// The names include ones that look like syntax, such as "#h", "!n", "a " and "s*", so that escapes
// in the patterns have something to hit.
TEST_F(IgnoreAgainstGit, WalkAgreesWithCheckIgnore) {
    static const char* const kNames[] = {"a", "b",   "ab", "ba", "a.c", "b.c", "d", "dd",
                                         "s", "x y", "#h", "!n", "a ",  "s*",  "]", "c1"};
    int skipped = 0;
    const auto seeds = tolva::testing::seeds(1, 40);
    for (uint64_t seed : seeds) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        const std::string repo = initRepo("r" + std::to_string(seed));
        const std::string work = repo + "/w";
        std::filesystem::create_directories(work);
        std::vector<std::string> dirs = {work};
        std::vector<std::string> files;
        for (int i = 0; i < 40; i++) {
            // This reference is used up before `dirs` grows below, which may move its elements.
            const std::string& parent =
                dirs[static_cast<size_t>(rng.below(static_cast<int64_t>(dirs.size())))];
            const std::string path = parent + "/" + rng.pick(std::span<const char* const>(kNames));
            if (std::filesystem::exists(path)) continue;
            // Counts the slashes of the absolute path, so how deep the tree gets also depends on
            // where the repository lies.
            if (rng.chance(0.35) && std::count(path.begin(), path.end(), '/') < 8) {
                std::filesystem::create_directory(path);
                dirs.push_back(path);
            } else {
                std::ofstream(path).put('x');
                files.push_back(path);
            }
        }
        auto writeRules = [&](const std::string& file) {
            std::ofstream out(file, std::ios::binary);
            const int64_t n = rng.between(1, 6);
            for (int64_t i = 0; i < n; i++)
                out << randomPattern(rng) << "\n";
        };
        // These two files lie above "w", where the walk starts, so it has to find the repository
        // and read them on its own.
        writeRules(repo + "/.git/info/exclude");
        writeRules(repo + "/.gitignore");
        for (const auto& dir : dirs) {
            if (rng.chance(0.5)) writeRules(dir + "/.gitignore");
        }
        // Listed again from disk, because the ignore files were written after the first list was
        // made.
        files.clear();
        for (auto it = std::filesystem::recursive_directory_iterator(work);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (!it->is_directory() && it->path().filename() != ".gitignore")
                files.push_back(it->path().string());
        }
        // Each file's own .gitignore counts as a file too.
        for (auto it = std::filesystem::recursive_directory_iterator(work);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (it->path().filename() == ".gitignore") files.push_back(it->path().string());
        }

        // The walked folder itself is never tested, so a seed whose rules
        // ignore it has nothing to compare: its first record says so.
        std::string input = "w";
        // Added as a character, since a string literal would end at the NUL. With "-z" git reads
        // NUL-terminated paths, so spaces need no quoting.
        input += '\0';
        for (const auto& f : files)
            input += f.substr(repo.size() + 1) + '\0';
        // An empty file stands in for the user's own global excludes, which would otherwise change
        // git's answers.
        std::ofstream(path("noexcludes")).flush();
        const auto outcome = platform::process::run(
            {.argv = {"git", "-C", repo, "-c", "core.excludesFile=" + path("noexcludes"),
                      "check-ignore", "--no-index", "-v", "-n", "--stdin", "-z"},
             .input = input});
        // `check-ignore` exits with 1 when none of the paths is ignored, which is a valid outcome
        // here.
        ASSERT_TRUE(outcome.ok() || outcome.error->message == "exit status 1") << outcome.err;
        std::set<std::string> expected;
        std::vector<std::string> fields;
        std::string_view out = outcome.out;
        while (!out.empty()) {
            const size_t nul = out.find('\0');
            fields.emplace_back(out.substr(0, nul));
            out.remove_prefix(nul == std::string_view::npos ? out.size() : nul + 1);
        }
        // With "-v", "-n" and "-z" git answers each path with four fields: source, line number,
        // pattern and path. Thus 10 files give 44 fields, the extra four being for "w".
        ASSERT_EQ(fields.size() % 4, 0u);
        ASSERT_EQ(fields.size(), 4 * (files.size() + 1)) << outcome.err;
        // Field 2 is the pattern that decided on "w"; one without "!" means that the folder is
        // ignored.
        if (!fields[2].empty() && fields[2].front() != '!') {
            skipped++;
            continue;
        }
        // Starts at 4 to pass over the record of "w".
        for (size_t i = 4; i < fields.size(); i += 4) {
            const std::string& pattern = fields[i + 2];
            // No pattern means that no rule matched, and a leading "!" that the deciding rule
            // un-ignores; either way the file should be listed. An escaped "\!" starts with the
            // backslash and is not mistaken for a negation.
            if (pattern.empty() || pattern.front() == '!')
                expected.insert(repo + "/" + fields[i + 3]);
        }

        std::vector<std::string> listed;
        // No exclude patterns are passed, so differences can only come from the ignore rules.
        walkFolder(work, {}, {}, kIndexCap, listed);
        // As sets, since the order of the walk does not matter here.
        const std::set<std::string> got(listed.begin(), listed.end());
        EXPECT_EQ(got, expected);
        // Prints the rule files of the failing tree, then stops at this seed so that later ones do
        // not bury the output.
        if (got != expected) {
            for (const auto& dir : dirs) {
                std::ifstream in(dir + "/.gitignore");
                if (in)
                    ADD_FAILURE() << dir << "/.gitignore:\n"
                                  << std::string(std::istreambuf_iterator<char>(in), {});
            }
            std::ifstream in(repo + "/.git/info/exclude");
            ADD_FAILURE() << "info/exclude:\n"
                          << std::string(std::istreambuf_iterator<char>(in), {});
            std::ifstream top(repo + "/.gitignore");
            ADD_FAILURE() << "top:\n" << std::string(std::istreambuf_iterator<char>(top), {});
            break;
        }
    }
    // Keeps the test from passing with hardly anything compared: with 40 seeds, 20 may be skipped
    // but not 21.
    EXPECT_LT(skipped, static_cast<int>(seeds.size()) / 2 + 1);
}

}  // namespace
}  // namespace tolva::app::project
