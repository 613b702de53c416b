/*
 * Checks the state cache, the comment test and the text comparison that cache repairs rest on. The
 * random tests hold each result against a plainer one: `stateAt` without a cache, or byte loops
 * over strings. The fixed ones look into the cached states to see which entries were moved rather
 * than tokenized again, and try the borders of `inCommentAt`. Snapshots get their version by hand,
 * since a differing version is what makes the cache repair itself.
 */
#include "app/services/completion/lex_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/services/completion/text_compare.h"
#include "base/random_testing.h"
#include "rope/tree.h"

namespace tolva::app::completion {
namespace {

const editor::Language& lang(std::string_view name) {
    const editor::Language* l = editor::LanguageNamed(name);
    EXPECT_NE(l, nullptr);
    return *l;
}

// No break follows the last line, so the text has as many lines as a non-empty vector has entries.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i)
        s += (i ? "\n" : "") + lines[i];
    return s;
}

TEST(LexCache, RepairsEqualAFullPropagationUnderRandomEdits) {
    for (uint64_t seed : tolva::testing::seeds(30, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        struct Case {
            std::string_view language;
            std::vector<std::string> pool;
        };
        // The pools mix lines that open, close or merely look like multi-line constructs, so that
        // one edit can change the states of many lines below.
        const Case cases[] = {
            {"C",
             {"int x;", "/* open", "close */", "// line /* not", "\"str /* not\"", "a /* b */ c",
              "", "  code();", "'*' /", "\"open", "*/ x /*"}},
            {"Markdown",
             {"# head", "text", "```", "<!-- open", "close -->", "", "    indented", "~~~",
              "`code`", "> quote"}},
        };
        for (const Case& c : cases) {
            const editor::Language& l = lang(c.language);
            std::vector<std::string> lines(300);
            for (std::string& s : lines)
                s = c.pool[rng() % c.pool.size()];
            LexCache cache;
            uint64_t version = 1;
            for (int round = 0; round < 150; ++round) {
                // Replace a few lines by a few others, anywhere.
                const std::size_t at = rng() % (lines.size() + 1);
                const std::size_t drop = std::min<std::size_t>(rng() % 4, lines.size() - at);
                lines.erase(lines.begin() + std::ptrdiff_t(at),
                            lines.begin() + std::ptrdiff_t(at + drop));
                for (int k = int(rng() % 4); k > 0; --k)
                    lines.insert(lines.begin() + std::ptrdiff_t(at), c.pool[rng() % c.pool.size()]);
                if (lines.empty()) lines.push_back("");
                // The version goes up each round, even when the edit changed nothing: the cache
                // compares versions, not texts, to decide on a repair.
                const editor::Snapshot snap(rope::Text(rope::Build(joined(lines))), ++version, {},
                                            nullptr);
                for (int q = 0; q < 3; ++q) {
                    const auto line = int64_t(rng() % lines.size());
                    ASSERT_EQ(stateAt(&cache, snap, l, line), stateAt(nullptr, snap, l, line))
                        << c.language << " round " << round << " line " << line;
                }
            }
        }
    }
}

TEST(LexCache, TheTailIsShiftedAfterAFarEdit) {
    const editor::Language& c = lang("C");
    std::vector<std::string> lines(1000, "int x;");
    const editor::Snapshot before(rope::Text(rope::Build(joined(lines))), 1, {}, nullptr);
    LexCache cache;
    EXPECT_EQ(stateAt(&cache, before, c, 900), stateAt(nullptr, before, c, 900));
    ASSERT_EQ(cache.states.size(), 901u);
    // Marked, so an entry not tokenized again shows.
    cache.states[600] = 77;
    lines.insert(lines.begin() + 10, {"/* two", "lines */"});
    const editor::Snapshot after(rope::Text(rope::Build(joined(lines))), 2, {}, nullptr);
    EXPECT_EQ(stateAt(&cache, after, c, 902), 0u);
    EXPECT_EQ(cache.states.size(), 903u);
    EXPECT_NE(cache.states[11], 0u);
    // Tokenizing this far would have put 0 here; the mark is still there because the walk stopped
    // on reaching agreement just below the insertion.
    EXPECT_EQ(cache.states[602], 77u);
    EXPECT_EQ(cache.snap.Version(), 2u);
    // A language change starts again.
    const editor::Language& go = lang("Go");
    // The snapshot is the same, so it is the language that resets the list; it is then filled from
    // 0 to 3 again.
    stateAt(&cache, after, go, 3);
    EXPECT_EQ(cache.lang, &go);
    EXPECT_EQ(cache.states.size(), 4u);
}

TEST(LexCache, InCommentAt) {
    struct Row {
        std::string_view path;
        std::string_view text;
        editor::Pos at;
        bool want;
    };
    // Columns count the bytes before the caret: in "// note", 0 is still ahead of the slashes and
    // 2 just behind them. A line outside the text is in no comment.
    const Row rows[] = {
        {"a.c", "// note", {0, 0}, false},
        {"a.c", "// note", {0, 2}, true},
        {"a.c", "// note", {0, 5}, true},
        {"a.c", "x // c", {0, 1}, false},
        {"a.c", "/* open\nstill", {1, 0}, true},
        {"a.c", "/* open\nstill", {1, 3}, true},
        {"a.c", "/* a */\nafter", {1, 0}, false},
        {"a.c", "/* a */ b", {0, 8}, false},
        {"a.c", "\"// no\"", {0, 4}, false},
        {"a.c", "x", {5, 0}, false},
        {"a.c", "x", {-1, 0}, false},
        {"a.txt", "// plain", {0, 4}, false},
    };
    for (const Row& r : rows) {
        editor::Buffer b{std::string(r.text)};
        b.SetLanguage(editor::LanguageFor(r.path));
        LexCache cache;
        EXPECT_EQ(inCommentAt(b, r.at, cache), r.want)
            << r.text << " at " << r.at.Line << ":" << r.at.Col;
    }
    // A language without a tokenizer, and a line past 10,000 bytes.
    editor::Language bare;
    editor::Buffer b{"// x"};
    b.SetLanguage(&bare);
    LexCache cache;
    EXPECT_FALSE(inCommentAt(b, {0, 3}, cache));
    editor::Buffer longLine{"// " + std::string(10001, 'x')};
    longLine.SetLanguage(editor::LanguageFor("a.c"));
    // The line has 10004 bytes, over the limit, but the part up to the caret is what is measured:
    // 10000 is still tokenized, 10001 is not.
    EXPECT_TRUE(inCommentAt(longLine, {0, 10000}, cache));
    EXPECT_FALSE(inCommentAt(longLine, {0, 10001}, cache));
}

// Texts cut into leaves at random offsets.
rope::Text pieces(std::string_view s, std::mt19937& rng) {
    // Leaves of 1 to 700 bytes, the last cut short by the end; an empty string leaves the root
    // null. Two texts cut this way seldom have the same borders, so a comparison has to go on
    // across them.
    rope::NodeRef root;
    std::size_t from = 0;
    while (from < s.size()) {
        const std::size_t n = 1 + rng() % 700;
        root = rope::Join(root, rope::leaf(s.substr(from, n)));
        from += n;
    }
    return rope::Text(root);
}

TEST(TextCompare, PrefixAndSuffixAgreeWithNaiveOnesAcrossPieces) {
    for (uint64_t seed : tolva::testing::seeds(148, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (int round = 0; round < 120; ++round) {
            std::string a(std::size_t(rng() % 20000), 'x');
            for (char& ch : a)
                ch = char('a' + rng() % 3);
            std::string b = a;
            const std::size_t at = b.empty() ? 0 : rng() % b.size();
            // Swaps up to 49 bytes for up to 49 copies of one letter. "d" does not occur in `a`,
            // while the other letters can match their surroundings and push the common ends past
            // the cut.
            b.replace(at, std::min<std::size_t>(rng() % 50, b.size() - at),
                      std::string(rng() % 50, char('a' + rng() % 4)));
            const rope::Text ta = pieces(a, rng), tb = pieces(b, rng);
            // May lie beyond both texts, which must then cap the prefix themselves.
            const auto limit = int64_t(rng() % 25000);
            std::size_t prefix = 0;
            while (prefix < std::min({a.size(), b.size(), std::size_t(limit)}) &&
                   a[prefix] == b[prefix])
                ++prefix;
            ASSERT_EQ(commonPrefix(ta, tb, limit), int64_t(prefix));
            const auto p = int64_t(prefix);
            int64_t suffix = 0;
            // The suffix may not reach back into the prefix: "aa" and "aaa" share a prefix of 2,
            // which leaves a suffix of 0.
            const int64_t m = std::min(int64_t(a.size()) - p, int64_t(b.size()) - p);
            while (suffix < m &&
                   a[a.size() - 1 - std::size_t(suffix)] == b[b.size() - 1 - std::size_t(suffix)])
                ++suffix;
            ASSERT_EQ(commonSuffix(ta, tb, p), suffix);
            const auto from = int64_t(rng() % (a.size() + 1));
            const auto to = std::min<int64_t>(int64_t(a.size()), from + int64_t(rng() % 9000));
            const auto bFrom = int64_t(rng() % (b.size() + 1));
            // The slice of `b` may run past its end; that counts as different, not as an error.
            const bool same = bFrom + (to - from) <= int64_t(b.size()) &&
                              a.compare(std::size_t(from), std::size_t(to - from), b,
                                        std::size_t(bFrom), std::size_t(to - from)) == 0;
            ASSERT_EQ(sameSnapshotSlice(ta, from, to, tb, bFrom), same);
        }
    }
}

}  // namespace
}  // namespace tolva::app::completion
