#pragma once

// Keeping the view's inlay list in order and telling the view what changed.

#include <span>
#include <string>
#include <vector>

namespace tolva::editor {

struct ShownInlay;
struct ViewState;

// Orders inlays by offset; equal offsets keep their order.
void sortInlays(std::vector<ShownInlay>& list);

// The inlays went from `previous` to the view's list (both sorted): the
// lines of offsets whose inlays differ in any way forget their measured
// width.
void inlaysChanged(ViewState& v, std::span<const ShownInlay> previous);

// Shows `label` as the end-of-text mark at the text's end, or removes the
// mark when `show` is false; the layouts go when it changed.
void markEnd(ViewState& v, bool show, const std::string& label);

// The view's inlays changed from `inlayScratch`: widths of changed lines
// forgotten, every layout dropped.
void finishInlays(ViewState& v);

}  // namespace tolva::editor
