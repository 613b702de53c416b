#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/function_ref.h"
#include "editor/edit/motion_rule.h"
#include "editor/edit/spans.h"
#include "platform/ui/color.h"

namespace tolva::platform::ui {
class Context;
class El;
}  // namespace tolva::platform::ui

namespace tolva::editor {

class Editor;
struct ViewState;
struct AppliedChange;

// A host decoration that shows the text range [Start, End) as something else
// without changing the text: `Text` in `Color`, a host element built by
// `Content`, or nothing at all (no `Content`, empty `Text`).
struct Replacement {
    int64_t Start = 0;
    int64_t End = 0;
    std::string Text;
    platform::ui::Color Color;
    std::function<void(platform::ui::Context&, platform::ui::El, const Replacement&)> Content;
    float Width = 0;  // of the Content element; <= 0 means one line height
    bool Interactive = false;
    std::string Label;
};

// Whether two replacements draw the same: builders, Interactive and Label
// aside.
bool sameLayout(const Replacement& a, const Replacement& b);

// Takes the host's list: clamped into the text, empty ones dropped, sorted by
// start, of overlapping ones the first kept. Only the lines of replacements
// that appeared, disappeared or draw otherwise lose their layout.
void setReplacements(Editor& e, std::vector<Replacement> list);

// Moves the replacements through one batch of changes (in document order):
// text inserted at either end stays outside, text inserted inside widens it,
// a replacement whose whole range went disappears.
void moveRepls(ViewState& v, const std::vector<AppliedChange>& changes);

// Forgets what the view knows of the lines of the bytes [a, b]: layouts,
// row counts, measured widths; the onward row measurement goes back there.
void forgetLines(ViewState& v, int64_t a, int64_t b);

// The replacements with End > a and Start <= b, in order.
std::span<const Replacement> replsIn(const ViewState& v, int64_t a, int64_t b);

// The whole lines replacements hide: a replacement hides the lines after the
// one it starts on (that one too when it is invisible and starts at the line's
// start) up to the line before the one it ends on.
const std::vector<LineSpan>& replacedLines(ViewState& v);

// The replacement with Start < offset < End.
const Replacement* replaced(const ViewState& v, int64_t offset);
// The replacement starting at the offset.
const Replacement* replacementAt(const ViewState& v, int64_t offset);
// Invisible and within one line: carets and deletions pass it as no distance.
bool hides(const ViewState& v, const Replacement& r);

struct Passed {
    int64_t offset = 0;
    bool any = false;
};

// Steps over invisible one-line replacements that begin (forward) or end
// (backward) exactly at the offset.
Passed passHidden(const ViewState& v, int64_t offset, bool forward);

// Moves a target strictly inside a replaced range to the range's end when it
// was approached from below, else to its start.
int64_t overReplacements(const Editor& e, int64_t from, int64_t target);

// Moves a motion's target from a base out of hidden lines.
using HiddenLinesRule = FunctionRef<int64_t(int64_t base, int64_t target)>;

// One caret motion that honours replacements; `overHidden` moves targets out
// of folded or otherwise hidden lines.
int64_t stepTo(const Editor& e, int64_t anchor, int64_t head, int64_t id, MotionRule m, float goal,
               HiddenLinesRule overHidden);

// The range a deleting motion removes from a caret: invisible one-line
// replacements are stepped over, a visible replaced range it reaches into
// goes whole.
std::pair<int64_t, int64_t> deletion(const Editor& e, int64_t anchor, int64_t head, int64_t id,
                                     MotionRule m, float goal);

}  // namespace tolva::editor
