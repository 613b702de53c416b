#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The parts the byte and the rune scorers share: scratch space that lives on
// the stack for short inputs, and the dynamic programme over a match window.
namespace tolva::app::fuzzy::detail {

// A position that cannot end a partial match; only greater values are points.
inline constexpr int32_t kNoPoints = -536'870'912;
// Dynamic-programme cells (window × query length) above which the greedy
// scorer answers.
inline constexpr int64_t kMaxCells = 65'536;
// Points a character earns: directly after the previous one, at a word start
// (bonus + 1), elsewhere.
inline constexpr int32_t kAdjacent = 5;
inline constexpr int32_t kStartBonus = 3;
inline constexpr int32_t kPlain = 1;

// A character after which a word starts.
constexpr bool isWordSeparator(char32_t c) {
    return c == ' ' || c == '-' || c == '.' || c == '/' || c == '\\' || c == '_';
}

// `n` elements, on the stack up to N; contents start unspecified.
template <class T, std::size_t N>
class Scratch {
public:
    explicit Scratch(std::size_t n) {
        if (n > N) heap_.resize(n);
        data_ = n > N ? heap_.data() : fixed_.data();
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T& operator[](std::size_t i) { return data_[i]; }
    T* data() { return data_; }

private:
    std::array<T, N> fixed_;
    std::vector<T> heap_;
    T* data_;
};

inline constexpr std::size_t kFixedWindow = 256;

// The best points of the query in a window of `w` positions. `matches(p, m)`:
// position p holds query character m; `starts(p)`: p starts a word. Two rows
// of the window: at[p], the best points of characters 0..m with m at p, and
// upTo[p], the running maximum of at. The caller knows a match lies inside.
template <class Matches, class Starts>
int32_t windowPoints(std::size_t w, std::size_t n, Matches matches, Starts starts) {
    Scratch<int32_t, kFixedWindow> at(w), upTo(w);
    Scratch<int8_t, kFixedWindow> bonus(w);
    int32_t running = kNoPoints;
    for (std::size_t p = 0; p < w; ++p) {
        bonus[p] = starts(p) ? int8_t(kStartBonus) : int8_t(0);
        at[p] = matches(p, 0) ? bonus[p] + kPlain : kNoPoints;
        running = std::max(running, at[p]);
        upTo[p] = running;
    }
    for (std::size_t m = 1; m < n; ++m) {
        int32_t atBefore = kNoPoints, upToBefore = kNoPoints;  // the previous row at p − 1
        running = kNoPoints;
        for (std::size_t p = 0; p < w; ++p) {
            const int32_t prevAt = at[p], prevUpTo = upTo[p];
            int32_t v = kNoPoints;
            if (matches(p, m)) {
                if (upToBefore > kNoPoints) v = upToBefore + bonus[p] + kPlain;
                if (atBefore > kNoPoints) v = std::max(v, atBefore + kAdjacent);
            }
            at[p] = v;
            running = std::max(running, v);
            upTo[p] = running;
            atBefore = prevAt;
            upToBefore = prevUpTo;
        }
    }
    return upTo[w - 1];
}

// The first-fit points: each query character takes the first position after
// the previous match that holds it, earning 5 directly after that match, else
// 4 at a word start, else 1. A character not found ends the count.
template <class Matches, class Starts>
int32_t greedyPoints(std::size_t len, std::size_t n, Matches matches, Starts starts) {
    int32_t points = 0;
    std::size_t p = 0;
    for (std::size_t m = 0; m < n; ++m) {
        std::size_t q = p;
        while (q < len && !matches(q, m))
            ++q;
        if (q == len) break;
        if (m > 0 && q == p)
            points += kAdjacent;
        else
            points += starts(q) ? kStartBonus + kPlain : kPlain;
        p = q + 1;
    }
    return points;
}

// The best points of an n-character query (n ≥ 1) in a text of `len`
// positions, or none when it does not match. A single character scores 4
// when any of its positions starts a word, else 1. Longer queries: the window
// runs from the first character's first-fit position to the last position
// of the last character; the dynamic programme scores it unless it holds
// more than kMaxCells cells.
template <class Matches, class Starts>
std::optional<int32_t> bestPoints(std::size_t len, std::size_t n, Matches matches, Starts starts) {
    if (n == 1) {
        bool found = false;
        for (std::size_t p = 0; p < len; ++p) {
            if (!matches(p, 0)) continue;
            if (starts(p)) return kStartBonus + kPlain;
            found = true;
        }
        return found ? std::optional<int32_t>(kPlain) : std::nullopt;
    }
    std::size_t m = 0, s = 0;
    for (std::size_t p = 0; p < len && m < n; ++p) {
        if (!matches(p, m)) continue;
        if (m == 0) s = p;
        ++m;
    }
    if (m < n) return std::nullopt;
    std::size_t e = len - 1;
    while (!matches(e, n - 1))
        --e;  // stops at the first-fit match at the latest
    const std::size_t w = e - s + 1;
    if (int64_t(w) * int64_t(n) > kMaxCells) return greedyPoints(len, n, matches, starts);
    return windowPoints(
        w, n, [&](std::size_t p, std::size_t k) { return matches(s + p, k); },
        [&](std::size_t p) { return starts(s + p); });
}

}  // namespace tolva::app::fuzzy::detail
