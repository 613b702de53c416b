#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/document/buffer.h"
#include "editor/document/change.h"
#include "editor/document/selection.h"
#include "editor/edit/commands.h"
#include "editor/options.h"
#include "platform/text/style.h"
#include "platform/ui/geometry.h"
#include "platform/ui/theme.h"

namespace tolva::platform::ui {
class Context;
class El;
}  // namespace tolva::platform::ui

namespace tolva::editor {

// The record behind the state stays out of this header (editor.h), so a host
// that only sets options and calls the operations does not compile it.
class Editor;
struct Block;
struct Completion;
struct Diagnostic;
struct Replacement;
struct Snippet;

// What a host keeps for each code editor it shows. A zero State is a working
// editor: the host sets whichever options it wants, hands the state to the
// editor widget every frame and drives the editor through the operations.
// UI thread only. Operations that are not plain reads first make the state
// usable (`ensure`).
struct State {
    // The document; several states may share one. An empty buffer is created
    // on first use.
    std::shared_ptr<Buffer> Document;
    // An empty family is "monospace", size 0 is 13.
    platform::text::TextStyle Font;
    // A multiple of the font size; 0 is 1.5.
    float LineHeight = 0;
    // Columns per tab stop (1..16); 0 takes the detected, the language's or 4.
    int TabSize = 0;
    IndentStyle Indent = IndentStyle::none;
    bool SoftWrap = false;
    // When positive, wrap at this many characters or the viewport, whichever
    // is narrower.
    int WrapColumn = 0;
    tolva::editor::LineNumbers LineNumbers = tolva::editor::LineNumbers::absolute;
    // Below 1 means 3.
    int GutterDigits = 0;
    bool ReadOnly = false;
    tolva::editor::Whitespace Whitespace = tolva::editor::Whitespace::inSelection;
    std::vector<int> WrapGuides;
    bool NoIndentGuides = false;
    bool NoScrollPastEnd = false;
    // Lines kept between the caret and the viewport edge; 0 is 3, a negative
    // value 0.
    int ScrollMargin = 0;
    bool NoAutoClose = false;
    bool NoFolding = false;
    bool NoActiveLine = false;
    tolva::editor::CursorShape CursorShape = tolva::editor::CursorShape::bar;
    // As tall as the content; never scrolls vertically itself.
    bool FitContent = false;
    bool KeepScrollbars = false;
    bool NoScrollbars = false;
    // None takes the interface's style.
    std::optional<platform::ui::ScrollbarStyle> Scrollbar;
    std::string Placeholder;
    // Empty is the editor's "Code editor" message.
    std::string Label;
    // Unset entries come from the default theme.
    std::shared_ptr<const Theme> Colors;
    std::vector<Binding> Bindings;
    // The base text of the change gutter; none without one.
    std::shared_ptr<Buffer> DiffBase;
    std::function<void(const CompletionRequest&)> OnCompletion;
    std::function<void(const HoverRequest&)> OnHover;
    // Zero is 600 ms.
    Clock::Duration HoverDelay{0};
    bool NoPointerHover = false;
    std::function<void(int64_t)> OnDefinition;
    bool NoDefinitionClick = false;
    bool NoDefinitionLink = false;
    std::function<void(int64_t)> OnGutterClick;
    ContextMenuBuilder ContextMenu;
    std::vector<GutterMark> GutterMarks;
    std::vector<LineBackground> LineBackgrounds;
    std::vector<TextBackground> TextBackgrounds;
    std::function<bool(const platform::ui::Event&)> OnInput;
    bool NoInputMethod = false;
    OverlayBuilder<FindBar> RenderFindBar;
    OverlayBuilder<GoToLineBar> RenderGoToLine;
    OverlayBuilder<CompletionMenu> RenderCompletions;
    OverlayBuilder<HoverCard> RenderHover;

    // The editor's own record; made by `ensure`. Hosts leave it alone.
    std::unique_ptr<Editor> editor;

    // Out of line: they need the whole `Editor`.
    State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    State(State&&) noexcept;
    State& operator=(State&&) noexcept;
    ~State();

    // The editor's resolved options from the fields above.
    Options options() const;
    // Creates a missing buffer, (re)initialises the editor when it is fresh or
    // shows another buffer, and catches it up with the buffer.
    void ensure();

    // Selections, in text order.
    std::vector<tolva::editor::Selection> Selections();
    // The primary selection.
    tolva::editor::Selection Selection();
    int64_t Cursor();
    Pos CursorPos();
    // Each entry is clamped to the text and moved back to the start of the
    // character it falls inside; the last becomes the primary; an empty list
    // changes nothing.
    void SetSelections(const std::vector<tolva::editor::Selection>& list);
    void Select(int64_t anchor, int64_t head);
    std::string SelectedText();
    // Inserts the text whole at every selection.
    void Insert(std::string_view text);
    bool Run(Command c);
    // The text of one indentation level as the editor indents: the fields
    // `TabSize` and `Indent` count as they are now, even when set since the
    // last frame.
    std::string IndentUnit();
    // One caret at the position, clamped to the text.
    void GoTo(Pos p);
    // Inserts the snippet in place of every selection; false without one.
    bool InsertSnippet(const Snippet* snippet);

    // Scrolling and geometry, in pixels of the content.
    void ScrollTo(int64_t line);
    double ScrollY() const;
    void SetScrollY(double y);
    double ViewportHeight() const;
    double LineTop(int64_t line);
    float TextX() const;
    // The horizontal scroll offset of the last layout.
    float ScrollX() const;
    // The caret box at the offset relative to the editor's top-left corner;
    // false when the offset is not laid out.
    std::pair<platform::ui::Rect, bool> Rect(int64_t offset);
    bool Focused() const;
    std::pair<int64_t, int64_t> VisibleLines() const;

    // Opens the find bar with the query and selects the next match.
    void Find(std::string_view query);
    // The number of matches and the index of the current one; (0, 0) while
    // the find bar is closed.
    std::pair<int64_t, int64_t> FindMatches();

    void Fold(int64_t line);
    void Unfold(int64_t line);
    // Folds the first import line of the document.
    void FoldImports();
    // The first lines of the folds, ascending.
    std::vector<int64_t> Folded() const;

    // Takes diagnostics made against `version` of the text, carried through
    // the edits since; ignored when the change log no longer reaches back.
    void SetDiagnostics(uint64_t version, std::vector<Diagnostic> list);
    std::vector<Diagnostic> Diagnostics() const;
    void ShowCompletions(int64_t offset, std::vector<Completion> items);
    void ShowHover(int64_t start, int64_t end, std::string text,
                   std::function<void(platform::ui::Context&, platform::ui::El)> content);

    void SetInlays(const std::vector<Inlay>& list);
    void SetReplacements(std::vector<Replacement> list);
    void SetBlocks(const std::vector<Block>& list);
    void SetLineStyles(std::vector<LineStyle> list);
    void SetSuggestion(int64_t offset, std::string text);
    std::vector<Replacement> Replacements() const;
    std::vector<Block> Blocks();
    std::vector<LineStyle> LineStyles();

    void ShowPopup(int64_t offset,
                   std::function<void(platform::ui::Context&, platform::ui::El)> content);
    void ClosePopup();
    bool PopupShown();
};

}  // namespace tolva::editor
