#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/changelog.h"

// The words of one text for word completion: runs of word characters ("_",
// letters, decimal digits and the language's extra word characters) of at
// least two characters that do not start with a decimal digit, distinct, in
// order of first occurrence, each with its count. Immutable once scanned,
// so a scan may run on any thread.
namespace tolva::app::completion {

// Texts longer than this give no words.
inline constexpr int64_t kMaxWordText = int64_t(4) << 20;

class WordList {
public:
    // The snapshot version scanned and the extra word characters used.
    uint64_t version = 0;
    std::string chars;

    // Appends a new word with count 1, or counts one more of a known word.
    void addWord(std::string_view w);
    // The word's position in `words`, -1 when absent.
    int indexOf(std::string_view w) const;
    // Whether `w` occurs other than as `caretWord` (the word at the caret):
    // its count exceeds 1 when it is that word, else 0.
    bool has(std::string_view w, std::string_view caretWord) const;
    int countOf(std::string_view w) const;

    const std::vector<std::string>& words() const { return words_; }
    const std::vector<int>& counts() const { return counts_; }

private:
    void grow();

    std::vector<std::string> words_;
    std::vector<int> counts_;
    std::vector<uint32_t> hashes_;
    // Open addressing: a word's hash in the high half, its index + 1 in the
    // low half; 0 is a free slot.
    std::vector<uint64_t> slots_;
};

// The bytes below 0x80 that are word characters: letters, digits, "_" and
// the ASCII characters of `extra`.
std::array<bool, 256> makeASCIIWordTable(std::string_view extra);

// The words of the snapshot's text, read chunk by chunk; none above 4 MiB.
WordList scanWords(const editor::Snapshot& snap, std::string_view extra);

// Whether the characters of `prefix` occur in `word` in order, ignoring case
// (ASCII folding while both are ASCII, Unicode lower case after); true for
// an empty prefix.
bool matchesPrefix(std::string_view prefix, std::string_view word);

}  // namespace tolva::app::completion
