#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/sink.h"
#include "rope/text.h"
#include "rope/tree.h"

namespace tolva::editor {

// Ending codes, one per line break: LF, CRLF, lone CR. Any other byte is written as LF.
inline constexpr char kLF = 'n';
inline constexpr char kCRLF = 'c';
inline constexpr char kCR = 'r';

// A text from outside with its breaks folded to "\n", and the ending code of
// each break; empty codes when the input held no "\r" (every break is LF).
struct FoldedText {
    std::string text;
    std::string codes;
};

FoldedText readEnds(std::string s);

// What a document had at each line break. The text itself only ever holds
// "\n"; break i is the "\n" that ends line i. Immutable: changes return a new
// record that shares the rope with the old one.
struct LineEnds {
    rope::Text codes;
    int64_t crlf = 0;  // "c" codes
    int64_t cr = 0;    // "r" codes

    int64_t breaks() const { return codes.Len(); }

    // Adds sign × the CRLF and CR codes in `s` to the counts.
    void count(std::string_view s, int sign);
    // The code of break i; LF outside the record.
    char at(int64_t i) const;
    // Codes [from, to) replaced by `s`.
    LineEnds replace(int64_t from, int64_t to, std::string_view s) const;
    // Codes for n breaks that replace breaks [from, to): the replaced ones'
    // codes first, then the document's local ending; a document without any
    // break takes the inserted text's own codes.
    std::string made(int64_t from, int64_t to, int64_t n, std::string_view inserted) const;
    // Whether more than one kind of ending occurs.
    bool mixed() const;
    // The most frequent ending ("\n", "\r\n" or "\r"); ties keep the first break's kind.
    std::string_view dominant() const;
    // Every break with the given code.
    LineEnds convert(char code) const;
};

// Folds `s` and records its codes; a text without "\r" gets one LF code per break.
struct EndedText {
    std::string text;
    LineEnds ends;
};
EndedText newLineEnds(std::string s);

// Folds a text handed in pieces exactly as newLineEnds folds it whole, into
// its tree and codes as it goes: a file read in pieces is never held twice.
// A piece without "\r" goes to the tree as it is, the LF codes of its breaks
// taken later from the tree's line count; any other piece is folded in one
// pass and handed over whole.
class EndedTextBuilder {
public:
    void Append(std::string_view piece);
    // Whether the text appended so far is well-formed UTF-8 as far as it is
    // cut into leaves: a reader stops early on text that is not.
    bool WellFormed() const { return text_.WellFormed(); }
    struct Built {
        rope::Text text;
        LineEnds ends;
        bool wellFormed = true;  // the whole text is well-formed UTF-8
    };
    // What was appended; the builder starts empty again.
    Built Finish();

private:
    // Gives the breaks of the text's first `lines` that have none yet the LF code.
    void codeLF(int64_t lines);
    // The code of a break made of "\r", or of "\r\n".
    void addCR(bool crlf);
    // Folds piece[pos..), which holds a "\r", into the trees.
    void fold(std::string_view piece, size_t pos);

    rope::TreeBuilder text_, codes_;
    int64_t coded_ = 0;  // breaks with a code in codes_
    int64_t crlf_ = 0, cr_ = 0;
    // A piece ended in "\r": its break is CRLF when the next piece starts with "\n".
    bool crPending_ = false;
    // A folded piece and its codes, kept for the next piece's room.
    std::string folded_, foldedCodes_;
};

// Makes an LF break that follows a CR break across an empty line CRLF, for
// breaks from..to, so that the written CR, LF cannot read back as one break.
LineEnds fixCR(const rope::Text& text, const LineEnds& ends, int64_t from, int64_t to);

// Writes the text with each break in its recorded ending; stops at the first
// failed or short write.
WriteResult writeText(const rope::Text& text, const LineEnds& ends, ByteSink& sink);

}  // namespace tolva::editor
