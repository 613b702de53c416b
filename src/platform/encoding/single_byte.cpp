#include <fmt/format.h>

#include <array>

#include "base/utf8.h"
#include "platform/encoding/converters.h"

namespace tolva::platform::encoding::detail {
namespace {

// Windows-1252 at 0x80..0x9F. The five bytes the code page leaves undefined
// map to the C1 controls of the same value, as web browsers decode them, so
// that every byte string is Windows-1252 text and reads back unchanged.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char32_t toUnicode(Charset c, unsigned char b) {
    if (c == Charset::windows1252 && b >= 0x80 && b < 0xA0) return kWindows1252High[b - 0x80];
    return b;
}

// The byte for `r`, or -1 when the charset has none.
int toByte(Charset c, char32_t r) {
    if (r < 0x80 || (r >= 0xA0 && r <= 0xFF)) return static_cast<int>(r);
    if (c == Charset::latin1) return r <= 0xFF ? static_cast<int>(r) : -1;
    for (size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == r) return static_cast<int>(0x80 + i);
    }
    return -1;
}

constexpr size_t kSingleBytePiece = 64 * 1024;

}  // namespace

std::string decodeSingleByte(Charset c, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    size_t run = 0;  // start of the pending ASCII run
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) continue;
        out.append(bytes.substr(run, i - run));
        utf8::append(out, toUnicode(c, b));
        run = i + 1;
    }
    out.append(bytes.substr(run));
    return out;
}

Result<void> encodeSingleByte(Charset c, std::string_view text, PieceSink sink) {
    std::string piece;
    piece.reserve(kSingleBytePiece);
    for (size_t i = 0; i < text.size();) {
        auto d = utf8::decode(text.substr(i));
        if (d.rune == utf8::kRuneError && d.size == 1) return fail("text isn't UTF-8");
        int b = toByte(c, d.rune);
        if (b < 0) {
            return fail(fmt::format("U+{:04X} can't be written in {}",
                                    static_cast<uint32_t>(d.rune), charsetName(c)));
        }
        piece.push_back(static_cast<char>(b));
        if (piece.size() == kSingleBytePiece) {
            if (!sink(piece)) return {};
            piece.clear();
        }
        i += static_cast<size_t>(d.size);
    }
    if (!piece.empty()) sink(piece);
    return {};
}

}  // namespace tolva::platform::encoding::detail
