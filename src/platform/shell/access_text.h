#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::platform::shell::atspi {

// What AT-SPI's GetTextAtOffset and its kin ask for (AtspiTextBoundaryType).
enum class Boundary : std::uint32_t {
    character = 0,
    wordStart = 1,
    wordEnd = 2,
    sentenceStart = 3,
    sentenceEnd = 4,
    lineStart = 5,
    lineEnd = 6,
};

// What GetStringAtOffset asks for (AtspiTextGranularity).
enum class Granularity : std::uint32_t {
    character = 0,
    word = 1,
    sentence = 2,
    line = 3,
    paragraph = 4,
};

// A range of characters, [from, to).
struct CharRange {
    std::int64_t from = 0, to = 0;
    friend bool operator==(const CharRange&, const CharRange&) = default;
};

// Makes the text one D-Bus can carry: each byte that is no UTF-8 and each
// NUL becomes U+FFFD, one character as the toolkit counts it.
void makeSendable(std::string& s);

// A text's lines, with offsets in characters (code points) as AT-SPI counts
// them. Code has no sentences: a sentence is a line. The text must outlive it.
class TextIndex {
public:
    explicit TextIndex(std::string_view text);

    std::string_view text() const { return text_; }
    std::int64_t chars() const { return chars_; }
    std::int64_t lines() const { return std::int64_t(lineChar_.size()); }
    // The line holding the character (the last for the end).
    std::int64_t lineOf(std::int64_t ch) const;
    // Its first character, and the end of its text before the line break.
    std::int64_t lineStart(std::int64_t line) const;
    std::int64_t lineEnd(std::int64_t line) const;
    std::int64_t clamp(std::int64_t ch) const;
    std::size_t byteOf(std::int64_t ch) const;
    std::string_view slice(CharRange r) const;
    // The code point at the character; 0 past the end.
    char32_t at(std::int64_t ch) const;

    CharRange atOffset(std::int64_t ch, Boundary b) const;
    // The range before or after the one at the offset, of the same kind.
    CharRange beforeOffset(std::int64_t ch, Boundary b) const;
    CharRange afterOffset(std::int64_t ch, Boundary b) const;
    CharRange stringAt(std::int64_t ch, Granularity g) const;

private:
    CharRange wordAt(std::int64_t ch, bool toStart) const;

    std::string_view text_;
    std::int64_t chars_ = 0;
    std::vector<std::int64_t> lineChar_;  // the first character of each line
    std::vector<std::size_t> lineByte_;   // and its byte
};

// The change between two texts: characters [at, at + removed) of the old
// one gave way to `inserted` characters; both texts' changed parts as views.
struct TextChange {
    std::int64_t at = 0;
    std::int64_t removed = 0, inserted = 0;
    std::string_view removedText, insertedText;
};
TextChange textChange(std::string_view before, std::string_view after);

}  // namespace tolva::platform::shell::atspi
