/*
 * Maps between the bytes of UTF-8 text and the character offsets AT-SPI speaks, and finds the word
 * or line around an offset. A TextIndex scans its text once for line starts; later lookups find
 * the line first and walk characters from there. beforeOffset and afterOffset build on atOffset,
 * which leans on wordAt or the line methods. Offsets outside the text are clamped, or answered
 * with 0 by `at`. textChange needs no index and compares two texts directly.
 */
#include "platform/shell/access_text.h"

#include <algorithm>

#include "base/utf8.h"

namespace tolva::platform::shell::atspi {
namespace {

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts the bytes that start a character, as TextIndex does, so the offsets in a TextChange agree
// with those of an index.
std::int64_t countChars(std::string_view s) {
    std::int64_t n = 0;
    for (char c : s)
        n += !continuation(c);
    return n;
}

// Letters, digits, the underscore and everything past ASCII make words.
bool wordChar(char32_t c) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c >= 0x80;
}

}  // namespace

void makeSendable(std::string& s) {
    bool clean = true;
    for (std::size_t i = 0; i < s.size() && clean;) {
        const utf8::Decoded d = utf8::decode(std::string_view(s).substr(i));
        // A U+FFFD already in the text is three bytes long and passes; only an error of size 1
        // marks a bad byte.
        clean = s[i] != '\0' && !(d.rune == utf8::kRuneError && d.size == 1);
        i += std::size_t(std::max(d.size, 1));
    }
    // Text that needs no repair returns here without being copied.
    if (clean) return;
    std::string out;
    out.reserve(s.size() + 16);
    for (std::size_t i = 0; i < s.size();) {
        const utf8::Decoded d = utf8::decode(std::string_view(s).substr(i));
        utf8::append(out, s[i] == '\0' ? utf8::kRuneError : d.rune);
        i += std::size_t(std::max(d.size, 1));
    }
    s = std::move(out);
}

TextIndex::TextIndex(std::string_view text) : text_(text) {
    lineChar_.push_back(0);
    lineByte_.push_back(0);
    std::int64_t ch = 0;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (continuation(text[i])) continue;
        ch++;
        if (text[i] == '\n') {
            // `ch` already counts the break, so it is the next line's first character. Text ending
            // in a newline thus gains an empty last line.
            lineChar_.push_back(ch);
            lineByte_.push_back(i + 1);
        }
    }
    chars_ = ch;
}

std::int64_t TextIndex::clamp(std::int64_t ch) const {
    return std::clamp<std::int64_t>(ch, 0, chars_);
}

std::int64_t TextIndex::lineOf(std::int64_t ch) const {
    auto it = std::upper_bound(lineChar_.begin(), lineChar_.end(), clamp(ch));
    return std::int64_t(it - lineChar_.begin()) - 1;
}

std::int64_t TextIndex::lineStart(std::int64_t line) const {
    return lineChar_[std::size_t(std::clamp<std::int64_t>(line, 0, lines() - 1))];
}

std::int64_t TextIndex::lineEnd(std::int64_t line) const {
    if (line + 1 >= lines()) return chars_;
    // The break is the character before the next line's start: for "héllo\r\n" that start is 7, so
    // the end is 6, and the CR moves it to 5.
    std::int64_t end = lineChar_[std::size_t(std::max<std::int64_t>(line, 0) + 1)] - 1;
    // A CRLF line ends before its CR.
    const std::size_t nl = lineByte_[std::size_t(std::max<std::int64_t>(line, 0) + 1)] - 1;
    if (nl > 0 && text_[nl - 1] == '\r' && end > lineStart(line)) end--;
    return end;
}

std::size_t TextIndex::byteOf(std::int64_t ch) const {
    ch = clamp(ch);
    const std::int64_t line = lineOf(ch);
    std::size_t b = lineByte_[std::size_t(line)];
    // Only the rest of this line is walked, a lead byte and its continuation bytes per step. The
    // end offset gives the text's size.
    for (std::int64_t n = ch - lineChar_[std::size_t(line)]; n > 0 && b < text_.size(); n--) {
        b++;
        while (b < text_.size() && continuation(text_[b]))
            b++;
    }
    return b;
}

std::string_view TextIndex::slice(CharRange r) const {
    // A reversed range becomes an empty one, so the subtraction below can't wrap.
    const std::size_t from = byteOf(r.from), to = byteOf(std::max(r.from, r.to));
    return text_.substr(from, to - from);
}

char32_t TextIndex::at(std::int64_t ch) const {
    if (ch < 0 || ch >= chars_) return 0;
    return utf8::decode(text_.substr(byteOf(ch))).rune;
}

CharRange TextIndex::wordAt(std::int64_t ch, bool toStart) const {
    // toStart: from this word's start to the next one's; else from the end
    // of the word before to this one's end.
    ch = clamp(ch);
    std::int64_t from = ch, to = ch;
    if (toStart) {
        // In "int main() {\n  return", offset 5 goes back to 4, then `to` passes "main" to 8 and
        // the gap to 15. A gap belongs to the word before it: offset 3 gives {0, 4}. At the end
        // `at` returns 0, which is no word character, so the end acts as a gap.
        while (from > 0 && wordChar(at(from - 1)) && wordChar(at(from)))
            from--;
        if (!wordChar(at(from)))
            while (from > 0 && !wordChar(at(from - 1)))
                from--;
        while (from > 0 && wordChar(at(from - 1)))
            from--;
        to = from;
        while (to < chars_ && wordChar(at(to)))
            to++;
        while (to < chars_ && !wordChar(at(to)))
            to++;
    } else {
        // From inside a word, here offset 5 of the same text, `to` stops at 8 while `from` passes
        // the word's start at 4 and the gap before it, to 3.
        while (to < chars_ && wordChar(at(to)))
            to++;
        if (to == ch) {
            while (to < chars_ && !wordChar(at(to)))
                to++;
            while (to < chars_ && wordChar(at(to)))
                to++;
        }
        from = ch;
        while (from > 0 && wordChar(at(from - 1)))
            from--;
        while (from > 0 && !wordChar(at(from - 1)))
            from--;
    }
    return {from, to};
}

CharRange TextIndex::atOffset(std::int64_t ch, Boundary b) const {
    ch = clamp(ch);
    const std::int64_t line = lineOf(ch);
    switch (b) {
        case Boundary::character:
            return {ch, std::min(ch + 1, chars_)};
        case Boundary::wordStart:
            return wordAt(ch, true);
        case Boundary::wordEnd:
            return wordAt(ch, false);
        case Boundary::sentenceStart:
        case Boundary::lineStart:
            // The range runs up to the next line's start, so it includes the line break.
            return {lineStart(line), line + 1 < lines() ? lineStart(line + 1) : chars_};
        case Boundary::sentenceEnd:
        case Boundary::lineEnd:
            return {line > 0 ? lineEnd(line - 1) : 0, lineEnd(line)};
    }
    return {ch, ch};
}

CharRange TextIndex::beforeOffset(std::int64_t ch, Boundary b) const {
    const CharRange here = atOffset(ch, b);
    if (here.from <= 0) return {0, 0};
    // The character just before this range picks the previous one: by lineStart, a range from 13
    // asks again at 12.
    return atOffset(here.from - 1, b);
}

CharRange TextIndex::afterOffset(std::int64_t ch, Boundary b) const {
    const CharRange here = atOffset(ch, b);
    if (here.to >= chars_) return {chars_, chars_};
    return atOffset(here.to, b);
}

CharRange TextIndex::stringAt(std::int64_t ch, Granularity g) const {
    ch = clamp(ch);
    switch (g) {
        case Granularity::character:
            return atOffset(ch, Boundary::character);
        case Granularity::word: {
            std::int64_t from = ch, to = ch;
            // Unlike wordAt this takes no gap along: between two non-word characters the range is
            // empty, and just after a word it is that word.
            while (from > 0 && wordChar(at(from - 1)))
                from--;
            while (to < chars_ && wordChar(at(to)))
                to++;
            return {from, to};
        }
        case Granularity::sentence:
        case Granularity::line:
        case Granularity::paragraph: {
            const std::int64_t line = lineOf(ch);
            // Leaves out the line break, which atOffset's lineStart range includes.
            return {lineStart(line), lineEnd(line)};
        }
    }
    return {ch, ch};
}

TextChange textChange(std::string_view before, std::string_view after) {
    std::size_t pre = 0;
    const std::size_t most = std::min(before.size(), after.size());
    while (pre < most && before[pre] == after[pre])
        pre++;
    // The common bytes may end inside a character. "中" and "之" share their first byte, so the
    // prefix backs up to keep both whole.
    while (pre > 0 && pre < before.size() && continuation(before[pre]))
        pre--;
    std::size_t post = 0;
    // The limit keeps the suffix off the prefix: "aaa" to "aaaa" has a prefix of 3, which leaves
    // nothing to match, so one "a" is inserted at 3.
    while (post < most - pre && before[before.size() - 1 - post] == after[after.size() - 1 - post])
        post++;
    // Likewise a suffix starting inside a character shrinks to the next whole one.
    while (post > 0 && continuation(before[before.size() - post]))
        post--;
    TextChange c;
    // Views into `before` and `after`, so both must outlive the result.
    c.removedText = before.substr(pre, before.size() - pre - post);
    c.insertedText = after.substr(pre, after.size() - pre - post);
    c.at = countChars(before.substr(0, pre));
    c.removed = countChars(c.removedText);
    c.inserted = countChars(c.insertedText);
    return c;
}

}  // namespace tolva::platform::shell::atspi
