/*
 * Turns options, font metrics and the box into the frame's geometry. `layout` sets the style first
 * because `gutterWidth` reads the character width and line height, and it stores the gutter, text
 * origin and width before it asks for the wrap width. `visibleLines` then maps content positions
 * to lines through the same heights.
 */
#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "editor/view/measure/view_config.h"
#include "editor/view/paint/paint.h"

namespace tolva::editor {

int gutterDigits(int minDigits, int64_t lines) {
    int digits = 1;
    // 12345 lines take four divisions, giving 5 digits; the cap applies to the requested minimum,
    // not to this count.
    for (int64_t n = std::max<int64_t>(lines, 0); n >= 10; n /= 10)
        digits++;
    return std::max(minDigits < 1 ? kDefaultDigits : std::min(minDigits, kMaxDigits), digits);
}

bool wrapOn(const Editor& e) {
    return e.options.wrap != e.toggledWrap;
}

float gutterWidth(Editor& e) {
    const ViewState& v = e.view;
    const float cw = v.charWidth, lh = v.lineHeight;
    bool numbers = e.options.lineNumbers != LineNumbers::none;
    if (e.toggledNumbers) numbers = !numbers;
    float w = 0;
    // With characters 8 wide, 120 lines, a minimum of 3 and numbers alone, the gutter is 24 + 12 +
    // 4 = 40.
    if (numbers) w += cw * float(gutterDigits(e.options.minDigits, v.text.LineCount())) + 1.5F * cw;
    if (e.options.folding && !e.options.decor) w += 0.8F * lh;
    if (e.options.diffBase) w += 6;
    if (!e.options.gutterMarks.empty() && !numbers) w += 0.7F * lh;
    if (w > 0) w += 4;
    if (e.options.decor) w += 6;
    return std::ceil(w);
}

void layout(Editor& e, float width, float height, float scale) {
    setStyle(e.view, e.options.font, int(e.tabSize()), e.options.lineHeight, scale);
    e.frame.gutterW = gutterWidth(e);
    e.frame.textX = e.frame.gutterW > 0 ? e.frame.gutterW + 4 : 8;
    if (e.options.signs) e.frame.textX += 2 * e.view.charWidth;
    e.frame.viewH = height;
    e.frame.laidW = width;
    const bool on = wrapOn(e);
    setWrap(e.view, on, on ? textWrapWidth(e) : 0);
    if (on) e.scroll.x = 0;
    // The line count, hidden spans and blocks, each handed over only when
    // it changed.
    e.lineHeights();
}

std::pair<int64_t, int64_t> visibleLines(Editor& e, double top, double bottom) {
    const Heights& h = e.lineHeights();
    // With no lines, last becomes -1, the empty range.
    return {h.lineAt(top), std::min(h.lineAt(bottom), h.n - 1)};
}

}  // namespace tolva::editor
