#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/function_ref.h"
#include "editor/editor.h"
#include "platform/ui/access.h"
#include "platform/ui/geometry.h"

namespace tolva::editor {

// Where lines of the editor's value stand on screen: `Line` is relative to
// the value's first line, `Count` the number of lines when more than one.
struct LineBox {
    int64_t Line = 0;
    int64_t Count = 0;
    platform::ui::Rect Bounds;

    bool operator==(const LineBox&) const = default;
};

// The platform's roles of a comparison's line nodes.
namespace accessRole {
inline constexpr uint8_t text = 1;
inline constexpr uint8_t deletion = 55;
inline constexpr uint8_t insertion = 56;
}  // namespace accessRole

// One child node of a comparison side: a line or a deleted line.
struct AccessLine {
    uint64_t ID = 0;
    uint8_t Role = 0;
    platform::ui::Rect Bounds;
    std::string Label;
    std::string Description;
};

using AddAccessLine = FunctionRef<void(AccessLine)>;

// A stable non-zero id for child k of a parent; the salted form never meets
// the plain one's ids for deleted lines.
uint64_t nodeIdentity(uint64_t parent, uint64_t k);
uint64_t saltedIdentity(uint64_t parent, uint64_t k);

// The boxes of lines a..b as the last painted frame shows them, ordered and
// never overlapping; folded lines share the box of the line showing the fold.
// Nothing before the current layout was painted.
std::vector<LineBox> lineBoxes(Editor& e, int64_t a, int64_t b);
// The same boxes, each handed to `each` in order.
void eachLineBox(Editor& e, int64_t a, int64_t b, FunctionRef<void(const LineBox&)> each);

// On a comparison side: one node per visible line and per visible deleted
// line of the painted frame.
void accessLines(Editor& e, uint64_t parent, AddAccessLine add);

// Texts above this size expose only the lines around the view's top line.
inline constexpr int64_t kWholeValueLimit = int64_t(4) << 20;
// The lines after the top line such a text exposes.
inline constexpr int64_t kValueLinesAfterTop = 200;

// Fills the editor's node: multi-line (and read-only), the text with its
// line boxes, the primary selection in characters of the value and the
// placeholder. A text above `kWholeValueLimit` gives only its lines from the
// view's top line to 200 lines further, and no selection.
void accessibility(Editor& e, platform::ui::AccessNode& node);

// A comparison side's line nodes as child nodes of the toolkit's tree.
void addAccessLines(Editor& e, platform::ui::AccessChildren& children);

// The nodes of the visible deleted lines of one deleted-lines block whose top
// is at `blockTop`.
void accessDeleted(Editor& e, const SideDecor& side, const LineBlock& b, uint64_t parent,
                   AddAccessLine add, double blockTop, double visibleTop, double visibleBottom);

}  // namespace tolva::editor
