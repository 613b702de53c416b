#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace tolva::platform::ui {

// How word selection and word motion see a character: letters, digits, the
// underscore and every character outside ASCII make words; spaces separate
// them; the rest (punctuation) forms runs of its own.
enum class CharClass : std::uint8_t { Space, Word, Other };

CharClass charClassOf(char32_t r);

struct ByteRange {
    std::size_t from = 0;
    std::size_t to = 0;
    friend bool operator==(ByteRange, ByteRange) = default;
};

// The run of characters of one class around byte `at` of UTF-8 text (the
// character at it, or before it at the end); empty for empty text.
ByteRange wordAround(std::string_view s, std::size_t at);

// The anchor and head of a selection that a double-click began on the word
// [wordFrom, wordTo) and a drag extended to the word [from, to): whole words,
// the first one kept whole, in either direction. `P` is any ordered place.
template <class P>
std::pair<P, P> wordSelection(P wordFrom, P wordTo, P from, P to) {
    if (from < wordFrom) return {wordTo, from};
    return {wordFrom, std::max(to, wordTo)};
}

// The character with its combining marks, joiners, variation selectors and
// emoji modifiers that byte `at` lies inside, so a selection never splits
// it; {at, at} when `at` is on a boundary between such clusters.
ByteRange clusterAround(std::string_view s, std::size_t at);

}  // namespace tolva::platform::ui
