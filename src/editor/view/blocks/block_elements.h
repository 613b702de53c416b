#pragma once

#include <cstdint>
#include <string_view>

#include "editor/view/blocks/blocks.h"

namespace tolva::platform::ui {
class Context;
class El;
struct PaintArgs;
}  // namespace tolva::platform::ui

// The overlay in which the editor builds the host's elements over the text:
// one element per block and per content replacement in view, keyed so that
// each keeps its state across frames while its block keeps its identity or
// its replacement its start.
namespace tolva::editor {

class Editor;

// Appends the content replacements on the lines from the one at document y
// `top` to the one at `bottom`: each at its start's place in its row, as wide
// as its `Width` (one line height when unset) and as high as the row.
void placeReplacements(Editor& e, PlacedList& list, double top, double bottom);
// Appends the host blocks on those lines, across the text area's width.
void placeBlocks(Editor& e, PlacedList& list, double top, double bottom);

// The element of a placed block, measured from the last layout and filled by
// the block's `Content`; an empty element when the index is out of date.
platform::ui::El buildBlock(Editor& e, platform::ui::Context& ctx, const Placed& entry);
// Takes the laid-out height of the block's element (`element`, its key) when
// the block at `index` still has that id and the element was laid out; a
// changed height lays the rows out anew.
void measureBlock(Editor& e, int64_t index, int64_t id, const platform::ui::Context& ctx,
                  platform::ui::Key element);
// Measures every block built at the last build.
void measureBuiltBlocks(Editor& e, const platform::ui::Context& ctx);
// The same with the bounds painting sees; painting calls it.
void measureBuiltBlocks(Editor& e, const platform::ui::PaintArgs& args);

// The overlay for this frame, to go into the editor's element: the elements
// of the blocks and content replacements in view, or an empty element when
// there are none.
platform::ui::El buildElements(Editor& e, platform::ui::Context& ctx);
// A labelled element is a group when it takes input, else an image. One that
// takes input keeps the focus where it is and hands wheel events to the
// editor, so the text scrolls under the pointer.
void describeElement(Editor& e, platform::ui::El el, std::string_view label, bool interactive);
// Whether the elements would be placed otherwise now, or the view scrolled
// since they were: the next frame must build them again.
bool elementsMoved(Editor& e);

}  // namespace tolva::editor
