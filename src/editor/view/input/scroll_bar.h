#pragma once

#include <utility>

#include "editor/editor.h"
#include "platform/ui/event.h"
#include "platform/ui/widgets/scrollbar.h"

// The editor's scroll bars, the wheel and scrolling shared with linked
// editors.
namespace tolva::editor {

// Which bars show: (vertical, horizontal).
std::pair<bool, bool> scrollbars(Editor& e);
// The bar's box, lengths, offset and look, for painting and hit testing.
platform::ui::widgets::ScrollbarBar bar(Editor& e, bool horizontal);

// A press on a bar: on the thumb it grabs it where it was hit, elsewhere on
// the track the thumb's centre jumps under the pointer.
bool scrollbarPress(Editor& e, bool horizontal);
// Follows the pointer with the grabbed thumb.
void dragScrollbar(Editor& e);

// Pixel deltas; Shift turns a vertical-only delta horizontal.
bool wheel(Editor& e, const platform::ui::Wheel& w);

// Scrolls vertically, through the link when the editor has one.
void setScrollShared(Editor& e, double y);
// The width the vertical bar takes from the text.
float barWidth(const Editor& e);
// The widest content line: the painted and the measured widths.
float contentWidth(Editor& e);
// The largest horizontal scroll.
float scrollXMax(Editor& e);
// Sets the horizontal scroll (clamped) on the editor, or on every linked
// editor, each clamped by its own limit; whether the editor's own moved.
bool setScrollXShared(Editor& e, float x);

}  // namespace tolva::editor
