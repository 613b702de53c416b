/*
 * Translates the host's fields on State into Options and brings up the Editor behind it on demand.
 * Many fields are copied as they stand; negative flags are turned round and a few defaults are
 * filled in. ensure() hands the result to the editor when Document is not the buffer in view.
 */
#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "editor/state.h"

namespace tolva::editor {

State::State() = default;
State::State(State&&) noexcept = default;
State& State::operator=(State&&) noexcept = default;
State::~State() = default;

Options State::options() const {
    Options o;
    o.readOnly = ReadOnly;
    o.font = Font;
    o.lineHeight = LineHeight;
    o.tabSize = TabSize;
    o.indent = Indent;
    o.wrap = SoftWrap;
    o.wrapColumn = WrapColumn;
    o.lineNumbers = LineNumbers;
    // Below 1 means the default, and large values are capped: 0 gives 3, 21 gives 20.
    o.minDigits = GutterDigits < 1 ? kDefaultDigits : std::min(GutterDigits, kMaxDigits);
    o.whitespace = Whitespace;
    o.wrapGuides = WrapGuides;
    o.indentGuides = !NoIndentGuides;
    o.scrollPastEnd = !NoScrollPastEnd && !FitContent;
    // Zero means the default and a negative value means no margin: 0 gives 3, -1 gives 0, 7 stays
    // 7.
    o.scrollMargin = ScrollMargin > 0 ? ScrollMargin : ScrollMargin < 0 ? 0 : kDefaultScrollMargin;
    o.autoClose = !NoAutoClose;
    o.folding = !NoFolding;
    o.activeLine = !NoActiveLine;
    o.cursorShape = CursorShape;
    o.fitContent = FitContent;
    o.keepScrollbars = KeepScrollbars;
    o.hideScrollbars = NoScrollbars;
    o.scrollbar = Scrollbar;
    o.placeholder = Placeholder;
    o.label = Label.empty() ? (editor ? editor->texts : Texts{}).CodeEditor() : Label;
    o.theme = Colors;
    o.bindings = Bindings;
    o.gutterMarks = GutterMarks;
    o.backgrounds = LineBackgrounds;
    o.textBgs = TextBackgrounds;
    o.diffBase = DiffBase;
    o.onCompletion = OnCompletion;
    o.onHover = OnHover;
    o.hoverDelay = HoverDelay;
    o.noPointerHover = NoPointerHover;
    o.onDefinition = OnDefinition;
    o.noDefinitionClick = NoDefinitionClick;
    o.noDefinitionLink = NoDefinitionLink;
    o.onGutterClick = OnGutterClick;
    o.contextMenu = ContextMenu;
    o.onInput = OnInput;
    o.noInputMethod = NoInputMethod;
    o.renderFindBar = RenderFindBar;
    o.renderGoToLine = RenderGoToLine;
    o.renderCompletions = RenderCompletions;
    o.renderHover = RenderHover;
    // Only a comparison view sets its side, shared scroll and bar flag.
    o.noScrollbar = false;
    o.decor = nullptr;
    return o;
}

void State::ensure() {
    if (!Document) Document = NewBuffer("");
    if (!editor) editor = std::make_unique<Editor>();
    // init needs both buffer and editor, so it follows their creation. sync runs on every call, to
    // take in edits made through another State.
    if (editor->view.buf != Document) editor->init(Document, platform::ui::Theme{}, options());
    editor->sync();
}

}  // namespace tolva::editor
