#include "app/services/update/version.h"

#include <algorithm>

namespace tolva::app::update {
namespace {

bool allDigits(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

std::strong_ordering compareField(std::string_view a, std::string_view b) {
    // An empty field counts as missing: lower than any present one.
    if (a.empty() || b.empty()) return !a.empty() <=> !b.empty();
    const bool numberA = allDigits(a), numberB = allDigits(b);
    if (numberA != numberB) return numberB <=> numberA;
    if (numberA) {
        // Compared as numbers of any length: leading zeros dropped, then the
        // longer is larger, and equal lengths compare digit by digit.
        a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
        b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
        if (a.size() != b.size()) return a.size() <=> b.size();
    }
    return a.compare(b) <=> 0;
}

// Fields separated by "."; the first differing one decides.
std::strong_ordering compareFields(std::string_view a, std::string_view b) {
    for (;;) {
        const size_t endA = std::min(a.find('.'), a.size()), endB = std::min(b.find('.'), b.size());
        if (auto order = compareField(a.substr(0, endA), b.substr(0, endB)); order != 0)
            return order;
        const bool moreA = endA < a.size(), moreB = endB < b.size();
        if (!moreA && !moreB) return std::strong_ordering::equal;
        a = moreA ? a.substr(endA + 1) : std::string_view{};
        b = moreB ? b.substr(endB + 1) : std::string_view{};
        // One side ran out of fields: its missing field is lower.
        if (!moreA || !moreB) return moreA <=> moreB;
    }
}

struct Parts {
    std::string_view core;
    std::string_view preRelease;
    bool hasPreRelease = false;
};

Parts split(std::string_view v) {
    if (v.starts_with('v')) v.remove_prefix(1);
    v = v.substr(0, v.find('+'));
    const size_t dash = v.find('-');
    if (dash == v.npos) return {v, {}, false};
    return {v.substr(0, dash), v.substr(dash + 1), true};
}

}  // namespace

std::strong_ordering compareVersions(std::string_view a, std::string_view b) {
    const Parts x = split(a), y = split(b);
    if (auto order = compareFields(x.core, y.core); order != 0) return order;
    if (x.hasPreRelease != y.hasPreRelease) return y.hasPreRelease <=> x.hasPreRelease;
    if (x.preRelease == y.preRelease) return std::strong_ordering::equal;
    return compareFields(x.preRelease, y.preRelease);
}

}  // namespace tolva::app::update
