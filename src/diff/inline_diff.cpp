/*
 * Measures how alike two lines are, lines up two lists of unequal length by that measure, and
 * marks the changed byte ranges within a pair of lines. inlineDiff takes raw ranges from Chars or
 * Words and then reshapes each side on its own, by offsets into that side's string.
 */
#include "diff/inline_diff.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "diff/runes.h"

namespace tolva::diff {
namespace {

constexpr int64_t kMaxAlignComparisons = 4096;

std::string withoutSpace(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Whole runes are consumed, so white space of several bytes disappears completely; the loop
    // needs a decoded size above zero to end.
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        if (!detail::isSpace(d.rune)) out.append(s.substr(0, static_cast<size_t>(d.size)));
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    return out;
}

bool atMostOneRune(std::string_view s) {
    return s.empty() || utf8::decode(s).size == static_cast<int>(s.size());
}

void closeSmallGaps(std::vector<Range>& list, std::string_view s) {
    std::vector<Range> out;
    for (Range r : list) {
        if (!out.empty() &&
            atMostOneRune(s.substr(static_cast<size_t>(out.back().End),
                                   static_cast<size_t>(r.Start - out.back().End)))) {
            // Growing the last kept range lets joins chain: {0,2}, {3,5}, {6,8} with one-byte gaps
            // become {0,8}. The ranges must be in ascending order.
            out.back().End = r.End;
        } else {
            out.push_back(r);
        }
    }
    list = std::move(out);
}

void toOneSpan(std::vector<Range>& list) {
    if (list.empty()) return;
    list = {Range{list.front().Start, list.back().End}};
}

}  // namespace

double similarity(std::string_view a, std::string_view b) {
    const std::string x = withoutSpace(a), y = withoutSpace(b);
    // Also covers two strings left empty, which would otherwise divide by zero below.
    if (x == y) return 1;
    const size_t shorter = std::min(x.size(), y.size());
    size_t prefix = 0;
    while (prefix < shorter && x[prefix] == y[prefix])
        ++prefix;
    size_t suffix = 0;
    // The limit keeps a byte from counting twice: "ab" against "abab" has prefix 2, leaving no
    // room for a suffix, so 2 / 4 = 0.5.
    while (suffix < shorter - prefix && x[x.size() - 1 - suffix] == y[y.size() - 1 - suffix]) {
        ++suffix;
    }
    return static_cast<double>(prefix + suffix) / static_cast<double>(std::max(x.size(), y.size()));
}

int64_t alignBySimilarity(std::span<const std::string_view> a,
                          std::span<const std::string_view> b) {
    const bool bLonger = b.size() >= a.size();
    const auto longer = bLonger ? b : a;
    const auto shorter = bLonger ? a : b;
    const auto n = static_cast<int64_t>(longer.size());
    const auto m = static_cast<int64_t>(shorter.size());
    // Each of the n - m + 1 offsets costs m comparisons; 64 lines against 200 would take 64 * 137
    // = 8768, over the limit.
    if (n == m || m == 0 || m * (n - m + 1) > kMaxAlignComparisons) return 0;
    auto score = [&](int64_t offset) {
        double sum = 0;
        for (int64_t k = 0; k < m; ++k)
            sum += similarity(shorter[k], longer[k + offset]);
        return sum;
    };
    int64_t best = 0;
    double bestScore = score(0);
    for (int64_t o = 1; o <= n - m; ++o) {
        const double s = score(o);
        // A later offset must beat the best so far by more than half a point per line, which
        // favours early ones. With m = 2 and scores 0, 1.1 and 2, offset 1 wins, as 2 gains only
        // 0.9 on it.
        if (s - bestScore > static_cast<double>(m) / 2) {
            best = o;
            bestScore = s;
        }
    }
    return best;
}

Changed inlineDiff(std::string_view a, std::string_view b, DiffInline mode) {
    // Modes other than Characters start from Words; Words and None return those ranges unshaped.
    Changed out = mode == DiffInline::Characters ? Chars(a, b) : Words(a, b);
    if (mode == DiffInline::WordsMerged) {
        closeSmallGaps(out.a, a);
        closeSmallGaps(out.b, b);
    } else if (mode == DiffInline::Span) {
        toOneSpan(out.a);
        toOneSpan(out.b);
    }
    return out;
}

}  // namespace tolva::diff
