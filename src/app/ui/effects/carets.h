#pragma once

#include <functional>
#include <span>
#include <vector>

#include "app/model/settings/styles.h"
#include "app/ui/effects/fx_state.h"
#include "editor/state.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"

// The caret styles the window paints over an editor (glow, spark, smooth)
// and the caret geometry the typing effect shares. UI thread; time is the
// paint's frame time and random numbers come from the caller, so a test
// drives both.
namespace tolva::app::effects {

// A uniformly random number in [0, 1) at each call.
using Unit = std::function<double()>;

// The colour with its alpha scaled by f (clamped to [0, 1]).
ui::Color scaleAlpha(ui::Color c, float f);
// The share of a life of `life` seconds left at `age`; 0 for no life at all.
float lifeLeft(float age, float life);
// A rounded rectangle's radii, all alike.
ui::Radii corners(float r);

// The screen rectangles of the carets on the shown lines of the editor laid
// out in `box`, into `out` (cleared first). Carets not laid out are skipped.
void caretRects(editor::State& st, ui::Rect box, std::vector<ui::Rect>& out);
// The same by a scan of every selection; the reference the search above is
// measured and tested against.
void caretRectsByScan(editor::State& st, ui::Rect box, std::vector<ui::Rect>& out);
// The screen position of the top-left of the whole text as scrolled.
ui::Point caretOrigin(const editor::State& st, ui::Rect box);
// The text area with 2 pixels to spare on the left, where effects draw.
ui::Rect effectClip(const editor::State& st, ui::Rect box);
// Seconds since the last paint with an effect, at most 0.05; 0 before it.
float elapsed(std::optional<ui::Time> last, ui::Time now);

// The rectangles moved by -origin (screen to content coordinates).
void toContent(std::span<ui::Rect> rects, ui::Point origin);

// One effect's paint: `rects` are the carets on screen, `origin` the
// content origin. Each returns whether it wants another frame.
void glow(ui::Painter& p, std::span<const ui::Rect> rects, ui::Color c);
bool spark(CaretFx& fx, ui::Painter& p, std::span<const ui::Rect> rects, ui::Point origin,
           ui::Color c, const Unit& unit);
bool smooth(CaretFx& fx, ui::Painter& p, std::span<const ui::Rect> rects, ui::Point origin,
            ui::Color c);

// The caret effect of the style named `style` over the editor painted in
// `args.box`: nothing (and the state reset) for a style the editor paints
// itself or an editor without keyboard focus. Returns whether it asked for
// another frame.
bool drawCarets(CaretFx& fx, ui::Painter& p, const ui::PaintArgs& args, editor::State& st,
                std::string_view style, ui::Color caret, const Unit& unit);

}  // namespace tolva::app::effects
