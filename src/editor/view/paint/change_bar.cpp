/*
 * Paints a change bar as one fill, or as stripes worked out for its visible part only, so a tall
 * bar costs no more fills than show.
 */
#include "editor/view/paint/change_bar.h"

#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "platform/ui/display_list.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

constexpr double kPeriod = 4;
constexpr double kStripe = 2;

}  // namespace

void barStripes(FunctionRef<void(ui::Rect)> fill, ui::Rect r, double phase) {
    if (!(r.h > 0) || !std::isfinite(phase)) return;
    double m = std::fmod(phase, kPeriod);
    if (m < 0) m += kPeriod;
    const double top = r.y, bottom = double(r.y) + r.h;
    // Starts at the last stripe start at or above the top: with top 10 and phase 1 that is 9, and
    // the stripe 9..11 is cut to 10..11.
    for (double s = top - m; s < bottom; s += kPeriod) {
        const double from = std::max(s, top), to = std::min(s + kStripe, bottom);
        if (to > from) fill({r.x, float(from), r.w, float(to - from)});
    }
}

void paintBar(const Editor& e, ui::Painter& p, ui::Rect r, ui::Color color, bool stripes) {
    if (!stripes) {
        p.fill(r, color);
        return;
    }
    const ui::Rect v = p.visible();
    const float top = std::max(r.y, v.y), bottom = std::min(r.bottom(), v.bottom());
    if (!(bottom > top)) return;
    barStripes([&](ui::Rect s) { p.fill(s, color); }, {r.x, top, r.w, bottom - top},
               double(top) - e.frame.box.y + e.scroll.y);
}

}  // namespace tolva::editor
