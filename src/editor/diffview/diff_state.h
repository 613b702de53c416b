#pragma once

// The comparison widget's state: two texts compared side by side or unified.
// Sections, with the files that implement them:
//   public operations, ensure, editorOf, sideOptions: diff_state.cpp
//   gutter line selection, revealing hidden lines, line geometry: diff_lines_ops.cpp
//   the layout (prepare, gaps, blocks, end marks): diff_layout.cpp, diff_align.cpp
//   the sides' decoration: diff_decor.h/.cpp
//   showing a patch: diff_patch_view.cpp
//   the widget (DiffView, divider, bars, separators and parts): diff_view.h

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"
#include "diff/inline_diff.h"
#include "diff/patch.h"
#include "editor/diffview/diff_model.h"
#include "editor/editor.h"
#include "platform/ui/element.h"

namespace tolva::platform::ui {
class Context;
class El;
}  // namespace tolva::platform::ui

namespace tolva::editor {

struct DiffState;
class DiffDecor;
class DiffWaker;

// One hunk as 0-based half-open line ranges of the old and new texts.
struct DiffHunk {
    int64_t OldStart = 0, OldEnd = 0, NewStart = 0, NewEnd = 0;
    bool operator==(const DiffHunk&) const = default;
};

enum class DiffSide : uint8_t { oldSide = 0, newSide = 1 };
enum class DiffLayout : uint8_t { sideBySide = 0, unified = 1 };
// What marks a changed line besides its colours: a change bar, a "-" or "+"
// sign in the gutter, or nothing.
enum class DiffIndicators : uint8_t { bars = 0, signs = 1, none = 2 };
using DiffInline = diff::DiffInline;

// Lines Start..End (both inclusive, 0-based) of one side.
struct DiffLineRange {
    DiffSide Side = DiffSide::oldSide;
    int64_t Start = 0, End = 0;
    bool operator==(const DiffLineRange&) const = default;
};

// A band of the host's shown under a line; `Key` names its element.
struct DiffAnnotation {
    DiffSide Side = DiffSide::oldSide;
    int64_t Line = 0;
    float Height = 0;
    std::variant<std::monostate, int64_t, std::string> Key;
};

// The kinds of band the layout attaches to lines (`LineBlock::kind`).
enum class DiffBlock : uint8_t {
    filler = 0,
    removed = 1,
    separator = 2,
    annotation = 3,
    header = 4
};

// One unchanged run between hunks: its first old and new line, its length,
// and the lines it hides (none, or at least two).
struct DiffGap {
    int64_t a = 0, b = 0, n = 0;
    int64_t hideA = 0, hideB = 0, hidden = 0;
    bool before = false, after = false;
    bool operator==(const DiffGap&) const = default;
};

// What the last layout was made for; a zero key matches no real one.
struct DiffPrepared {
    uint64_t version = 0;
    int64_t expandV = 0;
    DiffLayout layout = DiffLayout::sideBySide;
    int64_t context = 0;
    uint64_t anns = 0;
    uint64_t wrapsA = 0, wrapsB = 0;
    float lh = 0;
    bool wrap = false, expAll = false;
    DiffInline inlineMode = DiffInline::WordsMerged;
    int64_t nOld = 0, nNew = 0;
    bool editable = false;
    bool real = false;
    bool operator==(const DiffPrepared&) const = default;
};

// The divider's place: the row width it was measured at and the panes' grow
// weights.
struct DiffSplit {
    float width = 0;
    std::array<float, 2> grow{1, 1};
    bool moving = false;  // the handle is dragged
    float dragX = 0;      // the pointer's x at the last build of a drag
    // Arrow-key moves waiting for the next build, in pixels.
    float pendingMove = 0;
};

// The geometry the separators were last built for.
struct DiffGeom {
    int64_t blocks = 0;
    uint64_t wrapsA = 0, wrapsB = 0;
    double total = 0, scroll = 0;
    bool operator==(const DiffGeom&) const = default;
};

// A shown patch: where its hunks start in the two texts made from it and in
// the files, their header texts, and what the end of each side lacks.
struct DiffPartial {
    std::vector<int64_t> oldStarts, newStarts, oldFile, newFile;
    std::vector<std::string> headers;
    std::shared_ptr<Buffer> oldBuf, newBuf;
    bool oldNoEOL = false, newNoEOL = false;
    bool oldBlank = false, newBlank = false;
    uint64_t oldVer = 0, newVer = 0;
};

struct DiffSeparator;
struct DiffHunkActions;

// What a host keeps for one comparison widget. A zero state compares two
// empty texts side by side; every public operation brings the comparison up
// to date first, so it works before the first frame. UI thread only.
struct DiffState {
    std::shared_ptr<Buffer> Old, New;
    DiffLayout Layout = DiffLayout::sideBySide;
    // The old pane's share in percent; 0 or less gives equal panes.
    float SplitPercent = 0;
    // The new side takes edits; a read-only comparison keeps line ends.
    bool Editable = false;
    DiffInline Inline = DiffInline::WordsMerged;
    DiffIndicators Indicators = DiffIndicators::bars;
    // Unchanged lines kept beside each hunk: 0 is 3, a negative value none.
    int ContextLines = 0;
    // Lines one expand step reveals: below 1 is 100.
    int ExpansionLines = 0;
    bool ExpandUnchanged = false;
    bool NoBackground = false;
    bool NoLineNumbers = false;
    bool Wrap = false;
    bool FitContent = false;
    bool ScrollPastEnd = false;
    bool KeepScrollbars = false;
    bool NoScrollbars = false;
    platform::text::TextStyle Font;
    float LineHeight = 0;
    int TabSize = 0;
    // None takes the default for the interface theme.
    std::shared_ptr<const Theme> Colors;
    std::vector<Binding> Bindings;
    bool HunkActions = false;
    bool LineSelection = false;
    std::function<void(const DiffLineRange&)> OnLineSelection;
    std::function<void(const DiffLineRange&)> OnGutterButton;
    std::vector<DiffAnnotation> Annotations;
    // Builds the content of one annotation band.
    std::function<platform::ui::El(platform::ui::Context&, const DiffAnnotation&)> RenderAnnotation;
    std::function<void(platform::ui::Context&, platform::ui::El, DiffSeparator&)> RenderSeparator;
    std::function<void(platform::ui::Context&, platform::ui::El, DiffHunkActions&)>
        RenderHunkActions;
    std::function<void(platform::ui::Context&, platform::ui::El, const DiffLineRange&)>
        RenderGutterButton;
    OverlayBuilder<FindBar> RenderFindBar;
    OverlayBuilder<GoToLineBar> RenderGoToLine;

    DiffState();
    DiffState(const DiffState&) = delete;
    DiffState& operator=(const DiffState&) = delete;
    ~DiffState();

    // The model's hunks in order.
    std::vector<DiffHunk> Hunks();
    // Lines added and removed over all hunks.
    std::pair<int64_t, int64_t> Stats();
    // A background diff is in flight; its hunks are not there yet.
    bool Comparing();
    // The hunk's new lines become its old ones in `New` (Revert), or its old
    // lines its new ones in `Old` (Accept); an index outside does nothing.
    void Revert(int64_t index);
    void Accept(int64_t index);
    void ExpandAll();
    // Collapses every unchanged run again, revealed lines included.
    void CollapseAll();
    std::pair<DiffLineRange, bool> SelectedLines() const;
    // Stores the range in order; calls no callback.
    void SetSelectedLines(DiffLineRange range, bool has);
    // Either editor is dragging a gutter line selection.
    bool DraggingLines() const;
    // One caret at the hunk's first line on the active side, centred when out
    // of view; an index outside does nothing.
    void GoToHunk(int64_t index);
    // The active editor takes the focus at its next build.
    void Focus();
    double ScrollY();
    // Cancels pending reveals; sets the shared scroll side by side, else the
    // new editor's.
    void SetScrollY(double y);
    double ViewportHeight();
    // The line's top in the scroll space of the editor that shows it.
    double LineTop(DiffSide side, int64_t line);
    // Runs an editor command in the active editor; whether it acted.
    bool Run(Command c);
    // Searches the active editor for the query and steps to the next match.
    void Find(const std::string& query);
    DiffSide ActiveSide() const;
    int64_t Cursor();
    Pos CursorPos();
    // The hunk holding the caret's line on the active side and true; else
    // the last hunk starting before it (or -1) and false.
    std::pair<int64_t, bool> CurrentHunk();
    // Shows a patch alone, with its own line numbers.
    void SetPatch(const diff::FilePatch& patch);
    // Shows a patch over the whole files; refused, changing nothing, when it
    // does not make `newText` from `oldText`.
    Result<void> SetPatchFiles(std::string_view oldText, std::string_view newText,
                               const diff::FilePatch& patch);

    // Internal, for the layout, the sides, the parts and the widget.
    void ensure();
    Editor& editorOf(DiffSide side);
    Options sideOptions(bool old) const;
    void prepare();
    std::vector<DiffGap> gaps(int64_t oldShown, int64_t newShown) const;
    int64_t shownLines(const rope::Text& text, bool old) const;
    bool noLines(const rope::Text& text, bool old) const;
    bool noNewlineAtEnd(const rope::Text& text, bool old) const;
    void markEnds();
    void setSide(int s, std::vector<LineSpan> spans, std::vector<LineBlock> blocks);
    void expand(int64_t gapA, int direction, bool all);
    void selectLine(DiffSide side, int64_t line, bool extend);
    void dragLine(DiffSide side, int64_t line);
    int64_t deletedLineAt(const LineBlock& block, double y) const;
    int64_t activeHunk();
    double rowsTop(const Heights& h, int64_t line) const;
    std::pair<bool, double> blockTop(const Heights& h, int64_t line, bool below,
                                     const std::function<bool(const LineBlock&)>& match) const;
    double deletedTop(int64_t oldLine);
    DiffGeom geom();
    void showPatch(std::shared_ptr<Buffer> oldBuf, std::shared_ptr<Buffer> newBuf,
                   std::vector<diff::Hunk> runs, const diff::FilePatch& patch);
    // The view the old lines are laid out in: `oldView` unified, else the
    // old editor's.
    ViewState& oldLines();
    int64_t contextLines() const {
        return ContextLines < 0 ? 0 : ContextLines == 0 ? 3 : ContextLines;
    }
    int64_t expansionStep() const { return ExpansionLines < 1 ? 100 : ExpansionLines; }
    bool unified() const { return Layout == DiffLayout::unified; }

    std::shared_ptr<DiffModel> model = std::make_shared<DiffModel>();
    std::array<std::unique_ptr<Editor>, 2> eds;
    std::array<std::shared_ptr<DiffDecor>, 2> sides;
    std::unique_ptr<ViewState> oldView;
    std::vector<std::vector<double>> deletedTops;
    std::shared_ptr<ScrollLink> scroll = std::make_shared<ScrollLink>();
    DiffSplit split;
    std::vector<LineSpan> revealed;
    uint64_t revealedVer = 0;
    std::shared_ptr<Buffer> revealedOf;
    int64_t expandV = 0;
    DiffLineRange selected;
    bool hasSel = false;
    int64_t selAnchor = 0;
    bool oldActive = false;
    DiffPrepared prepared;
    int64_t blocksV = 0;
    DiffGeom built;
    std::vector<DiffGap> gapList;
    std::shared_ptr<DiffPartial> partial;
    std::string endMark;
    // Wakes the window when a background diff of `New` ends.
    std::shared_ptr<DiffWaker> waker;
    // The removed lines painted this frame were not final.
    bool paintUnfinished = false;
};

// The FNV-1a 64-bit hash of the annotations' sides, lines and heights.
uint64_t annotationsKey(const std::vector<DiffAnnotation>& list);

}  // namespace tolva::editor
