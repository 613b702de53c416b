// Compares Lines with git's histogram diff on generated file pairs.
//
// What is compared: the hunks of `git diff --no-index --histogram -U0`
// (indent heuristic on) against ours, on texts whose every line ends with a
// line break and where no line occurs more than 64 times, so that both sides
// run the histogram search with the same anchors and the same compaction.
// Files stay small enough that the search never reaches its depth limit,
// where we switch to the Myers search and git does not.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "base/random_testing.h"
#include "diff/lines.h"
#include "diff/testing.h"

namespace tolva::diff {
namespace {

// The hunks of git's -U0 output, from its "@@ -a,b +c,d @@" lines.
std::vector<Hunk> hunksOf(const std::string& patch) {
    std::vector<Hunk> hunks;
    std::istringstream lines(patch);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("@@ -")) continue;
        std::istringstream fields(line.substr(4));
        auto side = [&](char sign) {
            int64_t start = 0, count = 1;
            fields >> start;
            if (fields.peek() == ',') {
                fields.get();
                fields >> count;
            }
            fields.ignore(2);  // " +" or " @"
            (void)sign;
            const int64_t first = count == 0 ? start : start - 1;
            return std::pair{first, first + count};
        };
        const auto [a0, a1] = side('-');
        const auto [b0, b1] = side('+');
        hunks.push_back(Hunk{a0, a1, b0, b1});
    }
    return hunks;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Code-like lines with indentation and blank lines, so that the indent
// heuristic has choices to make.
std::vector<std::string> vocabulary() {
    std::vector<std::string> words;
    const char* bodies[] = {"x = 1;", "y = f(x);", "return y;", "}", "{", "if (x) {", "call();"};
    for (int depth = 0; depth < 3; ++depth) {
        for (const char* body : bodies)
            words.push_back(std::string(depth * 4, ' ') + body);
    }
    words.push_back("");
    words.push_back("");
    words.push_back("\t// comment");
    return words;
}

std::vector<std::string> generate(std::mt19937& rng, size_t n, std::map<std::string, int>& uses) {
    static const std::vector<std::string> words = vocabulary();
    std::vector<std::string> out;
    while (out.size() < n) {
        std::string line = words[rng() % words.size()];
        if (rng() % 4 == 0) line += " // " + std::to_string(rng() % 1000);
        if (uses[line] >= 60) continue;
        ++uses[line];
        out.push_back(line);
    }
    return out;
}

TEST(LinesGit, HistogramDiffAgreesWithGit) {
    const testing::TempDir dir;
    for (uint64_t seed : tolva::testing::seeds(2024, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(seed);
        int compared = 0;
        for (int round = 0; round < 60; ++round) {
            std::map<std::string, int> uses;
            const std::vector<std::string> a = generate(rng, 40 + rng() % 160, uses);
            std::vector<std::string> b = a;
            for (int k = 0, edits = 1 + static_cast<int>(rng() % 12); k < edits; ++k) {
                const size_t at = rng() % (b.size() + 1);
                const int kind = static_cast<int>(rng() % 3);
                if (kind == 0 && at < b.size()) {
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                            b.begin() + static_cast<std::ptrdiff_t>(
                                            std::min(b.size(), at + 1 + rng() % 4)));
                } else {
                    const std::vector<std::string> more = generate(rng, 1 + rng() % 6, uses);
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
                    if (kind == 2 && at + more.size() < b.size()) {
                        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at + more.size()));
                    }
                }
            }
            std::map<std::string, int> inB;
            bool tooMany = false;
            for (const std::string& line : b)
                tooMany |= ++inB[line] > 64;
            if (tooMany) continue;
            SCOPED_TRACE(::testing::Message() << "round " << round);
            dir.write("a", joined(a));
            dir.write("b", joined(b));
            const testing::RunResult git = testing::git(
                dir.path(), {"diff", "--no-index", "--no-color", "--histogram", "-U0", "a", "b"});
            EXPECT_EQ(Lines(std::span<const std::string>(a), std::span<const std::string>(b)),
                      hunksOf(git.out));
            ++compared;
        }
        EXPECT_GT(compared, 40);
    }
}

}  // namespace
}  // namespace tolva::diff
