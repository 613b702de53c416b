/*
 * Counts characters and lines for the status bar and formats them in the user's language. Both
 * cached texts work in two stages: counting walks the buffer and runs only when the document, its
 * version or the selection or caret changed, while formatting also runs when the locale changed.
 * Both count through runesIn, which reads a snapshot chunk by chunk and carries a character cut by
 * a chunk's end over to the next chunk.
 */
#include "app/ui/window/status_text.h"

#include <algorithm>

#include "app/messages.h"
#include "app/model/workspace/document.h"
#include "base/utf8.h"

namespace tolva::app::window {
namespace {

// Where the bytes at the end of `s` begin a sequence that goes on past it:
// a lead byte among the last three whose rune needs more bytes than are left.
size_t openTail(std::string_view s) {
    // With the bytes E4 B8 at the end, k = 1 finds a continuation byte and k = 2 a lead that needs
    // 3, so the tail starts two bytes from the end. Three bytes are enough to look at, because a
    // four-byte rune with its lead further back is already complete.
    for (size_t k = 1; k <= std::min<size_t>(3, s.size()); ++k) {
        const auto b = static_cast<unsigned char>(s[s.size() - k]);
        if (b < 0x80) break;
        if (b < 0xC0) continue;
        const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return need > k ? s.size() - k : s.size();
    }
    return s.size();
}

int64_t decodedRunes(std::string_view s) {
    int64_t runes = 0;
    // An invalid byte must decode with size 1, or this loop would not end.
    for (; !s.empty(); ++runes)
        s.remove_prefix(size_t(utf8::decode(s).size));
    return runes;
}

// Runes of [from, to), decoded as Go does so that an invalid byte is one
// rune. A rune that a chunk edge cuts is decoded across the edge.
int64_t runesIn(const editor::Snapshot& text, int64_t from, int64_t to) {
    if (to <= from) return 0;
    int64_t runes = 0;
    std::string open;  // the last chunk's unfinished rune
    text.Chunks(from, to, [&](std::string_view s) {
        // If E4 B8 was kept and this chunk starts with 96, one decode takes three bytes, and the
        // one byte borrowed from the chunk is then removed from it. If the kept bytes turn out
        // invalid, the loop counts them one by one until it is past them.
        if (!open.empty()) {
            const size_t kept = open.size();
            open.append(s.substr(0, std::min(s.size(), size_t(utf8::kMaxBytes) - kept)));
            size_t i = 0;
            for (; i < kept; ++runes)
                i += size_t(utf8::decode(std::string_view(open).substr(i)).size);
            s.remove_prefix(i - kept);
            open.clear();
        }
        const size_t tail = openTail(s);
        runes += utf8::count(s.substr(0, tail)).runes;
        open.assign(s.substr(tail));
        return true;
    });
    // A range that stops inside a rune leaves bytes here, which count as invalid ones.
    return runes + decodedRunes(open);
}

}  // namespace

SelectionCounts selectionCounts(const editor::Snapshot& text,
                                std::span<const editor::Selection> sels) {
    SelectionCounts out;
    // The last line counted so far, 0-based. This works only if the selections come in ascending
    // order.
    int64_t last = -1;
    for (const editor::Selection& s : sels) {
        const int64_t lo = std::clamp<int64_t>(s.Start(), 0, text.Len());
        const int64_t hi = std::clamp<int64_t>(s.End(), 0, text.Len());
        if (lo == hi) continue;
        out.chars += runesIn(text, lo, hi);
        int64_t a = text.LineOf(lo);
        int64_t b = text.LineOf(hi);
        if (a < b && text.LineStart(b) == hi) --b;
        a = std::max(a, last + 1);
        if (b >= a) {
            out.lines += b - a + 1;
            last = b;
        }
    }
    return out;
}

std::string formatSelectionStatus(const Messages& m, SelectionCounts counts) {
    if (counts.chars == 0) return {};
    if (counts.lines < 2) return m.StatusSelectedChars(counts.chars);
    return m.StatusSelectedLines(counts.lines, counts.chars);
}

std::string selectionStatus(SelectionStatusCache& c, Doc& d,
                            std::span<const editor::Selection> sels, const Messages& m) {
    // A single caret has no summary, so the entry is dropped and the next real selection counts
    // afresh.
    if (sels.empty() || (sels.size() == 1 && sels[0].Empty())) {
        c.valid = false;
        return {};
    }
    const uint64_t ver = d.state.Document->Version();
    if (c.valid && c.doc.lock().get() == &d && c.ver == ver && std::ranges::equal(c.sels, sels)) {
        if (c.locale != m.locale()) {
            c.locale = m.locale();
            c.text = formatSelectionStatus(m, {c.chars, c.lines});
        }
        return c.text;
    }
    c.doc = d.weak_from_this();
    c.sels.assign(sels.begin(), sels.end());
    const SelectionCounts counts = selectionCounts(d.state.Document->Snapshot(), sels);
    ++c.recounts;
    c.ver = ver;
    c.chars = counts.chars;
    c.lines = counts.lines;
    c.locale = m.locale();
    c.text = formatSelectionStatus(m, counts);
    c.valid = true;
    return c.text;
}

// The result refers to the cache's own text, so the next call with the same cache may change it.
const std::string& positionText(PositionCache& cache, Doc& d, const Messages& m) {
    const editor::Pos caret = d.state.CursorPos();
    const uint64_t ver = d.state.Document->Version();
    const int64_t line = caret.Line + 1;
    // An empty text marks a cache that has not been filled yet.
    const bool same = !cache.text.empty() && cache.doc.lock().get() == &d && cache.ver == ver &&
                      cache.line == line && cache.byteCol == caret.Col;
    if (!same) {
        const editor::Snapshot snap = d.state.Document->Snapshot();
        const int64_t start = snap.LineStart(caret.Line);
        const int64_t at = std::min(start + caret.Col, snap.Len());
        cache.doc = d.weak_from_this();
        cache.ver = ver;
        cache.line = line;
        cache.byteCol = caret.Col;
        // For a caret at byte 4 in "añb" the range holds three runes, which makes column 4.
        cache.col = 1 + runesIn(snap, start, at);
        ++cache.recounts;
    } else if (cache.locale == m.locale()) {
        // The only path that formats nothing; a new locale falls through and formats the cached
        // line and column.
        return cache.text;
    }
    cache.locale = m.locale();
    cache.text = m.StatusPosition(cache.line, cache.col);
    return cache.text;
}

}  // namespace tolva::app::window
