/*
 * Finds where a caret may stop when it moves by one visible character through UTF-8 text, so that
 * marks, joined emoji, flags and "\r\n" are not split. graphemeRight takes one rune and then adds
 * what clings to it; graphemeLeft walks back over the same things to the rune that carries them.
 * Both bring an offset outside the text back to its nearest end.
 */
#include "editor/edit/grapheme.h"

#include "platform/unicode/properties.h"

namespace tolva::editor {

namespace {

constexpr char32_t kJoiner = 0x200D;

bool isRegional(char32_t r) {
    return r >= 0x1F1E6 && r <= 0x1F1FF;
}

}  // namespace

bool extends(char32_t r) {
    return platform::unicode::isMark(r) || (r >= 0xFE00 && r <= 0xFE0F) ||
           (r >= 0x1F3FB && r <= 0x1F3FF) || (r >= 0xE0020 && r <= 0xE007F);
}

// Counts the unbroken run of regional indicators that ends at the offset. Flags are pairs counted
// from the start of the run, so callers need only whether the count is odd.
int64_t regionalBefore(const rope::Text& text, int64_t offset) {
    int64_t count = 0;
    for (utf8::Decoded d = text.RuneBefore(offset); d.size > 0 && isRegional(d.rune);
         d = text.RuneBefore(offset)) {
        offset -= d.size;
        count++;
    }
    return count;
}

int64_t graphemeRight(const rope::Text& text, int64_t offset) {
    const int64_t n = text.Len();
    if (offset >= n) return n;
    if (offset < 0) offset = 0;
    const utf8::Decoded first = text.RuneAt(offset);
    int64_t end = offset + first.size;
    if (isRegional(first.rune)) {
        if (regionalBefore(text, offset) % 2 == 0) {
            utf8::Decoded next = text.RuneAt(end);
            if (isRegional(next.rune)) end += next.size;
        }
    } else if (first.rune == U'\r' && text.RuneAt(end).rune == U'\n') {
        // Returns before the loop, so a mark after the line break is not joined to it.
        return end + 1;
    }
    while (end < n) {
        const utf8::Decoded d = text.RuneAt(end);
        if (d.rune == kJoiner) {
            end += d.size;
            end += text.RuneAt(end).size;
        } else if (extends(d.rune)) {
            end += d.size;
        } else {
            break;
        }
    }
    return end;
}

int64_t graphemeLeft(const rope::Text& text, int64_t offset) {
    if (offset <= 0) return 0;
    if (offset > text.Len()) offset = text.Len();
    while (offset > 0) {
        const utf8::Decoded d = text.RuneBefore(offset);
        const int64_t p = offset - d.size;
        if (d.rune == U'\n') return p > 0 && text.RuneBefore(p).rune == U'\r' ? p - 1 : p;
        if (extends(d.rune)) {
            offset = p;
            continue;
        }
        const utf8::Decoded before = text.RuneBefore(p);
        if (before.size > 0 && before.rune == kJoiner) {
            offset = p - before.size;
            continue;
        }
        // An odd count means this rune is the second of its pair. With four indicators of 4 bytes
        // each, offset 16 has three before the last one and goes to 8.
        if (isRegional(d.rune) && regionalBefore(text, p) % 2 == 1) return p - before.size;
        return p;
    }
    return 0;
}

}  // namespace tolva::editor
