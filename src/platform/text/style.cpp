/*
 * Resolves style defaults, hashes styles, and turns span lists into byte strings and back. The
 * encoded form is a plain run of fixed-size records with no header or count, so the length alone
 * tells how many spans there are. Encoder and decoder must keep the same field order and offsets.
 */
#include "platform/text/style.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "platform/text/hash.h"

namespace tolva::platform::text {
namespace {

// The seed is mixed with shifted copies of itself, so the result depends on the order in which
// values are added as well as on the values.
void combine(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

size_t hashFloat(float f) {
    return std::hash<uint32_t>{}(std::bit_cast<uint32_t>(f));
}

// One span takes a fixed 24 bytes: end, weight, italic as 32-bit integers and the
// three object measures as raw float bits, all little-endian.
constexpr size_t kSpanBytes = 24;

// Lowest byte first, whatever the machine's own order: 700 (0x2BC) becomes BC 02 00 00.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t get32(std::string_view in, size_t at) {
    uint32_t v = 0;
    // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended and setting
    // the higher bits of the result.
    for (int i = 0; i < 4; ++i)
        v |= uint32_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    return v;
}

}  // namespace

float effectiveSize(const TextStyle& style) {
    return style.size > 0 ? style.size : kDefaultSize;
}

// Only positive weights are clamped: 5000 gives 1000, while 0 and negative values give the normal
// weight.
int effectiveWeight(const TextStyle& style) {
    return style.weight > 0 ? std::clamp(style.weight, 1, 1000) : kNormalWeight;
}

size_t hashStyle(const TextStyle& s) {
    size_t seed = detail::hashBytes(s.family);
    combine(seed, hashFloat(s.size));
    combine(seed, std::hash<int>{}(s.weight));
    combine(seed, s.italic ? 1 : 0);
    combine(seed, hashFloat(s.lineHeight));
    combine(seed, hashFloat(s.letterSpacing));
    combine(seed, detail::hashBytes(s.features));
    combine(seed, detail::hashBytes(s.language));
    combine(seed, std::hash<int>{}(s.tabSize));
    combine(seed, hashFloat(s.tabStop));
    return seed;
}

std::string encodeSpans(const std::vector<Span>& spans) {
    std::string out;
    out.reserve(spans.size() * kSpanBytes);
    for (const Span& s : spans) {
        put32(out, static_cast<uint32_t>(s.end));
        put32(out, static_cast<uint32_t>(s.weight));
        put32(out, s.italic ? 1 : 0);
        put32(out, std::bit_cast<uint32_t>(s.objectWidth));
        put32(out, std::bit_cast<uint32_t>(s.objectAscent));
        put32(out, std::bit_cast<uint32_t>(s.objectDescent));
    }
    return out;
}

std::vector<Span> decodeSpans(std::string_view in) {
    std::vector<Span> spans;
    spans.reserve(in.size() / kSpanBytes);
    // Only whole records are read: 47 bytes yield one span and the remaining 23 are ignored.
    for (size_t at = 0; at + kSpanBytes <= in.size(); at += kSpanBytes) {
        Span s;
        s.end = static_cast<int32_t>(get32(in, at));
        s.weight = static_cast<int>(static_cast<int32_t>(get32(in, at + 4)));
        s.italic = get32(in, at + 8) != 0;
        s.objectWidth = std::bit_cast<float>(get32(in, at + 12));
        s.objectAscent = std::bit_cast<float>(get32(in, at + 16));
        s.objectDescent = std::bit_cast<float>(get32(in, at + 20));
        spans.push_back(s);
    }
    return spans;
}

}  // namespace tolva::platform::text
