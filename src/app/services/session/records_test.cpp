/*
 * Exercises encodeSession and decodeSession without a keeper or a disk. Fixed inputs pin down
 * which files are refused, how absent and null keys read, and the exact text of floats and
 * metadata. Seeded random inputs then check that floats survive a round trip and that damaged
 * files are either refused with a message or settle into a stable encoding.
 */
#include "app/services/session/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/random_testing.h"

namespace tolva::app::session {
namespace records_test {

TEST(SessionRecords, RefusedFiles) {
    // 300 arrays inside the root and the project_meta object reach level 302, above the limit of
    // 256. The brackets balance, so the depth check is what refuses the file and not the parser.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not JSON", "{"},
        {"not an object", "[1]"},
        {"a string for a number", R"({"windows":[{"focus":"1"}]})"},
        {"a fraction for a whole number", R"({"windows":[{"focus":1.5}]})"},
        {"out of range", R"({"windows":[{"groups":[{"active":99999999999}]}]})"},
        {"bad base64", R"({"windows":[{"groups":[{"docs":[{"raw":"a b"}]}]}]})"},
        {"a number for a string", R"({"recent":{"files":[1]}})"},
        {"nested too deeply", R"({"project_meta":{"x":)" + deep + "}}"},
        {"invalid UTF-8 in a string", std::string("{\"layout\":\"\xff\"}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = decodeSession(c.bytes);
        ASSERT_FALSE(r);
        EXPECT_FALSE(r.error().message.empty());
    }
}

// The JSON library ends its input at a NUL: a session followed by one and
// more windows once read as the part before it.
TEST(SessionRecords, ANulByteAnywhereIsAParseError) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside the string; a plain literal would be cut off there. Lines
    // and columns count from 1 and bytes from 0: in the first case the NUL follows three bytes, so
    // it is column 4, byte 3.
    const struct {
        std::string bytes;
        const char* where;
    } cases[] = {
        {"{} \0 {\"windows\":[{\"focus\":1}]}"s, "line 1, column 4 (byte 3)"},
        {"{\"layout\":\"a\0b\"}"s, "line 1, column 13 (byte 12)"},
        {"{\"layout\":\"a\",\0\"focus\":1}"s, "line 1, column 15 (byte 14)"},
        {"{\"layout\":\"a\"}\n\0"s, "line 2, column 1 (byte 15)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        auto r = decodeSession(c.bytes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message,
                  "session: parse error at "s + c.where + ": NUL byte (U+0000) in the text");
    }
    // Anything but white space after the document is refused too.
    EXPECT_FALSE(decodeSession("{} x"));
    EXPECT_TRUE(decodeSession("{} \n\t\r "));
}

TEST(SessionRecords, NullIsAbsentAndUnknownKeysAreIgnored) {
    auto r = decodeSession(
        R"({"windows":null,"layout":null,"Focus":2,"other":{"deep":[1,2]},"groups":[{"docs":[{"Text":"t","TEXT":null}]}]})");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->session.windows.empty());
    // "Focus" is found although the field is written "focus", and on the root object it lands in
    // `top`.
    EXPECT_EQ(r->top.focus, 2);
    ASSERT_EQ(r->top.groups.size(), 1U);
    // No "active" key was given, so the record's own default remains.
    EXPECT_EQ(r->top.groups[0].active, -1);
    ASSERT_EQ(r->top.groups[0].docs.size(), 1U);
}

TEST(SessionRecords, FloatsAreWrittenShortestAndReadBackExactly) {
    Session s;
    s.windows.emplace_back().cols = {50.0F, 100.0F / 3.0F, 0.1F};
    std::string bytes = encodeSession(s);
    // 50 has no ".0", and 33.333332 is the shortest text that gives back the float nearest to
    // 100/3.
    EXPECT_NE(bytes.find(R"("cols":[50,33.333332,0.1])"), std::string::npos) << bytes;
    for (uint64_t seed : tolva::testing::seeds(1, 3)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        Session many;
        auto& w = many.windows.emplace_back();
        for (int i = 0; i < 2000; ++i) {
            // An integer below 2^24 fits a float exactly, and scaling by a power of two adds no
            // rounding. The exponents give both fractions and whole numbers up to about 2^34, so
            // both ways of writing a float are used.
            float f = std::ldexp(float(rng.below(1 << 24)), int(rng.between(-30, 10)));
            w.rows.push_back(f);
        }
        auto back = decodeSession(encodeSession(many));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->session.windows.size(), 1U);
        EXPECT_EQ(back->session.windows[0].rows, w.rows);
    }
}

TEST(SessionRecords, MetadataKeepsRawValuesAndAbsenceApart) {
    auto r = decodeSession(
        R"({"project":"/p","project_meta":{"settings":{"tab_size":2},"name":"x"},"folder_meta":{"/p":{"name":"P"}}})");
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->top.projectMeta);
    EXPECT_EQ(r->top.projectMeta->at("settings"), R"({"tab_size":2})");
    // The quotes belong to the stored value: metadata is JSON text, so a string keeps them.
    EXPECT_EQ(r->top.projectMeta->at("name"), R"("x")");
    ASSERT_TRUE(r->top.folderMeta);
    EXPECT_EQ(r->top.folderMeta->at("/p").at("name"), R"("P")");
    auto absent = decodeSession(R"({"project":"/p"})");
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent->top.projectMeta);
    EXPECT_FALSE(absent->top.folderMeta);
}

// Files damaged in random places either decode, and then write out as a file
// that decodes to the same records, or are refused with a reason.
TEST(SessionRecords, MutatedFilesDecodeOrAreRefused) {
    Session s;
    auto& w = s.windows.emplace_back();
    w.layout = "Columns: 2";
    w.cols = {50.0F, 50.0F};
    w.projectMeta = RawMeta{{"settings", R"({"tab_size":[1,2,{"a":null}]})"}};
    for (int g = 0; g < 2; ++g) {
        auto& group = w.groups.emplace_back();
        group.active = g;
        for (int d = 0; d < 2; ++d) {
            auto& doc = group.docs.emplace_back();
            doc.path = "/x/" + std::to_string(g) + std::to_string(d);
            doc.syntax = "Go";
            doc.sels = {{1, 2}};
            if (d == 0) doc.text = "a\nb";
            // The explicit length keeps the NUL, which would otherwise end the string after one
            // byte. Base64 hides it from the decoder's NUL check.
            if (d == 1) doc.raw = std::string("\xff\x00", 2);
            doc.lineEnding = "unix";
        }
    }
    s.recent.Files = {"/r"};
    const std::string base = encodeSession(s);
    // Mostly JSON punctuation and number characters, so that many damaged files still parse and
    // get as far as the record readers.
    const std::string_view alphabet = "{}[]\",:-.0123456789eE\\ntu";
    for (uint64_t seed : tolva::testing::seeds(1, 2000)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string m = base;
        // One to six edits on a fresh copy. Truncating at 0 can empty the text, and the loop must
        // then stop because there is no position left to pick.
        for (int64_t n = rng.between(1, 6); n > 0 && !m.empty(); --n) {
            size_t at = size_t(rng.below(int64_t(m.size())));
            switch (rng.below(4)) {
                case 0:
                    m[at] = rng.chance(0.8) ? alphabet[size_t(rng.below(int64_t(alphabet.size())))]
                                            : char(rng.below(256));
                    break;
                case 1:
                    m.erase(at, size_t(rng.between(1, 8)));
                    break;
                case 2:
                    // substr makes a copy first, so inserting a piece of the string into itself is
                    // well defined. It also stops at the end when fewer bytes remain than asked
                    // for.
                    m.insert(at, m.substr(size_t(rng.below(int64_t(m.size()))),
                                          size_t(rng.between(1, 40))));
                    break;
                default:
                    m.resize(at);
            }
        }
        auto r = decodeSession(m);
        if (!r) {
            EXPECT_FALSE(r.error().message.empty());
            continue;
        }
        // Only the session is written out again; whatever was read into `top` has no place in the
        // encoded form.
        const std::string once = encodeSession(r->session);
        auto again = decodeSession(once);
        ASSERT_TRUE(again) << once;
        // Compares encodings, not the first records, because encoding normalizes: an empty
        // "project_meta" is accepted but not written. After one pass the bytes must no longer
        // change.
        EXPECT_EQ(encodeSession(again->session), once);
    }
}

}  // namespace records_test
}  // namespace tolva::app::session
