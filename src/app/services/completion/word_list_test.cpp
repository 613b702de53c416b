/*
 * Checks the word scan, the word index and the prefix match. Fixed rows pin down the word rule,
 * while random texts cut into random leaves are scanned and compared with naive(), which decodes
 * the whole text at once and so needs no state between pieces. The other tests cover the size
 * limit, the word at the caret and the growth of the index.
 */
#include "app/services/completion/word_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/services/symbols/words.h"
#include "base/random_testing.h"
#include "base/utf8.h"
#include "platform/unicode/properties.h"
#include "rope/tree.h"

namespace tolva::app::completion {
namespace {

using Words = std::vector<std::string>;

editor::Snapshot snapOf(const rope::Text& t, uint64_t version = 1) {
    return editor::Snapshot(t, version, {}, nullptr);
}

editor::Snapshot snapOf(std::string_view s) {
    return snapOf(rope::Text(rope::Build(s)));
}

// The text cut into leaves at every offset in `cuts`, so pieces end inside
// words and runes.
rope::Text cutAt(std::string_view s, std::vector<std::size_t> cuts) {
    std::ranges::sort(cuts);
    rope::NodeRef root;
    std::size_t from = 0;
    for (std::size_t c : cuts) {
        // Skips duplicates, 0 and offsets past the end, which would make empty leaves: cuts 0, 3,
        // 3 of five bytes give leaves of 3 and 2 bytes.
        if (c <= from || c >= s.size()) continue;
        root = rope::Join(root, rope::leaf(s.substr(from, c - from)));
        from = c;
    }
    return rope::Text(rope::Join(root, rope::leaf(s.substr(from))));
}

// The rule read straight off the whole text, rune by rune.
std::pair<Words, std::vector<int>> naive(std::string_view s, std::string_view extra) {
    Words words;
    std::vector<int> counts;
    std::string run;
    int runes = 0;
    bool digit = false;
    auto end = [&] {
        if (runes >= 2 && !digit) {
            // A linear search keeps the order of first occurrence without any hashing.
            const auto at = std::ranges::find(words, run);
            if (at == words.end()) {
                words.push_back(run);
                counts.push_back(1);
            } else {
                ++counts[std::size_t(at - words.begin())];
            }
        }
        run.clear();
        runes = 0;
    };
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        if (symbols::isWordRune(d.rune, extra)) {
            if (runes == 0) digit = platform::unicode::isDecimalDigit(d.rune);
            ++runes;
            run.append(s.substr(0, std::size_t(d.size)));
        } else {
            end();
        }
        s.remove_prefix(std::size_t(d.size));
    }
    // Closes a run that reaches the end of the text.
    end();
    return {words, counts};
}

TEST(WordList, TheWordRule) {
    struct Row {
        std::string_view text;
        std::string_view extra;
        Words words;
        std::vector<int> counts;
    };
    // "a" is too short and "2nd" starts with a digit, as does the word led by an Arabic digit.
    // "el-x" splits into "el" and a lone "x", which is dropped. The text with a NUL needs its
    // length of 8 spelled out, and its literal is split so that "ef" isn't read as part of the hex
    // escape.
    const Row rows[] = {
        {"a bb 2nd _x x2 bb", "", {"bb", "_x", "x2"}, {2, 1, 1}},
        {"größe über-größe 日本", "", {"größe", "über", "日本"}, {2, 1, 1}},
        {"$el $el el-x", "$", {"$el", "el"}, {2, 1}},
        {"$el", "", {"el"}, {1}},
        {"٣x x٣", "", {"x٣"}, {1}},
        {std::string_view("ab\0cd\xFF"
                          "ef",
                          8),
         "",
         {"ab", "cd", "ef"},
         {1, 1, 1}},
        {"", "", {}, {}},
    };
    for (const Row& r : rows) {
        const WordList l = scanWords(snapOf(r.text), r.extra);
        EXPECT_EQ(l.words(), r.words) << r.text;
        EXPECT_EQ(l.counts(), r.counts) << r.text;
        EXPECT_EQ(l.chars, r.extra);
    }
}

TEST(WordList, PiecesScanAsOneText) {
    for (uint64_t seed : tolva::testing::seeds(107, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        // Mixes whole runes of one to four bytes with a sequence lacking its last byte and a byte
        // that is never valid, so cuts fall in both good and malformed text.
        const std::string_view parts[] = {
            "ab",       "c",    "_",  "9",    " ", "\n", "é", "日本", "$", "-", "\xF0\x9F\x98\x80",
            "\xE6\x97", "\xFF", "x1", "Größe"};
        for (int round = 0; round < 200; ++round) {
            std::string s;
            const int n = 1 + int(rng() % 300);
            for (int i = 0; i < n; ++i)
                s += parts[rng() % std::size(parts)];
            std::vector<std::size_t> cuts;
            // Up to 39 cuts; the text is never empty, so the remainder is defined.
            for (int i = int(rng() % 40); i > 0; --i)
                cuts.push_back(rng() % s.size());
            const rope::Text t = cutAt(s, cuts);
            // Makes sure that cutting left the text unchanged before the scans are compared.
            ASSERT_EQ(t.String(), s);
            // Odd rounds make "$" a word character, even rounds a separator.
            const std::string_view extra = round % 2 ? "$" : "";
            const WordList l = scanWords(snapOf(t), extra);
            const auto [words, counts] = naive(s, extra);
            ASSERT_EQ(l.words(), words) << s;
            ASSERT_EQ(l.counts(), counts) << s;
        }
    }
}

TEST(WordList, AboveFourMiBNothingIsCollected) {
    // Exactly the limit, which is still scanned; the one space makes two words.
    std::string s(std::size_t(kMaxWordText), 'a');
    s[10] = ' ';
    EXPECT_EQ(scanWords(snapOf(s), "").words().size(), 2u);
    // One byte over the limit gives no words, yet the version is still recorded.
    s += "b";
    const WordList l = scanWords(snapOf(rope::Text(rope::Build(s)), 7), "");
    EXPECT_TRUE(l.words().empty());
    EXPECT_EQ(l.version, 7u);
}

TEST(WordList, HasLooksPastTheCaretWord) {
    WordList l;
    for (std::string_view w : {"once", "twice", "twice"})
        l.addWord(w);
    EXPECT_TRUE(l.has("once", ""));
    EXPECT_FALSE(l.has("once", "once"));
    EXPECT_TRUE(l.has("twice", "twice"));
    EXPECT_FALSE(l.has("never", ""));
    EXPECT_EQ(l.indexOf("twice"), 1);
    // Growing the index keeps every word.
    for (int i = 0; i < 5000; ++i)
        l.addWord("w" + std::to_string(i));
    // "once" and "twice" hold 0 and 1, so "w4999" is at 2 + 4999. By then the table has grown from
    // 64 to 16384 slots.
    EXPECT_EQ(l.indexOf("w4999"), 5001);
    EXPECT_EQ(l.countOf("twice"), 2);
}

TEST(WordList, MatchesPrefix) {
    struct Row {
        std::string_view prefix;
        std::string_view word;
        bool want;
    };
    // The prefix may match with gaps but must keep its order. "aé" starts with the ASCII
    // comparison and ends with the Unicode one, and "ß" isn't expanded to "ss".
    const Row rows[] = {
        {"", "anything", true}, {"ab", "aXb", true}, {"AB", "xaby", true}, {"ba", "ab", false},
        {"abc", "ab", false},   {"x", "", false},    {"é", "É", true},     {"gé", "GÉant", true},
        {"aé", "bAxÉ", true},   {"ß", "ss", false},  {"日", "日本", true}, {"本日", "日本", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(matchesPrefix(r.prefix, r.word), r.want) << r.prefix << " / " << r.word;
}

}  // namespace
}  // namespace tolva::app::completion
