#pragma once

#include <cstdint>
#include <utility>

#include "base/function_ref.h"
#include "editor/view/measure/view_services.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {
class Painter;
}  // namespace tolva::platform::ui

// Host blocks shown in place of the lines an invisible replacement hides: the
// caret and the selections that fall on the replaced range are drawn on them.
namespace tolva::editor {

class Editor;
struct Replacement;

// The document y range [top, bottom) the standing-in block occupies: from
// the top of the replacement's first line to the top of the line of its end.
std::pair<double, double> standInBox(Editor& e, const Replacement& r);
// Where a caret at the replacement's start is drawn, in content coordinates:
// a narrow bar just left of the text origin whatever the horizontal scroll,
// as high as the box.
CaretBox standInCaretRect(Editor& e, const Replacement& r);

// Paints one caret in the editor's cursor shape, in window coordinates.
using CaretPainter = FunctionRef<void(platform::ui::Painter&, platform::ui::Rect)>;

// After the lines [first, last] were painted in the editor's box `e.r`: fills
// the text area over each stand-in whose replacement a selection covers
// whole, and, when carets show in this frame, paints the carets at its start.
void paintStandIns(Editor& e, platform::ui::Painter& p, int64_t first, int64_t last, bool carets,
                   CaretPainter paintCaret);

}  // namespace tolva::editor
