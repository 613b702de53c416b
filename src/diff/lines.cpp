/*
 * Runs line and integer diffs through one Differ that sees only small dense ids. Strings or
 * arbitrary integers are numbered first, with one numbering shared by both sides so that equal ids
 * mean equal elements. The string version also compacts each side with its text before reading the
 * hunks.
 */
#include "diff/lines.h"

#include <algorithm>
#include <unordered_map>

#include "diff/differ.h"

namespace tolva::diff {
namespace {

// One more than the highest id, or 0 when both sides are empty.
uint32_t idCount(const Interned& ids) {
    uint32_t n = 0;
    for (uint32_t id : ids.a)
        n = std::max(n, id + 1);
    for (uint32_t id : ids.b)
        n = std::max(n, id + 1);
    return n;
}

}  // namespace

Interned Intern(std::span<const std::string_view> a, std::span<const std::string_view> b) {
    Interned out;
    out.a.reserve(a.size());
    out.b.reserve(b.size());
    // The keys are views into the caller's strings, which must live through the call; the returned
    // ids do not refer to them.
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(a.size() + b.size());
    auto intern = [&](std::string_view s) {
        // The map's size before insertion is the next free id, and a known string keeps its first:
        // x, y, x gives 0, 1, 0.
        return ids.try_emplace(s, static_cast<uint32_t>(ids.size())).first->second;
    };
    for (std::string_view s : a)
        out.a.push_back(intern(s));
    for (std::string_view s : b)
        out.b.push_back(intern(s));
    return out;
}

std::vector<Hunk> Lines(std::span<const std::string_view> a, std::span<const std::string_view> b) {
    const Interned ids = Intern(a, b);
    detail::Differ d(ids.a, ids.b, idCount(ids));
    d.diff();
    // Equal inputs leave nothing marked and skip both compactions.
    if (!d.anyMarked()) return {};
    d.compact(true, a);
    d.compact(false, b);
    return d.hunks();
}

std::vector<Hunk> Lines(std::span<const std::string> a, std::span<const std::string> b) {
    const std::vector<std::string_view> av(a.begin(), a.end());
    const std::vector<std::string_view> bv(b.begin(), b.end());
    return Lines(av, bv);
}

std::vector<Hunk> Ints(std::span<const uint32_t> a, std::span<const uint32_t> b) {
    // The differ indexes a table by id, so arbitrary ids are renumbered first;
    // only their equality matters.
    Interned ids;
    ids.a.reserve(a.size());
    ids.b.reserve(b.size());
    std::unordered_map<uint32_t, uint32_t> dense;
    dense.reserve(a.size() + b.size());
    auto renumber = [&](uint32_t id) {
        return dense.try_emplace(id, static_cast<uint32_t>(dense.size())).first->second;
    };
    for (uint32_t id : a)
        ids.a.push_back(renumber(id));
    for (uint32_t id : b)
        ids.b.push_back(renumber(id));
    detail::Differ d(ids.a, ids.b, static_cast<uint32_t>(dense.size()));
    // No compaction follows, since ids have no line text to hand to it.
    d.diff();
    return d.hunks();
}

}  // namespace tolva::diff
