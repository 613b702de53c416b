#pragma once

// Lines with their own font and row height. A styled line is laid out by a
// sub-view over the same buffer, text, highlighter, inlays and replacements
// in the style's font; lines of one font and height share a sub-view.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/state_types.h"
#include "editor/syntax/theme.h"
#include "editor/syntax/token.h"
#include "editor/view/measure/measure.h"
#include "rope/text.h"

namespace tolva::editor {

struct ViewState;
struct AppliedChange;

// A host's line style and the start of its line, which follows edits.
struct AppLineStyle {
    LineStyle style;
    int64_t at = 0;

    bool operator==(const AppLineStyle&) const = default;
};

// The sub-view of one font (defaults filled in) and line-height multiple;
// `gen` is the last height refresh that used it. A copy of the view shares
// its sub-views, as it shares its layout.
struct StyleView {
    platform::text::TextStyle font;
    float height = 0;
    int gen = 0;
    std::shared_ptr<ViewState> view;
};

// The face of each token kind in a theme.
std::array<Face, kTokenKindCount> themeFaces(const Theme& theme);

// The host's styles as the view keeps them: those of lines inside `text`,
// with their line starts, by line; of several for one line the last given.
std::vector<AppLineStyle> appLineStyles(const rope::Text& text, std::vector<LineStyle> list);

// The style of a line; null when it has none.
const AppLineStyle* lineStyle(const ViewState& v, int64_t line);

// The sub-view for `font` (its unset parts from the view's font) and
// `multiple` (the view's own ratio when not above 0), made on first use and
// brought up to the view's text, highlighter, inlays, replacements, tab
// size, scale, theme and wrapping.
ViewState& styledView(ViewState& v, const platform::text::TextStyle& font, float multiple);

// When the styles changed, gives the heights each styled line's row height
// and drops the sub-views no style uses any more.
void refreshLineHeights(ViewState& v);

// Moves the styles' line starts through an edit, text inserted at one going
// before it.
void moveLineStyles(ViewState& v, const std::vector<AppliedChange>& changes);

// Puts the styles back on the starts of the lines holding them; of several
// that landed on one line the first stays.
void settleLineStyles(ViewState& v);

}  // namespace tolva::editor
