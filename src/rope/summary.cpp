#include "rope/summary.h"

#include <cstring>

#include "base/utf8.h"
#include "rope/scan.h"

namespace tolva::rope {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

}  // namespace

Summary Summarize(std::string_view s) {
    auto n = static_cast<int64_t>(s.size());
    Summary sum{n, 0, 0, detail::countNewlines(s)};
    // Runs of ASCII are skipped eight bytes at a time; the rest is decoded.
    size_t i = 0;
    while (i < s.size()) {
        if (i + 8 <= s.size()) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if ((word & kHighBits) == 0) {
                i += 8;
                sum.Runes += 8;
                continue;
            }
        }
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            ++sum.Runes;
            continue;
        }
        utf8::Decoded d = utf8::decode(s.substr(i));
        i += static_cast<size_t>(d.size);
        ++sum.Runes;
        sum.Units += utf8::utf16Length(d.rune) - 1;
    }
    sum.Units += sum.Runes;
    return sum;
}

}  // namespace tolva::rope
