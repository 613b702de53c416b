/*
 * Feeds hand-built hits to formatResults and checks the text, rows and highlight ranges it
 * returns, without reading a file. fileOf builds the input, and spanText cuts a span back out of
 * the text, so a span is judged by the characters it covers. Expected summary and limit lines come
 * from the message functions, so the tests don't depend on their wording.
 */
#include "app/services/search/results_text.h"

#include <gtest/gtest.h>

#include "app/messages.h"

namespace tolva::app::search {
namespace {

FileHits fileOf(std::string name, std::vector<project::LineHit> lines) {
    FileHits f;
    f.src.name = name;
    f.src.path = std::move(name);
    f.lines = std::move(lines);
    return f;
}

std::string spanText(const ResultsText& r, size_t i) {
    const auto [s, e] = r.spans.at(i);
    return r.text.substr(size_t(s), size_t(e - s));
}

TEST(FormatResults, LaysOutHeadingsLinesAndSummary) {
    const std::vector<FileHits> files = {
        fileOf("/p/a.txt", {{0, "one hit", {{4, 7}}}, {123456, "hit hit", {{0, 3}, {4, 7}}}}),
        fileOf("/p/b.txt", {{9, "hit", {{0, 3}}}}),
    };
    // The summary counts the 2 files that have hits; the 7 files searched appear nowhere in the
    // expected text.
    const ResultsText r = formatResults("Header", files, 7, 4);
    EXPECT_EQ(r.text,
              "Header\n\n/p/a.txt:\n    1: one hit\n123457: hit hit\n\n/p/b.txt:\n   10: "
              "hit\n\n" +
                  FindResultsSummary(4, 2) + "\n");
    ASSERT_EQ(r.hits.size(), 3u);
    EXPECT_EQ((std::vector<int64_t>{r.hits[0].row, r.hits[1].row, r.hits[2].row}),
              (std::vector<int64_t>{3, 4, 7}));
    EXPECT_EQ(r.hits[1].head, 2);
    EXPECT_EQ(r.hits[2].head, 6);
    EXPECT_EQ(r.hits[1].line, 123456);
    EXPECT_EQ(r.hits[1].start, 0);
    EXPECT_EQ(r.hits[1].end, 3);
    // The line with two matches is one hit but two spans, which makes 4 spans for 3 hits.
    ASSERT_EQ(r.spans.size(), 4u);
    for (size_t i = 0; i < r.spans.size(); ++i)
        EXPECT_EQ(spanText(r, i), "hit") << i;
}

TEST(FormatResults, CutsLongLinesAndTheirSpans) {
    const std::string line(600, 'a');
    struct Case {
        project::Match m;
        std::optional<std::string> highlighted;
    };
    // With 500 bytes kept, 550 to 553 has nothing left to highlight, 490 to 510 shrinks to 490 to
    // 500, and 10 to 12 stays whole.
    const std::vector<Case> cases = {
        {{550, 553}, std::nullopt},
        {{490, 510}, std::string(10, 'a')},
        {{10, 12}, "aa"},
    };
    for (const Case& c : cases) {
        const ResultsText r = formatResults("H", {fileOf("/f", {{0, line, {c.m}}})}, 1, 1);
        EXPECT_NE(r.text.find("    1: " + std::string(500, 'a') + "…\n"), std::string::npos);
        ASSERT_EQ(r.spans.size(), c.highlighted ? 1u : 0u) << c.m.start;
        if (c.highlighted) {
            EXPECT_EQ(spanText(r, 0), *c.highlighted);
        }
        EXPECT_EQ(r.hits.at(0).start, c.m.start) << "the hit keeps the match as found";
    }
    // A rune across byte 500 is left out whole.
    std::string wide(499, 'a');
    // The rune fills bytes 499 to 501, so keeping 500 bytes would split it.
    wide += "\xE4\xB8\xAD" + std::string(200, 'b');
    EXPECT_EQ(keptBytes(wide), 499u);
}

TEST(FormatResults, NamesTheLimit) {
    // The limit line follows the match count passed in, not the single hit listed.
    const ResultsText r = formatResults("H", {fileOf("/f", {{0, "x", {{0, 1}}}})}, 1, kFindLimit);
    EXPECT_NE(r.text.find("\n" + FindResultsLimit(kFindLimit) + "\n" +
                          FindResultsSummary(kFindLimit, 1) + "\n"),
              std::string::npos);
    EXPECT_EQ(formatResults("H", {}, 0, 9999).text.find(FindResultsLimit(kFindLimit)),
              std::string::npos);
}

}  // namespace
}  // namespace tolva::app::search
