#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/edit/spans.h"
#include "editor/view/measure/heights.h"
#include "platform/ui/geometry.h"
#include "platform/ui/key.h"

namespace tolva::platform::ui {
class Context;
class El;
}  // namespace tolva::platform::ui

namespace tolva::editor {

class Editor;
struct ViewState;
struct Replacement;

// A host element shown across the text area above or below one line.
struct Block {
    int64_t Line = 0;
    bool Above = false;
    // Builds the element; a block without it is ignored.
    std::function<void(platform::ui::Context&, platform::ui::El, const Block&)> Content;
    // Assumed until the element was measured; <= 0 means one line height.
    float Height = 0;
    bool Interactive = false;
    std::string Label;
};

// The editor's copy of one block: `at` is its line's start, which follows
// edits; `id` stays while the block keeps its place in the list.
struct AppBlock {
    Block block;
    int64_t at = 0;
    int64_t id = 0;
    float height = 0;
    bool measured = false;
};

// A host element placed over the text at a build of the editor's overlay:
// a content replacement's by its start (rect in document coordinates), or a
// block's by its index in the view's blocks (rect with y in the view).
struct Placed {
    int64_t start = 0;
    int64_t blockIndex = 0;
    bool block = false;
    platform::ui::Rect rect;

    bool operator==(const Placed&) const = default;
};
using PlacedList = std::vector<Placed>;

// A block element built at the last build: the block's index and id, and the
// element's key.
struct BuiltBlock {
    int64_t i = 0;
    int64_t id = 0;
    platform::ui::Key e;
};

// By line; on one line the block above first.
bool blockLess(const AppBlock& a, const AppBlock& b);

// The view's blocks and the layout rows made from them.
struct BlockState {
    std::vector<AppBlock> list, scratch;
    int64_t nextBlock = 0;
    std::vector<LineBlock> rows;
    float rowsHeight = 0;
    std::vector<LineSpan> rowsFolded;
    uint64_t rowsRepls = 0;
    // Names the rows built last, unique in the process so two editors never
    // share one; the heights skip a version they already hold.
    uint64_t rowsVersion = 0;
    bool stale = false;
};

// Takes the host's list: blocks with content on a line of the text, sorted
// stably; the k-th block of a line and side keeps the identity and measured
// height of the k-th one before.
void setBlocks(Editor& e, const std::vector<Block>& list);
// After the anchors were mapped through edits: each block takes the line
// holding its anchor, and the anchor that line's start.
void settleBlocks(ViewState& v);
// The height a block takes: measured, else its own, else one line.
float blockHeight(const ViewState& v, const AppBlock& b);
// One layout row per block, rebuilt only when something they depend on
// changed.
const std::vector<LineBlock>& blockRows(Editor& e);
// The invisible replacement starting at a line start whose hidden lines
// include the line; null when none.
const Replacement* standInReplacement(const ViewState& v, int64_t line);
// That replacement when an unfolded block on its hidden lines stands in for
// it.
const Replacement* standIn(Editor& e, int64_t line);
// The replacement of the first block on lines [first, last] (the last one
// when not `fromTop`) that stands in for one; null when none.
const Replacement* standInWithin(Editor& e, int64_t first, int64_t last, bool fromTop);

}  // namespace tolva::editor
