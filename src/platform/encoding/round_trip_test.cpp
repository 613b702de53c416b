#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/encoding/codec.h"

// Every code of each legacy charset, held to what Windows' code pages and the
// other references (Python's codecs, glibc's iconv) do with it.
namespace tolva::platform::encoding {
namespace {

constexpr Charset kLegacy[] = {Charset::windows1252, Charset::latin1, Charset::gbk,
                               Charset::gb18030,     Charset::big5,   Charset::shiftJis,
                               Charset::eucKr};

std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes)
        out += fmt::format("{:02X}", b);
    return out;
}

TEST(RoundTrip, AsciiIsItselfInEveryLegacyCharset) {
    for (Charset c : kLegacy) {
        for (int b = 0; b < 0x80; ++b) {
            SCOPED_TRACE(fmt::format("{} {:02X}", charsetName(c), b));
            const std::string byte(1, static_cast<char>(b));
            EXPECT_EQ(decode(c, byte), byte);
            EXPECT_EQ(encode(c, byte), byte);
        }
    }
}

// A code Windows also reads as a character it writes elsewhere: such a file
// opens as UTF-8 by the exact round-trip rule, as it does for Windows.
struct Duplicates {
    const char* name;
    Charset charset;
    unsigned first;
    unsigned last;
};

constexpr Duplicates kDuplicates[] = {
    // NEC's row 13 symbols that JIS X 0208 has too (≒ ≡ ∫ √ ⊥ ∠ ∵ ∩ ∪).
    {"NEC row 13 twins of JIS X 0208", Charset::shiftJis, 0x8790, 0x8792},
    {"NEC row 13 twins of JIS X 0208", Charset::shiftJis, 0x8795, 0x8797},
    {"NEC row 13 twins of JIS X 0208", Charset::shiftJis, 0x879A, 0x879C},
    // NEC-selected IBM extensions: written at their IBM positions.
    {"NEC-selected IBM extensions", Charset::shiftJis, 0xED40, 0xEEFC},
    // IBM extensions that NEC's row 13 or JIS X 0208 has: Roman numerals,
    // ￢, ㈱, №, ℡, ∵.
    {"IBM twins of NEC row 13 and JIS X 0208", Charset::shiftJis, 0xFA4A, 0xFA54},
    {"IBM twins of NEC row 13 and JIS X 0208", Charset::shiftJis, 0xFA58, 0xFA5B},
    // The numerals 十 and 卅 of Big5's symbol rows, twins of the hanzi.
    {"Big5 numeral twins of hanzi", Charset::big5, 0xA2CC, 0xA2CC},
    {"Big5 numeral twins of hanzi", Charset::big5, 0xA2CE, 0xA2CE},
    // ETEN's box drawing that Big5's symbol rows have too.
    {"ETEN box-drawing twins", Charset::big5, 0xF9E9, 0xF9EB},
    {"ETEN box-drawing twins", Charset::big5, 0xF9F9, 0xF9FD},
};

const Duplicates* duplicateOf(Charset c, unsigned code) {
    for (const auto& d : kDuplicates)
        if (d.charset == c && code >= d.first && code <= d.last) return &d;
    return nullptr;
}

// Every one- and two-byte sequence that reads as one character writes back
// as itself, but for the named duplicates, which write their twin.
TEST(RoundTrip, EveryDecodableSequenceWritesItselfBack) {
    for (Charset c : kLegacy) {
        SCOPED_TRACE(std::string(charsetName(c)));
        size_t decodable = 0;
        for (unsigned code = 0; code < 0x10000; ++code) {
            std::string bytes;
            if (code >= 0x100) {
                // A lead byte that is a character of its own starts no pair.
                if (decode(c, std::string(1, static_cast<char>(code >> 8)))) continue;
                bytes += static_cast<char>(code >> 8);
            }
            bytes += static_cast<char>(code & 0xFF);
            auto text = decode(c, bytes);
            if (!text) continue;
            ++decodable;
            ASSERT_EQ(utf8::decode(*text).size, static_cast<int>(text->size())) << hex(bytes);
            auto back = encode(c, *text);
            ASSERT_TRUE(back) << hex(bytes);
            if (*back == bytes) continue;
            const Duplicates* dup = duplicateOf(c, code);
            EXPECT_TRUE(dup) << hex(bytes) << " writes back as " << hex(*back);
            // The twin reads as the same character.
            EXPECT_EQ(decode(c, *back), *text) << hex(bytes);
        }
        EXPECT_GT(decodable, 128u);
    }
}

// Every character a charset writes reads back as that character: none is
// written as bytes of another one. The single-byte charsets are tables of 256
// bytes, each held to its byte above.
TEST(RoundTrip, EveryWritableCharacterReadsBack) {
    for (Charset c : {Charset::gbk, Charset::big5, Charset::shiftJis, Charset::eucKr}) {
        SCOPED_TRACE(std::string(charsetName(c)));
        auto check = [&](char32_t r) {
            const std::string text = utf8::encode(r);
            auto bytes = encode(c, text);
            if (bytes) {
                EXPECT_EQ(decode(c, *bytes), text) << fmt::format("U+{:04X}", unsigned(r));
            }
        };
        for (char32_t r = 0; r < 0x10000; ++r)
            if (r < 0xD800 || r >= 0xE000) check(r);
        // Beyond the BMP none of these has a character, and the private-use
        // planes, which tables map one way only, are refused.
        for (char32_t r = 0x10000; r <= utf8::kMaxRune; r += (r & 0xFFFF) < 0x100 ? 1 : 61)
            check(r);
    }
    // GB18030 and UTF-16 hold every character: a thousand at a time.
    for (Charset c : {Charset::gb18030, Charset::utf16le, Charset::utf16be}) {
        SCOPED_TRACE(std::string(charsetName(c)));
        for (char32_t from = 0; from <= utf8::kMaxRune; from += 0x400) {
            std::string text;
            for (char32_t r = from; r < from + 0x400; ++r)
                if (r < 0xD800 || r >= 0xE000) utf8::append(text, r);
            auto bytes = encode(c, text);
            ASSERT_TRUE(bytes) << fmt::format("U+{:04X}", unsigned(from));
            EXPECT_EQ(decode(c, *bytes), text) << fmt::format("U+{:04X}", unsigned(from));
        }
    }
}

TEST(RoundTrip, CornerCodesOfShiftJisAndBig5) {
    // Control codes are themselves, not IBM's PC rotation.
    EXPECT_EQ(decode(Charset::shiftJis, "\x93\xfa\x96\x7b\r\n\x1a\x1c\x7f"),
              "\u65E5\u672C\r\n\x1a\x1c\x7f");
    EXPECT_EQ(encode(Charset::shiftJis, "\x1a\x1c\x7f\u65E5"), "\x1a\x1c\x7f\x93\xfa");
    EXPECT_FALSE(decode(Charset::shiftJis, "\x81\x1a"));
    // Big5 box drawing at its standard positions.
    EXPECT_EQ(encode(Charset::big5, "\u2550\u255E\u256A\u2561x"),
              "\xA2\xA4\xA2\xA5\xA2\xA6\xA2\xA7x");
    // A character whose only mapping reads back as another is not written.
    auto pua = encode(Charset::shiftJis, "a\uF86F");
    ASSERT_FALSE(pua);
    EXPECT_EQ(pua.error().message, "the text has characters that can't be written in Shift_JIS");
    EXPECT_FALSE(encodesTo(Charset::shiftJis, "\uF86F", "\x87\x82"));
    // Private-use characters a table maps both ways are still written.
    EXPECT_EQ(encode(Charset::gbk, "\uE000"), "\xAA\xA1");
}

std::optional<std::string> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Python's CJK codec test files: each NAME.txt with NAME-utf8.txt, its text.
TEST(RoundTrip, PythonCjkCodecFiles) {
    const std::filesystem::path dir = "/usr/lib/python3.11/test/cjkencodings";
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << dir << " is missing: install libpython3.11-testsuite (scripts/deps)";
    struct Pair {
        const char* name;
        Charset charset;
        // Python composes KS X 1001's eight-byte Hangul sequences, which
        // Windows 949 reads as the jamo they are made of: only the bytes
        // are held to the file there.
        bool sameText = true;
    };
    const Pair pairs[] = {
        {"big5", Charset::big5},   {"cp949", Charset::eucKr},     {"euc_kr", Charset::eucKr, false},
        {"gb2312", Charset::gbk},  {"gb2312", Charset::gb18030},  {"gbk", Charset::gbk},
        {"gbk", Charset::gb18030}, {"gb18030", Charset::gb18030}, {"shift_jis", Charset::shiftJis},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(fmt::format("{} as {}", p.name, charsetName(p.charset)));
        auto bytes = readAll(dir / (std::string(p.name) + ".txt"));
        auto text = readAll(dir / (std::string(p.name) + "-utf8.txt"));
        ASSERT_TRUE(bytes && text);
        auto decoded = decode(p.charset, *bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(encode(p.charset, *decoded), *bytes);
        if (!p.sameText) continue;
        EXPECT_EQ(*decoded, *text);
        EXPECT_EQ(encode(p.charset, *text), *bytes);
    }
}

}  // namespace
}  // namespace tolva::platform::encoding
