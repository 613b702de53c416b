#pragma once

// The editor record and the options it reads. Sections, with the files that
// implement their methods:
//   ShownInlay, ViewState and the small records: fields only (Options: options.h)
//   Editor: init, resetForBuffer, setSels, words, selectedText: editor.cpp
//   the edit path (applyEnds, replaceEach, insert, afterTyping, undo): edit/apply.cpp
//   catching up with the buffer (sync, mapThrough): edit/sync.cpp
//   indentation (detectIndent, tabSize, hardTabs, indentUnit): edit/indent_settings.cpp
//   hidden lines (hiddenSpans, hiddenLines): edit/hidden_lines.cpp
//   geometry and scrolling (lineHeights .. setScroll, doReveal, unfoldLine): view/input/scroll.cpp
//   completion (completing .. acceptCompletion): edit/completion_popup.cpp
//   hover: view/overlays/hover_request.cpp; suggestion: view/overlays/suggestion.cpp
//   popup: view/overlays/popup.cpp
//   inlays, line styles, lineTop: state_decorations.cpp
//   the view's font and measures: view/measure/measure.h (measure.cpp, view_style.cpp)

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "editor/document/buffer.h"
#include "editor/document/selection.h"
#include "editor/edit/bindings.h"
#include "editor/edit/brackets.h"
#include "editor/edit/clipboard.h"
#include "editor/edit/completion.h"
#include "editor/edit/indent_detect.h"
#include "editor/edit/snippet.h"
#include "editor/edit/spans.h"
#include "editor/edit/words.h"
#include "editor/find/finder.h"
#include "editor/find/go_to_line.h"
#include "editor/options.h"
#include "editor/state_types.h"
#include "editor/syntax/theme.h"
#include "editor/view/blocks/blocks.h"
#include "editor/view/decorations/inlays.h"
#include "editor/view/decorations/replacements.h"
#include "editor/view/input/gesture.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/line_styles.h"
#include "editor/view/measure/line_widths.h"
#include "editor/view/measure/measure.h"
#include "editor/view/measure/measure_wraps.h"
#include "editor/view/measure/view_config.h"
#include "editor/view/measure/view_services.h"
#include "editor/view/overlays/hover.h"
#include "editor/view/paint/diff_paint.h"
#include "editor/view/paint/diff_side.h"
#include "editor/view/paint/paint.h"
#include "editor/view/texts.h"
#include "editor/view/view_hooks.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"
#include "platform/ui/theme.h"
#include "rope/text.h"

namespace tolva::platform::ui {
class AccessChildren;
class Context;
class El;
class Handle;
struct Wheel;
}  // namespace tolva::platform::ui

namespace tolva::editor {

class GitDiff;
class WindowWaker;
class Editor;

// Keeps the change gutter in step with the diff base at every build
// (diffview/git_diff.h, where the comparison lives).
void syncGitDiff(Editor& e);
struct PaintScratch;

// How a pending reveal brings the primary caret into view, weakest first: a
// request never lowers a stronger pending one.
enum class Reveal : uint8_t {
    none,
    // Scrolls only as far as the caret and its margin need.
    keep,
    // Centres the caret when it is out of view.
    centre,
    // Puts the caret at the top margin.
    top,
};

// Where a shown inlay came from.
enum class InlayKind : uint8_t {
    host = 0,
    // The ghost suggestion.
    suggestion = 1,
    // The end-of-text mark of a comparison side.
    endMark = 2,
    // A host inlay at the end of its offset's line.
    hostTrailing = 3,
};

// A text shown inside a line without being part of it.
struct ShownInlay {
    int64_t at = 0;
    std::string text;
    InlayKind kind = InlayKind::host;
    std::string ellipsis;

    bool operator==(const ShownInlay&) const = default;
};

// The text and version the editor last synced with its buffer, and how it
// shows them.
struct ViewState {
    std::shared_ptr<Buffer> buf;
    rope::Text text;
    uint64_t version = 0;
    bool readOnly = false;

    // The font as last given to `setStyle` (family and size defaults applied)
    // and the base style made from it; only `setStyle` sets these measures.
    platform::text::TextStyle font;
    platform::text::TextStyle style;
    // Row height in pixels (whole device pixels at `scale`), the font's
    // ascent and descent, the advance of "0".
    float lineHeight = 0;
    float ascent = 0;
    float descent = 0;
    float charWidth = 0;
    // The text system's font generation the tables were filled in.
    uint64_t textGen = 0;
    // Columns per tab stop, 1 to 16.
    int tabSize = 0;
    float scale = 0;
    bool wrap = false;
    // Where soft wrap breaks rows, in whole pixels.
    float wrapWidth = 0;
    // The resolved editor theme, as the editor has it.
    Theme theme;
    // What the view measures with; null is the process-wide text system. It
    // outlives the editor (the window's or the process's).
    platform::text::TextSystem* sys = nullptr;
    // The face of each token kind, and whether any is not the base face.
    std::array<Face, kTokenKindCount> faces{};
    bool styled = false;
    // Shaped texts of the last two frames; advances of the base face and, by
    // face, of the others; span lists reused while shaping.
    ShapeCache shaped;
    CharWidths widths;
    std::array<CharWidths, kFaceCount> faceWidths;
    std::vector<platform::text::Span> spanScratch;
    // The widest lines measured so far.
    LineWidths measured;
    // Where the onward wrap measurement goes on, and the hidden lines it saw.
    WrapScan wrapScan;
    // Some line laid out since the painter last cleared this had inexact
    // tokens: another frame is wanted.
    bool approx = false;
    // Face runs reused while laying out lines.
    std::vector<FaceRun> faceScratch;
    // The line a row count is estimated on, reused from line to line.
    LineLayout rowScratch;

    // Sorted by `at`; equal offsets in the order they were added. The
    // scratch list holds them as they were before their last change.
    std::vector<ShownInlay> inlays, inlayScratch;
    // The host's line styles by line, one per line; `stylesDirty` asks for
    // their heights to be worked out again. The sub-views lay the styled
    // lines out; `styleGen` counts height refreshes.
    std::vector<AppLineStyle> lineStyles;
    bool stylesDirty = false;
    std::vector<StyleView> styleViews;
    int styleGen = 0;
    // The line layout: fixed until a text system is set, then the laid-out
    // rows (`LineView`), which point back at this view, so it stays in place.
    std::shared_ptr<ViewServices> layout = std::make_shared<FixedLayout>();

    // The highlighter the view reads tokens from; `highlighterGen` counts switches.
    std::shared_ptr<Highlighter> highlighter;
    int highlighterGen = 0;
    std::vector<Token> tokScratch;

    // Host replacements: sorted, disjoint, within the text; the scratch lists
    // are swapped in on every change. `replCross`: may span several lines.
    std::vector<Replacement> repls, replScratch;
    std::vector<bool> replCross, crossScratch;
    std::vector<LineSpan> replHidden;
    bool replHiddenOK = false;
    // Raised whenever `replHidden` is computed again.
    uint64_t replHiddenGen = 0;
    int contents = 0;  // replacements with Content
    uint64_t replVersion = 0;
    // Host blocks between lines.
    BlockState blocks;
};

// What lies under the pointer.
enum class PointerRegion : uint8_t { text, gutter, verticalBar, horizontalBar };

// Where the pointer is and what it is over, as the last motion left it.
struct PointerState {
    PointerRegion region = PointerRegion::text;
    // In the element's coordinates; meaningful while `inside`.
    platform::ui::Point at;
    bool inside = false;
    // The line under the pointer in the gutter (any line on a comparison
    // side); -1 when none.
    int64_t line = -1;
    // A go-to-definition link under the pointer; empty when start >= end.
    std::pair<int64_t, int64_t> link{0, 0};
};

// The scroll position, in content pixels, and the line it is anchored to:
// when line heights change, the anchor line stays where it was in the view.
struct ScrollState {
    // Within [0, scrollMax] once set through `setScroll`.
    double y = 0;
    float x = 0;
    // The line at the top of the view and the scroll's distance from its top
    // (from the top of its text rows with `anchorRows`).
    int64_t anchorLine = 0;
    double anchorOff = 0;
    bool anchorRows = false;
};

// The element's geometry as the last paint laid it out, in pixels.
struct FrameGeometry {
    // The element's box.
    platform::ui::Rect box;
    float gutterW = 0;
    // Where the text starts, past the gutter.
    float textX = 0;
    // The box's width and height the layout was made for.
    float laidW = 0;
    float viewH = 0;
    // `viewH` as the last build saw it; a change asks for a build.
    float builtViewH = 0;
    // The top of the horizontal bar within the visible part of the box.
    float hbarY = 0;
    // The widest line measured, which bounds the horizontal scroll.
    float paintedW = 0;
};

// The lines the last paint showed and the band of the box they fill.
struct ShownRange {
    // The first and last line shown.
    std::pair<int64_t, int64_t> lines{0, 0};
    // The band of the box in view, top and bottom, and the band a
    // content-sized editor's last build made host widgets for; a view that
    // leaves `builtY` asks for a build.
    std::pair<double, double> y{0, 0}, builtY{0, 0};
    // The margin around `y` within which a content-sized editor builds host
    // widgets.
    double pad = 0;
};

// The caret blink: the phase starts at `start`; `again` restarts it at the
// next paint, after an edit or a caret move.
struct CaretBlink {
    Clock::Duration start{0};
    bool again = false;
};

// The pending reveal of the primary caret, and the box a content-sized
// editor asks its enclosing scroll views to show.
struct PendingReveal {
    // Carried out by `doReveal` once the view has a height.
    Reveal level = Reveal::none;
    // The offset of the reveal box the next build makes; -1 when none.
    int64_t boxAt = -1;
    // The offset a go-to last revealed; -1 once a search or another buffer
    // moved on.
    int64_t last = -1;
    // The reveal box's handle, made by the first reveal.
    std::shared_ptr<platform::ui::Handle> handle;
};

// The detected indentation, valid while `known` and the buffer, its count of
// whole-text replacements and its language are unchanged.
struct IndentCache {
    Indentation found;
    uint64_t sets = 0;
    std::weak_ptr<Buffer> buf;
    const Language* language = nullptr;
    bool known = false;
};

// A closing text the editor inserted itself, which typing it steps over.
struct Autoclose {
    int64_t sel = 0;  // id of the selection that caused it
    int64_t at = 0;
    std::string close;
};

// A host overlay anchored at a text offset.
struct PopupState {
    bool shown = false;
    int64_t at = 0;
    std::function<void(platform::ui::Context&, platform::ui::El)> build;
    uint64_t version = 0;
    bool focused = false;
};

// Inserts a snippet at each range of the edits and starts its tab-stop
// session.
using SnippetInserter = bool (*)(class Editor&, const Snippet&, std::vector<Edit>);
// Scrolls the editor for a wheel event.
using WheelScroller = bool (*)(class Editor&, const platform::ui::Wheel&);

// What the record reaches through a slot rather than by name. Whoever makes
// the record installs them once before use; the defaults are the editor's own.
struct EditorSlots {
    // Without it a snippet completion is not accepted.
    SnippetInserter insertSnippet = &editor::insertSnippet;
    // Without it a wheel event over a host element stays with the element.
    WheelScroller wheelScroll = nullptr;
};

// Carries selections that belong to `version` of the buffer (with `text`) to
// the later `target` version: through the logged changes, or a line diff of
// the two texts when the log no longer reaches back.
void followSels(Buffer& buf, std::vector<Sel>& list, uint64_t version, const rope::Text& text,
                uint64_t target, const rope::Text& targetText);

// The private state of one code editor, touched only on the UI thread.
class Editor {
public:
    // The newest selection lists kept for selection undo.
    static constexpr size_t kMaxSelUndo = 1024;

    EditorSlots slots;

    ViewState view;
    Options options;
    // The resolved editor theme.
    Theme theme;
    platform::ui::ScrollbarStyle barStyle;

    // Selections: sorted and disjoint, never empty; the greatest id is primary.
    std::vector<Sel> sels{Sel{}};
    int64_t nextID = 1;
    std::vector<std::vector<Sel>> selUndo, selRedo;
    std::vector<int64_t> addStack;
    int addDir = 0;
    // Selections as they were before each growth step, newest last.
    std::vector<Sel> larged;
    bool wholeWord = false;
    GestureState gesture;

    // Editing.
    std::vector<Autoclose> autoclosed;
    // The live snippet session, while Tab walks its stops.
    std::optional<SnippetSession> snippet;
    std::string suggestion;
    bool stale = false;
    std::vector<std::pair<int64_t, int64_t>> marked;
    bool markedActive = false;
    IndentCache indentCache;

    GoToLine goTo;
    // The folds, in the order added; the folding operations change them.
    std::vector<FoldedRegion> folds;
    // The folds `foldHidden` was computed from; `foldHiddenGen` is raised at
    // each computation.
    std::vector<FoldedRegion> foldSnapshot;
    std::vector<LineSpan> foldHidden;
    uint64_t foldHiddenGen = 0;
    // The sources `hiddenLines` last merged, which of them it gave (or the
    // merge in `hiddenScratch`), and the name of that list among every
    // editor's (`Heights::setHidden`).
    struct HiddenFrom {
        uint64_t folds = 0, replaced = 0;
        std::shared_ptr<SideDecor> decor;
        int64_t decorV = 0;

        bool operator==(const HiddenFrom&) const = default;
    };
    enum class HiddenSource : uint8_t { merged, folds, decor, replaced };
    HiddenFrom hiddenFrom;
    HiddenSource hiddenSource = HiddenSource::merged;
    uint64_t hiddenVersion = 0;
    std::vector<LineSpan> hiddenScratch;
    Completions complete;
    HoverState hover;
    PopupState popup;
    // The host's diagnostics, sorted by start.
    std::vector<Diagnostic> diags;
    // The host elements over the text at the last build: where they were
    // placed and at which vertical and horizontal scroll, and the blocks built.
    PlacedList placed, placeScratch;
    std::pair<double, double> placedScroll{0, 0};
    std::vector<BuiltBlock> built;

    // Bracket matching: the last pair found around a caret.
    BracketCache brackets;

    // Find and replace: the query, options and matches; `sync` keeps the
    // matches across edits or marks them stale.
    Finder find;

    // Geometry and scrolling.
    ScrollState scroll;
    FrameGeometry frame;
    ShownRange shown;
    int64_t builds = 0;
    int64_t paintedBuild = 0;
    // What painting keeps between frames (view/paint/paint.h); made by the first.
    std::shared_ptr<PaintScratch> paintScratch;
    ScrollbarDrag scrollbar;

    // Pointer and focus.
    // The first stroke of a pending two-stroke binding.
    std::optional<Binding> chord;
    PointerState pointer;
    Clock::Duration frameNow{0};
    CaretBlink blink;
    bool focused = false;
    bool needsBuild = false;
    bool refocus = false;
    bool toggledWrap = false;
    bool toggledNumbers = false;

    PendingReveal reveal;

    // The window's services: the system clipboard and the window's requests.
    UiServices services;
    // The element's identity, drawn once by the first build; the editor's
    // fixed keys are scoped in it (view/widget.h).
    uint64_t keyNumber = 0;
    // Wakes the window from the buffer's background work; the buffer holds
    // it weakly, so it lives here rather than in a frame.
    std::shared_ptr<WindowWaker> waker;
    // A comparison side's line nodes for accessibility, made once.
    std::function<void(platform::ui::AccessChildren&)> accessLinesFn;
    // The editor's messages in the interface language.
    Texts texts;
    // The change gutter: `hooks` answers the commands and marks; `gitDiff`,
    // while the editor has a diff base, is the comparison behind them.
    std::shared_ptr<ViewHooks> hooks = std::make_shared<ViewHooks>();
    std::shared_ptr<GitDiff> gitDiff;

    const Sel& primary() const { return sels[primaryIndex(sels)]; }

    // Prepares the record for a build: takes the options, resolves the theme,
    // its faces and the scroll-bar style, attaches the buffer (starting afresh
    // when it is another one) and gives a fresh record its text style at
    // scale 1.
    void init(std::shared_ptr<Buffer> buffer, const platform::ui::Theme& ui, Options opts);
    // Drops everything that belongs to the previous buffer.
    void resetForBuffer();

    // Maps an offset of the text before a batch into the text after it; the
    // flag puts an offset at an insertion point behind the inserted text.
    using OffsetMap = std::function<int64_t(int64_t, bool)>;
    // Computes where the selections go after a batch; none keeps them where
    // the catch-up mapped them.
    using SelPlacer = std::function<std::optional<std::vector<Sel>>(const OffsetMap&)>;
    // Ending codes per edit, from the buffer's current record.
    using EndsFor = std::function<std::vector<std::string>(const LineEnds&)>;

    // The one edit path: applies a batch built against `view.text` as one
    // undo step. A buffer that moved on since the last `sync` refuses it and
    // sets `stale`. A batch that changes nothing still places selections.
    bool applyEnds(std::vector<Edit> batch, EditKind kind, const SelPlacer& place = {}) {
        return applyEnds(std::move(batch), EndsFor{}, kind, place);
    }
    // The same with the ending codes of each edit: one per break its text
    // holds, plus optionally one for the break after the edited range. Without
    // it the buffer picks the codes of new breaks itself.
    bool applyEnds(std::vector<Edit> batch, const EndsFor& ends, EditKind kind,
                   const SelPlacer& place = {});
    // One replacement per selection, in selection order; with `select` each
    // inserted text ends up selected, else a caret follows it.
    bool replaceEach(EditKind kind, bool select, const std::function<std::string(size_t)>& textFor);
    // Types a text at every selection.
    void insert(std::string_view text);
    // Asks for completions after typed text, or closes the list.
    void afterTyping(std::string_view text);
    // Undoes (or redoes) the buffer's last step; a step this editor made
    // brings back its selections.
    bool undo(bool redo);

    // Runs an editing operation against a current view: catches up, runs it,
    // and runs it again while it found the buffer changed underneath.
    template <class F>
    auto retry(F&& op) {
        for (;;) {
            sync();
            stale = false;
            auto result = op();
            if (!stale) return result;
        }
    }

private:
    void mapThrough(const std::vector<AppliedChange>& changes);

public:
    // Replaces the selections: a list that differs is pushed on the
    // selection undo stack first; a level above none raises the pending reveal.
    void setSels(std::vector<Sel> next, Reveal revealLevel);
    // `checkSels` over the selections and the synced text.
    Result<void> checkSels() const;

    // Catches up with the buffer: replays the changes logged since the synced
    // version (or one line diff when the log no longer reaches back) through
    // every kept position, then takes the buffer's text and version.
    void sync();

    // The indentation detected from the first 64 KiB of the buffer's text;
    // cached, so ordinary edits do not detect again.
    Indentation detectIndent();
    // Columns per tab stop, 1 to 16: the option, else a detected space width
    // when detecting, else the language's, else 4.
    int64_t tabSize();
    // Whether indentation uses tab characters.
    bool hardTabs();
    // The text of one indentation level.
    std::string indentUnit();

    // The lines the folds hide, sorted and merged; cached until `folds` change.
    const std::vector<LineSpan>& hiddenSpans();
    // Every hidden line: folded ones and those others hide, sorted and
    // merged, named by `hiddenVersion` until they change. Valid until the
    // next call or a change of the folds, the comparison's collapsed runs or
    // the replacements.
    const std::vector<LineSpan>& hiddenLines();
    // Removes every fold that hides the line.
    void unfoldLine(int64_t line);

    // Geometry through the layout, with the current hidden lines and host
    // blocks; a block standing in for replaced lines takes their caret and
    // the points over it, and is a row of its own to vertical motion.
    const Heights& lineHeights();
    int64_t offsetAt(float x, double y);
    CaretBox caretRect(int64_t offset);
    VerticalTarget verticalMove(int64_t offset, int64_t rows, float goal);
    // The largest vertical scroll, never below 0.
    double scrollMax();
    // Scrolls to y within [0, scrollMax] and anchors the line there; a move
    // cancels a pending reveal.
    void setScroll(double y);
    // Puts `scroll.y` back at the anchor after line heights changed, clamped;
    // the anchor and a pending reveal stay.
    void restoreScroll();
    // Carries out a pending reveal of the primary caret when the view has a
    // height.
    void doReveal();
    // The content y of the line's top, with the current hidden lines.
    double lineTop(int64_t line);

    // The extra word characters of the buffer's language; empty without one.
    std::string wordChars() const;
    // Steps back from the offset over word characters.
    int64_t wordStartBefore(int64_t offset) const;

    // The texts of the non-empty selections in order, joined with "\n".
    std::string selectedText() const;

    // The completion menu is open with a match; closes it first when the
    // primary selection left the caret it was filtered at.
    bool completing();
    // Refilters an open list, or asks the host for completions at the caret.
    bool requestCompletions(bool explicitly);
    // Shows the host's answer; a start after the caret is not used.
    void showCompletions(int64_t start, std::vector<Completion> items);
    // Replaces the typed prefix at every selection with the chosen item.
    bool acceptCompletion();

    // Gathers the diagnostics over the offset and asks the host once per
    // offset; whether there is a host or a diagnostic.
    bool requestHover(int64_t offset);

    // Replaces the host's inlays (offsets clamped to the text); the ghost
    // suggestion stays.
    void setInlays(const std::vector<Inlay>& list);
    // Replaces the host's line styles; lines whose style changed lose their
    // layout.
    void setLineStyles(std::vector<LineStyle> list);

    // A ghost suggestion at the offset; an empty text removes it.
    void setSuggestion(int64_t offset, std::string text);
    // Inserts the suggestion when it stands at the only caret.
    bool acceptSuggestion();

    // A host popup at the offset (clamped to the text), replacing an open one.
    void showPopup(int64_t offset,
                   std::function<void(platform::ui::Context&, platform::ui::El)> build);
    void closePopup();
    bool popupShown() const { return popup.shown; }

private:
    // The layout's geometry with the editor's line count and hidden lines.
    ViewServices& layoutNow();
};

}  // namespace tolva::editor
