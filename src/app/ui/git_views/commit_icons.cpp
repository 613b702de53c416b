/*
 * Draws small line icons from polylines given in a 16-unit square. Each icon function hands its
 * points, its colour and perhaps a frame to one shared helper, which returns an element that
 * scales, turns and strokes them when painted. An element keeps its own copy of these inputs, so a
 * new colour or turn means building a new one.
 */
#include "app/ui/git_views/commit_icons.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "platform/ui/display_list.h"

namespace tolva::app::git {
namespace {

namespace ui = platform::ui;

constexpr float kStroke = 1.4f;

using Stroke = std::vector<ui::Point>;

// Polylines in the 16 × 16 box, turned by `turn` degrees about its centre,
// and optionally the view frame (1.5, 2.5, 13 × 11, radius 1.5).
ui::El outline(float size, ui::Color color, std::vector<Stroke> strokes, bool frame,
               float turn = 0) {
    return ui::painter([color, strokes = std::move(strokes), frame, turn](ui::Painter& p,
                                                                          const ui::PaintArgs& a) {
               // The width alone sets the scale, which holds because the element is given equal
               // width and height below.
               const float k = a.box.w / 16;
               const float rad = turn * std::numbers::pi_v<float> / 180;
               const float cs = std::cos(rad), sn = std::sin(rad);
               // Turns a point about (8, 8) first and scales it after. With a turn of −90 the
               // chevron's tip (8, 9.5) lands on (9.5, 8).
               auto at = [&](ui::Point q) {
                   const float x = q.x - 8, y = q.y - 8;
                   return ui::Point{a.box.x + (8 + x * cs - y * sn) * k,
                                    a.box.y + (8 + x * sn + y * cs) * k};
               };
               std::vector<ui::Point> pts;
               for (const Stroke& s : strokes) {
                   pts.clear();
                   for (ui::Point q : s)
                       pts.push_back(at(q));
                   p.stroke(pts, kStroke * k, color);
               }
               // The frame is built straight from the box without `at`, so `turn` has no effect on
               // it.
               if (frame) {
                   const ui::Rect r{a.box.x + 1.5f * k, a.box.y + 2.5f * k, 13 * k, 11 * k};
                   const float rr = 1.5f * k;
                   p.fillBorder(r, kStroke * k, ui::Radii{rr, rr, rr, rr}, ui::Color{}, color);
               }
           })
        .size(size, size)
        .shrink(0)
        .passThrough();
}

}  // namespace

ui::El chevronIcon(float size, ui::Color color, float turn) {
    return outline(size, color, {{{4.5f, 6}, {8, 9.5f}, {11.5f, 6}}}, false, turn);
}

ui::El collapseIcon(float size, ui::Color color) {
    // Both tips, at y 5.5 and 10.5, stay 2.5 units clear of the line at y 8.
    return outline(size, color,
                   {{{5, 2.5f}, {8, 5.5f}, {11, 2.5f}},
                    {{5, 13.5f}, {8, 10.5f}, {11, 13.5f}},
                    {{2.5f, 8}, {13.5f, 8}}},
                   false);
}

ui::El expandIcon(float size, ui::Color color) {
    return outline(size, color,
                   {{{5, 5.5f}, {8, 2.5f}, {11, 5.5f}},
                    {{5, 10.5f}, {8, 13.5f}, {11, 10.5f}},
                    {{2.5f, 8}, {13.5f, 8}}},
                   false);
}

ui::El sideBySideIcon(float size, ui::Color color) {
    // Runs from y 2.5 to 13.5, the frame's top and bottom, so the line meets both edges.
    return outline(size, color, {{{8, 2.5f}, {8, 13.5f}}}, true);
}

ui::El unifiedIcon(float size, ui::Color color) {
    return outline(size, color, {{{4.5f, 6}, {11.5f, 6}}, {{4.5f, 10}, {11.5f, 10}}}, true);
}

}  // namespace tolva::app::git
