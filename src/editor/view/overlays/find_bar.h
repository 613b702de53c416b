#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets/text_input.h"

// The find bar over one editor: the part model a builder draws it from, the
// built-in builder, and its placement in the editor's element.
namespace tolva::editor {

class Editor;

// What the find bar shows and does, made anew for every build: each method
// reads or acts on the editor's find state when it is called. Valid only in
// the build that made it.
class FindBar {
public:
    FindBar(platform::ui::Context& context, Editor& editor) : c(context), ed(editor) {}

    platform::ui::Context& c;
    Editor& ed;

    // The query, the replacement and the options, for binding inputs and
    // toggles; a change reruns the search at the bar's next update.
    std::string& Query();
    std::string& Replacement();
    bool& CaseSensitive();
    bool& WholeWord();
    bool& Regexp();
    bool& InSelection();
    // The replacement row is wanted and the editor is not read-only.
    bool Replacing() const;
    void SetReplacing(bool on);
    bool CanReplace() const;
    // The matches brought up to date: their number and the current one's
    // index, (0, -1) without any.
    std::pair<int64_t, int64_t> Matches();
    // The counter line in the interface language: empty for an empty query,
    // "Invalid", "No results", "2 of 3" or "2 of 100000+".
    std::string Status();
    const std::optional<Error>& Err() const;
    void Next();
    void Previous();
    // Every match becomes a selection; the bar closes.
    void SelectAll();
    // Replaces the current match when the selection is exactly one, then
    // steps on.
    void Replace();
    // Every match in one undo step.
    void ReplaceAll();
    // Closes the bar and gives the focus back to the text.
    void Close();
    // Makes the input the query field: focus and the whole query selected
    // once after opening; Shift+Enter previous, Alt+Enter select all, Enter
    // next, Escape closes. Returns the input's element.
    platform::ui::El QueryInput(const platform::ui::widgets::TextInputResult& input);
    // Makes the input the replacement field: Ctrl+Enter replaces all, Enter
    // replaces one, Escape closes.
    platform::ui::El ReplacementInput(const platform::ui::widgets::TextInputResult& input);
};

// The width the bar adapts to: the last layout's, else the element's, else
// 600.
float findBarWidth(const Editor& e);
// Narrow (0) below 360, medium (1) below 520, wide (2) from there.
int findBarWidthClass(float width);

// The built-in bar: the query field with its toggles, the counter, previous
// and next, the replace toggle and close; the replacement row below.
void DefaultFindBar(platform::ui::Context& c, platform::ui::El el, FindBar& bar);

// Updates the search, places the bar box in `host` (the editor's element) and
// fills it with the host's builder or the built-in one; F3 and Shift+F3 step
// through the matches from anywhere in `host`. Call while the bar is open.
void buildFindBar(Editor& e, platform::ui::Context& c, platform::ui::El host);

// The placement of a bar over a content-sized editor, which its container
// scrolls: a row keyed `key` over the whole editor that lets the pointer
// through, justified as asked, holding `box` stuck s below the top of the
// visible area.
platform::ui::El barInRow(platform::ui::Context& c, platform::ui::Key key,
                          platform::ui::Justify justify, platform::ui::El box);

}  // namespace tolva::editor
