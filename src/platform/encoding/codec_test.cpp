/*
 * Tests the conversions between UTF-8 and the other charsets, with ICU and the project's own UTF-8
 * decoder as references. Fixed tables pin the edge bytes of the multi-byte charsets and the
 * characters that must be refused. A long text makes the encoder hand out several pieces, and
 * seeded random bytes and text check that decoding, encoding and comparing agree with one another.
 * The last test runs the same conversions on several threads and expects identical results.
 */
#include "platform/encoding/codec.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/random_testing.h"
#include "base/utf8.h"

namespace tolva::platform::encoding {
namespace {

using namespace std::string_literals;

// What ICU's own converter of `name` makes of one byte, or nothing.
std::optional<std::string> icuByte(const char* name, unsigned char b) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &err);
    // Without a stop callback ICU would put U+FFFD in place of an undefined byte and report
    // success, and the caller couldn't tell that the byte has no mapping.
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    char in = static_cast<char>(b);
    UChar out[4];
    int32_t n = ucnv_toUChars(c, out, 4, &in, 1, &err);
    ucnv_close(c);
    // A single UTF-16 unit is required because only out[0] is turned into UTF-8; half of a
    // surrogate pair would not be a character.
    if (U_FAILURE(err) || n != 1) return std::nullopt;
    return utf8::encode(out[0]);
}

TEST(Charsets, TablesArePinnedByTheirCanonicalNames) {
    for (Charset c : allCharsets()) {
        if (icuTable(c).empty()) continue;
        SCOPED_TRACE(std::string(charsetName(c)));
        UErrorCode err = U_ZERO_ERROR;
        UConverter* cnv = ucnv_open(std::string(icuTable(c)).c_str(), &err);
        ASSERT_TRUE(U_SUCCESS(err));
        // ucnv_open also accepts aliases, while ucnv_getName returns the canonical name. A table
        // listed under an alias would therefore open and still fail here.
        EXPECT_EQ(std::string(ucnv_getName(cnv, &err)), icuTable(c));
        ucnv_close(cnv);
    }
}

// Every byte of the single-byte charsets decodes, agrees with ICU where ICU
// defines it, and encodes back to itself.
TEST(SingleByte, EveryByteIsTextAndReadsBack) {
    struct Case {
        Charset charset;
        const char* icu;
    };
    for (auto [charset, icu] :
         {Case{Charset::windows1252, "windows-1252"}, Case{Charset::latin1, "ISO-8859-1"}}) {
        std::string all;
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(::testing::Message() << charsetName(charset) << " byte " << b);
            std::string byte(1, static_cast<char>(b));
            // Collects the bytes 0 to 255 in order, so that the whole range is also converted as
            // one string after the loop.
            all += byte;
            auto text = decode(charset, byte);
            ASSERT_TRUE(text);
            auto expected = icuByte(icu, static_cast<unsigned char>(b));
            // ICU leaves five bytes of Windows-1252 undefined; they read as
            // the C1 control of their value.
            EXPECT_EQ(*text, expected.value_or(utf8::encode(static_cast<char32_t>(b))));
            if (!expected) {
                EXPECT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D);
            }
            EXPECT_EQ(encode(charset, *text), byte);
        }
        auto text = decode(charset, all);
        ASSERT_TRUE(text);
        EXPECT_TRUE(encodesTo(charset, *text, all));
        EXPECT_TRUE(decodesExactly(charset)) << "so the way back need not be checked";
    }
    for (Charset multi : {Charset::gbk, Charset::shiftJis, Charset::utf16le})
        EXPECT_FALSE(decodesExactly(multi)) << charsetName(multi);
}

// Bytes that contain a zero need the s suffix in the table: built from a plain char pointer,
// "A\0B\0" would end at the first zero and hold just "A". Some literals are split in two because a
// hex escape takes in the hex digits that follow it, so "\xFE" directly followed by "A" would be
// read as one escape.
struct EdgeCase {
    Charset charset;
    std::string bytes;
    std::optional<std::string> text;  // none: rejected
};

TEST(MultiByte, EdgeBytes) {
    // The surrogate rows can be worked out by hand: the little-endian bytes 3D D8 00 DE are the
    // units D83D and DE00, and 0x10000 + (0x3D << 10) + 0x200 is 0x1F600.
    const EdgeCase cases[] = {
        // Shift JIS: ASCII at 0x5C and 0x7E, single-byte katakana, the NEC and
        // IBM rows; lone lead bytes and the undefined single bytes fail.
        {Charset::shiftJis, "\x5C\x7E", "\\~"},
        {Charset::shiftJis, "\x1A\x1C\x7F", "\x1A\x1C\x7F"},
        {Charset::shiftJis, "\xB1\xDF", "\uFF71\uFF9F"},
        {Charset::shiftJis, "\x82\xA0", "\u3042"},
        {Charset::shiftJis, "\x87\x40", "\u2460"},
        {Charset::shiftJis, "\xFA\x40", "\u2170"},
        {Charset::shiftJis, "\x82", std::nullopt},
        {Charset::shiftJis, "\x80", std::nullopt},
        {Charset::shiftJis, "\xA0", std::nullopt},
        {Charset::shiftJis, "\xFD", std::nullopt},
        // Big5 (code page 950).
        {Charset::big5, "\xA4\x40", "\u4E00"},
        {Charset::big5, "\xA1\x40", "\u3000"},
        {Charset::big5, "\xA3\xE1", "\u20AC"},
        {Charset::big5, "\xA2\xA4", "\u2550"},
        {Charset::big5, "\xA4", std::nullopt},
        {Charset::big5, "\xA4\x20", std::nullopt},
        // GBK (code page 936): 0x80 is the euro sign.
        {Charset::gbk, "\xD6\xD0", "\u4E2D"},
        {Charset::gbk, "\x80", "\u20AC"},
        {Charset::gbk, "\x81\x40", "\u4E02"},
        {Charset::gbk, "\xD6", std::nullopt},
        {Charset::gbk, "\x81\x30\x81\x30", std::nullopt},
        // GB18030: four-byte forms across the BMP and beyond it.
        {Charset::gb18030, "\x81\x30\x81\x30", "\u0080"},
        {Charset::gb18030, "\x84\x31\xA4\x39", "\uFFFF"},
        {Charset::gb18030, "\x90\x30\x81\x30", "\U00010000"},
        {Charset::gb18030, "\xE3\x32\x9A\x35", "\U0010FFFF"},
        {Charset::gb18030, "\xD6\xD0", "\u4E2D"},
        {Charset::gb18030, "\x80", std::nullopt},
        {Charset::gb18030, "\xFF", std::nullopt},
        {Charset::gb18030, "\x81\x30\x81", std::nullopt},
        // EUC-KR as code page 949, with the extended Hangul rows.
        {Charset::eucKr, "\xB0\xA1", "\uAC00"},
        {Charset::eucKr, "\x81\x41", "\uAC02"},
        {Charset::eucKr, "\xA1\xA1", "\u3000"},
        {Charset::eucKr, "\xB0", std::nullopt},
        // UTF-16: a leading mark is an ordinary U+FEFF here; surrogates pair.
        {Charset::utf16le, "A\0B\0"s, "AB"},
        {Charset::utf16le,
         "\xFF\xFE"
         "A\0"s,
         "\uFEFFA"},
        {Charset::utf16le, "\x3D\xD8\x00\xDE"s, "\U0001F600"},
        {Charset::utf16le, "A\0B"s, std::nullopt},
        {Charset::utf16le,
         "\x00\xD8"
         "A\0"s,
         std::nullopt},
        {Charset::utf16le, "\x00\xDC"s, std::nullopt},
        {Charset::utf16be, "\0A\0B"s, "AB"},
        {Charset::utf16be, "\xFE\xFF\0A"s, "\uFEFFA"},
        {Charset::utf16be, "\xD8\x3D\xDE\x00"s, "\U0001F600"},
        {Charset::utf16be, "\0"s, std::nullopt},
    };
    for (const auto& [charset, bytes, text] : cases) {
        SCOPED_TRACE(::testing::Message()
                     << charsetName(charset) << " " << ::testing::PrintToString(bytes));
        auto got = decode(charset, bytes);
        // Has to be an ASSERT: the lines below read the decoded value, which isn't there when the
        // decode failed.
        ASSERT_EQ(got.has_value(), text.has_value());
        if (!text) continue;
        EXPECT_EQ(*got, *text);
        // An accepted row must also be the form that encoding writes. Bytes that merely decode to
        // the right character, such as a duplicate position in the table, would fail here, so they
        // don't belong in this list.
        EXPECT_EQ(encode(charset, *got), bytes);
        EXPECT_TRUE(encodesTo(charset, *got, bytes));
    }
}

TEST(Encode, FailsOnWhatTheCharsetCannotHold) {
    struct Case {
        Charset charset;
        std::string text;
    };
    const Case cases[] = {
        {Charset::latin1, "\u20AC"},
        {Charset::windows1252, "\u0080"},  // 0x80 is the euro sign
        {Charset::windows1252, "\u4E2D"},
        {Charset::shiftJis, "\u00A5"},  // only a fallback to 0x5C
        {Charset::shiftJis, "\U0001F600"},
        {Charset::gbk, "\U0001F600"},
        {Charset::big5, "\U0001F600"},
        {Charset::eucKr, "\U0001F600"},
        // Characters ICU would drop silently as default ignorable.
        {Charset::gbk, "a\uFEFFb"},
        {Charset::shiftJis, "\u200B"},
        {Charset::big5, "\u00AD"},
        {Charset::eucKr, "\u2060"},
        {Charset::gb18030, "a\xFF"},         // not UTF-8
        {Charset::utf16le, "\xED\xA0\x80"},  // an encoded surrogate
        {Charset::latin1, "\xC3"},
    };
    for (const auto& [charset, text] : cases) {
        SCOPED_TRACE(::testing::Message()
                     << charsetName(charset) << " " << ::testing::PrintToString(text));
        EXPECT_FALSE(encode(charset, text));
        // Empty bytes are the telling comparison: a converter that silently dropped U+200B would
        // produce nothing, and nothing would match.
        EXPECT_FALSE(encodesTo(charset, text, ""));
    }
    // The message shows that the UTF-8 check refused the text, before a converter saw it.
    EXPECT_EQ(encode(Charset::gb18030, "a\xFF").error().message, "text isn't UTF-8");
}

TEST(EncodesTo, ComparesAcrossPieces) {
    // Long enough to cross the pivot and the output pieces several times.
    std::string text;
    // Gives 14286 letters and 85714 ideographs: 185714 bytes in GBK and 200000 in UTF-16, which is
    // three and four of the ICU encoder's 64 KiB pieces.
    for (int i = 0; i < 100000; ++i)
        text += i % 7 == 0 ? "a" : "\u4E2D";
    for (Charset c : {Charset::gbk, Charset::utf16be, Charset::windows1252}) {
        SCOPED_TRACE(std::string(charsetName(c)));
        // Windows-1252 has no U+4E2D, so it gets a text of its own. The euro sign at the end is
        // three bytes of UTF-8 but one byte of output.
        std::string t = c == Charset::windows1252 ? std::string(300000, 'x') + "\u20AC" : text;
        auto bytes = encode(c, t);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(decode(c, *bytes), t);
        EXPECT_TRUE(encodesTo(c, t, *bytes));
        std::string changed = *bytes;
        // The difference sits in the very last byte, so a comparison that skipped the final piece
        // would miss it.
        changed[changed.size() - 1] ^= 1;
        EXPECT_FALSE(encodesTo(c, t, changed));
        changed = *bytes;
        // Byte 70000 lies past the first 65536, so for the ICU charsets the difference is in the
        // second piece and is found only if the position carries over from the first.
        changed[70000] ^= 1;
        EXPECT_FALSE(encodesTo(c, t, changed));
        // Here the pieces all match and just the final length check can refuse. The next line is
        // the opposite case, where the last piece is longer than the bytes that remain.
        EXPECT_FALSE(encodesTo(c, t, *bytes + "x"));
        EXPECT_FALSE(encodesTo(c, t, bytes->substr(0, bytes->size() - 2)));
    }
}

TEST(Utf8Check, Table) {
    // The overlong rows spell values that fit a shorter form: C0 AF is 0x2F, E0 9F BF is 0x7FF and
    // F0 8F BF BF is 0xFFFF. F4 90 80 80 comes to 0x110000, one past the last code point. The rows
    // that start with sixteen ASCII characters place a sequence right after a block of that size.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ascii, long enough for the wide step", true},
        {"\u00E9\u4E2D\U0001F600\U0010FFFF\uFFFD\uFEFF", true},
        {"\x80", false},
        {"\xC0\xAF", false},          // overlong
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong
        {"\xED\x9F\xBF", true},       // U+D7FF
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF0\x8F\xBF\xBF", false},  // overlong
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"0123456789abcdef\xE4\xB8", false},  // truncated after a wide step
        {"0123456789abcdef\xE4\xB8\xAD", true},
    };
    for (const auto& [s, valid] : cases) {
        SCOPED_TRACE(::testing::PrintToString(s));
        EXPECT_EQ(isUtf8(s), valid);
    }
}

// The Go-style decoder marks every invalid byte as a one-byte U+FFFD: the two
// must agree on random bytes.
TEST(Utf8Check, AgreesWithTheDecoder) {
    for (uint64_t seed : testing::seeds(1, 300)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        // The alphabet is mostly lead bytes and continuation bytes at the edges of their ranges,
        // so short strings often come out valid or nearly so. Evenly drawn bytes would seldom form
        // a longer sequence.
        std::string s =
            rng.text(rng.below(40), "a\x80\xBF\xC2\xDF\xE0\xE4\xED\xA0\x9F\xF0\xF4\x90\x8F\xF5");
        bool valid = true;
        for (size_t i = 0; i < s.size();) {
            auto d = utf8::decode(std::string_view(s).substr(i));
            // The size tells an invalid byte from a real U+FFFD in the input, which decodes to the
            // same rune but takes three bytes.
            if (d.rune == utf8::kRuneError && d.size == 1) valid = false;
            i += static_cast<size_t>(d.size);
        }
        EXPECT_EQ(isUtf8(s), valid);
    }
}

// Bytes near each charset's lead and trail ranges, and text of characters
// most charsets hold and some that they do not.
std::string randomBytes(testing::TestRng& rng) {
    std::string s;
    int64_t n = rng.below(24);
    for (int64_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>(rng.chance(0.3) ? rng.between(0x20, 0x7E) : rng.below(256)));
    return s;
}

std::string randomText(testing::TestRng& rng) {
    // Characters that some charset treats specially: the backslash and tilde of Shift JIS, U+0080
    // beside the euro sign, U+FEFF and U+200B, which ICU would drop, the private-use U+E000, and
    // the last code point.
    static const char32_t kPool[] = {U'a',   U'\\',  U'~',   0x80,    0xA5,    0xE9,   0x20AC,
                                     0x3000, 0x3042, 0x4E00, 0x4E2D,  0xAC00,  0xFF71, 0xFEFF,
                                     0x200B, 0xE000, 0xFFFD, 0x1F600, 0x10FFFF};
    std::string s;
    int64_t n = rng.below(12);
    for (int64_t i = 0; i < n; ++i) {
        char32_t r = rng.chance(0.5) ? kPool[rng.below(std::size(kPool))]
                                     : static_cast<char32_t>(rng.below(0x30000));
        // Surrogates have no valid UTF-8 form. One of them would make encode refuse the whole
        // string at its first check, and the charset itself would go untested.
        if (r >= 0xD800 && r < 0xE000) r = U'x';
        utf8::append(s, r);
    }
    return s;
}

// Decoding and encoding are inverse wherever both succeed, and `encodesTo`
// answers what `encode` would.
TEST(Codec, RandomRoundTrips) {
    for (uint64_t seed : testing::seeds(1, 400)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        for (Charset c : allCharsets()) {
            SCOPED_TRACE(std::string(charsetName(c)));
            std::string text = randomText(rng);
            // A refusal is a normal outcome here, since the pool holds characters that many
            // charsets lack; the round trip is checked only when encoding succeeds.
            if (auto bytes = encode(c, text)) {
                EXPECT_EQ(decode(c, *bytes), text);
                EXPECT_TRUE(encodesTo(c, text, *bytes));
            }
            std::string bytes = randomBytes(rng);
            if (auto decoded = decode(c, bytes)) {
                auto back = encode(c, *decoded);
                // Doesn't demand that the bytes come back. Two byte sequences may decode to one
                // character, and then encoding returns just one of them; what must hold is that
                // both calls give the same answer.
                EXPECT_EQ(encodesTo(c, *decoded, bytes), back && *back == bytes);
            }
        }
    }
}

TEST(Codec, SameResultsOnEightThreads) {
    std::vector<std::string> inputs;
    // The seed is fixed and the inputs are built before a thread starts, so the threads only read
    // them.
    testing::TestRng rng(7);
    for (int i = 0; i < 200; ++i)
        inputs.push_back(randomBytes(rng));
    auto run = [&] {
        std::string out;
        for (Charset c : allCharsets()) {
            for (const auto& in : inputs) {
                auto d = decode(c, in);
                // Records each outcome in the string: the text with "=" when it encodes back to
                // the same bytes, with "~" when it doesn't, and "!" for refused input. Comparing
                // two strings then compares whole runs.
                out += d ? *d + (encodesTo(c, *d, in) ? "=" : "~") : "!";
            }
        }
        return out;
    };
    const std::string expected = run();
    // Sized before the threads start, because each one keeps a reference to its own element and
    // growing the vector would invalidate it. No two threads write the same string, so no lock is
    // needed.
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r, &run] { r = run(); });
    // The results may be read only after the joins; until then a thread may still be writing its
    // string.
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, expected);
}

}  // namespace
}  // namespace tolva::platform::encoding
