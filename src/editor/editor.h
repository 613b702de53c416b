#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "editor/brackets.h"
#include "editor/buffer.h"
#include "editor/clipboard.h"
#include "editor/diffside.h"
#include "editor/finder.h"
#include "editor/gotoline.h"
#include "editor/indentation.h"
#include "editor/replacements.h"
#include "editor/selection.h"
#include "editor/spans.h"
#include "editor/view_services.h"
#include "rope/text.h"

namespace tolva::editor {

// The resolved options the editing operations read.
struct options {
    bool readOnly = false;
    bool autoClose = true;
    bool folding = true;
    bool fitContent = false;
    int tabSize = 0;
    // 0 the language's default, 1 spaces, 2 tabs, 3 detected from the text.
    int indent = 0;
    int wrapColumn = 0;
    // 0 bar, 1 block, 2 underline, 3 none.
    int cursorShape = 0;
    int scrollMargin = 3;
    // The comparison side the editor shows, when it is one.
    std::shared_ptr<diffSide> decor;
};

// The text and version the editor last synced with its buffer.
struct viewState {
    std::shared_ptr<Buffer> buf;
    rope::Text text;
    uint64_t version = 0;
    float lineHeight = 0;
    float charWidth = 0;
    bool wrap = false;
    // The line layout; a fixed one until a window lays the editor out.
    std::shared_ptr<const viewServices> layout = std::make_shared<fixedLayout>();

    // The highlighter the view reads tokens from; `hlGen` counts switches.
    std::shared_ptr<Highlighter> hl;
    int hlGen = 0;
    std::vector<Token> tokScratch;

    // Host replacements: sorted, disjoint, within the text; the scratch lists
    // are swapped in on every change. `replCross`: may span several lines.
    std::vector<Replacement> repls, replScratch;
    std::vector<bool> replCross, crossScratch;
    std::vector<lineSpan> replHidden;
    bool replHiddenOK = false;
    int contents = 0;  // replacements with Content
    uint64_t replVersion = 0;
};

// A closing text the editor inserted itself, which typing it steps over.
struct autoclose {
    int64_t sel = 0;  // id of the selection that caused it
    int64_t at = 0;
    std::string close;
};

// The private state of one code editor, touched only on the UI thread.
class editor {
public:
    // The newest selection lists kept for selection undo.
    static constexpr size_t kMaxSelUndo = 1024;

    viewState view;
    options o;

    // Selections: sorted and disjoint, never empty; the greatest id is primary.
    std::vector<sel> sels{sel{}};
    int64_t nextID = 1;
    std::vector<std::vector<sel>> selUndo, selRedo;
    std::vector<int64_t> addStack;
    int addDir = 0;
    // Selections as they were before each growth step, newest last.
    std::vector<sel> larged;
    bool wholeWord = false;

    // Editing.
    std::vector<autoclose> autoclosed;
    std::string suggestion;
    bool stale = false;
    std::vector<std::pair<int64_t, int64_t>> marked;
    bool markedActive = false;
    // The detected indentation, valid while `indentKnown` and the buffer, its
    // count of whole-text replacements and its language are unchanged.
    Indentation indent;
    uint64_t indentSets = 0;
    std::weak_ptr<Buffer> indentBuf;
    const Language* indentLang = nullptr;
    bool indentKnown = false;

    goToLine goTo;
    // The folds, in the order added; the folding operations change them.
    std::vector<fold> folds;
    // The folds `foldHidden` was computed from.
    std::vector<fold> foldSnapshot;
    std::vector<lineSpan> foldHidden;
    std::vector<lineSpan> hiddenScratch;

    // Bracket matching: the last pair found around a caret.
    bracketCache brackets;

    // Find and replace: the query, options and matches; `sync` keeps the
    // matches across edits or marks them stale.
    finder find;

    // Geometry and scrolling.
    double scrollY = 0;
    float scrollX = 0;
    // Pending caret reveal: 0 none, 1 keep in view, 2 centre, 3 at the top margin.
    uint8_t reveal = 0;
    int64_t revealAt = -1;
    int64_t revealed = -1;

    // The window's services: the system clipboard.
    uiServices services;

    bool focused = false;
    bool needsBuild = false;
    bool refocus = false;
    bool blinkAgain = false;

    const sel& primary() const { return sels[primaryIndex(sels)]; }

    // Maps an offset of the text before a batch into the text after it; the
    // flag puts an offset at an insertion point behind the inserted text.
    using offsetMap = std::function<int64_t(int64_t, bool)>;
    // Computes where the selections go after a batch; none keeps them where
    // the catch-up mapped them.
    using selPlacer = std::function<std::optional<std::vector<sel>>(const offsetMap&)>;
    // Ending codes per edit, from the buffer's current record.
    using endsFor = std::function<std::vector<std::string>(const lineEnds&)>;

    // The one edit path: applies a batch built against `view.text` as one
    // undo step. A buffer that moved on since the last `sync` refuses it and
    // sets `stale`. A batch that changes nothing still places selections.
    bool applyEnds(std::vector<Edit> batch, editKind kind, const selPlacer& place = {}) {
        return applyEnds(std::move(batch), endsFor{}, kind, place);
    }
    // The same with the ending codes of each edit: one per break its text
    // holds, plus optionally one for the break after the edited range. Without
    // it the buffer picks the codes of new breaks itself.
    bool applyEnds(std::vector<Edit> batch, const endsFor& ends, editKind kind,
                   const selPlacer& place = {});
    // One replacement per selection, in selection order; with `select` each
    // inserted text ends up selected, else a caret follows it.
    bool replaceEach(editKind kind, bool select, const std::function<std::string(size_t)>& textFor);
    // Types a text at every selection.
    void insert(std::string_view text);
    // Undoes (or redoes) the buffer's last step; a step this editor made
    // brings back its selections.
    bool undo(bool redo);

private:
    void mapThrough(const std::vector<change>& changes);

public:
    // Replaces the selections: a list that differs is pushed on the
    // selection undo stack first; a non-zero level raises the pending reveal.
    void setSels(std::vector<sel> next, uint8_t revealLevel);

    // Catches up with the buffer: replays the changes logged since the synced
    // version (or one line diff when the log no longer reaches back) through
    // every kept position, then takes the buffer's text and version.
    void sync();

    // The indentation detected from the first 64 KiB of the buffer's text;
    // cached, so ordinary edits do not detect again.
    Indentation detectIndent();
    // Columns per tab stop, at least 1: the option, else a detected space
    // width when detecting, else the language's, else 4.
    int64_t tabSize();
    // Whether indentation uses tab characters.
    bool hardTabs();
    // The text of one indentation level.
    std::string indentUnit();

    // The lines the folds hide, sorted and merged; cached until `folds` change.
    const std::vector<lineSpan>& hiddenSpans();
    // Every hidden line: folded ones and those others hide. Valid until the
    // next call.
    const std::vector<lineSpan>& hiddenLines();

    // The extra word characters of the buffer's language; empty without one.
    std::string wordChars() const;

    // The texts of the non-empty selections in order, joined with "\n".
    std::string selectedText() const;
};

}  // namespace tolva::editor
