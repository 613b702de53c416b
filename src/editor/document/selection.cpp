/*
 * Keeps lists of selections sorted and apart: mergeSels brings a list into that form, checkSels
 * reports the first place where one breaks it, and primaryIndex picks the selection with the
 * highest id.
 */
#include "editor/document/selection.h"

#include <fmt/format.h>

namespace tolva::editor {

void mergeSels(std::vector<Sel>& sels) {
    if (sels.size() < 2) return;
    const auto before = [](const Sel& a, const Sel& b) {
        if (a.start() != b.start()) return a.start() < b.start();
        return a.end() < b.end();
    };
    // Nearly every call finds them in order already (each sync merges), and a
    // sort of many carets would allocate and cost O(n log n) per query.
    if (!std::is_sorted(sels.begin(), sels.end(), before))
        std::stable_sort(sels.begin(), sels.end(), before);
    size_t last = 0;
    for (size_t i = 1; i < sels.size(); i++) {
        const Sel s = sels[i];
        Sel& l = sels[last];
        // Two ranges that only touch, such as [0, 3] and [3, 5], stay separate, but a caret at 3
        // is absorbed by either.
        if (s.start() > l.end() || (s.start() == l.end() && !s.empty() && !l.empty())) {
            sels[++last] = s;
            continue;
        }
        const int64_t lo = l.start();
        const int64_t hi = std::max(l.end(), s.end());
        const Sel& owner = l.id >= s.id ? l : s;
        // Read before l is overwritten, as owner may refer to l itself. The higher id decides the
        // direction.
        const bool backward = owner.head < owner.anchor;
        const int64_t id = std::max(l.id, s.id);
        l = Sel{backward ? hi : lo, backward ? lo : hi, -1, id};
    }
    sels.resize(last + 1);
}

// Gives 0 for an empty list too, so callers must check for that before indexing.
size_t primaryIndex(std::span<const Sel> sels) {
    size_t best = 0;
    for (size_t i = 1; i < sels.size(); i++) {
        if (sels[i].id > sels[best].id) best = i;
    }
    return best;
}

Result<void> checkSels(std::span<const Sel> sels, int64_t len) {
    if (sels.empty()) return fail("no selection");
    for (size_t i = 0; i < sels.size(); i++) {
        const Sel& s = sels[i];
        if (s.start() < 0 || s.end() > len)
            return fail(fmt::format("selection {} [{}, {}] lies outside [0, {}]", i, s.anchor,
                                    s.head, len));
        if (i == 0) continue;
        const Sel& p = sels[i - 1];
        // The same rule as in mergeSels, so two carets at one offset are refused.
        bool apart = p.end() < s.start() || (p.end() == s.start() && !p.empty() && !s.empty());
        if (!apart)
            return fail(
                fmt::format("selections {} [{}, {}] and {} [{}, {}] overlap or are out "
                            "of order",
                            i - 1, p.anchor, p.head, i, s.anchor, s.head));
    }
    return {};
}

}  // namespace tolva::editor
