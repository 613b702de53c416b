/*
 * Draws three line icons as painter elements on a 16 by 16 grid. Each icon hands `drawing` a paint
 * function, which gets a mapping from grid points to the painted box and the scale k. The mapping
 * covers points only: line widths, radii and box sizes have to be multiplied by k in the icon
 * itself, or they would not grow with it.
 */
#include "app/ui/sidebar/icons.h"

#include "platform/ui/display_list.h"

namespace tolva::app::sidebar {
namespace {

namespace ui = platform::ui;

constexpr float kLine = 1.3f;

// Draws `paint` in a `size` square on a 16 × 16 grid.
template <class F>
ui::El drawing(float size, F paint) {
    return ui::painter([paint](ui::Painter& p, const ui::PaintArgs& a) {
               // The scale comes from the width of the painted box and serves both axes. In a box
               // 24 wide k is 1.5, and grid point (4, 8) lands 6 right of and 12 below its corner.
               const float k = a.box.w / 16;
               paint(
                   p,
                   [&](float x, float y) {
                       return ui::Point{a.box.x + x * k, a.box.y + y * k};
                   },
                   k);
           })
        .size(size, size);
}

}  // namespace

ui::El fileTreeIcon(float size, ui::Color color) {
    return drawing(size, [color](ui::Painter& p, auto at, float k) {
        // The stem starts at the lower edge of the root box, 1.5 + 3.5 = 5, and the branches at 8
        // and 12.5 meet the leaf boxes at half height.
        const ui::Point stem[] = {at(4, 5), at(4, 12.5f), at(8, 12.5f)};
        const ui::Point branch[] = {at(4, 8), at(8, 8)};
        p.stroke(stem, kLine * k, color);
        p.stroke(branch, kLine * k, color);
        const ui::Point top = at(1.5f, 1.5f), mid = at(8.5f, 6), low = at(8.5f, 10.5f);
        p.fillBorder({top.x, top.y, 5 * k, 3.5f * k}, kLine * k, ui::Radii{k, k, k, k}, {}, color);
        p.fillBorder({mid.x, mid.y, 6 * k, 4 * k}, kLine * k, ui::Radii{k, k, k, k}, {}, color);
        p.fillBorder({low.x, low.y, 6 * k, 4 * k}, kLine * k, ui::Radii{k, k, k, k}, {}, color);
    });
}

ui::El branchIcon(float size, ui::Color color) {
    return drawing(size, [color](ui::Painter& p, auto at, float k) {
        const float r = 1.9f * k;
        p.circle(at(4.5f, 3), r, kLine * k, color);
        p.circle(at(4.5f, 13), r, kLine * k, color);
        p.circle(at(11.5f, 4.5f), r, kLine * k, color);
        // Runs between the rims of the two left circles, 3 + 1.9 and 13 - 1.9, so no line shows
        // inside them.
        const ui::Point trunk[] = {at(4.5f, 5), at(4.5f, 11)};
        p.stroke(trunk, kLine * k, color);
        // The side branch bends from the right circle down into the trunk.
        const ui::Point curve[] = {at(11.5f, 6.5f), at(11.3f, 8),    at(10.4f, 9),
                                   at(8.6f, 9.7f),  at(6.2f, 10.3f), at(4.5f, 11)};
        p.stroke(curve, kLine * k, color);
    });
}

ui::El worktreeIcon(float size, ui::Color color) {
    return drawing(size, [color](ui::Painter& p, auto at, float k) {
        const ui::Point body[] = {at(1.5f, 3.5f), at(6, 3.5f),      at(7.5f, 5),
                                  at(14.5f, 5),   at(14.5f, 12.5f), at(1.5f, 12.5f)};
        p.stroke(body, kLine * k, color, true);
        // The middle of the folder's body, between 1.5 and 14.5 across and 5 and 12.5 down.
        p.disc(at(8, 8.75f), 1.6f * k, color);
    });
}

}  // namespace tolva::app::sidebar
