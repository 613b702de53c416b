#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "editor/edit/bindings.h"
#include "editor/edit/indent_detect.h"
#include "editor/state_types.h"
#include "platform/text/style.h"
#include "platform/ui/event.h"
#include "platform/ui/theme.h"

namespace tolva::editor {

class Buffer;
struct CompletionRequest;
struct HoverRequest;
struct ScrollLink;
struct SideDecor;
struct Theme;

// Lines kept between the caret and the viewport edge.
inline constexpr int kDefaultScrollMargin = 3;
// The fewest digits the number gutter makes room for by default.
inline constexpr int kDefaultDigits = 3;
// The most digits it makes room for: a larger host value would push the
// text origin out of any box.
inline constexpr int kMaxDigits = 20;

// The resolved options the editing operations read.
struct Options {
    bool readOnly = false;
    // Text style: an empty family is "monospace", size 0 is 13; line height 0
    // is 1.5 times the size.
    platform::text::TextStyle font;
    float lineHeight = 0;
    int tabSize = 0;
    // None takes the language's default.
    IndentStyle indent = IndentStyle::none;
    int wrapColumn = 0;
    // The last line can scroll to the top of the view.
    bool scrollPastEnd = true;
    int scrollMargin = kDefaultScrollMargin;
    bool autoClose = true;
    bool folding = true;
    CursorShape cursorShape = CursorShape::bar;
    bool fitContent = false;
    // The editor theme; none for the default.
    std::shared_ptr<const Theme> theme;
    std::function<void(const CompletionRequest&)> onCompletion;
    std::function<void(const HoverRequest&)> onHover;
    bool noScrollbar = false;
    bool hideScrollbars = false;
    // The scroll bars' look; none takes the interface theme's.
    std::optional<platform::ui::ScrollbarStyle> scrollbar;
    bool noPointerHover = false;
    bool noDefinitionClick = false;
    bool noDefinitionLink = false;
    // The comparison side the editor shows, when it is one.
    std::shared_ptr<SideDecor> decor;
    // A column between the numbers and the text for the side's change signs.
    bool signs = false;
    // Goes to the definition of the word at an offset.
    std::function<void(int64_t)> onDefinition;

    // What painting and input read as the host set it.
    bool indentGuides = true;
    bool activeLine = true;
    bool wrap = false;
    LineNumbers lineNumbers = LineNumbers::absolute;
    // The fewest digits the number gutter makes room for.
    int minDigits = kDefaultDigits;
    Whitespace whitespace = Whitespace::inSelection;
    std::vector<int> wrapGuides;
    bool keepScrollbars = false;
    std::string placeholder;
    // The accessibility label.
    std::string label;
    // Looked up before the default key table.
    std::vector<Binding> bindings;
    std::vector<GutterMark> gutterMarks;
    std::vector<LineBackground> backgrounds;
    std::vector<TextBackground> textBgs;
    // The base text of the change gutter; none without one.
    std::shared_ptr<Buffer> diffBase;
    std::function<void(int64_t)> onGutterClick;
    ContextMenuBuilder contextMenu;
    // Sees every input event first; true consumes it.
    std::function<bool(const platform::ui::Event&)> onInput;
    // Zero takes the default rest time.
    Clock::Duration hoverDelay{0};
    bool noInputMethod = false;
    OverlayBuilder<FindBar> renderFindBar;
    OverlayBuilder<GoToLineBar> renderGoToLine;
    OverlayBuilder<CompletionMenu> renderCompletions;
    OverlayBuilder<HoverCard> renderHover;
    // The editors that scroll together with this one.
    std::shared_ptr<ScrollLink> sharedScroll;
};

}  // namespace tolva::editor
