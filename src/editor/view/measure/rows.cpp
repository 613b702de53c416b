/*
 * Cuts a line's display text into rows under soft wrap, measures them, and converts between
 * display offsets and x positions. `layoutRows` gets the row starts from `wrapBreaks`, which
 * estimates each row with `rowEnd` on summed advances and, for lines that are not too long,
 * corrects it with `fitRow` on shaped widths; `shapeRow` then measures the rows.
 * `ellipsizeTrailing` edits the display text, so it has to run before the rows are cut. Pieces
 * left unshaped are shaped when `xOf` or `dispAt` asks `piece` for them. Offsets are bytes into
 * `disp`, while shaped layouts are indexed by character.
 */
#include "editor/view/measure/rows.h"

#include <algorithm>
#include <array>

#include "base/utf8.h"
#include "editor/edit/grapheme.h"
#include "editor/edit/words.h"
#include "editor/editor.h"
#include "editor/view/measure/line_layout.h"

namespace tolva::editor {

namespace {

// Both tables must stay in ascending order, since `canBreak` searches them by bisection and
// asserts the order at compile time. The array size has to follow the list: a size that is too
// large appends zeros, which the same assertion rejects.
constexpr std::array<char32_t, 32> kClosing = {
    0x2019, 0x201D, 0x2025, 0x2026, 0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x3017, 0x3019, 0x301B, 0x301E, 0x301F, 0x30FB, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65};
constexpr std::array<char32_t, 17> kOpening = {0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E,
                                               0x3010, 0x3014, 0x3016, 0x3018, 0x301A, 0x301D,
                                               0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62};

bool isBlank(char32_t r) {
    return r == ' ' || r == '\t';
}

// Decides break rules, not advances, which come from the width tables. U+FF66, for one, counts as
// wide here whatever its drawn width.
bool isWide(char32_t r) {
    return (r >= 0x2E80 && r <= 0x9FFF) || (r >= 0xAC00 && r <= 0xD7AF) ||
           (r >= 0xF900 && r <= 0xFAFF) || (r >= 0xFF00 && r <= 0xFFEF);
}

// The range check has to come before the cast, which keeps just the low byte: U+012C would
// otherwise turn into 0x2C, a comma.
bool among(char32_t r, std::string_view ascii) {
    return r < 0x80 && ascii.find(static_cast<char>(r)) != std::string_view::npos;
}

}  // namespace

// The order of the tests matters, as the first that applies decides.
bool canBreak(char32_t prev, char32_t next) {
    static_assert(std::ranges::is_sorted(kClosing) && std::ranges::is_sorted(kOpening));
    // Tested ahead of the blank rule, so a closing mark is kept off the row start even when a
    // blank precedes it.
    if (std::ranges::binary_search(kClosing, next)) return false;
    // In a run of blanks just the position after the last one qualifies, so the blanks stay at the
    // end of the row. This also lets a row start with ASCII punctuation that follows a blank.
    if (isBlank(prev)) return !isBlank(next);
    if (std::ranges::binary_search(kOpening, prev)) return false;
    // Between two narrow characters a break needs a change between word and non-word: "a-" and
    // "-a" may break, "ab" and "-+" may not.
    if (!isWide(prev) && !isWide(next)) {
        if (isWordRune(prev) == isWordRune(next)) return false;
        return !isBlank(next) && !among(next, ".,;:)]}>'\"");
    }
    if (among(next, ".,;:!?)]}")) return false;
    return !among(prev, "([{");
}

// Walks forward from `a` and remembers the latest break, as the rule needs both neighbours. For
// "hello world" over [0, 11) the pair of blank and "w" sets `found` to 6, and nothing later
// replaces it.
int64_t lastBreak(std::string_view text, int64_t a, int64_t b) {
    const auto size = static_cast<int64_t>(text.size());
    a = std::clamp<int64_t>(a, 0, size);
    b = std::clamp<int64_t>(b, a, size);
    int64_t found = -1;
    // An empty range has no first character to decode.
    if (a >= b) return found;
    utf8::Decoded prev = utf8::decode(text.substr(static_cast<size_t>(a)));
    // Starting after the first character keeps the result greater than `a`, so a caller that cuts
    // there leaves a non-empty row.
    for (int64_t p = a + prev.size; p < b;) {
        const utf8::Decoded next = utf8::decode(text.substr(static_cast<size_t>(p)));
        if (canBreak(prev.rune, next.rune)) found = p;
        prev = next;
        p += next.size;
    }
    return found;
}

namespace {

std::string_view part(std::string_view s, int64_t from, int64_t to) {
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// The byte offset of the character `index` characters after `from`, at most `to`.
int64_t charsForward(std::string_view s, int64_t from, int64_t to, int64_t index) {
    int64_t p = from;
    for (; index > 0 && p < to; index--)
        p += utf8::decode(s.substr(static_cast<size_t>(p))).size;
    // The last character decoded may reach past `to`.
    return std::min(p, to);
}

// The first character start at or after `b`. A stray continuation byte is a
// character of its own, so this moves at most three bytes.
int64_t characterStart(std::string_view s, int64_t b) {
    const auto size = static_cast<int64_t>(s.size());
    if (b >= size) return size;
    // A UTF-8 character has at most four bytes, so one that covers `b` starts no more than three
    // bytes earlier. With three-byte ideographs and `b` at 2048, the lead is found at 2046 and the
    // result is 2049.
    for (int64_t lead = b - 1; lead >= std::max<int64_t>(0, b - 3); lead--) {
        if (!utf8::isRuneStart(static_cast<unsigned char>(s[static_cast<size_t>(lead)]))) continue;
        const int64_t end = lead + utf8::decode(s.substr(static_cast<size_t>(lead))).size;
        // The character found may end before `b`, as a stray byte can follow it; `b` is then a
        // start itself.
        return std::max(end, b);
    }
    return b;
}

}  // namespace

// Works on the display text before its rows exist: it wraps the text ahead of the inlay to find
// the last row, then spends what is left of that row on the inlay.
void ellipsizeTrailing(ViewState& v, LineLayout& l) {
    if (!v.wrap || !(v.wrapWidth > 0) || l.segs.empty()) return;
    const DispSeg seg = l.segs.back();
    if (seg.kind != SegKind::inlay || seg.inlay < 0) return;
    const auto inlays = inlaysIn(v, l.start, l.start + static_cast<int64_t>(l.text.size()));
    if (static_cast<size_t>(seg.inlay) >= inlays.size()) return;
    const ShownInlay& in = inlays[static_cast<size_t>(seg.inlay)];
    if (in.kind != InlayKind::hostTrailing || in.ellipsis.empty()) return;

    std::vector<FaceRun> faces;
    facesOf(v, l, faces);
    // A view into `l.disp`, so it must not be used once the text is resized below.
    const std::string_view before =
        std::string_view(l.disp).substr(0, static_cast<size_t>(seg.disp));
    const std::vector<int64_t> breaks =
        wrapBreaks(v, before, faces, static_cast<int64_t>(before.size()) <= kExactWrapBytes);
    // Without breaks the text has one row, which starts at 0 and carries no indent.
    const int64_t rowStart = breaks.empty() ? 0 : breaks.back();
    const float indent = breaks.empty() ? 0 : wrapIndent(v, l.disp);
    const float taken = indent + runsWidth(v, l.disp, faces, rowStart, seg.disp);
    const auto len = static_cast<int64_t>(l.disp.size());
    if (taken + runsWidth(v, l.disp, faces, seg.disp, len) <= v.wrapWidth) return;

    const platform::text::LayoutRef& shaped = v.shaped.getSpans(in.ellipsis, {}, v.style);
    const float ellipsis = shaped ? shaped->width() : 0;
    // Not even the ellipsis fits, so the segment goes together with its text; keeping one without
    // the other would leave `segs` and `disp` out of step.
    if (ellipsis > v.wrapWidth - taken) {
        l.disp.resize(static_cast<size_t>(seg.disp));
        l.segs.pop_back();
        return;
    }
    // The inlay is drawn in the base face.
    CharWidths& widths = widthsOf(v, Face::base);
    // The ellipsis is paid for first. At 65 px with 6.5 px characters, "abc" and "..." take 39,
    // four characters of the inlay bring `x` to exactly 65, and the fifth would pass it.
    float x = taken + ellipsis;
    int64_t keep = seg.disp;
    while (keep < len) {
        const utf8::Decoded d =
            utf8::decode(std::string_view(l.disp).substr(static_cast<size_t>(keep)));
        x += widths.of(d.rune);
        if (x > v.wrapWidth) break;
        keep += d.size;
    }
    l.disp.resize(static_cast<size_t>(keep));
    l.disp += in.ellipsis;
}

// Rebuilds rows and width from scratch, so it can be called again after the display text has
// changed.
int64_t layoutRows(ViewState& v, LineLayout& l) {
    l.rows.clear();
    l.width = 0;
    const auto len = static_cast<int64_t>(l.disp.size());
    const bool exact = len <= kExactWrapBytes;
    const std::vector<int64_t> breaks = wrapBreaks(v, l.disp, l.faces, exact);
    const float indent = breaks.empty() ? 0 : wrapIndent(v, l.disp);
    const bool wrapped = !breaks.empty();
    int64_t from = 0;
    // One more pass than there are breaks: the last row runs to the end of the text, and an empty
    // line still gets one empty row.
    for (size_t i = 0; i <= breaks.size(); i++) {
        const int64_t to = i < breaks.size() ? breaks[i] : len;
        RowLayout row = shapeRow(v, l, from, to, i == 0 ? 0 : indent, wrapped, exact);
        l.width = std::max(l.width, row.indent + row.width);
        l.rows.push_back(std::move(row));
        from = to;
    }
    return static_cast<int64_t>(l.rows.size());
}

RowLayout shapeRow(ViewState& v, const LineLayout& l, int64_t from, int64_t to, float indent,
                   bool wrapped, bool exact) {
    RowLayout row{.from = from, .to = to, .indent = indent};
    const std::string_view disp = l.disp;
    // An empty row takes this branch too and gets one empty piece.
    if (to - from <= kShapedRowBytes) {
        RowPiece p{.from = from, .to = to, .ascii = utf8::isAscii(part(disp, from, to))};
        // Unwrapped rows of this size are shaped at once. Wrapped ones skip shaping when the sum
        // is exact or the line is too long for exact wrapping, and `piece` shapes them on demand.
        if (wrapped && (!exact || summed(v, disp, l.faces, from, to))) {
            p.width = runsWidth(v, disp, l.faces, from, to);
        } else {
            const std::string spans = spansIn(v, disp, l.faces, from, to);
            p.l = v.shaped.getSpans(part(disp, from, to), spans, v.style);
            p.width = p.l ? p.l->width() : 0;
        }
        row.width = p.width;
        row.pieces.push_back(std::move(p));
        return row;
    }
    float x = 0;
    for (int64_t a = from; a < to;) {
        // Moving the cut to a character start can make a piece up to three bytes longer than
        // `kShapedRowBytes`.
        const int64_t b = std::min(characterStart(disp, a + kShapedRowBytes), to);
        RowPiece p{.from = a, .to = b, .x = x, .ascii = utf8::isAscii(part(disp, a, b))};
        p.width = runsWidth(v, disp, l.faces, a, b);
        x += p.width;
        row.pieces.push_back(std::move(p));
        a = b;
    }
    row.width = x;
    return row;
}

// The result refers to `p.l`, so it is valid only while the row's pieces stay in place.
const platform::text::LayoutRef& piece(ViewState& v, LineLayout& l, RowPiece& p) {
    // A layout with an owner is shaped with the owner's cache, style and width tables, not with
    // those of the view passed in.
    ViewState& owner = l.owner != nullptr ? *l.owner : v;
    const std::string_view text = part(l.disp, p.from, p.to);
    if (p.l) {
        // `keep` is given no style, so a layout is handed back only while the cache and the view
        // agree on one.
        if (owner.shaped.style() == owner.style) {
            owner.shaped.keep(text, spansIn(owner, l.disp, l.faces, p.from, p.to), p.l);
        }
        return p.l;
    }
    const std::string spans = spansIn(owner, l.disp, l.faces, p.from, p.to);
    p.l = owner.shaped.getSpans(text, spans, owner.style);
    // The line width came from sums, and shaping may show the end of the text further right.
    // Wrapped lines are left alone, as their rows are already fixed.
    if (!owner.wrap && p.to == static_cast<int64_t>(l.disp.size()) && p.l) {
        const float right = p.x + p.l->width();
        if (right > l.width) {
            l.width = right;
            owner.measured.set(l.n, right);
        }
    }
    return p.l;
}

float xOf(ViewState& v, LineLayout& l, RowLayout& row, int64_t d) {
    if (row.pieces.empty()) return row.indent;
    d = std::clamp(d, row.from, row.to);
    // An offset on the boundary of two pieces belongs to the later one. The row's end matches no
    // piece and falls back to the last.
    auto it = std::ranges::find_if(row.pieces, [d](const RowPiece& p) { return p.to > d; });
    RowPiece& p = it != row.pieces.end() ? *it : row.pieces.back();
    const platform::text::LayoutRef& shaped = piece(v, l, p);
    const int64_t at = std::clamp(d, p.from, p.to);
    // `caretX` takes a character index; in an ASCII piece that equals the byte distance, which
    // saves the count.
    const int64_t index = p.ascii ? at - p.from : utf8::count(part(l.disp, p.from, at)).runes;
    const float x = shaped ? shaped->caretX(static_cast<int>(index)) : 0;
    return x + row.indent + p.x;
}

int64_t dispAt(ViewState& v, LineLayout& l, RowLayout& row, float x) {
    if (row.pieces.empty()) return row.from;
    const float inRow = x - row.indent;
    auto it = std::ranges::find_if(row.pieces,
                                   [inRow](const RowPiece& p) { return inRow < p.x + p.width; });
    RowPiece& p = it != row.pieces.end() ? *it : row.pieces.back();
    const platform::text::LayoutRef& shaped = piece(v, l, p);
    const int64_t index = shaped ? shaped->indexAt(inRow - p.x) : 0;
    int64_t d =
        p.ascii ? std::min(p.from + index, p.to) : charsForward(l.disp, p.from, p.to, index);
    // Compares addresses, so `row` must be an element of `l.rows`; a copy of the last row would be
    // treated as an earlier one.
    const bool lastRow = !l.rows.empty() && &row == &l.rows.back();
    // The end of this row is also the start of the next, where the caret would show. For the row
    // "hello " a hit far to the right gives 6 and is moved back to 5, before the blank.
    if (d == row.to && row.to > row.from && !lastRow) {
        const std::string_view s = part(l.disp, row.from, row.to);
        size_t end = s.size();
        // Back over the marks that extend the last character, then the character itself.
        while (end > 0) {
            const utf8::Decoded last = utf8::decodeLast(s.substr(0, end));
            end -= static_cast<size_t>(last.size);
            if (!extends(last.rune)) break;
        }
        d = row.from + static_cast<int64_t>(end);
    }
    return d;
}

std::vector<int64_t> wrapBreaks(ViewState& v, std::string_view disp, std::span<const FaceRun> runs,
                                bool exact) {
    std::vector<int64_t> breaks;
    // Written as a negation so that a NaN width also counts as no width.
    if (!v.wrap || !(v.wrapWidth > 0)) return breaks;
    const auto len = static_cast<int64_t>(disp.size());
    if (runs.empty()) {
        const float mono = v.widths.mono();
        if (mono > 0 && v.wrapWidth >= static_cast<float>(len) * mono &&
            (!exact || utf8::isAscii(disp)))
            return breaks;
    }
    float indent = 0;
    // Terminates because `rowEnd` and `fitRow` return an end beyond `start` as long as text
    // remains.
    for (int64_t start = 0;;) {
        int64_t end = rowEnd(v, disp, runs, start, indent);
        if (exact) end = fitRow(v, disp, runs, start, end, indent);
        // Tested after `fitRow`, which may have pulled back an estimate that reached the end of
        // the text.
        if (end >= len) break;
        // Set once, at the first break, so the first row is measured without indent and the later
        // ones share the same value.
        if (breaks.empty()) indent = wrapIndent(v, disp);
        breaks.push_back(end);
        start = end;
    }
    return breaks;
}

int64_t rowEnd(ViewState& v, std::string_view disp, std::span<const FaceRun> runs, int64_t start,
               float indent) {
    const auto len = static_cast<int64_t>(disp.size());
    size_t run = 0;
    while (run < runs.size() && runs[run].end <= start)
        run++;
    CharWidths* table = nullptr;
    size_t tableRun = SIZE_MAX;
    float x = indent;
    int64_t last = -1;
    char32_t prev = 0;
    for (int64_t p = std::max<int64_t>(start, 0); p < len;) {
        const utf8::Decoded d = utf8::decode(disp.substr(static_cast<size_t>(p)));
        // Recorded before the width test, so a break right before the character that overflows
        // still counts.
        if (p > start && canBreak(prev, d.rune)) last = p;
        while (run < runs.size() && runs[run].end <= p)
            run++;
        float w = 0;
        if (run < runs.size() && runs[run].obj > 0) {
            w = runs[run].obj;
        } else {
            // The width table is looked up once per run rather than for each character.
            if (table == nullptr || tableRun != run) {
                table = &widthsOf(v, run < runs.size() ? runs[run].face : Face::base);
                tableRun = run;
            }
            w = table->of(d.rune);
        }
        x += w;
        // The first character is accepted whatever its width, which keeps the row from being
        // empty. With no break found, the row is cut before the overflowing character:
        // "abcdefghij" at 20 px and 6.5 px a character ends at 3.
        if (x > v.wrapWidth && p > start) return last > start ? last : p;
        prev = d.rune;
        p += d.size;
    }
    return len;
}

int64_t fitRow(ViewState& v, std::string_view disp, std::span<const FaceRun> runs, int64_t start,
               int64_t end, float indent) {
    // Checked again on each pass: a shortened row may have lost its last non-ASCII character,
    // which makes its sum exact and further shaping needless.
    while (end - start <= kShapedRowBytes && !summed(v, disp, runs, start, end)) {
        const std::string spans = spansIn(v, disp, runs, start, end);
        const std::string_view row =
            disp.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        if (indent + v.shaped.getSpans(row, spans, v.style)->width() <= v.wrapWidth) break;
        int64_t back = lastBreak(disp, start, end);
        // No break is left inside the row, so it gives up one character at a time.
        if (back <= start) back = end - utf8::decodeLast(row).size;
        if (back <= start) break;
        end = back;
    }
    return end;
}

bool summed(ViewState& v, std::string_view disp, std::span<const FaceRun> runs, int64_t from,
            int64_t to) {
    if (!(v.widths.mono() > 0)) return false;
    const auto len = static_cast<int64_t>(disp.size());
    from = std::clamp<int64_t>(from, 0, len);
    to = std::clamp<int64_t>(to, from, len);
    if (!utf8::isAscii(disp.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))))
        return false;
    int64_t runStart = 0;
    for (const FaceRun& r : runs) {
        // A run spans from the end of the one before it to its own end, and runs that do not
        // overlap the range are ignored. Text after the last run is in the base face, which was
        // checked above.
        if (r.end > from && runStart < to) {
            if (r.obj > 0) return false;
            if (r.face != Face::base && !(widthsOf(v, r.face).mono() > 0)) return false;
        }
        runStart = r.end;
        if (runStart >= to) break;
    }
    return true;
}

float wrapIndent(ViewState& v, std::string_view disp) {
    // For text made up of spaces the search returns npos, which the minimum turns into the full
    // length.
    const size_t spaces = std::min(disp.find_first_not_of(' '), disp.size());
    // The cap leaves continuation rows at least half the wrap width.
    return std::min(static_cast<float>(spaces) * v.widths.of(' '), v.wrapWidth / 2);
}

}  // namespace tolva::editor
