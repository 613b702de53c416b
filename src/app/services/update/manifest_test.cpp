/*
 * Tests the manifest parser, the archive size limits and the RFC 3339 functions that the
 * manifest's date relies on. The cases are tables of input and expected outcome, with the input
 * printed on failure so that the broken row can be told apart.
 */
#include "app/services/update/manifest.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tolva::app::update {
namespace {

TEST(UpdateManifestTest, ReadsTheKeysItKnowsAndIgnoresOthers) {
    // The unknown key "colour" and the list "previous" must both be accepted, though neither has a
    // place in Manifest.
    auto m =
        parseManifest(R"({"version":"1.3.0","notes":"**New**","date":"2026-03-01T12:30:00+01:00",
        "url":"https://u.example/a.tar.gz","size":1234,"signature":"c2ln","colour":"blue",
        "deltas":[{"from":"1.2.0","url":"https://u.example/d","size":5,"signature":"eA=="}],
        "previous":[{"version":"1.1.0","url":"https://u.example/p","size":7,"signature":"eQ=="}]})");
    ASSERT_TRUE(m) << m.error().message;
    EXPECT_EQ(m->version, "1.3.0");
    EXPECT_EQ(m->notes, "**New**");
    ASSERT_TRUE(m->date);
    // 12:30 at an offset of +01:00 is 11:30 in UTC.
    EXPECT_EQ(formatRfc3339(*m->date), "2026-03-01T11:30:00Z");
    EXPECT_EQ(m->url, "https://u.example/a.tar.gz");
    EXPECT_EQ(m->size, 1234);
    EXPECT_EQ(m->signature, "c2ln");
    ASSERT_EQ(m->deltas.size(), 1u);
    EXPECT_EQ(m->deltas[0].from, "1.2.0");
    EXPECT_EQ(m->deltas[0].size, 5);
}

TEST(UpdateManifestTest, RefusesIncompleteAndMalformedManifests) {
    // The rows go from missing and empty required keys, through values of the wrong type, to a
    // root that is not an object, truncated JSON and empty input.
    const char* refused[] = {
        R"({"url":"u","signature":"s"})",
        R"({"version":"1","signature":"s"})",
        R"({"version":"1","url":"u"})",
        R"({"version":"","url":"u","signature":"s"})",
        R"({"version":1,"url":"u","signature":"s"})",
        R"({"version":"1","url":"u","signature":"s","size":"12"})",
        R"({"version":"1","url":"u","signature":"s","size":1.5})",
        R"({"version":"1","url":"u","signature":"s","deltas":{}})",
        R"({"version":"1","url":"u","signature":"s","deltas":[{"from":2}]})",
        R"(["version"])",
        R"({"version":"1",)",
        "",
    };
    for (const char* json : refused) {
        auto m = parseManifest(json);
        ASSERT_FALSE(m) << json;
        EXPECT_TRUE(m.error().message.starts_with("checking for updates: ")) << m.error().message;
    }
    // Valid JSON with the required keys, so only its length can get it refused: the notes alone
    // fill the whole limit.
    std::string big = R"({"version":"1","url":"u","signature":"s","notes":")";
    big += std::string(kMaxManifestBytes, 'n') + "\"}";
    EXPECT_FALSE(parseManifest(big));
}

TEST(UpdateManifestTest, AnUnreadableDateIsIgnored) {
    // In order: no date at all, a day February lacks, a space in place of T, no offset, hour 25
    // and an empty string.
    for (const char* date : {"yesterday", "2026-02-30T00:00:00Z", "2026-03-01 12:30:00Z",
                             "2026-03-01T12:30:00", "2026-03-01T25:00:00Z", ""}) {
        // Doubled braces are fmt's escape for literal ones; only the last pair takes the date.
        auto m = parseManifest(
            fmt::format(R"({{"version":"1","url":"u","signature":"s","date":"{}"}})", date));
        ASSERT_TRUE(m) << date;
        EXPECT_FALSE(m->date) << date;
    }
}

TEST(UpdateManifestTest, ArchiveSizes) {
    // Covers both limits and the values just outside them.
    const std::pair<int64_t, bool> cases[] = {
        {0, false}, {-1, false}, {1, true}, {kMaxArchiveSize, true}, {kMaxArchiveSize + 1, false}};
    for (const auto& [size, ok] : cases) {
        auto checked = checkArchiveSize(size);
        EXPECT_EQ(checked.has_value(), ok) << size;
        if (!ok) {
            EXPECT_EQ(checked.error().message, fmt::format("invalid size {}", size));
        }
    }
}

TEST(UpdateManifestTest, Rfc3339Times) {
    // The last two rows cross a date line: 00:30 minus 1 h 30 min is 23:00 the day before, and
    // 23:59:59 at -00:01 gains a minute, passing from the leap day into March.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-03-01T12:30:00Z", "2026-03-01T12:30:00Z"},
        {"2026-03-01t12:30:00.123456z", "2026-03-01T12:30:00Z"},
        {"2026-03-01T00:30:00+01:30", "2026-02-28T23:00:00Z"},
        {"2024-02-29T23:59:59-00:01", "2024-03-01T00:00:59Z"},
    };
    for (const auto& [text, utc] : cases) {
        auto time = parseRfc3339(text);
        ASSERT_TRUE(time) << text;
        EXPECT_EQ(formatRfc3339(*time), utc);
    }
}

}  // namespace
}  // namespace tolva::app::update
