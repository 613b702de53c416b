/*
 * Brings the comparison up to date on demand and carries out what the host asks of it. ensure
 * fills in missing buffers, matches the model to them and moves the revealed spans along with
 * edits of the old text. editorOf runs ensure, then creates or rebinds one side's editor; index 0
 * is the old side and 1 the new. Caret, search and command operations go through the editor of the
 * active side, while hunk operations go to the shared model.
 */
#include "editor/diffview/diff_state.h"

#include <algorithm>

#include "editor/diffview/diff_decor.h"
#include "editor/diffview/git_diff.h"
#include "platform/ui/palette.h"

namespace tolva::editor {

namespace {

// The line an old line becomes through one logged batch of changes.
int64_t mapLine(const std::vector<AppliedChange>& changes, int64_t line) {
    int64_t shift = 0;
    for (const AppliedChange& c : changes) {
        if (c.oldLine > line) break;
        if (c.oldEndLine < line) {
            shift = c.newEndLine - c.oldEndLine;
            continue;
        }
        // Tested before the start line, because a change within one line has the same start and
        // end.
        if (line == c.oldEndLine && c.keepsEndLine) return c.newEndLine;
        if (line == c.oldLine) return c.newLine;
        return std::min(line + (c.newLine - c.oldLine), c.newEndLine);
    }
    return line + shift;
}

int digitsOf(int64_t n) {
    int d = 1;
    for (; n >= 10; n /= 10)
        d++;
    return d;
}

}  // namespace

DiffState::DiffState() = default;
DiffState::~DiffState() = default;

void DiffState::ensure() {
    if (endMark.empty()) endMark = "  " + Texts{}.NoNewlineAtEnd();
    if (!Old) Old = NewBuffer("");
    if (!New) New = NewBuffer("");
    // The host may assign other buffers at any time; the patch's line tables then no longer fit,
    // and clearing `prepared` drops the layout made with them.
    if (partial && (partial->oldBuf != Old || partial->newBuf != New)) {
        partial.reset();
        prepared = {};
    }
    const LineMode mode = Editable ? LineMode::Plain : LineMode::WithEnds;
    if (model->oldBuffer != Old || model->newBuffer != New || model->mode != mode)
        model->reset(Old, New, mode);
    model->update();

    // The revealed spans name old lines: they follow the old text's edits.
    const uint64_t now = Old->Version();
    // The buffer is compared before the version, since version numbers of two buffers say nothing
    // about each other.
    if (revealedOf != Old) {
        revealed.clear();
        revealedOf = Old;
        revealedVer = now;
        expandV++;
    } else if (now != revealedVer) {
        const ChangesSince log = Old->changesSince(revealedVer);
        // Without a complete log the spans cannot be mapped, and stale ones would reveal the wrong
        // lines.
        if (!log.ok) {
            revealed.clear();
        } else {
            for (const ChangeList& batch : log.changes) {
                if (!batch) continue;
                for (LineSpan& s : revealed) {
                    s.from = mapLine(*batch, s.from);
                    s.to = std::max(mapLine(*batch, s.to), s.from);
                }
            }
            // An edit that deletes lines can make two spans meet or overlap.
            revealed = mergeSpans(std::move(revealed));
        }
        revealedVer = now;
        expandV++;
    }
}

Options DiffState::sideOptions(bool old) const {
    Options o;
    o.whitespace = Whitespace::never;
    o.autoClose = true;
    o.indentGuides = false;
    o.folding = false;
    o.activeLine = false;
    o.readOnly = old || !Editable;
    o.font = Font;
    o.lineHeight = LineHeight;
    o.tabSize = TabSize;
    o.wrap = Wrap;
    o.theme = Colors;
    o.bindings = Bindings;
    o.fitContent = FitContent;
    o.scrollPastEnd = ScrollPastEnd && !FitContent;
    o.keepScrollbars = KeepScrollbars;
    o.hideScrollbars = NoScrollbars;
    o.renderFindBar = RenderFindBar;
    o.renderGoToLine = RenderGoToLine;
    o.scrollMargin = 3;
    o.signs = Indicators == DiffIndicators::signs;
    if (NoLineNumbers) o.lineNumbers = LineNumbers::none;
    // Both gutters are sized for the longer text, so they reserve the same digits: 1200 lines
    // against 80 give 4 on each side, and short texts get 3.
    const int64_t most =
        std::max(Old ? Old->LineCount() : int64_t(1), New ? New->LineCount() : int64_t(1));
    o.minDigits = std::max(3, digitsOf(most));
    return o;
}

Editor& DiffState::editorOf(DiffSide side) {
    ensure();
    const size_t i = side == DiffSide::oldSide ? 0 : 1;
    if (!eds[i]) eds[i] = std::make_unique<Editor>();
    Editor& e = *eds[i];
    const std::shared_ptr<Buffer>& buf = i == 0 ? Old : New;
    if (!sides[i]) sides[i] = std::make_shared<DiffDecor>();
    sides[i]->bind(*this, i == 0, i == 1 && unified());
    // An editor without selections has not been initialised yet; one on another buffer must start
    // over.
    if (e.view.buf != buf || e.sels.empty()) {
        Options o = sideOptions(i == 0);
        o.decor = sides[i];
        e.init(buf, platform::ui::defaultTheme(false), std::move(o));
    }
    // The side's hunk commands act on the comparison.
    if (!e.gitDiff || !e.gitDiff->onComparison()) {
        e.gitDiff = std::make_shared<GitDiff>(e);
        e.gitDiff->useComparison(model, i == 0);
        e.hooks = e.gitDiff;
    }
    e.sync();
    return e;
}

ViewState& DiffState::oldLines() {
    if (unified()) {
        if (!oldView) oldView = std::make_unique<ViewState>();
        return *oldView;
    }
    return editorOf(DiffSide::oldSide).view;
}

std::vector<DiffHunk> DiffState::Hunks() {
    ensure();
    std::vector<DiffHunk> out;
    out.reserve(model->hunks.size());
    for (const diff::Hunk& h : model->hunks)
        out.push_back({h.A0, h.A1, h.B0, h.B1});
    return out;
}

// Ranges are half-open, so a replaced line counts once on each side: {1,2,1,2} adds 1 to both
// sums.
std::pair<int64_t, int64_t> DiffState::Stats() {
    ensure();
    int64_t added = 0, removed = 0;
    for (const diff::Hunk& h : model->hunks) {
        added += h.B1 - h.B0;
        removed += h.A1 - h.A0;
    }
    return {added, removed};
}

bool DiffState::Comparing() {
    ensure();
    return model->comparing();
}

void DiffState::Revert(int64_t index) {
    ensure();
    model->revert(index);
}

void DiffState::Accept(int64_t index) {
    ensure();
    model->accept(index);
}

void DiffState::ExpandAll() {
    ensure();
    ExpandUnchanged = true;
}

// Clears the single revealed spans as well as the flag; the new expandV keeps the last layout from
// being taken as current.
void DiffState::CollapseAll() {
    ExpandUnchanged = false;
    revealed.clear();
    expandV++;
}

std::pair<DiffLineRange, bool> DiffState::SelectedLines() const {
    return {selected, hasSel};
}

void DiffState::SetSelectedLines(DiffLineRange range, bool has) {
    if (range.Start > range.End) std::swap(range.Start, range.End);
    selected = range;
    hasSel = has;
    selAnchor = range.Start;
}

bool DiffState::DraggingLines() const {
    return std::ranges::any_of(eds, [](const std::unique_ptr<Editor>& e) {
        return e && e->gesture.active && e->gesture.drag;
    });
}

// Unified has no old pane to act on, so `oldActive` is ignored there but kept for a return to side
// by side.
DiffSide DiffState::ActiveSide() const {
    return !unified() && oldActive ? DiffSide::oldSide : DiffSide::newSide;
}

void DiffState::GoToHunk(int64_t index) {
    ensure();
    if (index < 0 || index >= int64_t(model->hunks.size())) return;
    // Copied, because editorOf runs ensure again and that may change the model's list.
    const diff::Hunk h = model->hunks[size_t(index)];
    const DiffSide side = ActiveSide();
    Editor& e = editorOf(side);
    const rope::Text& text = e.view.text;
    // Lines added at the very end have an old start one past the last line: with 5 old lines, 5
    // becomes 4.
    const int64_t line =
        std::clamp<int64_t>(side == DiffSide::oldSide ? h.A0 : h.B0, 0, text.LineCount() - 1);
    const int64_t at = text.LineStart(line);
    e.setSels({Sel{at, at, -1, e.nextID++}}, Reveal::centre);
}

void DiffState::Focus() {
    editorOf(ActiveSide()).refocus = true;
}

double DiffState::ScrollY() {
    return editorOf(DiffSide::newSide).scroll.y;
}

void DiffState::SetScrollY(double y) {
    Editor& n = editorOf(DiffSide::newSide);
    Editor& o = editorOf(DiffSide::oldSide);
    // A pending reveal in either editor could otherwise scroll away from `y` later.
    n.reveal.level = Reveal::none;
    o.reveal.level = Reveal::none;
    if (unified() || FitContent || scroll->members.empty())
        n.setScroll(y);
    else
        scroll->set(y);
}

double DiffState::ViewportHeight() {
    return editorOf(DiffSide::newSide).frame.viewH;
}

bool DiffState::Run(Command c) {
    Editor& e = editorOf(ActiveSide());
    return e.retry([&] { return runCommand(e, c); });
}

void DiffState::Find(const std::string& query) {
    Editor& e = editorOf(ActiveSide());
    e.find.open = true;
    e.find.query = query;
    // Matches found for the former query must not be stepped through.
    e.find.stale = true;
    e.retry([&] { return e.find.step(e, 1); });
}

int64_t DiffState::Cursor() {
    return editorOf(ActiveSide()).primary().head;
}

Pos DiffState::CursorPos() {
    Editor& e = editorOf(ActiveSide());
    const rope::Text& t = e.view.text;
    const int64_t at = std::clamp<int64_t>(e.primary().head, 0, t.Len());
    const int64_t line = t.LineOf(at);
    return {line, at - t.LineStart(line)};
}

std::pair<int64_t, bool> DiffState::CurrentHunk() {
    const DiffSide side = ActiveSide();
    const Pos at = CursorPos();
    const bool old = side == DiffSide::oldSide;
    if (const int64_t i = model->hunkAt(at.Line, old); i >= 0) return {i, true};
    int64_t last = -1;
    for (size_t i = 0; i < model->hunks.size(); i++)
        if ((old ? model->hunks[i].A0 : model->hunks[i].B0) <= at.Line) last = int64_t(i);
    return {last, false};
}

}  // namespace tolva::editor
