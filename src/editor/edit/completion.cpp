/*
 * Ranks completion items against the typed word and keeps the menu's state in step with edits.
 * `filter` scores each item through `fuzzyScore`, which runs one algorithm over bytes for ASCII
 * and over decoded runes otherwise. Its result is a list of indexes into `items`, so after the
 * items are replaced it has to run again before the list is read.
 */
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

// The rune at `j` of a candidate held as runes, or as bytes when it is all
// ASCII.
char32_t runeAt(const std::vector<char32_t>& c, size_t j) {
    return c[j];
}
char32_t runeAt(std::string_view c, size_t j) {
    return static_cast<unsigned char>(c[j]);
}

// A word starts at the beginning, after a non-word rune, or where an upper-case letter follows a
// lower-case one: at the "V" of "getValue", but not at the "S" of "HTTPServer".
template <class Runes>
bool boundaryAt(const Runes& c, size_t j) {
    if (j == 0) return true;
    const char32_t prev = runeAt(c, j - 1);
    if (!isWordRune(prev)) return true;
    return platform::unicode::isUpper(runeAt(c, j)) && platform::unicode::isLower(prev);
}

char32_t unicodeLower(char32_t r) {
    return platform::unicode::toLower(r);
}
char32_t asciiLower(char32_t r) {
    return r >= 'A' && r <= 'Z' ? r + ('a' - 'A') : r;
}

bool allAscii(std::string_view s) {
    return std::ranges::all_of(s, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// Takes the first match for each query rune and never goes back for a better one. For "gv" in
// "getValue", "g" scores (9 + 1) * 16 - 0 = 160 and "v" at index 3 scores 5 * 16 - 3 = 77, without
// the point for equal case. The 6 runes by which the candidate is longer come off: 231.
template <class Runes>
std::pair<int64_t, bool> scoreOver(const Runes& c, const Runes& q, char32_t (*lower)(char32_t)) {
    int64_t sum = 0;
    size_t j = 0;
    bool havePrev = false;
    size_t prev = 0;
    for (size_t i = 0; i < q.size(); i++) {
        const char32_t qr = runeAt(q, i);
        const char32_t ql = lower(qr);
        while (j < c.size() && lower(runeAt(c, j)) != ql)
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
        if (qr == runeAt(c, j)) bonus++;
        // The factor 16 lets the kind of match outweigh small differences in position.
        sum += bonus * 16 - static_cast<int64_t>(j);
        prev = j;
        havePrev = true;
        j++;
    }
    return {sum - (static_cast<int64_t>(c.size()) - static_cast<int64_t>(q.size())), true};
}

}  // namespace

std::pair<int64_t, bool> fuzzyScore(std::string_view candidate, std::string_view query) {
    // Without this the length penalty would rank shorter labels first; equal zeros leave the
    // host's order alone.
    if (query.empty()) return {0, true};
    // Most labels and queries are ASCII: their bytes are their runes, so
    // they are scored in place, without decoding or allocating.
    if (allAscii(candidate) && allAscii(query)) return scoreOver(candidate, query, asciiLower);
    return scoreOver(runesOf(candidate), runesOf(query), unicodeLower);
}

// The prefix, the scores and the selected row keep their last values until the next `filter`.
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
    // Cleared and refilled together: `scores[i]` belongs to the item at `filtered[i]`.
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
    // The old row number would now point at some other item, so the selection returns to the best
    // match.
    selected = 0;
    scrollTo = true;
}

}  // namespace tolva::editor
