/*
 * Draws the dock's icons from a few strokes on a 16-unit grid. `icon` returns an element of fixed
 * size whose painter calls `draw` with the box it was given, and `draw` scales coordinates and
 * stroke widths to that box.
 */
#include "app/ui/terminal/icons.h"

#include <array>

#include "platform/ui/display_list.h"

namespace tolva::app::terminal {

namespace ui = platform::ui;

namespace {

void draw(Icon which, ui::Painter& p, const ui::Rect& box, ui::Color color) {
    // Only the width sets the scale, so the box should be square. In a 32-wide box k is 2, and (8,
    // 5.5) lands 16 right and 11 down.
    float k = box.w / 16;
    auto at = [&](float x, float y) { return ui::Point{box.x + x * k, box.y + y * k}; };
    auto line = [&](std::initializer_list<ui::Point> pts, float width) {
        // Room for three points; a longer list would write past the end.
        std::array<ui::Point, 3> scaled{};
        std::size_t n = 0;
        for (auto pt : pts)
            scaled[n++] = at(pt.x, pt.y);
        p.stroke(std::span(scaled.data(), n), width * k, color);
    };
    switch (which) {
        case Icon::Terminal: {
            float w = 1.4f * k;
            // The frame, its stroke centred on the outline.
            ui::Rect frame{box.x + (1.75f * k) - w / 2, box.y + (2.75f * k) - w / 2, 12.5f * k + w,
                           10.5f * k + w};
            ui::Radii r{2 * k + w / 2, 2 * k + w / 2, 2 * k + w / 2, 2 * k + w / 2};
            p.fillBorder(frame, w, r, ui::Color{}, color);
            line({{4.75f, 6.25f}, {7.25f, 8.25f}, {4.75f, 10.25f}}, 1.4f);
            line({{8.75f, 10.25f}, {11.25f, 10.25f}}, 1.4f);
            break;
        }
        case Icon::ChevronUp:
            line({{3.5f, 10}, {8, 5.5f}, {12.5f, 10}}, 1.5f);
            break;
        case Icon::ChevronDown:
            line({{3.5f, 6}, {8, 10.5f}, {12.5f, 6}}, 1.5f);
            break;
        case Icon::Close:
            line({{4, 4}, {12, 12}}, 1.5f);
            line({{12, 4}, {4, 12}}, 1.5f);
            break;
    }
}

}  // namespace

ui::El icon(Icon which, float size, ui::Color color) {
    // Captured by value, because painting happens after `icon` has returned.
    return ui::painter([which, color](ui::Painter& p, const ui::PaintArgs& a) {
               draw(which, p, a.box, color);
           })
        .size(size, size)
        .shrink(0)
        .passThrough();
}

}  // namespace tolva::app::terminal
