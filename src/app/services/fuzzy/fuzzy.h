#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Fuzzy matching for the pickers: a query matches a text when its characters
// occur in the text in order, ignoring case. A score is points × 100 − the
// text's length; a query of n characters earns at most 5n − 1 points, so a
// match scores at most 500n − 100 − length (see README.md for the points).
//
//   fuzzy.cpp        queries, masks, the byte scorers
//   fuzzy_runes.cpp  the rune scorers and their word starts
namespace tolva::app::fuzzy {

// A score, or none when the text does not match.
using Score = std::optional<int64_t>;

// A query prepared once for many texts.
struct FuzzyQuery {
    std::string query;   // as typed
    std::string lower;   // its bytes but spaces, A–Z lowered; empty for a non-ASCII query
    uint64_t mask = 0;   // class mask of `lower`; 0 for a non-ASCII query
    bool ascii = false;  // the query holds no byte of 0x80 or above

    // The score of `text`: the byte scorer for an ASCII query, else the rune scorer.
    Score match(std::string_view text) const;
};

FuzzyQuery prepareFuzzyQuery(std::string_view query);

// The same result as prepareFuzzyQuery(query).match(text).
Score fuzzy(std::string_view query, std::string_view text);

// The class mask of `text`'s ASCII bytes after A–Z lowering (a–z bits 0–25,
// 0–9 bits 26–35, "." 36, "-" 37, "_" 38, "/" 39; other bytes set none), and
// whether the text holds no byte of 0x80 or above. An ASCII text can match an
// ASCII query only when its mask holds every bit of the query's.
struct MaskInfo {
    uint64_t mask = 0;
    bool ascii = true;
};
MaskInfo asciiMaskInfo(std::string_view text);

// The byte scorer. `lower` is `query` prepared as in FuzzyQuery; a text with a
// byte of 0x80 or above is scored by fuzzyRunes instead. The dynamic programme
// covers at most 65,536 cells; a larger window is scored by fuzzyGreedyBytes.
// Windows of up to 256 bytes are scored without allocating.
Score fuzzyBytes(std::string_view query, std::string_view lower, std::string_view text);

// The first-fit score of `lower` in `text`, for a query known to match; a
// character that is not found earns nothing.
int64_t fuzzyGreedyBytes(std::string_view lower, std::string_view text);

// The rune scorer: the query's runes but U+0020 and the text's runes lowered
// by simple case mapping, word starts on the unlowered text, the length in
// runes. Invalid UTF-8 counts as U+FFFD runes of one byte.
Score fuzzyRunes(std::string_view query, std::string_view text);

// The first-fit score of lowered query runes in a text given as its runes and
// their lowered forms (of equal length), for a query known to match.
int64_t fuzzyGreedyRunes(std::span<const char32_t> query, std::span<const char32_t> text,
                         std::span<const char32_t> lowered);

// Whether rune `i` of `runes` starts a word: the first rune, one after a
// space, "-", ".", "/", backslash or "_", or an upper-case letter (Lu) after
// one that is not. False for an index outside the runes.
bool isBoundaryRune(std::span<const char32_t> runes, std::size_t i);

}  // namespace tolva::app::fuzzy
