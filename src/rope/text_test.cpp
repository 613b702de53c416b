/*
 * Checks the text's queries, edits, line walks and writing against literal values and simple
 * models. The line walks are compared with modelLines, a plain split of the same string, and their
 * batches are told apart by the addresses of the views they hand out. Conversions between bytes,
 * UTF-16 units and runes are checked on one short mixed string, then rune by rune across many
 * leaves. Several expected numbers follow from the batch limits of 256 lines and 64 KiB or from
 * chunks of 4096 bytes, so changing those sizes changes the tests.
 */
#include "rope/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sink_testing.h"
#include "rope/test_support.h"

namespace tolva::rope {
namespace {

Text textOf(std::string_view s) {
    return Text(Build(s));
}

// A default Text has a null root, so each query here must cope without a node. There is still one
// line, number 0, empty and starting at 0.
TEST(Text, EmptyText) {
    Text t;
    EXPECT_EQ(t.Len(), 0);
    EXPECT_EQ(t.LineCount(), 1);
    EXPECT_EQ(t.LineStart(0), 0);
    EXPECT_EQ(t.LineEnd(0), 0);
    EXPECT_EQ(t.Line(0), "");
    EXPECT_EQ(t.String(), "");
    EXPECT_EQ(t.ByteAt(0), 0);
    EXPECT_EQ(t.RuneAt(0).size, 0);
    EXPECT_EQ(t.RuneBefore(0).size, 0);
    EXPECT_EQ(t.UTF16(5), 0);
    EXPECT_EQ(t.FromUTF16(5), 0);
    int chunks = 0;
    // The visitor returns true whenever it runs, so a count of 0 means it was never called, not
    // that it stopped early.
    t.Chunks(0, 0, [&](std::string_view) { return ++chunks > 0; });
    EXPECT_EQ(chunks, 0);
    StringSink sink;
    WriteResult w = WriteTo(t.Root().get(), sink);
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.bytes, 0);
    EXPECT_TRUE(t.Same(Text()));
    // Building from no bytes gives the null root too, so an empty text has one form and Same can
    // compare roots.
    EXPECT_EQ(textOf("").Root(), NodeRef());
}

// Two breaks make three lines, the last one empty and starting at the text's length, 4. Line
// numbers past the end give that same offset for start and end, which is why Line(7) is empty.
TEST(Text, LinesOfABLines) {
    Text t = textOf("a\nb\n");
    EXPECT_EQ(t.LineCount(), 3);
    EXPECT_EQ(t.LineStart(1), 2);
    EXPECT_EQ(t.LineStart(2), 4);
    EXPECT_EQ(t.LineStart(9), 4);
    EXPECT_EQ(t.LineStart(-1), 0);
    EXPECT_EQ(t.LineEnd(0), 1);
    EXPECT_EQ(t.LineEnd(2), 4);
    EXPECT_EQ(t.Line(0), "a");
    EXPECT_EQ(t.Line(1), "b");
    EXPECT_EQ(t.Line(2), "");
    EXPECT_EQ(t.Line(7), "");
    EXPECT_EQ(t.LineOf(2), 1);
    EXPECT_EQ(t.LineOf(4), 2);
    EXPECT_EQ(t.LineOf(-3), 0);
    EXPECT_EQ(t.LineOf(99), 2);
}

// a, é, an emoji above U+FFFF, b: 1 + 2 + 4 + 1 bytes.
constexpr std::string_view kMixed =
    "a\xc3\xa9\xf0\x9f\x98\x80"
    "b";

// The 8 bytes hold 4 runes and 5 units, since the emoji takes two units. The final b of kMixed
// sits in its own literal because a hex escape would otherwise take it as one more digit.
TEST(Text, PositionConversionsOnMixedText) {
    Text t = textOf(kMixed);
    EXPECT_EQ(t.Root()->sum().Runes, 4);
    EXPECT_EQ(t.Root()->sum().Units, 5);
    struct Case {
        int64_t in, want;
    };
    // Byte 7 follows the emoji: 1 + 1 + 2 units make 4. Offsets outside the text clamp to 0 or 5.
    for (auto [bytes, units] : {Case{0, 0}, {1, 1}, {3, 2}, {7, 4}, {8, 5}, {-2, 0}, {50, 5}}) {
        EXPECT_EQ(t.UTF16(bytes), units) << bytes;
    }
    // Unit 3 is the second half of the emoji's pair, so it rounds down to byte 3, where the emoji
    // starts.
    for (auto [units, bytes] :
         {Case{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 7}, {5, 8}, {-1, 0}, {99, 8}}) {
        EXPECT_EQ(t.FromUTF16(units), bytes) << units;
    }
    for (auto [rune, bytes] : {Case{0, 0}, {1, 1}, {2, 3}, {3, 7}, {4, 8}, {-1, 0}, {9, 8}}) {
        EXPECT_EQ(ByteOfRune(t.Root().get(), rune), bytes) << rune;
    }
    // Unit 3 rounds down here as well, to rune 2, the emoji itself.
    for (auto [units, rune] : {Case{0, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {99, 4}}) {
        EXPECT_EQ(RuneOfUnit(t.Root().get(), units), rune) << units;
    }
    EXPECT_EQ(t.RuneAt(3).rune, 0x1F600);
    EXPECT_EQ(t.RuneAt(3).size, 4);
    EXPECT_EQ(t.RuneBefore(7).rune, 0x1F600);
    EXPECT_EQ(t.RuneBefore(7).size, 4);
    EXPECT_EQ(t.RuneAt(1).rune, 0xE9);
    EXPECT_EQ(t.RuneBefore(3).rune, 0xE9);
    // Inside a sequence: a continuation byte on its own is invalid.
    EXPECT_EQ(t.RuneAt(4).rune, utf8::kRuneError);
    // An invalid byte has size 1, while size 0 means there is no rune at all, as at offset 8
    // below.
    EXPECT_EQ(t.RuneAt(4).size, 1);
    EXPECT_EQ(t.RuneBefore(5).rune, utf8::kRuneError);
    EXPECT_EQ(t.RuneAt(8).size, 0);
    EXPECT_EQ(t.RuneBefore(0).size, 0);
    // RuneBefore clamps an offset past the end to the length and finds the last rune, whereas
    // RuneAt finds nothing there.
    EXPECT_EQ(t.RuneBefore(99).rune, 'b');
}

// The loop decodes one rune at a time and keeps its own running counts of bytes, units and runes.
// At every rune start the tree's conversions must agree with those counts in each direction.
TEST(Text, ConversionsAcrossLeaves) {
    // Many leaves mixing ASCII, astral runes and invalid bytes.
    std::string s;
    for (int i = 0; i < 3000; ++i)
        s += i % 3 == 0 ? "\xf0\x9f\x98\x80" : (i % 3 == 1 ? "x\xff" : "\xc3\xa9\n");
    Text t = textOf(s);
    // With a single leaf the conversions would never have to add up counts from several nodes, so
    // the test insists on a taller tree.
    ASSERT_GT(t.Root()->height(), 1);
    int64_t bytes = 0, units = 0, runes = 0;
    while (bytes < static_cast<int64_t>(s.size())) {
        EXPECT_EQ(t.UTF16(bytes), units);
        EXPECT_EQ(t.FromUTF16(units), bytes);
        EXPECT_EQ(ByteOfRune(t.Root().get(), runes), bytes);
        EXPECT_EQ(RuneOfUnit(t.Root().get(), units), runes);
        utf8::Decoded d = t.RuneAt(bytes);
        // Only runes above U+FFFF take two units, so only for them does units + 1 fall inside a
        // rune and round down to its start.
        if (d.rune > 0xFFFF) {
            EXPECT_EQ(t.FromUTF16(units + 1), bytes);  // inside the pair
        }
        bytes += d.size;
        units += utf8::utf16Length(d.rune);
        ++runes;
    }
    // The walk has now covered the whole text, so its totals must equal the counts stored at the
    // root.
    EXPECT_EQ(t.Root()->sum().Units, units);
    EXPECT_EQ(t.Root()->sum().Runes, runes);
}

TEST(Text, SliceAndByteAtClamp) {
    Text t = textOf("hello\nworld");
    EXPECT_EQ(t.Slice(5, 2), "");
    EXPECT_EQ(t.Slice(-3, 2), "he");
    EXPECT_EQ(t.Slice(6, 100), "world");
    EXPECT_EQ(t.ByteAt(t.Len()), 0);
    EXPECT_EQ(t.ByteAt(-1), 0);
    EXPECT_EQ(t.ByteAt(5), '\n');
}

TEST(Text, ReplaceByteAndRuneForms) {
    Text t = textOf("0123456789");
    // In byte offsets an end before the start means an insertion at the start, so nothing is
    // removed and "ab" goes in at 6.
    Text inserted = t.Replace(6, 2, "ab");
    EXPECT_EQ(inserted.String(), "012345ab6789");
    EXPECT_EQ(t.String(), "0123456789");  // the old version is untouched
    EXPECT_EQ(t.Replace(-5, 3, "").String(), "3456789");
    EXPECT_EQ(t.Replace(8, 99, "!").String(), "01234567!");

    Text u = textOf("a\xc3\xa9z\xe4\xb8\x96q");  // runes a é z 世 q
    // The rune form treats bounds in the wrong order differently: 4, 1 replaces the same runes 1
    // to 3 as 1, 4 does, and both give "a-q".
    Text swapped(Replace(u.Root(), 4, 1, "-"));
    EXPECT_EQ(swapped.String(), "a-q");
    EXPECT_EQ(Text(Replace(u.Root(), 1, 4, "-")).String(), "a-q");
    EXPECT_EQ(Text(Replace(u.Root(), -3, 99, "")).String(), "");
    EXPECT_FALSE(inserted.Same(t));
    // A copy holds the same root node, which is what Same compares; equal content in another tree
    // would not be enough.
    Text copy = t;
    EXPECT_TRUE(copy.Same(t));
}

// One visited line. The text is an owned string because the visitor's view does not outlive its
// batch.
struct Visited {
    int64_t line;
    int64_t start;
    std::string text;
    bool operator==(const Visited&) const = default;
};

// The lines a walk over `s` should report, found by a plain search for "\n". The loop ends only
// after a line without a break, so "a\n" gives "a" and then an empty line at 2, and an empty
// string gives one empty line.
std::vector<Visited> modelLines(const std::string& s) {
    std::vector<Visited> lines;
    size_t start = 0;
    for (int64_t line = 0;; ++line) {
        size_t nl = s.find('\n', start);
        lines.push_back(
            {line, static_cast<int64_t>(start),
             s.substr(start, nl == std::string::npos ? std::string::npos : nl - start)});
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

TEST(EachLine, VisitsInOrderInBatches) {
    std::string s;
    for (int i = 0; i < 1000; ++i)
        s += "line " + std::to_string(i) + "\n";
    // Without the final break there are exactly 1000 lines, not an empty one more.
    s.pop_back();
    Text t = textOf(s);
    std::vector<Visited> got;
    int batches = 0;
    const char* expectedNext = nullptr;
    t.EachLine(0, 1000, [&](int64_t line, int64_t start, std::string_view text) {
        // Within a batch each line starts one byte after the previous line's end, past the "\n". A
        // view anywhere else belongs to a new string and so to a new batch.
        if (text.data() != expectedNext) ++batches;
        expectedNext = text.data() + text.size() + 1;
        got.push_back({line, start, std::string(text)});
        return true;
    });
    EXPECT_EQ(got, modelLines(s));
    // The text is under 9 KiB, so only the line limit applies: three batches of 256 lines and one
    // of 232.
    EXPECT_EQ(batches, 4);

    std::vector<int64_t> seen;
    t.EachLine(0, 1000, [&](int64_t line, int64_t, std::string_view) {
        seen.push_back(line);
        return line != 10;
    });
    EXPECT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen.back(), 10);
}

// The middle line of 200 KiB exceeds the 64 KiB window, yet both directions must deliver it whole
// and then carry on to the short line beyond it.
TEST(EachLine, LongLineIsItsOwnBatch) {
    std::string s = "a\n" + std::string(200 * 1024, 'x') + "\nb";
    Text t = textOf(s);
    for (bool back : {false, true}) {
        std::vector<Visited> got;
        auto visit = [&](int64_t line, int64_t start, std::string_view text) {
            got.push_back({line, start, std::string(text)});
            return true;
        };
        if (back) {
            t.EachLineBack(2, 0, visit);
            // Reversing the backward visits lets both directions be compared with the same model.
            std::reverse(got.begin(), got.end());
        } else {
            t.EachLine(0, 3, visit);
        }
        EXPECT_EQ(got, modelLines(s)) << back;
    }
}

// The two walks take their bounds differently: EachLine stops before `to`, EachLineBack includes
// it. Both cut the range to lines that exist, and a range in the wrong order visits nothing.
TEST(EachLine, RangesAreClamped) {
    Text t = textOf("x\ny\nz");
    std::vector<int64_t> lines;
    auto record = [&](int64_t line, int64_t, std::string_view) {
        lines.push_back(line);
        return true;
    };
    t.EachLine(-4, 99, record);
    EXPECT_EQ(lines, (std::vector<int64_t>{0, 1, 2}));
    lines.clear();
    t.EachLine(2, 1, record);
    EXPECT_TRUE(lines.empty());
    t.EachLineBack(99, 0, record);
    EXPECT_EQ(lines, (std::vector<int64_t>{2, 1, 0}));
    lines.clear();
    t.EachLineBack(1, -7, record);
    EXPECT_EQ(lines, (std::vector<int64_t>{1, 0}));
    lines.clear();
    Text().EachLine(0, 5, record);
    EXPECT_EQ(lines, (std::vector<int64_t>{0}));
}

// Line lengths run from 0 to 36 and repeat, so empty lines turn up inside batches as well as at
// the end.
TEST(EachLineBack, VisitsDownwardsWithEarlyStop) {
    std::string s;
    for (int i = 0; i < 700; ++i)
        s += std::string(static_cast<size_t>(i % 37), 'k') + "\n";
    Text t = textOf(s);
    std::vector<Visited> model = modelLines(s);
    std::vector<Visited> got;
    t.EachLineBack(5, 2, [&](int64_t line, int64_t start, std::string_view text) {
        got.push_back({line, start, std::string(text)});
        return true;
    });
    EXPECT_EQ(got, (std::vector<Visited>{model[5], model[4], model[3], model[2]}));

    got.clear();
    t.EachLineBack(700, 0, [&](int64_t line, int64_t start, std::string_view text) {
        got.push_back({line, start, std::string(text)});
        return true;
    });
    std::vector<Visited> reversed(model.rbegin(), model.rend());
    EXPECT_EQ(got, reversed);

    std::vector<int64_t> seen;
    t.EachLineBack(600, 0, [&](int64_t line, int64_t, std::string_view) {
        seen.push_back(line);
        return line != 590;
    });
    EXPECT_EQ(seen.size(), 11u);
}

TEST(EachLine, BatchesStayWithin64KiB) {
    // Lines of 1000 bytes: a 64 KiB window holds about 65 of them.
    std::string s;
    for (int i = 0; i < 300; ++i)
        s += std::string(999, static_cast<char>('a' + i % 26)) + "\n";
    Text t = textOf(s);
    std::vector<Visited> model = modelLines(s);
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        std::vector<Visited> got;
        const char* expectedNext = nullptr;
        int64_t batchFirst = 0, batchLast = 0;
        int batches = 0;
        auto visit = [&](int64_t line, int64_t start, std::string_view text) {
            // Forward, each line follows the previous one in the batch; backwards, precedes it.
            const char* p = back ? text.data() + text.size() + 1 : text.data();
            // A view that does not adjoin the previous one opens a new batch, and the measured
            // span restarts at this line.
            if (p != expectedNext) {
                ++batches;
                batchFirst = batchLast = start;
            }
            expectedNext = back ? text.data() : text.data() + text.size() + 1;
            batchFirst = std::min(batchFirst, start);
            batchLast = std::max(batchLast, start + static_cast<int64_t>(text.size()));
            // The span runs from the lowest line start to the highest line end seen in the batch,
            // without the last "\n".
            EXPECT_LE(batchLast - batchFirst, 65536) << line;
            got.push_back({line, start, std::string(text)});
            return true;
        };
        if (back) {
            t.EachLineBack(300, 0, visit);
            std::reverse(got.begin(), got.end());
        } else {
            t.EachLine(0, 301, visit);
        }
        EXPECT_EQ(got, model);
        // The text has 300000 bytes, more than four windows of 65536 can hold, so fewer than five
        // batches would break the limit.
        EXPECT_GE(batches, 5);
    }
}

// The text is three chunks of 4096 bytes and a rest of 100. The reported count must be the bytes
// the sink took, also when a write fails partway.
TEST(WriteTo, WritesEveryChunkAndStopsAtTheFirstFailure) {
    std::string s(3 * 4096 + 100, 'w');
    Text t = textOf(s);
    {
        ScriptedSink sink;
        WriteResult r = WriteTo(t.Root().get(), sink);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.bytes, static_cast<int64_t>(s.size()));
        EXPECT_EQ(sink.out, s);
    }
    {
        // The first write takes its whole chunk, and the second takes 10 bytes and reports an
        // error. No third call may follow.
        ScriptedSink sink({{-1, false}, {10, true}});
        WriteResult r = WriteTo(t.Root().get(), sink);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->message, "disk full");
        EXPECT_EQ(r.bytes, 4096 + 10);  // the failing write's own count is included
        EXPECT_EQ(sink.calls, 2u);
    }
    {
        // The third write takes 7 bytes of its chunk without reporting an error; WriteTo must
        // itself turn that into a failure and stop.
        ScriptedSink sink({{-1, false}, {-1, false}, {7, false}});
        WriteResult r = WriteTo(t.Root().get(), sink);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->message, "short write");
        EXPECT_EQ(r.bytes, 2 * 4096 + 7);
        EXPECT_EQ(sink.calls, 3u);
    }
}

}  // namespace
}  // namespace tolva::rope
