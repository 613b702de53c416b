#pragma once

// What the editor sets on its view each frame and what it drops: wrapping,
// the buffer, the highlighter, the end of a frame.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "editor/syntax/token.h"

namespace tolva::editor {

class Editor;
struct ViewState;
class Buffer;
class Highlighter;
class LineView;

// The view's laid-out rows; null while it has the fixed layout (no text
// system set).
LineView* lineViewOf(const ViewState& v);

// Every line's row count unmeasured again (for the view's wrap mode) and the
// onward measurement back at the top.
void resetWraps(ViewState& v);

// Soft wrap on or off at `width` pixels (cut to a whole pixel, 0 when not
// above 0). Nothing happens when the mode is the same and either wrapping is
// off or the width is too; otherwise the row counts, layouts and measured
// widths go.
void setWrap(ViewState& v, bool wrap, float width);

// The wrap width of a text area that leaves `available` pixels: at most
// `wrapColumn` characters when that is positive, never below 8 characters,
// in whole pixels.
float wrapWidth(float available, float charWidth, int wrapColumn);
// The editor's wrap width for its laid-out width: the text area less the
// scroll-bar track (none for a content-sized editor or hidden bars) and 4 px.
float textWrapWidth(const Editor& e);

// Attaches a buffer: its text and version, no highlighter yet, every layout,
// width and row count dropped. The same buffer changes nothing.
void setBuffer(ViewState& v, std::shared_ptr<Buffer> buf);

// Takes the buffer's current highlighter; another one raises `highlighterGen`, drops
// the layouts and, with bold or italic faces, the measured widths.
Highlighter* followHighlighter(ViewState& v);

// The tokens of line `line` (`text` without its break) into `out`, and
// whether they are final; an answer that is not sets `approx`. Without a
// highlighter, or for a line too long to tokenize, none and final.
bool tokensOf(ViewState& v, int64_t line, std::string_view text, std::vector<Token>& out);

// The tokens of a line the view has laid out with the same text; null when
// it has not.
const std::vector<Token>* cachedTokens(const ViewState& v, int64_t line, std::string_view text);

// Drops every cached line layout, measured widths kept.
void dropLineCaches(ViewState& v);

// Ends a painted frame: prunes the line cache and rotates the shape cache.
void endFrame(ViewState& v);

}  // namespace tolva::editor
