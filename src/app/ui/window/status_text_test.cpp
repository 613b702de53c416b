/*
 * Checks the counting, the formatting and the caching behind the status bar's texts. The counting
 * tests run on real document snapshots with byte offsets worked out from the text. The cache tests
 * call the same function repeatedly with one cache and watch `recounts`, which tells a fresh count
 * from a mere change of wording. Expected texts are given in English and Chinese, so a locale
 * switch shows in the result.
 */
#include "app/ui/window/status_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/messages.h"
#include "app/model/workspace/workspace_testing.h"

namespace tolva::app::window {
namespace {

using editor::Selection;

// The lines start at offsets 0, 4, 8, 14, 19 and 24, and the whole text is 28 bytes long.
const std::string kLines = "one\ntwo\nthree\nfour\nfive\nsix\n";

int64_t lineStart(const std::string& text, int line) {
    int64_t at = 0;
    for (int i = 0; i < line; ++i)
        at = int64_t(text.find('\n', size_t(at))) + 1;
    return at;
}

struct CountCase {
    const char* name;
    std::vector<Selection> sels;
    SelectionCounts want;
};

TEST(SelectionCounts, LinesAndCharacters) {
    fake::Workspace ws;
    auto d = ws.open("/p/a.txt", kLines);
    const editor::Snapshot snap = d->state.Document->Snapshot();
    // These are 8, 14 and 19.
    const int64_t l3 = lineStart(kLines, 2), l4 = lineStart(kLines, 3), l5 = lineStart(kLines, 4);
    const CountCase cases[] = {
        {"nothing selected", {{3, 3}, {9, 9}}, {0, 0}},
        {"line 3 to the start of line 5", {{l3, l5}}, {l5 - l3, 2}},
        {"line 3 to the end of line 4", {{l3, l5 - 1}}, {l5 - 1 - l3, 2}},
        {"backwards counts the same", {{l5, l3}}, {l5 - l3, 2}},
        {"two on one line count it once", {{0, 1}, {2, 3}}, {2, 1}},
        {"one ending where the next starts",
         {{l3, l4 + 1}, {l4 + 2, l4 + 3}},
         {l4 + 1 - l3 + 1, 2}},
        {"one character", {{1, 2}}, {1, 1}},
        {"past the end is clamped", {{l5, 1000}}, {int64_t(kLines.size()) - l5, 2}},
    };
    for (const CountCase& c : cases) {
        // Names the failing case in the output, since all cases share one check.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectionCounts(snap, c.sels), c.want);
    }
}

TEST(SelectionCounts, RunesNotBytes) {
    fake::Workspace ws;
    // ñ is two bytes, 世 three, 😀 four; \xff and a lone continuation byte
    // are one rune each.
    const std::string text =
        "a\xc3\xb1"
        "b\xe4\xb8\x96\xf0\x9f\x98\x80\xff\x80z";
    auto d = ws.open("/p/u.txt", text);
    const editor::Snapshot snap = d->state.Document->Snapshot();
    const std::vector<Selection> all{{0, int64_t(text.size())}};
    // The eight are a, ñ, b, 世, 😀, the two stray bytes and z, held in 14 bytes.
    EXPECT_EQ(selectionCounts(snap, all).chars, 8);
}

TEST(SelectionCounts, ARuneCutByChunkEdgesCountsOnce) {
    fake::Workspace ws;
    // Long enough to be held in several chunks, with runes of every length
    // over and over so that some straddle the edges.
    std::string text;
    int64_t runes = 0;
    while (text.size() < 300000) {
        // Each round adds 11 bytes and 5 runes. The loop stops after 27,273 rounds at 300,003
        // bytes, which makes 136,365 runes.
        text += "x\xc3\xb1\xe4\xb8\x96\xf0\x9f\x98\x80\xff";
        runes += 5;
    }
    auto d = ws.open("/p/big.txt", text);
    const editor::Snapshot snap = d->state.Document->Snapshot();
    EXPECT_EQ(selectionCounts(snap, std::vector<Selection>{{0, int64_t(text.size())}}).chars,
              runes);
}

// English needs separate forms for one and for many, and groups thousands. Fewer than two lines
// leave the line count out, and no characters give no text at all.
TEST(SelectionStatus, Plurals) {
    const Messages en("en"), zh("zh-Hans");
    EXPECT_EQ(formatSelectionStatus(en, {0, 0}), "");
    EXPECT_EQ(formatSelectionStatus(en, {1, 1}), "1 character selected");
    EXPECT_EQ(formatSelectionStatus(en, {12, 1}), "12 characters selected");
    EXPECT_EQ(formatSelectionStatus(en, {12, 2}), "2 lines, 12 characters selected");
    EXPECT_EQ(formatSelectionStatus(en, {1200, 2}), "2 lines, 1,200 characters selected");
    EXPECT_EQ(formatSelectionStatus(zh, {1, 1}), "已选择 1 个字符");
    EXPECT_EQ(formatSelectionStatus(zh, {12, 3}), "已选择 3 行，12 个字符");
}

TEST(SelectionStatus, CountsOnlyWhenSomethingChanged) {
    fake::Workspace ws;
    auto d = ws.open("/p/a.txt", kLines);
    const Messages en("en"), zh("zh-Hans");
    // Offsets 0 to 6 cover "one", the line break and "tw", which is 6 characters on 2 lines.
    const std::vector<Selection> sels{{0, 6}};
    SelectionStatusCache cache;
    const uint64_t before = cache.recounts;
    EXPECT_EQ(selectionStatus(cache, *d, sels, en), "2 lines, 6 characters selected");
    EXPECT_EQ(cache.recounts, before + 1);
    EXPECT_EQ(selectionStatus(cache, *d, sels, en), "2 lines, 6 characters selected");
    EXPECT_EQ(cache.recounts, before + 1) << "an unchanged frame counts nothing";
    EXPECT_EQ(selectionStatus(cache, *d, sels, zh), "已选择 2 行，6 个字符");
    EXPECT_EQ(cache.recounts, before + 1) << "a locale switch only formats again";
    d->state.Select(0, 0);
    d->state.Insert("ab");
    // The locale changes back to English in this call as well, but it is the new version that
    // forces the count.
    EXPECT_EQ(selectionStatus(cache, *d, sels, en), "6 characters selected")
        << "now ending at the start of line 2";
    EXPECT_EQ(cache.recounts, before + 2) << "an edit counts again";
    EXPECT_EQ(selectionStatus(cache, *d, std::vector<Selection>{{0, 8}}, en),
              "2 lines, 8 characters selected");
    EXPECT_EQ(cache.recounts, before + 3) << "other selections count again";
    // A lone caret gives no text and marks the cache invalid instead of storing an empty summary.
    EXPECT_EQ(selectionStatus(cache, *d, std::vector<Selection>{{4, 4}}, en), "");
    EXPECT_FALSE(cache.valid);
}

TEST(SelectionStatus, AnotherDocumentCountsAfresh) {
    fake::Workspace ws;
    auto flat = ws.open("/p/a.txt", "abcd\n");
    auto broken = ws.open("/p/b.txt", "ab\ncd\n");
    // Equal versions are a condition of the test: otherwise the version alone would force the
    // second count and the document check would go untested.
    ASSERT_EQ(flat->state.Document->Version(), broken->state.Document->Version());
    const Messages en("en");
    // The same four bytes are "abcd" on one line in the first document, but "ab", a line break and
    // "c" on two lines in the second.
    const std::vector<Selection> sels{{0, 4}};
    SelectionStatusCache cache;
    EXPECT_EQ(selectionStatus(cache, *flat, sels, en), "4 characters selected");
    EXPECT_EQ(selectionStatus(cache, *broken, sels, en), "2 lines, 4 characters selected")
        << "same version and selections, another document";
}

TEST(StatusPosition, ColumnsCountRunes) {
    fake::Workspace ws;
    // The pieces are split after \xb1 and \xfe because b and c are hex digits and would extend the
    // escapes.
    auto d = ws.open("/p/a.txt",
                     "a\xc3\xb1"
                     "b\n\xff\xfe"
                     "c\n");
    const Messages en("en");
    PositionCache cache;
    d->state.Select(4, 4);  // after a, ñ, b
    EXPECT_EQ(positionText(cache, *d, en), "Line 1, Column 4");
    d->state.Select(7, 7);  // after two invalid bytes on line 2
    EXPECT_EQ(positionText(cache, *d, en), "Line 2, Column 3");
}

TEST(StatusPosition, CachedUntilTheCaretOrTextMoves) {
    fake::Workspace ws;
    // One long line puts many characters before the caret, the kind of count the cache is there to
    // save.
    std::string text(20000, 'x');
    text += "\n";
    auto d = ws.open("/p/a.txt", text);
    const Messages en("en"), zh("zh-Hans");
    PositionCache cache;
    d->state.Select(12345, 12345);
    const uint64_t before = cache.recounts;
    EXPECT_EQ(positionText(cache, *d, en), "Line 1, Column 12346") << "no grouping separators";
    EXPECT_EQ(positionText(cache, *d, en), "Line 1, Column 12346");
    EXPECT_EQ(cache.recounts, before + 1);
    // The column comes from the cache and only the sentence is made again.
    EXPECT_EQ(positionText(cache, *d, zh), "第 1 行，第 12346 列");
    EXPECT_EQ(cache.recounts, before + 1) << "a locale switch formats the cached column";
    // The text is unchanged here, so the new byte column alone has to trigger the second count.
    d->state.Select(12, 12);
    EXPECT_EQ(positionText(cache, *d, en), "Line 1, Column 13");
    EXPECT_EQ(cache.recounts, before + 2);
}

}  // namespace
}  // namespace tolva::app::window
