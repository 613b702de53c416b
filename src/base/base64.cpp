/*
 * Converts between bytes and Base64 text through 24-bit groups: three bytes are packed into a
 * number and read as four 6-bit indices, or the reverse. Decoding looks characters up in a table
 * built from the alphabet at compile time, and returns an error at the first bad group instead of
 * a partial result.
 */
#include "base/base64.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace tolva {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks bytes outside the alphabet. "=" is one of them, so misplaced padding fails the same
// check as a bad character.
constexpr std::array<int8_t, 256> kValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}();

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // n input bytes give n + 1 digits, and missing bytes count as zero. For "f" (0x66) the
        // group is 0x660000, its first two indices are 25 and 32, and the result is "Zg==".
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kAlphabet[group >> (18 - 6 * k) & 63] : '=';
    }
    return out;
}

Result<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return fail("base64: the length is not a multiple of 4");
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        size_t padding = 0;
        // Only the last group may be padded, by two characters at most. In "Z===" the padding is
        // 2, so the "=" at offset 1 is looked up and refused.
        if (last) padding = text[i + 3] != '=' ? 0 : text[i + 2] != '=' ? 1 : 2;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            const bool padded = k >= 4 - padding;
            const int value = padded ? 0 : kValues[static_cast<unsigned char>(text[i + k])];
            if (value < 0) return fail(fmt::format("base64: bad character at offset {}", i + k));
            group = group << 6 | static_cast<uint32_t>(value);
        }
        // Each padding character drops one byte, the lowest 8 bits of the group. In "Zh==" the
        // second digit is 33, whose lowest bit lands in bit 12, within the 16 dropped bits, so the
        // text is refused.
        const size_t n = 3 - padding;
        // The bits under the padding must be zero, so one text means one value.
        if ((group & ((1u << (8 * padding)) - 1)) != 0)
            return fail("base64: stray bits before the padding");
        for (size_t k = 0; k < n; ++k)
            out += static_cast<char>(group >> (16 - 8 * k) & 0xff);
    }
    return out;
}

}  // namespace tolva
