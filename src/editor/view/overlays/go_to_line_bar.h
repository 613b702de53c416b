#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "editor/document/change.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets/text_input.h"

// The go-to-line bar over one editor: its part model, the built-in builder
// and its placement with the live preview of the target line.
namespace tolva::editor {

class Editor;

// What the go-to-line bar shows and does, made anew for every build; valid
// only in the build that made it.
class GoToLineBar {
public:
    GoToLineBar(platform::ui::Context& context, Editor& editor) : c(context), ed(editor) {}

    platform::ui::Context& c;
    Editor& ed;

    // The typed text, for binding an input.
    std::string& Text();
    // Makes the input the bar's field: focus once after opening, Enter goes,
    // Escape closes. Returns the input's element.
    platform::ui::El Input(const platform::ui::widgets::TextInputResult& input);
    // Line and byte column of the primary selection's head, both from 0.
    Pos Cursor() const;
    // Line breaks + 1.
    int64_t LineCount() const;
    // Where the typed text points, clamped to the text; false when it does
    // not parse.
    std::pair<Pos, bool> Target() const;
    // One caret at the target, centred when out of view; the bar closes.
    // Nothing without a target.
    void Go();
    // Closes the bar and puts the scroll back where it was when it opened.
    void Close();
};

// The built-in bar: the field with the line range as its placeholder and the
// caret's line and column beside it.
void DefaultGoToLine(platform::ui::Context& c, platform::ui::El el, GoToLineBar& bar);

// Places the bar at the top of `host` (the editor's element), fills it with
// the host's builder or the built-in one, and scrolls a newly typed target
// line to the middle of the view. Call while the bar is open.
void buildGoToLine(Editor& e, platform::ui::Context& c, platform::ui::El host);

}  // namespace tolva::editor
