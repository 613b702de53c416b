/*
 * Checks the table rows themselves, then the functions that pick a row for a file's bytes, and
 * last the property that joins them: text opened from bytes encodes back to exactly those bytes.
 * Tables of fixed byte strings pin down decoding, encoding, detection, opening and reopening, and
 * seeded random files try combinations beyond them. Tests that need a particular row fetch it by
 * its exact name through one helper. The threaded test compares concurrent openings with a run
 * made beforehand on one thread.
 */
#include "app/model/files/encodings.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/model/files/text_decoding.h"
#include "base/random_testing.h"
#include "base/utf8.h"

namespace tolva::app {
namespace {

using namespace std::string_literals;

// A missing name is reported as a failure that doesn't stop the test, and the UTF-8 row stands in
// so that the returned reference is still valid. Later expectations in the same test may then fail
// as well; the name printed here is the one to look at first.
const FileEncoding& encodingRow(std::string_view name) {
    const FileEncoding* r = encodingNamed(name);
    EXPECT_NE(r, nullptr) << name;
    return r ? *r : utf8Encoding();
}

TEST(EncodingTable, RowsNamesAndIds) {
    const char* names[] = {"UTF-8",
                           "UTF-8 with BOM",
                           "UTF-16 LE with BOM",
                           "UTF-16 BE with BOM",
                           "Western (Windows 1252)",
                           "Western (ISO 8859-1)",
                           "GBK",
                           "GB18030",
                           "Big5",
                           "Shift JIS",
                           "EUC-KR"};
    ASSERT_EQ(encodingTable().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(encodingTable()[i].name, names[i]);
    // Compares addresses, not contents: the function must return the table's own row and not a
    // copy, because callers hold pointers to rows.
    EXPECT_EQ(&utf8Encoding(), &encodingTable()[0]);
    EXPECT_EQ(encodingNamed("gbk"), nullptr);  // exact names only
    EXPECT_EQ(encodingRow("Big5").reopenID(), "reopen Big5");
    EXPECT_EQ(encodingRow("Shift JIS").saveID(), "save Shift JIS");
    Messages en, zh("zh-Hans");
    EXPECT_EQ(encodingRow("Western (ISO 8859-1)").title(en), "Western (ISO 8859-1)");
    // Only a difference from `name` is checked, so a reworded translation doesn't break the test.
    // GBK, below, keeps its name in the same language.
    EXPECT_NE(encodingRow("Western (Windows 1252)").title(zh), "Western (Windows 1252)");
    EXPECT_EQ(encodingRow("GBK").title(zh), "GBK");
}

TEST(EncodingRows, DecodeStripsOnlyTheirOwnMark) {
    struct Case {
        const char* row;
        std::string bytes;
        std::string text;
        bool exact;
    };
    // Cases with a zero byte need the `s` suffix: a plain literal would end at the first zero, and
    // "\xFF\xFEh\0i\0" would arrive as three bytes. Inexact results come in two kinds. When the
    // mark is absent the text is still there, as in "h\0" giving "h"; when the conversion fails
    // the text is empty, as with a lone GBK lead byte D6 or half a UTF-16 unit. Only one mark is
    // stripped, so a doubled one leaves U+FEFF in the text.
    const Case cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBFhi", "hi", true},
        {"UTF-8 with BOM", "hi", "hi", false},  // saving would add a mark
        {"UTF-8", "\xEF\xBB\xBFhi", "\xEF\xBB\xBFhi", true},
        {"UTF-8", "\xFF\xFE bad", "\xFF\xFE bad", true},  // no validity test without a charset
        {"UTF-16 LE with BOM", "\xFF\xFEh\0i\0"s, "hi", true},
        {"UTF-16 LE with BOM", "\xFF\xFE\xFF\xFEh\0"s, "\uFEFFh", true},
        {"UTF-16 BE with BOM", "\xFF\xFE\0h"s, "\uFFFEh",
         false},  // another mark is text, but unmarked  // an inner mark is text
        {"UTF-16 LE with BOM", "h\0"s, "h", false},
        {"UTF-16 BE with BOM", "\xFE\xFF\xFF\xFE\0h"s, "\uFFFEh", true},  // not its mark
        {"UTF-16 LE with BOM", "\xFF\xFEh\0i"s, "", false},
        {"GBK", "\xD6\xD0", "\u4E2D", true},
        {"GBK", "\xD6", "", false},
        {"Western (Windows 1252)", "\x80\x81", "\u20AC\u0081", true},
    };
    for (const auto& c : cases) {
        // PrintToString escapes zero and non-text bytes, so the failing case can be told from the
        // message.
        SCOPED_TRACE(::testing::Message() << c.row << " " << ::testing::PrintToString(c.bytes));
        auto d = encodingRow(c.row).decode(c.bytes);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.exact, c.exact);
    }
}

TEST(EncodingRows, EncodeAddsTheMarkAndReportsWhatDoesNotFit) {
    EXPECT_EQ(encodingRow("UTF-8 with BOM").encode("hi"), "\xEF\xBB\xBFhi");
    EXPECT_EQ(encodingRow("UTF-8").encode("\xFF"), "\xFF");  // kept as it is
    EXPECT_EQ(encodingRow("UTF-16 BE with BOM").encode("h"), "\xFE\xFF\0h"s);
    EXPECT_EQ(encodingRow("Shift JIS").encode("\u3042"), "\x82\xA0");
    auto notUtf8 = encodingRow("GBK").encode("a\xFF");
    // Has to stop the test when the encoding succeeds, since the next line reads the error.
    ASSERT_FALSE(notUtf8);
    EXPECT_EQ(notUtf8.error().message, "text isn't UTF-8");
    // The euro sign separates the two Western rows: Windows 1252 has it at 80, ISO 8859-1 has no
    // place for it. Encoding must fail here and not put in a substitute, which would change the
    // document on save.
    EXPECT_FALSE(encodingRow("Western (ISO 8859-1)").encode("\u20AC"));
    EXPECT_FALSE(encodingRow("EUC-KR").encode("\U0001F600"));
    // U+F86F has a one-way mapping to 87 82, which reads back as U+2116.
    EXPECT_FALSE(encodingRow("Shift JIS").encode("\uF86F"));
    EXPECT_EQ(encodingRow("Shift JIS").encode("\u2116"), "\x87\x82");
    // The exact codes matter, not just that encoding succeeds. A2 A4 opens as U+2550 in the
    // OpenText cases, so writing that character with any other code would change a file that
    // nobody edited.
    EXPECT_EQ(encodingRow("Big5").encode("\u2550\u255E\u256A\u2561"),
              "\xA2\xA4\xA2\xA5\xA2\xA6\xA2\xA7");
}

// The order is: a mark, then valid UTF-8, then the fallback, then Windows 1252 when the fallback
// is empty or unknown. A mark decides alone: "\xFF\xFEx" is UTF-16 LE although one byte can't be a
// UTF-16 unit. The fallback is matched without regard to case, unlike in encodingNamed, and it
// isn't checked against the bytes: "utf-8" is returned for D6 D0, which isn't valid UTF-8.
TEST(DetectEncoding, OrderOfTheRules) {
    struct Case {
        std::string bytes;
        const char* fallback;
        const char* row;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFx", "GBK", "UTF-8 with BOM"},
        {"\xFF\xFEx", "GBK", "UTF-16 LE with BOM"},
        {"\xFE\xFFx", "GBK", "UTF-16 BE with BOM"},
        {"", "GBK", "UTF-8"},
        {"plain \u4E2D", "GBK", "UTF-8"},
        {"\xD6\xD0", "gbk", "GBK"},
        {"\xD6\xD0", "shift jis", "Shift JIS"},
        {"\xD6\xD0", "", "Western (Windows 1252)"},
        {"\xD6\xD0", "no such", "Western (Windows 1252)"},
        {"\xD6\xD0", "utf-8", "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + " " + c.fallback);
        EXPECT_EQ(detectEncoding(c.bytes, c.fallback).name, c.row);
    }
}

// Opening takes the detected row only if it decodes the bytes exactly; otherwise the bytes become
// the text unchanged, in the UTF-8 row, which writes them back as they are. For D6 D0 D6 with GBK,
// the first two bytes are a character but the last has no second byte, so the whole file stays raw
// rather than losing its end.
TEST(OpenText, KeepsBytesThatNoRowTakes) {
    struct Case {
        std::string bytes;
        const char* fallback;
        const char* row;
        std::string text;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFhi", "", "UTF-8 with BOM", "hi"},
        {"\xFF\xFEh\0"s, "", "UTF-16 LE with BOM", "h"},
        // An odd byte count after the mark: raw bytes as UTF-8, mark and all.
        {"\xFF\xFEh\0i"s, "", "UTF-8", "\xFF\xFEh\0i"s},
        {"\xD6\xD0", "GBK", "GBK", "\u4E2D"},
        {"\xD6\xD0\xD6", "GBK", "UTF-8", "\xD6\xD0\xD6"},  // GBK fails: no second row is tried
        {"caf\xE9", "", "Western (Windows 1252)", "caf\u00E9"},
        {"\x82\xA0", "Shift JIS", "Shift JIS", "\u3042"},
        // A DOS-era file ending in Ctrl-Z keeps it; Big5's standard box
        // drawing reads back to the same bytes.
        {"\x93\xfa\x96\x7b\r\n\x1a\x1c\x7f", "Shift JIS", "Shift JIS",
         "\u65E5\u672C\r\n\x1a\x1c\x7f"},
        {"\xa2\xa4\xa2\xa4\r\n", "Big5", "Big5", "\u2550\u2550\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + " " + c.fallback);
        auto got = openText(c.bytes, c.fallback);
        // The row and the text are checked together because each depends on the other: the same
        // text under another row would be saved as different bytes.
        EXPECT_EQ(got.encoding->name, c.row);
        EXPECT_EQ(got.text, c.text);
    }
}

// The current row comes before the fallback: A4 40 stays Big5 although the fallback is GBK. Pure
// ASCII fits GBK and UTF-8 alike, so it gives no reason to switch, while valid non-ASCII UTF-8
// does. When the current row can't take the bytes, the fallback matters again: FF FF isn't Shift
// JIS, and opens as Windows 1252 without a fallback and as GBK with that one.
TEST(ReopenText, KeepsTheEncodingWhileTheBytesFit) {
    struct Case {
        const char* current;
        std::string bytes;
        const char* fallback;
        const char* row;
        std::string text;
    };
    const Case cases[] = {
        {"GBK", "only ascii", "", "GBK", "only ascii"},
        {"GBK", "\u4E2D", "", "UTF-8", "\u4E2D"},  // non-ASCII UTF-8 switches
        {"GBK", "\xD6\xD0", "", "GBK", "\u4E2D"},
        {"Big5", "\xA4\x40", "GBK", "Big5", "\u4E00"},
        {"Shift JIS", "\xFF\xFF", "", "Western (Windows 1252)", "\u00FF\u00FF"},
        {"Shift JIS", "\xFF\xFF", "GBK", "GBK", "\uF8F5\uF8F5"},
        // A lost mark runs full detection.
        {"UTF-16 LE with BOM", "h\0"s, "", "UTF-8", "h\0"s},
        {"UTF-16 LE with BOM", "\xD6\xD0", "GBK", "GBK", "\u4E2D"},
        {"UTF-8", "\xEF\xBB\xBFx", "", "UTF-8 with BOM", "x"},
        {"UTF-8 with BOM", "x", "", "UTF-8", "x"},
        {"UTF-8 with BOM", "\xEF\xBB\xBFx", "", "UTF-8 with BOM", "x"},
        {"Western (ISO 8859-1)", "caf\xE9", "", "Western (ISO 8859-1)", "caf\u00E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current << " " << ::testing::PrintToString(c.bytes));
        auto got = reopenText(c.bytes, encodingRow(c.current), c.fallback);
        EXPECT_EQ(got.encoding->name, c.row);
        EXPECT_EQ(got.text, c.text);
    }
}

// Bytes that look like each encoding now and then, and UTF-8 text.
std::string randomFile(testing::TestRng& rng) {
    // Three of the six heads are empty, so about half the files have no mark. The body is drawn
    // without regard to the mark, which gives marked files whose rest doesn't fit, such as an odd
    // byte count after a UTF-16 mark.
    static const char* kHeads[] = {"", "", "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    std::string s = kHeads[rng.below(std::size(kHeads))];
    if (rng.chance(0.3)) {
        int64_t n = rng.below(10);
        // Half the characters are ASCII; the others stay below U+D000 and so never reach the
        // surrogates from U+D800, which UTF-8 can't hold.
        for (int64_t i = 0; i < n; ++i)
            utf8::append(
                s, static_cast<char32_t>(rng.chance(0.5) ? rng.below(0x80) : rng.below(0xD000)));
        return s;
    }
    // Up to 15 bytes of any value, zero included, which is why the file is built as a std::string
    // and printed with its length known.
    int64_t n = rng.below(16);
    for (int64_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>(rng.below(256)));
    return s;
}

// Whatever row a file opens with, the document's text written back in that
// row is exactly the file.
TEST(OpenText, EveryOpeningWritesBackTheSameBytes) {
    // The last entry is a row with a mark. It can't take an unmarked file exactly, so such a file
    // must still end up in a row that writes it back.
    const char* fallbacks[] = {"",
                               "GBK",
                               "GB18030",
                               "Big5",
                               "Shift JIS",
                               "EUC-KR",
                               "Western (ISO 8859-1)",
                               "UTF-16 LE with BOM"};
    for (uint64_t seed : testing::seeds(1, 500)) {
        TOLVA_SEED_TRACE(seed);
        // The file, the fallback and the current row all come from this one generator, in this
        // order, so a reported seed rebuilds the whole case. An added draw changes the cases that
        // follow it.
        testing::TestRng rng(seed);
        std::string bytes = randomFile(rng);
        const char* fallback = fallbacks[rng.below(std::size(fallbacks))];
        auto opened = openText(bytes, fallback);
        SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(bytes) << " " << fallback
                                          << " -> " << opened.encoding->name);
        EXPECT_EQ(opened.encoding->encode(opened.text), bytes);
        // Drawn independently of the bytes, so the current row often doesn't suit the file, and
        // reopening has to leave it without losing a byte.
        const FileEncoding& current = encodingTable()[rng.below(encodingTable().size())];
        auto reopened = reopenText(bytes, current, fallback);
        EXPECT_EQ(reopened.encoding->encode(reopened.text), bytes) << current.name;
    }
}

TEST(OpenText, SameResultsOnEightThreads) {
    std::vector<std::string> files;
    // A fixed seed, so every run of the test uses the same 300 files.
    testing::TestRng rng(11);
    for (int i = 0; i < 300; ++i)
        files.push_back(randomFile(rng));
    // Joins row name and text for each opening into one string, so a thread that picks another row
    // is noticed even when the text is the same. It only reads `files`, which lets the threads
    // share it without a lock.
    auto run = [&] {
        std::string out;
        for (const auto& f : files) {
            for (const char* fallback : {"GBK", "Shift JIS", "EUC-KR"}) {
                auto o = openText(f, fallback);
                out += std::string(o.encoding->name) + ":" + o.text + "|";
            }
        }
        return out;
    };
    const std::string expected = run();
    // Sized before the threads start, because each thread keeps a reference to its own element and
    // a growing vector would move them.
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r, &run] { r = run(); });
    // Every thread must be joined before its result is read, and before `files` and `run`, which
    // the threads use by reference, go out of scope.
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, expected);
}

}  // namespace
}  // namespace tolva::app
