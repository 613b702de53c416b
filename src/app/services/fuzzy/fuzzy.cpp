/*
 * Prepares queries and scores ASCII texts byte by byte, passing any query or text with a byte of
 * 0x80 or above to fuzzyRunes. Spaces and case leave the query in lowerQuery, either once into a
 * FuzzyQuery or on each call of fuzzy, and both ways lead to fuzzyBytes. That function gives the
 * window scorer two callbacks, one for equal characters and one for word starts, and turns the
 * points into a score.
 */
#include "app/services/fuzzy/fuzzy.h"

#include "app/services/fuzzy/window_score.h"
#include "base/utf8.h"

namespace tolva::app::fuzzy {
namespace {

char lowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isUpperByte(char c) {
    return c >= 'A' && c <= 'Z';
}

// Word starts look at the text as it stands, never at its lowered form.
bool startsWord(std::string_view text, std::size_t i) {
    if (i == 0) return true;
    const char before = text[i - 1];
    // Without the unsigned char step, a byte of 0x80 or above would sign-extend to a huge char32_t
    // where char is signed.
    return detail::isWordSeparator(char32_t(static_cast<unsigned char>(before))) ||
           (isUpperByte(text[i]) && !isUpperByte(before));
}

uint64_t classBit(char lowered) {
    if (lowered >= 'a' && lowered <= 'z') return uint64_t{1} << (lowered - 'a');
    if (lowered >= '0' && lowered <= '9') return uint64_t{1} << (26 + lowered - '0');
    switch (lowered) {
        case '.':
            return uint64_t{1} << 36;
        case '-':
            return uint64_t{1} << 37;
        case '_':
            return uint64_t{1} << 38;
        case '/':
            return uint64_t{1} << 39;
        default:
            return 0;
    }
}

int64_t withLength(int32_t points, int64_t length) {
    // Widened before the multiplication so that it cannot overflow 32 bits. "ab" in "ab_x" earns 4
    // + 5 points, giving 900 - 4 = 896.
    return int64_t(points) * 100 - length;
}

// The query's bytes but spaces, lowered, into `out`; returns how many.
std::size_t lowerQuery(std::string_view query, char* out) {
    std::size_t n = 0;
    for (char c : query)
        if (c != ' ') out[n++] = lowerByte(c);
    return n;
}

}  // namespace

FuzzyQuery prepareFuzzyQuery(std::string_view query) {
    FuzzyQuery q;
    q.query = std::string(query);
    q.ascii = utf8::isAscii(query);
    // The mask stays 0 here, so a mask test lets every text through for such a query.
    if (!q.ascii) return q;
    // Sized for a query without spaces, then cut to what was written: "Fo B_9./-" has 9 bytes and
    // keeps 8.
    q.lower.resize(query.size());
    q.lower.resize(lowerQuery(query, q.lower.data()));
    for (char c : q.lower)
        q.mask |= classBit(c);
    return q;
}

Score FuzzyQuery::match(std::string_view text) const {
    return ascii ? fuzzyBytes(query, lower, text) : fuzzyRunes(query, text);
}

Score fuzzy(std::string_view query, std::string_view text) {
    if (!utf8::isAscii(query)) return fuzzyRunes(query, text);
    detail::Scratch<char, 64> lowered(query.size());
    const std::size_t n = lowerQuery(query, lowered.data());
    return fuzzyBytes(query, std::string_view(lowered.data(), n), text);
}

MaskInfo asciiMaskInfo(std::string_view text) {
    MaskInfo info;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            info.ascii = false;
        else
            info.mask |= classBit(lowerByte(c));
    }
    return info;
}

Score fuzzyBytes(std::string_view query, std::string_view lower, std::string_view text) {
    if (!utf8::isAscii(text)) return fuzzyRunes(query, text);
    const int64_t length = int64_t(text.size());
    // A query of nothing but spaces also ends here and matches every text.
    if (lower.empty()) return -length;
    // The text is lowered one byte at a time during comparison, which needs no copy and leaves
    // startsWord the original case.
    auto points = detail::bestPoints(
        text.size(), lower.size(),
        [&](std::size_t p, std::size_t m) { return lowerByte(text[p]) == lower[m]; },
        [&](std::size_t p) { return startsWord(text, p); });
    if (!points) return std::nullopt;
    return withLength(*points, length);
}

int64_t fuzzyGreedyBytes(std::string_view lower, std::string_view text) {
    const int32_t points = detail::greedyPoints(
        text.size(), lower.size(),
        [&](std::size_t p, std::size_t m) { return lowerByte(text[p]) == lower[m]; },
        [&](std::size_t p) { return startsWord(text, p); });
    return withLength(points, int64_t(text.size()));
}

}  // namespace tolva::app::fuzzy
