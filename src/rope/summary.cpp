#include "rope/summary.h"

#include <bit>
#include <cstring>

#include "base/utf8.h"
#include "rope/scan.h"

namespace tolva::rope {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Offset of the next byte at or after `i` with its high bit set, or s.size().
// ASCII goes eight bytes at a time.
size_t nextHighByte(std::string_view s, size_t i) {
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        uint64_t high = word & kHighBits;
        if (high == 0) continue;
        if constexpr (std::endian::native == std::endian::little)
            return i + static_cast<size_t>(std::countr_zero(high)) / 8;
        break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

}  // namespace

Summary Summarize(std::string_view s) {
    return detail::scan(s).sum;
}

namespace detail {

Scanned scan(std::string_view s) {
    auto n = static_cast<int64_t>(s.size());
    if (std::optional<int64_t> lines = shortAsciiLines(s)) return {{n, n, n, *lines}, true};
    if (std::optional<Scanned> fast = wellFormedBlocks(s)) return *fast;
    return decodeScan(s);
}

Scanned decodeScan(std::string_view s) {
    auto n = static_cast<int64_t>(s.size());
    // Every byte counts as one rune of one unit until a longer rune is decoded.
    Scanned out{{n, n, n, countNewlines(s)}, true};
    for (size_t i = nextHighByte(s, 0); i < s.size(); i = nextHighByte(s, i)) {
        utf8::Decoded d = utf8::decode(s.substr(i));
        if (d.size == 1) out.wellFormed = false;
        out.sum.Runes -= d.size - 1;
        out.sum.Units -= d.size - utf8::utf16Length(d.rune);
        i += static_cast<size_t>(d.size);
    }
    return out;
}

}  // namespace detail
}  // namespace tolva::rope
