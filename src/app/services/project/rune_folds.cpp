/*
 * Compares single runes by case and lists their case variants. Both functions rest on the
 * platform's fold; the listing also needs the reverse direction, from a fold to its runes, which a
 * table built on first use and shared by later calls provides.
 */
#include "app/services/project/rune_folds.h"

#include <algorithm>
#include <unordered_map>

#include "base/utf8.h"
#include "platform/unicode/casing.h"

namespace tolva::app::project {

namespace {

// Runes grouped by their fold, members ascending; runes that are alone in
// their orbit are left out.
// Built once from the Unicode tables.
const std::unordered_map<char32_t, std::vector<char32_t>>& orbits() {
    static const auto table = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> groups;
        for (char32_t c = 0; c <= utf8::kMaxRune; c++) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const char32_t f = platform::unicode::fold(c);
            if (f != c) groups[f].push_back(c);
        }
        for (auto& [fold, members] : groups) {
            // The fold itself was skipped above because it maps to itself. For "k" the group held
            // K and U+212A; adding k and sorting gives K, k, U+212A.
            members.push_back(fold);
            std::sort(members.begin(), members.end());
        }
        return groups;
    }();
    return table;
}

}  // namespace

bool fifEqualFoldRune(char32_t a, char32_t b) {
    if (a == b) return true;
    if (a < 0x80 && b < 0x80) {
        auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; };
        return lower(a) == lower(b) && lower(a) >= 'a' && lower(a) <= 'z';
    }
    return platform::unicode::fold(a) == platform::unicode::fold(b);
}

std::vector<std::string> fifRuneFolds(char32_t r) {
    if (r >= 'A' && r <= 'Z') r += 0x20;
    std::vector<char32_t> cycle = {r};
    const auto& table = orbits();
    if (auto it = table.find(platform::unicode::fold(r)); it != table.end()) {
        const auto& members = it->second;
        const auto at = std::find(members.begin(), members.end(), r);
        if (at != members.end()) {
            // Rotates the group to start at `r`: for k that is k, U+212A, K. The split by length
            // below then yields k, K, U+212A.
            cycle.assign(at, members.end());
            cycle.insert(cycle.end(), members.begin(), at);
        }
    }
    std::vector<std::string> oneByte, longer;
    for (char32_t c : cycle)
        (c < 0x80 ? oneByte : longer).push_back(utf8::encode(c));
    oneByte.insert(oneByte.end(), longer.begin(), longer.end());
    return oneByte;
}

}  // namespace tolva::app::project
