/*
 * Checks that line breaks folded to "\n" on reading come back byte for byte on writing, and that
 * the record of their endings stays correct through edits. The helpers feed the cases: one sends
 * bytes through newLineEnds and writeText, the other builds a record straight from ending codes,
 * so a case can hold unknown codes that no folded text gives. Small cases state their results by
 * hand in tables. Random texts need no table, as they are compared with their own input or with
 * the fold of the whole text.
 */
#include "editor/document/line_ends.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/random_testing.h"
#include "base/sink_testing.h"

namespace tolva::editor {
namespace {

// Folds the bytes, writes them again and returns what the sink received, so callers compare it
// with their input. Checks on the way that the byte count writeText reports matches the output,
// which is longer than the folded text wherever a CRLF was restored.
std::string roundTrip(const std::string& bytes) {
    EndedText e = newLineEnds(bytes);
    StringSink sink;
    WriteResult r = writeText(rope::Text(rope::Build(e.text)), e.ends, sink);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, static_cast<int64_t>(sink.str().size()));
    return sink.str();
}

LineEnds endsOf(std::string_view codes) {
    LineEnds e;
    e.codes = rope::Text(rope::Build(codes));
    // The counts are kept beside the rope, not derived from it: without this call the record would
    // hold the codes with crlf and cr still zero.
    e.count(codes, +1);
    return e;
}

TEST(ReadEnds, FoldsBreaksAndRecordsCodes) {
    struct Case {
        std::string in, text, codes;
    };
    // Codes stay empty without a "\r", even when there are breaks, so empty codes do not mean a
    // text of one line. In "\r\r\n" the first "\r" has no "\n" right after it and is a break of
    // its own, which gives "rc" and not one break.
    const Case cases[] = {
        {"", "", ""},
        {"plain\ntext\n", "plain\ntext\n", ""},
        {"a\r\nb\rc\n", "a\nb\nc\n", "crn"},
        {"\r\r\n", "\n\n", "rc"},
        {"x\r", "x\n", "r"},
        {"\r", "\n", "r"},
        {"\n\r", "\n\n", "nr"},
        {"\r\n\r\n", "\n\n", "cc"},
        {"a\n\n\rb\r\r\n\nc", "a\n\n\nb\n\n\nc", "nnrrcn"},
    };
    for (const auto& c : cases) {
        FoldedText f = readEnds(c.in);
        EXPECT_EQ(f.text, c.text) << ::testing::PrintToString(c.in);
        EXPECT_EQ(f.codes, c.codes) << ::testing::PrintToString(c.in);
    }
}

TEST(LineEnds, RecordOfMixedText) {
    EndedText e = newLineEnds("a\r\nb\rc\n");
    EXPECT_EQ(e.text, "a\nb\nc\n");
    EXPECT_EQ(e.ends.codes.String(), "crn");
    EXPECT_EQ(e.ends.crlf, 1);
    EXPECT_EQ(e.ends.cr, 1);
    EXPECT_TRUE(e.ends.mixed());
    // Each kind occurs once here, so the tie goes to the kind of the first break, CRLF.
    EXPECT_EQ(e.ends.dominant(), "\r\n");
    EXPECT_EQ(e.ends.at(1), 'r');
    EXPECT_EQ(e.ends.at(-1), 'n');
    EXPECT_EQ(e.ends.at(3), 'n');

    EndedText lf = newLineEnds("one\ntwo\nthree");
    // Unlike readEnds, which leaves the codes empty for such a text, the record has a code for
    // each break.
    EXPECT_EQ(lf.ends.codes.String(), "nn");
    EXPECT_EQ(lf.ends.crlf + lf.ends.cr, 0);
    EXPECT_FALSE(lf.ends.mixed());

    EndedText empty = newLineEnds("");
    EXPECT_EQ(empty.ends.breaks(), 0);
    EXPECT_EQ(empty.ends.dominant(), "\n");
    EXPECT_FALSE(empty.ends.mixed());
    EXPECT_FALSE(LineEnds{}.mixed());
    EXPECT_EQ(LineEnds{}.dominant(), "\n");
}

TEST(LineEnds, DominantTies) {
    struct Case {
        std::string codes;
        std::string_view want;
    };
    // A tie can also leave out the first break's kind. In "nrrcc" CR and CRLF lead with two each
    // over one LF, and CRLF is expected; in "crrnn" LF is expected over CR.
    const Case cases[] = {
        {"", "\n"},        {"n", "\n"},     {"c", "\r\n"}, {"r", "\r"},       {"rnn", "\n"},
        {"rnc", "\r"},     {"cnr", "\r\n"}, {"ncr", "\n"}, {"nccrr", "\r\n"}, {"rrcc", "\r"},
        {"nrrcc", "\r\n"}, {"crrnn", "\n"}, {"xnn", "\n"},  // an unknown code counts as LF
    };
    for (const auto& c : cases)
        EXPECT_EQ(endsOf(c.codes).dominant(), c.want) << c.codes;
}

TEST(LineEnds, RoundTripsEveryByte) {
    const std::string cases[] = {
        "",
        "\r",
        "\n",
        "\r\r\n",
        "x\r",
        "\r\n\r",
        "a\r\nb\rc\nd",
        "\n\r\n\r\r\n\n\r",
        "\r\r\r\r",
        "a\r\n\nb",
        "no breaks at all",
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundTrip(c), c) << ::testing::PrintToString(c);
}

TEST(LineEnds, RoundTripsRandomMixesAcrossChunks) {
    for (uint64_t seed : tolva::testing::seeds(5, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const std::string_view pieces[] = {"ab", "\n", "\r", "\r\n", "xyz", "\xe4\xb8\x96"};
        for (int round = 0; round < 30; ++round) {
            std::string s;
            size_t len =
                round < 20 ? rng() % 200 : 20000 + rng() % 20000;  // a few span many leaves
            // A "\r" piece followed by a "\n" piece makes a CRLF by chance, so mixed rounds also
            // build pairs across pieces. The uniform rounds swap each break piece for the one
            // ending, which leaves a record of a single code; the long rounds 20 to 29 go through
            // all three modes too.
            int uniform = round % 3;  // 0 mixed, 1 only CRLF, 2 only CR
            while (s.size() < len) {
                std::string_view p = pieces[rng() % std::size(pieces)];
                if (uniform == 1 && (p == "\r" || p == "\n")) p = "\r\n";
                if (uniform == 2 && (p == "\r\n" || p == "\n")) p = "\r";
                s += p;
            }
            EXPECT_EQ(roundTrip(s), s) << round;
        }
    }
}

// Pieces cut anywhere, between a "\r" and its "\n" too, fold as the whole.
TEST(EndedTextBuilder, FoldsPiecesAsNewLineEndsFoldsTheWhole) {
    for (uint64_t seed : tolva::testing::seeds(11, 30)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        const std::string text = rng.text(rng.below(30'000), "ab\r\n\r\n\xe4\xb8\x96");
        EndedTextBuilder b;
        for (size_t pos = 0; pos < text.size();) {
            // Sizes 0 and 1 matter most: an empty piece may come between a "\r" and its "\n", and
            // the pair must still count as one CRLF. Cuts go by bytes, so they can also split a
            // three-byte character. A zero leaves pos where it was, and the loop goes on until
            // later picks use up the text.
            const size_t n =
                std::min<size_t>(text.size() - pos, size_t(rng.pick({0, 1, 2, 7, 5000})));
            b.Append(std::string_view(text).substr(pos, n));
            pos += n;
        }
        const EndedTextBuilder::Built built = b.Finish();
        const EndedText whole = newLineEnds(text);
        EXPECT_EQ(built.text.String(), whole.text);
        EXPECT_EQ(built.ends.codes.String(), whole.ends.codes.String());
        EXPECT_EQ(built.ends.crlf, whole.ends.crlf);
        EXPECT_EQ(built.ends.cr, whole.ends.cr);
    }
}

TEST(LineEnds, WritesUniformEndings) {
    EndedText cr = newLineEnds("a\rb\r\rc");
    EXPECT_EQ(cr.ends.codes.String(), "rrr");
    StringSink sink;
    writeText(rope::Text(rope::Build("x\ny\n")), endsOf("rr"), sink);
    EXPECT_EQ(sink.str(), "x\ry\r");
    StringSink crlf;
    writeText(rope::Text(rope::Build("x\ny\n")), endsOf("cc"), crlf);
    EXPECT_EQ(crlf.str(), "x\r\ny\r\n");
    // Codes beyond the record are LF; an unknown code too.
    StringSink odd;
    writeText(rope::Text(rope::Build("1\n2\n3\n")), endsOf("cq"), odd);
    EXPECT_EQ(odd.str(), "1\r\n2\n3\n");
}

TEST(LineEnds, ReplaceKeepsCounts) {
    LineEnds e = endsOf("ncrn");
    // Takes out "cr" and puts in "rrc": crlf goes 1 - 1 + 1 = 1 and cr goes 1 - 1 + 2 = 2, so the
    // removed codes must be subtracted as well as the new ones added.
    LineEnds r = e.replace(1, 3, "rrc");
    EXPECT_EQ(r.codes.String(), "nrrcn");
    EXPECT_EQ(r.crlf, 1);
    EXPECT_EQ(r.cr, 2);
    EXPECT_EQ(e.codes.String(), "ncrn");  // the old record is untouched
    // An end past the last break is clamped to it.
    LineEnds gone = e.replace(0, 99, "");
    EXPECT_EQ(gone.breaks(), 0);
    EXPECT_EQ(gone.crlf + gone.cr, 0);
    // An end before the start removes nothing: the code goes in at 2, between "nc" and "rn".
    LineEnds inserted = e.replace(2, 1, "c");
    EXPECT_EQ(inserted.codes.String(), "nccrn");
    EXPECT_EQ(inserted.crlf, 2);

    LineEnds all = e.convert('r');
    EXPECT_EQ(all.codes.String(), "rrrr");
    EXPECT_EQ(all.cr, 4);
    EXPECT_EQ(all.crlf, 0);
    EXPECT_EQ(all.dominant(), "\r");
}

TEST(LineEnds, ConvertGivesEveryBreakTheCode) {
    // Uniform records already hold the code (kept as they are), mixed ones not.
    for (std::string codes : {"", "nnn", "ccc", "rrr", "ncr", "ccn", "rrc"}) {
        for (char code : {kLF, kCRLF, kCR}) {
            SCOPED_TRACE(codes + " to " + code);
            LineEnds e;
            // Starts from a default record, so this also covers inserting into an empty one with
            // the counts kept.
            e = e.replace(0, 0, codes);
            LineEnds out = e.convert(code);
            EXPECT_EQ(out.codes.String(), std::string(codes.size(), code));
            EXPECT_EQ(out.crlf, code == kCRLF ? int64_t(codes.size()) : 0);
            EXPECT_EQ(out.cr, code == kCR ? int64_t(codes.size()) : 0);
            EXPECT_FALSE(out.mixed());
        }
    }
}

TEST(LineEnds, MadeTakesTheLocalEnding) {
    struct Case {
        std::string name;
        std::string doc;  // codes of the document
        int64_t from, to, n;
        std::string inserted;
        std::string want;
    };
    // In "ncrn" with breaks 1 and 2 replaced by three, the first two keep "c" and "r" and the
    // extra one is LF, like break 3 after the range. Past the end there is no such break, so the
    // last one counts: "nnr" gives "rr". Inserted codes matter only when the document has no
    // break; if they run short, as "rc" for three breaks, the rest is LF.
    const Case cases[] = {
        {"no new breaks", "cc", 0, 1, 0, "", ""},
        {"LF paste into CRLF document", "cc", 1, 1, 1, "", "c"},
        {"CRLF paste into LF document", "nn", 1, 1, 1, "c", "n"},
        {"paste into a document without breaks", "", 0, 0, 1, "c", "c"},
        {"mixed paste into a document without breaks", "", 0, 0, 3, "rc", "rcn"},
        {"at the end takes the last break", "nnr", 3, 3, 2, "", "rr"},
        {"replaced breaks keep their codes", "ncrn", 1, 3, 3, "nnn", "crn"},
        {"fewer new breaks than replaced", "ncrn", 0, 3, 2, "", "nc"},
        {"out of range is clamped", "cr", -4, 99, 3, "", "crr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(endsOf(c.doc).made(c.from, c.to, c.n, c.inserted), c.want) << c.name;
    }
}

TEST(LineEnds, FixCRKeepsBreaksApart) {
    // "x" CR "y" LF "z" with "y" deleted: CR, empty line, LF.
    EndedText before = newLineEnds("x\ry\nz");
    EXPECT_EQ(before.ends.codes.String(), "rn");
    rope::Text text(rope::Build("x\n\nz"));
    // Written with "rn", the text would be "x\r\nz", which reads back as one CRLF and loses the
    // empty line. Turning the LF into CRLF gives "\r\r\n", which reads as two breaks.
    LineEnds fixed = fixCR(text, before.ends, 0, 1);
    EXPECT_EQ(fixed.codes.String(), "rc");
    EXPECT_EQ(fixed.crlf, 1);
    StringSink sink;
    writeText(text, fixed, sink);
    EXPECT_EQ(sink.str(), "x\r\r\nz");
    EXPECT_EQ(newLineEnds(sink.str()).text, "x\n\nz");

    // Not empty, not CR first, or outside the range: unchanged.
    EXPECT_EQ(fixCR(rope::Text(rope::Build("x\ny\nz")), endsOf("rn"), 0, 1).codes.String(), "rn");
    EXPECT_EQ(fixCR(text, endsOf("nn"), 0, 1).codes.String(), "nn");
    // The range has to hold the CR break of the pair: break 1 is the LF and lies inside 1..5, but
    // its CR is break 0, so nothing changes.
    EXPECT_EQ(fixCR(text, endsOf("rn"), 1, 5).codes.String(), "rn");
    // A run of CR breaks over empty lines: each index once, in order.
    rope::Text blank(rope::Build("\n\n\n\n"));
    // Bounds outside the text are clamped. Breaks 0 and 1 form one pair and 2 and 3 another, so
    // both LF codes become CRLF.
    EXPECT_EQ(fixCR(blank, endsOf("rnrn"), -3, 99).codes.String(), "rcrc");
}

TEST(LineEnds, WriteStopsAtTheFirstFailure) {
    // Big enough for several chunks, in each of the three writing modes.
    std::string line = std::string(1000, 'q') + "\n";
    std::string body;
    for (int i = 0; i < 20; ++i)
        body += line;
    rope::Text text(rope::Build(body));
    // All LF, all CRLF and a mix, each for the 20 breaks of the body.
    const std::string modes[] = {std::string(20, 'n'), std::string(20, 'c'),
                                 "rc" + std::string(18, 'n')};
    for (const auto& codes : modes) {
        SCOPED_TRACE(codes.substr(0, 2));
        StringSink whole;
        writeText(text, endsOf(codes), whole);
        // The failure comes on the second call, and no third may follow. The reported bytes must
        // equal what the sink kept, including the part taken by the failing call, and that output
        // must be a prefix of the full one.
        ScriptedSink sink({{-1, false}, {5, true}});
        WriteResult r = writeText(text, endsOf(codes), sink);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->message, "disk full");
        EXPECT_EQ(sink.calls, 2u);
        EXPECT_EQ(r.bytes, static_cast<int64_t>(sink.out.size()));
        EXPECT_EQ(sink.out, whole.str().substr(0, sink.out.size()));
        // This sink takes 3 bytes without an error of its own, so writeText has to notice the
        // short count and report it.
        ScriptedSink shortSink({{3, false}});
        WriteResult s = writeText(text, endsOf(codes), shortSink);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error->message, "short write");
        EXPECT_EQ(s.bytes, 3);
        EXPECT_EQ(shortSink.calls, 1u);
    }
}

}  // namespace
}  // namespace tolva::editor
