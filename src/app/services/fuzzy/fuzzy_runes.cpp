/*
 * Scores texts rune by rune, for queries or texts that are not plain ASCII. fuzzyRunes decodes
 * both into scratch arrays and lowers them, then lets the window scorer compare lowered runes
 * while isBoundaryRune looks at the unlowered ones. fuzzyGreedyRunes starts from runes that are
 * already decoded and lowered.
 */
#include "app/services/fuzzy/fuzzy.h"
#include "app/services/fuzzy/window_score.h"
#include "base/utf8.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/properties.h"

namespace tolva::app::fuzzy {
namespace {

namespace unicode = platform::unicode;

// Runes of `text` into `out` (room for one per byte); returns how many.
std::size_t decodeInto(std::string_view text, char32_t* out) {
    std::size_t n = 0;
    while (!text.empty()) {
        const utf8::Decoded d = utf8::decode(text);
        // Each rune uses up at least one byte, so n cannot pass the byte count the buffer was
        // sized for.
        out[n++] = d.rune;
        text.remove_prefix(std::size_t(d.size));
    }
    return n;
}

int64_t score(int32_t points, std::size_t runes) {
    return int64_t(points) * 100 - int64_t(runes);
}

}  // namespace

bool isBoundaryRune(std::span<const char32_t> runes, std::size_t i) {
    if (i >= runes.size()) return false;
    if (i == 0) return true;
    const char32_t before = runes[i - 1];
    return detail::isWordSeparator(before) ||
           (unicode::isUpper(runes[i]) && !unicode::isUpper(before));
}

Score fuzzyRunes(std::string_view query, std::string_view text) {
    detail::Scratch<char32_t, 64> q(query.size());
    std::size_t n = 0;
    // Compacts in place: n never runs ahead of i, so a write only lands on a slot already read.
    // Just U+0020 is dropped; other Unicode spaces stay in the query.
    for (std::size_t i = 0, all = decodeInto(query, q.data()); i < all; ++i)
        if (q[i] != U' ') q[n++] = unicode::toLower(q[i]);

    detail::Scratch<char32_t, detail::kFixedWindow> runes(text.size()), lowered(text.size());
    const std::size_t len = decodeInto(text, runes.data());
    if (n == 0) return -int64_t(len);
    // One rune maps to one rune, which keeps lowered[p] and runes[p] at the same position.
    for (std::size_t i = 0; i < len; ++i)
        lowered[i] = unicode::toLower(runes[i]);

    const std::span<const char32_t> unlowered(runes.data(), len);
    auto points = detail::bestPoints(
        len, n, [&](std::size_t p, std::size_t m) { return lowered[p] == q[m]; },
        [&](std::size_t p) { return isBoundaryRune(unlowered, p); });
    if (!points) return std::nullopt;
    return score(*points, len);
}

int64_t fuzzyGreedyRunes(std::span<const char32_t> query, std::span<const char32_t> text,
                         std::span<const char32_t> lowered) {
    // The shorter length bounds the reads from both spans, while the penalty still counts the
    // whole text.
    const std::size_t len = std::min(text.size(), lowered.size());
    const int32_t points = detail::greedyPoints(
        len, query.size(), [&](std::size_t p, std::size_t m) { return lowered[p] == query[m]; },
        [&](std::size_t p) { return isBoundaryRune(text, p); });
    return score(points, text.size());
}

}  // namespace tolva::app::fuzzy
