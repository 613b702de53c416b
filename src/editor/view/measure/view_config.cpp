/*
 * Applies wrapping, the buffer and the highlighter to a ViewState and throws away what each change
 * makes stale. The setters compare with the stored state first, so repeating a call with the same
 * values costs nothing. A wrap or buffer change resets the row counts and drops the layouts, while
 * a new highlighter drops the line layouts and touches measured widths only when faces can alter
 * them.
 */
#include "editor/view/measure/view_config.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "editor/editor.h"
#include "editor/syntax/highlighter.h"
#include "editor/view/measure/line_view.h"

namespace tolva::editor {

namespace {

// The narrowest wrap width, in characters.
constexpr float kNarrowestWrap = 8;

}  // namespace

LineView* lineViewOf(const ViewState& v) {
    return dynamic_cast<LineView*>(v.layout.get());
}

void resetWraps(ViewState& v) {
    v.layout->lineHeights().wraps.reset(v.text.LineCount(), v.wrap, guessExtraRows(v));
    v.wrapScan.at = 0;
}

void setWrap(ViewState& v, bool wrap, float width) {
    // NaN, zero and negative widths fail the test and become 0, and infinity is cut to the largest
    // float. 100.7 is stored as 100, so changes below a pixel drop nothing.
    width = width > 0 ? std::floor(std::min(width, std::numeric_limits<float>::max())) : 0;
    // While wrapping stays off, a new width is not even stored.
    if (wrap == v.wrap && (!wrap || width == v.wrapWidth)) return;
    v.wrap = wrap;
    v.wrapWidth = width;
    v.stylesDirty = true;
    resetWraps(v);
    dropLayouts(v);
}

float wrapWidth(float available, float charWidth, int wrapColumn) {
    float width = available;
    if (wrapColumn > 0) width = std::min(width, static_cast<float>(wrapColumn) * charWidth);
    // The floor comes last: at 6.6 px a character the minimum of 52.8 becomes 52.
    return std::floor(std::max(width, kNarrowestWrap * charWidth));
}

float textWrapWidth(const Editor& e) {
    const float track =
        e.options.fitContent || e.options.hideScrollbars ? 0 : e.barStyle.trackWidth;
    return wrapWidth(e.frame.laidW - e.frame.textX - track - 4, e.view.charWidth,
                     e.options.wrapColumn);
}

void setBuffer(ViewState& v, std::shared_ptr<Buffer> buf) {
    if (buf == v.buf) return;
    v.buf = std::move(buf);
    if (v.buf) {
        std::tie(v.text, v.version) = v.buf->textAndVersion();
    } else {
        v.text = rope::Text();
        v.version = 0;
    }
    // The generation moves only when there was a highlighter to let go; followHighlighter picks up
    // the new buffer's own.
    if (v.highlighter) {
        v.highlighter.reset();
        v.highlighterGen++;
    }
    dropLayouts(v);
    v.layout->lineHeights().setLineCount(v.text.LineCount());
    // Reads the line count from v.text, so it must come after the new text is in place.
    resetWraps(v);
}

Highlighter* followHighlighter(ViewState& v) {
    std::shared_ptr<Highlighter> now = v.buf ? v.buf->highlighter() : nullptr;
    if (now != v.highlighter) {
        v.highlighter = std::move(now);
        v.highlighterGen++;
        dropLineCaches(v);
        // Bold and italic tokens change widths.
        if (v.styled) v.measured.reset();
    }
    return v.highlighter.get();
}

bool tokensOf(ViewState& v, int64_t line, std::string_view text, std::vector<Token>& out) {
    out.clear();
    if (!v.highlighter || static_cast<int64_t>(text.size()) > TokenHighlighter::kMaxLineBytes)
        return true;
    const bool exact = v.highlighter->Tokens(line, text, out);
    if (!exact) v.approx = true;
    return exact;
}

const std::vector<Token>* cachedTokens(const ViewState& v, int64_t line, std::string_view text) {
    const LineView* lines = lineViewOf(v);
    if (!lines) return nullptr;
    const LineLayout* l = lines->cache().find(line);
    // The text is compared because a cached line number may still hold older text. The pointer
    // leads into the cached layout and is good only while that layout is kept.
    return l && l->text == text ? &l->toks : nullptr;
}

void dropLineCaches(ViewState& v) {
    for (StyleView& s : v.styleViews)
        dropLineCaches(*s.view);
    v.layout->forget(0, std::numeric_limits<int64_t>::max());
}

void endFrame(ViewState& v) {
    for (StyleView& s : v.styleViews)
        endFrame(*s.view);
    if (LineView* lines = lineViewOf(v)) lines->cache().endFrame();
    v.shaped.endFrame();
}

}  // namespace tolva::editor
