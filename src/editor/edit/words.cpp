/*
 * Finds word boundaries as byte offsets, for caret motions in a rope and for lookups within one
 * string. Every search rests on classOf, which sorts a rune into word, space or other, with
 * `extra` naming further runes that count as word runes. A run of one class forms a unit, which
 * apart splits around CJK runes and the subword tests split at case changes and underscores. No
 * state is kept between calls, and out-of-range offsets are clamped.
 */
#include "editor/edit/words.h"

#include <algorithm>

#include "base/utf8.h"
#include "platform/unicode/properties.h"

namespace tolva::editor {

namespace uni = platform::unicode;

namespace {

bool inExtra(char32_t r, std::string_view extra) {
    while (!extra.empty()) {
        utf8::Decoded d = utf8::decode(extra);
        if (d.rune == r) return true;
        extra.remove_prefix(static_cast<size_t>(d.size));
    }
    return false;
}

bool isUnderscore(char32_t r) {
    return r == U'_';
}

int64_t clampTo(const rope::Text& text, int64_t offset) {
    return std::clamp<int64_t>(offset, 0, text.Len());
}

// `at` must not exceed the length, since substr throws beyond it.
utf8::Decoded runeAt(std::string_view s, int64_t at) {
    return utf8::decode(s.substr(static_cast<size_t>(at)));
}

utf8::Decoded runeBefore(std::string_view s, int64_t at) {
    return utf8::decodeLast(s.substr(0, static_cast<size_t>(at)));
}

}  // namespace

bool isWordRune(char32_t r) {
    return r == U'_' || uni::isLetter(r) || uni::isDecimalDigit(r);
}

// Han and kana runes are each a word of their own. The two prolonged sound marks are tested by
// value because Unicode gives them no Katakana script. The 0x2E80 bound spares Latin text the
// script lookups, and Hangul is left out, so it forms runs like Latin.
bool standsAlone(char32_t r) {
    if (r == 0x30FC || r == 0xFF70) return true;
    if (r < 0x2E80 || !isWordRune(r)) return false;
    return uni::isHan(r) || uni::isHiragana(r) || uni::isKatakana(r);
}

// `extra` is tested before white space, so a blank listed there counts as a word rune.
int classOf(char32_t r, std::string_view extra) {
    if (isWordRune(r) || inExtra(r, extra)) return classWord;
    if (uni::isWhiteSpace(r)) return classSpace;
    return classOther;
}

bool apart(int cls, char32_t before, char32_t after) {
    return cls == classWord && (standsAlone(before) || standsAlone(after));
}

// `after` is the offset just past `next`. Looking one rune further ends a run of capitals before
// the last one: "HTTPServer" breaks between "P" and "S" because "e" is lower case.
bool subwordBreak(char32_t prev, char32_t next, const rope::Text& text, int64_t after) {
    if (isUnderscore(prev) != isUnderscore(next)) return true;
    if (uni::isLower(prev) && uni::isUpper(next)) return true;
    return uni::isUpper(prev) && uni::isUpper(next) && after < text.Len() &&
           uni::isLower(text.RuneAt(after).rune);
}

// Has no rule for runs of capitals, so going left "HTTPServer" is crossed in one move.
bool subwordBreakBack(char32_t prev, char32_t next) {
    if (isUnderscore(prev) != isUnderscore(next)) return true;
    return uni::isLower(prev) && uni::isUpper(next);
}

// A line break is a step of its own. Otherwise blanks are skipped first and then one run: from 3
// in "foo  bar" the result is 8. Trailing blanks lead to the line's end, not past it.
int64_t wordRight(const rope::Text& text, int64_t offset, std::string_view extra, bool subword) {
    const int64_t n = text.Len();
    int64_t at = clampTo(text, offset);
    if (at < n && text.RuneAt(at).rune == U'\n') return at + 1;
    utf8::Decoded d = text.RuneAt(at);
    while (at < n && d.rune != U'\n' && uni::isWhiteSpace(d.rune)) {
        at += d.size;
        d = text.RuneAt(at);
    }
    if (at >= n || d.rune == U'\n') return at;
    const int cls = classOf(d.rune, extra);
    char32_t prev = d.rune;
    at += d.size;
    while (at < n) {
        utf8::Decoded next = text.RuneAt(at);
        if (next.rune == U'\n' || classOf(next.rune, extra) != cls || apart(cls, prev, next.rune))
            break;
        if (subword && cls == classWord && subwordBreak(prev, next.rune, text, at + next.size))
            break;
        prev = next.rune;
        at += next.size;
    }
    return at;
}

int64_t wordLeft(const rope::Text& text, int64_t offset, std::string_view extra, bool subword) {
    int64_t at = clampTo(text, offset);
    if (at > 0 && text.RuneBefore(at).rune == U'\n') return at - 1;
    utf8::Decoded d = text.RuneBefore(at);
    while (at > 0 && d.rune != U'\n' && uni::isWhiteSpace(d.rune)) {
        at -= d.size;
        d = text.RuneBefore(at);
    }
    if (at == 0 || d.rune == U'\n') return at;
    const int cls = classOf(d.rune, extra);
    char32_t after = d.rune;
    at -= d.size;
    while (at > 0) {
        utf8::Decoded before = text.RuneBefore(at);
        if (before.rune == U'\n' || classOf(before.rune, extra) != cls ||
            apart(cls, before.rune, after))
            break;
        if (subword && cls == classWord && subwordBreakBack(before.rune, after)) break;
        after = before.rune;
        at -= before.size;
    }
    return at;
}

// Stays within one line. An empty line gives an empty range at the offset.
std::pair<int64_t, int64_t> wordAt(const rope::Text& text, int64_t offset, std::string_view extra) {
    offset = clampTo(text, offset);
    const int64_t line = text.LineOf(offset);
    const int64_t lineStart = text.LineStart(line);
    const std::string s = text.Line(line);
    const auto len = static_cast<int64_t>(s.size());
    const int64_t col = std::clamp<int64_t>(offset - lineStart, 0, len);

    int cls;
    if (col < len) {
        cls = classOf(runeAt(s, col).rune, extra);
        // A word that ends at the offset wins over the blank or punctuation after it: offset 3 in
        // "foo bar" gives 0 to 3.
        if (cls != classWord && col > 0 && classOf(runeBefore(s, col).rune, extra) == classWord)
            cls = classWord;
    } else {
        if (len == 0) return {offset, offset};
        cls = classOf(runeBefore(s, col).rune, extra);
    }

    int64_t end = col;
    char32_t prev = 0;
    while (end < len) {
        utf8::Decoded d = runeAt(s, end);
        if (classOf(d.rune, extra) != cls || (end > col && apart(cls, prev, d.rune))) break;
        prev = d.rune;
        end += d.size;
    }
    int64_t start = col;
    while (start > 0) {
        utf8::Decoded d = runeBefore(s, start);
        if (classOf(d.rune, extra) != cls) break;
        // While the range is still empty there is no rune to compare with, so the first one is
        // taken freely. At the end of a line of two Han runes this yields the last one, 3 to 6.
        if (start < end && apart(cls, d.rune, runeAt(s, start).rune)) break;
        start -= d.size;
    }
    return {lineStart + start, lineStart + end};
}

// Goes by class alone, without apart, so a run of Han runes is crossed whole.
int64_t wordStart(std::string_view s, int64_t at, std::string_view extra) {
    at = std::clamp<int64_t>(at, 0, static_cast<int64_t>(s.size()));
    while (at > 0) {
        const utf8::Decoded d = runeBefore(s, at);
        if (classOf(d.rune, extra) != classWord) break;
        at -= d.size;
    }
    return at;
}

int64_t wordEnd(std::string_view s, int64_t at, std::string_view extra) {
    const auto len = static_cast<int64_t>(s.size());
    at = std::clamp<int64_t>(at, 0, len);
    while (at < len) {
        const utf8::Decoded d = runeAt(s, at);
        if (classOf(d.rune, extra) != classWord) break;
        at += d.size;
    }
    return at;
}

// Looks only at the runes just outside the range, never at its content: 0 to 3 is whole in
// "foo.bar" but not in "foobar".
bool isWholeWord(std::string_view s, int64_t start, int64_t end, std::string_view extra) {
    const auto len = static_cast<int64_t>(s.size());
    start = std::clamp<int64_t>(start, 0, len);
    end = std::clamp<int64_t>(end, 0, len);
    if (start > 0 && classOf(runeBefore(s, start).rune, extra) == classWord) return false;
    return !(end < len && classOf(runeAt(s, end).rune, extra) == classWord);
}

}  // namespace tolva::editor
