#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/edit/commands.h"
#include "editor/view/measure/heights.h"
#include "editor/view/paint/diff_side.h"
#include "platform/ui/color.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {
class Context;
class El;
class Painter;
}  // namespace tolva::platform::ui

// What a comparison asks of the view beyond the record's own vocabulary: the
// removed lines it draws inside the new editor, the stripes of its fillers,
// the signs of its lines, a second view of the old text laid out like the new
// editor's, and the editor's own commands and input for its side editors.
namespace tolva::editor {

class Editor;
struct ViewState;

// Diagonal 1 px lines rising to the right, 8 px apart, over the visible
// rectangle; the pattern is anchored at (ax, ay), so it moves with the text.
void fillerStripes(FunctionRef<void(platform::ui::Point, platform::ui::Point)> line,
                   platform::ui::Rect visible, float ax, float ay);

// One removed-lines band of a unified comparison, as the painter needs it.
struct DeletedBand {
    int64_t from = 0, to = 0;  // the old lines it shows
    platform::ui::Rect rect;   // on screen
    // Per old line from `from`, its top within the band; then the band's end.
    std::span<const double> tops;
    std::function<LineLook(int64_t)> look;
    std::function<std::vector<std::pair<int64_t, int64_t>>(int64_t)> words;
    std::function<int64_t(int64_t)> number;
    bool numbers = true;
    // 0 a striped change bar, 1 a "-" sign, anything else neither.
    int indicators = 0;
    platform::ui::Color deleted;
    platform::ui::Color deletedWords;  // behind the changed words
};

// Paints the visible lines of a band from `old` (highlighting them within a
// few milliseconds); false when highlighting or a layout is not final yet and
// another frame is wanted.
bool paintDeleted(Editor& e, ViewState& old, platform::ui::Painter& p, const DeletedBand& band);

// Draws a sign text at (x, y) in the editor's text style and one colour.
void paintSign(Editor& e, platform::ui::Painter& p, std::string_view sign, float x, float y,
               platform::ui::Color color);

// Gives `old` the text system, font, tab size, line height, scale, wrap and
// theme faces of the editor, attached to `buffer` and caught up with it.
void followEditorView(ViewState& old, Editor& e, const std::shared_ptr<Buffer>& buffer);
// The rows a line of a view takes (1 until it was measured).
int64_t rowsOfLine(const ViewState& v, int64_t line);
// Measures the wrapped rows of one line of a view now, when wrapping is on
// and it has not been measured.
void wrapLineNow(ViewState& v, int64_t line);
// Measures a view's unmeasured wrap counts now: the window around `anchor`
// whatever the time, then onward within the budget (0 stops after one
// stretch). Whether every line is measured.
bool measureWrapsNow(ViewState& v, int64_t anchor, double seconds);
// The view's wrap count version.
uint64_t wrapVersion(const ViewState& v);

// The editor's own command and input handling, for a host that keeps the
// record itself.
bool runCommand(Editor& e, Command c);
bool editorInput(Editor& e, const platform::ui::Event& ev);
// Lays an editor out for a box.
void layoutEditor(Editor& e, float width, float height, float scale);
// Asks the editor to scroll by a wheel event; whether it took it.
bool wheelOnly(Editor& e, const platform::ui::Event& ev);

}  // namespace tolva::editor
