#include "editor/edit/completion.h"

#include <algorithm>
#include <numeric>

#include "base/utf8.h"
#include "editor/document/changelog.h"
#include "editor/edit/words.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/properties.h"

namespace tolva::editor {

namespace {

std::vector<char32_t> runesOf(std::string_view s) {
    std::vector<char32_t> out;
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        out.push_back(d.rune);
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    return out;
}

bool boundaryAt(const std::vector<char32_t>& c, size_t j) {
    if (j == 0) return true;
    const char32_t prev = c[j - 1];
    if (!isWordRune(prev)) return true;
    return platform::unicode::isUpper(c[j]) && platform::unicode::isLower(prev);
}

}  // namespace

std::pair<int64_t, bool> fuzzyScore(std::string_view candidate, std::string_view query) {
    if (query.empty()) return {0, true};
    const std::vector<char32_t> c = runesOf(candidate);
    const std::vector<char32_t> q = runesOf(query);
    int64_t sum = 0;
    size_t j = 0;
    bool havePrev = false;
    size_t prev = 0;
    for (const char32_t qr : q) {
        const char32_t ql = platform::unicode::toLower(qr);
        while (j < c.size() && platform::unicode::toLower(c[j]) != ql)
            j++;
        if (j == c.size()) return {0, false};
        int64_t bonus = 1;
        if (j == 0) {
            bonus = 9;
        } else if (havePrev && j == prev + 1) {
            bonus = 6;
        } else if (boundaryAt(c, j)) {
            bonus = 5;
        }
        if (qr == c[j]) bonus++;
        sum += bonus * 16 - static_cast<int64_t>(j);
        prev = j;
        havePrev = true;
        j++;
    }
    return {sum - (static_cast<int64_t>(c.size()) - static_cast<int64_t>(q.size())), true};
}

void Completions::close() {
    shown = false;
    request = false;
    items.clear();
    filtered.clear();
}

void Completions::moved(const std::vector<AppliedChange>& changes) {
    at = mapOffset(at, changes, false);
    caret = mapOffset(caret, changes, true);
}

void Completions::filter(std::string_view typed) {
    prefix = typed;
    filtered.clear();
    scores.clear();
    std::vector<std::pair<size_t, int64_t>> matches;
    for (size_t i = 0; i < items.size(); i++) {
        const Completion& item = items[i];
        const std::string& candidate = item.FilterText.empty() ? item.Label : item.FilterText;
        if (const auto [score, ok] = fuzzyScore(candidate, prefix); ok)
            matches.push_back({i, score});
    }
    std::ranges::stable_sort(matches,
                             [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [index, score] : matches) {
        filtered.push_back(index);
        scores.push_back(score);
    }
    selected = 0;
    scrollTo = true;
}

}  // namespace tolva::editor
