// Sorted splices applied in one walk against one-by-one replacement.

#include "rope/splice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/utf8.h"
#include "rope/test_support.h"
#include "rope/text.h"

namespace tolva::rope {
namespace {

using testing::expectValidTree;
using testing::RandomBytes;
using testing::randomText;

class Splices {
public:
    // With `wellFormed` texts are well-formed UTF-8 and splices cut between runes.
    explicit Splices(uint64_t seed, bool wellFormed = false)
        : rng_(seed), wellFormed_(wellFormed) {}

    int64_t below(int64_t n) { return rng_.below(n); }

    std::string text(int64_t maxLen) {
        return randomText(rng_, maxLen,
                          wellFormed_ ? RandomBytes::None : RandomBytes::RuneFragments);
    }

    // Sorted, non-overlapping splices of a text of `len` bytes; the texts live in `store`.
    std::vector<Splice> splices(const std::string& s, int count, std::vector<std::string>& store) {
        auto len = static_cast<int64_t>(s.size());
        std::vector<int64_t> cuts;
        for (int i = 0; i < 2 * count; ++i) {
            int64_t at = below(len + 1);
            while (wellFormed_ && at < len && !utf8::isRuneStart(static_cast<unsigned char>(s[at])))
                --at;
            cuts.push_back(at);
        }
        std::sort(cuts.begin(), cuts.end());
        store.clear();
        store.reserve(static_cast<size_t>(count));
        std::vector<Splice> out;
        for (int i = 0; i < count; ++i) {
            int64_t start = cuts[static_cast<size_t>(2 * i)];
            int64_t end = cuts[static_cast<size_t>(2 * i + 1)];
            if (below(3) == 0) end = start;  // an insertion
            int64_t big = below(20) == 0 ? 9000 : 12;
            store.push_back(below(4) == 0 ? std::string() : text(big));
            out.push_back({start, end, store.back()});
        }
        return out;
    }

private:
    tolva::testing::TestRng rng_;
    bool wellFormed_;
};

std::string oneByOne(const std::string& s, const std::vector<Splice>& splices) {
    std::string out = s;
    for (size_t i = splices.size(); i-- > 0;) {
        const Splice& x = splices[i];
        out.replace(static_cast<size_t>(x.Start), static_cast<size_t>(x.End - x.Start), x.Text);
    }
    return out;
}

// The text, and counts that hold for every leaf and node. A rune that an
// edit cut in two may sit in two leaves, counted there as invalid bytes, so
// the counts of the whole text are only compared for well-formed ones.
void expectText(const NodeRef& root, const std::string& want, bool wellFormed = false) {
    Text t(root);
    ASSERT_EQ(t.String(), want);
    ASSERT_NO_FATAL_FAILURE(expectValidTree(root.get()));
    Summary sum = root ? root->sum() : Summary{};
    ASSERT_EQ(sum.Bytes, static_cast<int64_t>(want.size()));
    ASSERT_EQ(sum.Lines, Summarize(want).Lines);
    if (wellFormed) {
        ASSERT_EQ(sum, Summarize(want));
    }
}

TEST(Splice, MatchesOneByOneReplacement) {
    for (bool wellFormed : {false, true}) {
        for (uint64_t seed : tolva::testing::seeds(11, 1)) {
            TOLVA_SEED_TRACE(seed);
            Splices r(seed, wellFormed);
            for (int round = 0; round < 200; ++round) {
                SCOPED_TRACE(round);
                std::string s = r.text(round % 3 == 0 ? 40000 : 9000);
                NodeRef root = Build(s);
                std::vector<std::string> store;
                std::vector<Splice> splices = r.splices(s, static_cast<int>(r.below(40)), store);
                std::string want = oneByOne(s, splices);
                // Every other round another version holds the text, which must stay.
                Text older;
                if (round % 2 == 1) older = Text(root);
                NodeRef result = SpliceInPlace(std::move(root), splices);
                ASSERT_NO_FATAL_FAILURE(expectText(result, want, wellFormed));
                if (round % 2 == 1) {
                    ASSERT_NO_FATAL_FAILURE(expectText(older.Root(), s, wellFormed));
                }
            }
        }
    }
}

// Splices that replace bytes by as many are made in place: each leaf's
// marks stay right whether the bytes are plain letters, breaks or runes.
TEST(Splice, SameSizedSplicesInPlace) {
    for (uint64_t seed : tolva::testing::seeds(13, 1)) {
        TOLVA_SEED_TRACE(seed);
        Splices r(seed);
        for (int round = 0; round < 100; ++round) {
            SCOPED_TRACE(round);
            std::string s = r.text(40000);
            NodeRef root = Build(s);
            std::vector<std::string> store;
            std::vector<Splice> splices = r.splices(s, static_cast<int>(r.below(60)), store);
            for (size_t i = 0; i < splices.size(); ++i) {
                Splice& x = splices[i];
                auto n = static_cast<int64_t>(x.End - x.Start);
                std::string& t = store[i];
                t.assign(static_cast<size_t>(n), 'q');
                if (n > 0 && r.below(3) == 0)
                    t[static_cast<size_t>(r.below(n))] = "\n\xc3"[r.below(2)];
                x.Text = t;
            }
            std::string want = oneByOne(s, splices);
            NodeRef result = SpliceInPlace(std::move(root), splices);
            ASSERT_NO_FATAL_FAILURE(expectText(result, want));
        }
    }
}

// One leaf with marks, edited in place: ASCII, line breaks and longer runes
// side by side among the splices of one walk, some across a mark.
TEST(Splice, MixedSameSizedSplicesInOneLeaf) {
    std::string line = "int x = 1; // \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\n";
    std::string s;
    while (s.size() + line.size() < 3000)
        s += line;
    ASSERT_GT(s.size(), 2 * detail::kStretch);
    // Offsets of the first ASCII run of four bytes, the first "\n", the
    // first four-byte rune and the first two-byte rune at or after `from`.
    auto ascii = [&](size_t from) { return static_cast<int64_t>(s.find("int ", from)); };
    auto nl = [&](size_t from) { return static_cast<int64_t>(s.find('\n', from)); };
    auto emoji = [&](size_t from) { return static_cast<int64_t>(s.find("\xf0", from)); };
    auto acute = [&](size_t from) { return static_cast<int64_t>(s.find("\xc3", from)); };
    const int64_t mark = static_cast<int64_t>(detail::kStretch);
    struct Case {
        std::string name;
        std::vector<Splice> splices;
    };
    const Case cases[] = {
        {"plain letters only", {{ascii(0), ascii(0) + 1, "y"}, {ascii(600), ascii(600) + 2, "zz"}}},
        {"a break for a letter and a letter for a break",
         {{ascii(0), ascii(0) + 1, "\n"},
          {nl(300), nl(300) + 1, "y"},
          {ascii(900), ascii(900) + 1, "q"}}},
        {"runes for letters and letters for runes",
         {{ascii(0), ascii(0) + 4, "\xf0\x9f\x98\x80"},
          {emoji(400), emoji(400) + 4, "abcd"},
          {ascii(700), ascii(700) + 2, "\xc3\xa9"},
          {acute(1200), acute(1200) + 2, "\n\n"}}},
        {"a splice across a mark",
         {{mark - 3, mark + 3, "ab\ncd"}, {nl(mark + 100), nl(mark + 100) + 1, "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeRef root = Build(s);
        ASSERT_TRUE(root->isLeaf());
        ASSERT_NE(root->index(), nullptr);
        const Node* before = root.get();
        NodeRef result = SpliceInPlace(std::move(root), c.splices);
        EXPECT_EQ(result.get(), before) << "not edited in place";
        ASSERT_NO_FATAL_FAILURE(expectText(result, oneByOne(s, c.splices), true));
    }
}

TEST(Splice, EdgeCases) {
    struct Case {
        std::string name, text;
        std::vector<Splice> splices;
        std::string want;
    };
    const std::string big(5000, 'a');
    const Case cases[] = {
        {"none", "abc", {}, "abc"},
        {"into an empty text", "", {{0, 0, "xy"}, {0, 0, "z"}}, "xyz"},
        {"insertions at one place keep their order", "abc", {{1, 1, "x"}, {1, 1, "y"}}, "axybc"},
        {"an insertion after a replacement ending there",
         "abcd",
         {{1, 2, "X"}, {2, 2, "y"}},
         "aXycd"},
        {"everything removed", big + "b", {{0, 5001, ""}}, ""},
        {"across leaves",
         big + big,
         {{4990, 5010, "-"}},
         std::string(4990, 'a') + "-" + std::string(4990, 'a')},
        {"a rune cut and joined", "\xc3\xa9\xc3\xa9", {{1, 3, ""}}, "\xc3\xa9"},
        {"unordered splices go one by one", "abcdef", {{4, 5, "X"}, {1, 2, "Y"}}, "aYcdXf"},
        {"past the end is clamped", "abc", {{5, 9, "Z"}}, "abcZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeRef result = SpliceInPlace(Build(c.text), c.splices);
        ASSERT_NO_FATAL_FAILURE(expectText(result, c.want));
    }
}

// A reader holding the text on another thread never sees it change.
TEST(Splice, ReaderOfTheOldTextSeesNoChange) {
    for (uint64_t seed : tolva::testing::seeds(5, 1)) {
        TOLVA_SEED_TRACE(seed);
        Splices r(seed);
        std::string s = r.text(200000);
        NodeRef root = Build(s);
        Text reading(root);
        std::thread reader([&] {
            for (int i = 0; i < 20; ++i)
                ASSERT_EQ(reading.String(), s);
        });
        std::vector<std::string> store;
        for (int round = 0; round < 20; ++round) {
            std::vector<Splice> splices = r.splices(Text(root).String(), 200, store);
            root = SpliceInPlace(std::move(root), splices);
        }
        reader.join();
        EXPECT_EQ(reading.String(), s);
    }
}

}  // namespace
}  // namespace tolva::rope
