#include "editor/view/input/ime.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "editor/document/line_ends.h"
#include "editor/edit/motions.h"
#include "editor/editor.h"

namespace tolva::editor {

namespace {

namespace ui = platform::ui;

using ByteRange = std::pair<int64_t, int64_t>;

int64_t byteOfUnit(const rope::Text& t, int64_t unit) {
    return t.FromUTF16(std::clamp<int64_t>(unit, 0, t.UTF16(t.Len())));
}

ByteRange bytesOf(const rope::Text& t, TextRange r) {
    return {byteOfUnit(t, std::min(r.Start, r.End)), byteOfUnit(t, std::max(r.Start, r.End))};
}

TextRange unitsOf(const rope::Text& t, ByteRange r) {
    return {t.UTF16(r.first), t.UTF16(r.second)};
}

ByteRange spanOf(const Sel& s) {
    return {s.start(), s.end()};
}

// The byte offset in the folded marked text of a unit offset into the text
// as the platform gave it: the offset in the folded prefix.
int64_t foldedOffset(std::string_view text, int64_t units) {
    const int64_t at = ui::utf16ByteOffset(text, std::max<int64_t>(units, 0));
    return static_cast<int64_t>(readEnds(std::string(text.substr(0, size_t(at)))).text.size());
}

std::optional<ByteRange> markedBytes(const Editor& e) {
    if (!e.markedActive || e.marked.empty()) return std::nullopt;
    const size_t i = primaryIndex(e.sels);
    return i < e.marked.size() ? e.marked[i] : e.marked.back();
}

// What an input-method edit replaces: a range of its own (a reconversion),
// else every marked copy, else every selection.
std::vector<ByteRange> targets(const Editor& e, std::optional<TextRange> r) {
    const rope::Text& t = e.view.text;
    const std::optional<ByteRange> m = markedBytes(e);
    if (r) {
        const ByteRange bytes = bytesOf(t, *r);
        const TextRange units{std::min(r->Start, r->End), std::max(r->Start, r->End)};
        const bool isMarked = m && unitsOf(t, *m) == units;
        if (bytes != spanOf(e.primary()) && !isMarked) return {bytes};
    }
    if (m) return e.marked;
    std::vector<ByteRange> out;
    out.reserve(e.sels.size());
    for (const Sel& s : e.sels)
        out.push_back(spanOf(s));
    return out;
}

bool atSelection(Editor& e, std::optional<TextRange> r) {
    if (!r) return true;
    e.sync();
    return bytesOf(e.view.text, *r) == spanOf(e.primary());
}

void clearMarked(Editor& e) {
    e.marked.clear();
    e.markedActive = false;
}

// Puts the text over every range as one composition edit. The carets land at
// caretStart..caretEnd inside each copy, or after it when those are -1.
void replaceRanges(Editor& e, const std::vector<ByteRange>& ranges, const std::string& text,
                   int64_t caretStart, int64_t caretEnd) {
    std::vector<Edit> batch;
    batch.reserve(ranges.size());
    for (const auto& [start, end] : ranges)
        batch.push_back({start, end, text});
    const auto len = static_cast<int64_t>(text.size());
    const bool caret = caretStart >= 0 && caretEnd >= 0;
    const int64_t cs = caret ? caretStart : len;
    const int64_t ce = caret ? caretEnd : len;
    const std::vector<Sel> before = e.sels;
    auto place = [&](const Editor::OffsetMap& map) {
        std::vector<Sel> out;
        out.reserve(std::max(before.size(), ranges.size()));
        if (ranges.size() == 1 && before.size() > 1) {
            // A range the input method chose: only the primary caret goes
            // into the text, the others follow the edit.
            const size_t p = primaryIndex(before);
            for (size_t i = 0; i < before.size(); i++) {
                const Sel& s = before[i];
                if (i == p) {
                    const int64_t at = map(ranges[0].first, false);
                    out.push_back({at + cs, at + ce, -1, s.id});
                } else {
                    out.push_back({map(s.anchor, true), map(s.head, true), -1, s.id});
                }
            }
        } else {
            int64_t shift = 0;
            for (size_t i = 0; i < ranges.size(); i++) {
                const int64_t at = ranges[i].first + shift;
                const int64_t id = i < before.size() ? before[i].id : ++e.nextID;
                out.push_back({at + cs, at + ce, -1, id});
                shift += len - (ranges[i].second - ranges[i].first);
            }
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
    e.applyEnds(std::move(batch), EditKind::composing, place);
}

}  // namespace

void replaceTextInRetry(Editor& e, std::optional<TextRange> r, std::string_view text) {
    if (e.options.readOnly) return;
    if (!r && !e.markedActive) {
        e.insert(text);
        return;
    }
    const std::vector<ByteRange> ranges = targets(e, r);
    const std::string folded = readEnds(std::string(text)).text;
    replaceRanges(e, ranges, folded, -1, -1);
    // The retry runs it again over the marked ranges as they moved.
    if (e.stale) return;
    clearMarked(e);
    endGroup(e);
    e.afterTyping(folded);
}

void setMarkedTextInRetry(Editor& e, std::optional<TextRange> r, std::string_view text,
                          TextRange inside) {
    if (e.options.readOnly) return;
    const std::vector<ByteRange> ranges = targets(e, r);
    // The buffer keeps "\n" breaks only: the ranges and carets recorded must
    // be those of the text it holds, or the next update replaces more than
    // the marked text.
    const std::string folded = readEnds(std::string(text)).text;
    const int64_t caretStart = foldedOffset(text, inside.Start);
    const int64_t caretEnd = foldedOffset(text, inside.End);
    replaceRanges(e, ranges, folded, caretStart, caretEnd);
    if (e.stale) return;
    if (folded.empty() && e.view.buf) e.view.buf->dropCompose(&e);
    e.markedActive = !folded.empty();
    e.marked.clear();
    if (folded.empty()) return;
    const int64_t len = e.view.text.Len();
    const auto size = static_cast<int64_t>(folded.size());
    // Each caret's anchor stands caretStart into its copy.
    auto copyAt = [&](const Sel& s) {
        const int64_t start = std::clamp<int64_t>(s.anchor - caretStart, 0, len);
        return ByteRange{start, std::min(start + size, len)};
    };
    if (ranges.size() == 1 && e.sels.size() > 1) {
        e.marked.push_back(copyAt(e.primary()));
        return;
    }
    for (const Sel& s : e.sels)
        e.marked.push_back(copyAt(s));
}

bool compose(Editor& e, const ui::Composition& c) {
    if (e.options.readOnly) return false;
    if (e.options.noInputMethod) {
        if (e.markedActive) InputClient(e).UnmarkText();
        return false;
    }
    // Input methods also report an empty text when nothing is composing;
    // that must not replace the selections.
    if (c.text.empty() && !e.markedActive) return false;
    setMarkedTextInRetry(e, std::nullopt, c.text, {c.selectionStart, c.selectionEnd});
    return true;
}

InputClient::TextAt InputClient::TextForRange(TextRange r) {
    e_.sync();
    const rope::Text& t = e_.view.text;
    const ByteRange bytes = bytesOf(t, r);
    return {t.Slice(bytes.first, bytes.second), unitsOf(t, bytes)};
}

InputClient::SelectionAt InputClient::Selection() {
    e_.sync();
    const Sel& p = e_.primary();
    return {unitsOf(e_.view.text, spanOf(p)), p.head < p.anchor};
}

InputClient::MarkedAt InputClient::MarkedRange() const {
    const std::optional<ByteRange> m = markedBytes(e_);
    if (!m) return {};
    return {unitsOf(e_.view.text, *m), true};
}

void InputClient::ReplaceText(std::optional<TextRange> r, std::string_view text) {
    if (!e_.markedActive && atSelection(e_, r) && e_.options.onInput) {
        // A copy: the host may replace its hook while it runs.
        const auto hook = e_.options.onInput;
        if (hook(ui::TextInput{std::string(text), {}})) return;
    }
    e_.retry([&] {
        replaceTextInRetry(e_, r, text);
        return true;
    });
}

void InputClient::SetMarkedText(std::optional<TextRange> r, std::string_view text,
                                TextRange inside) {
    e_.retry([&] {
        setMarkedTextInRetry(e_, r, text, inside);
        return true;
    });
}

void InputClient::UnmarkText() {
    clearMarked(e_);
    if (e_.view.buf) e_.view.buf->endGroup();
}

void InputClient::SetTextSelection(TextRange r) {
    e_.sync();
    clearMarked(e_);
    if (e_.view.buf) e_.view.buf->endGroup();
    const rope::Text& t = e_.view.text;
    e_.setSels({{byteOfUnit(t, r.Start), byteOfUnit(t, r.End), -1, ++e_.nextID}}, Reveal::keep);
}

InputClient::BoundsAt InputClient::BoundsForRange(TextRange r) {
    e_.sync();
    const ByteRange bytes = bytesOf(e_.view.text, r);
    const CaretBox a = e_.caretRect(bytes.first);
    const double y = a.y - e_.scroll.y;
    if (!a.present || y + a.height < 0 || y > e_.frame.viewH) return {r, false, {}};
    float width = 1;
    if (bytes.second > bytes.first) {
        const CaretBox b = e_.caretRect(bytes.second);
        if (b.present && b.y == a.y) width = std::max(b.x - a.x, 1.0F);
    }
    return {r, true, {e_.frame.textX + a.x - e_.scroll.x, static_cast<float>(y), width, a.height}};
}

int64_t InputClient::IndexForPoint(platform::ui::Point p) {
    e_.sync();
    const int64_t at = e_.offsetAt(p.x - e_.frame.textX + e_.scroll.x, p.y + e_.scroll.y);
    return e_.view.text.UTF16(at);
}

}  // namespace tolva::editor
