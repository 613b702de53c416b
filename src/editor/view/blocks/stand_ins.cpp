/*
 * Places and paints the caret and selections on a block that stands in for replaced lines. The box
 * comes from the line heights, the caret rectangle is built on that box in content coordinates,
 * and painting shifts both to window coordinates.
 */
#include "editor/view/blocks/stand_ins.h"

#include <algorithm>

#include "editor/editor.h"
#include "platform/ui/display_list.h"

namespace tolva::editor {

std::pair<double, double> standInBox(Editor& e, const Replacement& r) {
    const Heights& h = e.lineHeights();
    const rope::Text& text = e.view.text;
    return {h.top(text.LineOf(r.Start)), h.top(text.LineOf(r.End))};
}

CaretBox standInCaretRect(Editor& e, const Replacement& r) {
    float w = 2;
    // Wide carets must fit between gutter and text: a gutter of 30 and text at 35 leave 4 px, and
    // a negative margin gives 0.
    if (e.options.cursorShape == CursorShape::block ||
        e.options.cursorShape == CursorShape::underline)
        w = std::min(e.view.charWidth, std::max(0.f, e.frame.textX - e.frame.gutterW - 1));
    const auto [top, bottom] = standInBox(e, r);
    // Adding the scroll here cancels its subtraction when painting, which keeps the caret still.
    return {true, e.scroll.x - 1 - w, top, w, float(bottom - top)};
}

void paintStandIns(Editor& e, platform::ui::Painter& p, int64_t first, int64_t last, bool carets,
                   CaretPainter paintCaret) {
    ViewState& v = e.view;
    if (v.blocks.list.empty() || v.repls.empty() || first > last) return;
    const platform::ui::Color color = e.focused ? e.theme.Selection : e.theme.InactiveSelection;
    // Content y to window y, and text x to window x.
    const double dy = double(e.frame.box.y) - e.scroll.y;
    const float dx = e.frame.box.x + e.frame.textX - e.scroll.x;
    for (const Replacement& r : replsIn(v, v.text.LineStart(first), v.text.LineEnd(last))) {
        // Skips replacements without a block of their own, or whose block is folded away.
        if (standIn(e, v.text.LineOf(r.Start)) != &r) continue;
        const auto [top, bottom] = standInBox(e, r);
        const auto y = float(top + dy), height = float(bottom - top);
        for (const Sel& s : e.sels)
            if (!s.empty() && s.start() <= r.Start && s.end() >= r.End)
                p.fill(
                    {e.frame.box.x + e.frame.gutterW, y, e.frame.box.w - e.frame.gutterW, height},
                    color);
        if (!carets) continue;
        for (const Sel& s : e.sels) {
            if (s.head != r.Start) continue;
            const CaretBox c = standInCaretRect(e, r);
            paintCaret(p, {c.x + dx, float(c.y + dy), c.width, c.height});
        }
    }
}

}  // namespace tolva::editor
