/*
 * Lets the host scroll, measure and decorate the view. The non-const methods call ensure() first,
 * so they work on an editor that is in step with Document. The const ones cannot do that: they
 * report what the editor last held, or zeros and empty lists when there is none yet.
 */
#include <algorithm>

#include "editor/editor.h"
#include "editor/state.h"

namespace tolva::editor {

void State::ScrollTo(int64_t line) {
    ensure();
    // Drops a reveal left by an earlier call such as GoTo, which could otherwise move the view
    // away again.
    editor->reveal.level = Reveal::none;
    editor->setScroll(editor->lineTop(line));
}

double State::ScrollY() const {
    return editor ? editor->scroll.y : 0;
}

void State::SetScrollY(double y) {
    ensure();
    editor->reveal.level = Reveal::none;
    editor->setScroll(y);
}

double State::ViewportHeight() const {
    return editor ? editor->frame.viewH : 0;
}

double State::LineTop(int64_t line) {
    ensure();
    return editor->lineTop(line);
}

float State::TextX() const {
    return editor ? editor->frame.textX : 0;
}

float State::ScrollX() const {
    return editor ? editor->scroll.x : 0;
}

std::pair<platform::ui::Rect, bool> State::Rect(int64_t offset) {
    ensure();
    const CaretBox box = editor->caretRect(std::clamp<int64_t>(offset, 0, editor->view.text.Len()));
    if (!box.present) return {{}, false};
    // Subtracted before narrowing to float, so a caret far down a long text keeps its precision.
    const auto y = static_cast<float>(box.y - editor->scroll.y);
    return {{box.x + editor->frame.textX - editor->scroll.x, y, box.width, box.height}, true};
}

bool State::Focused() const {
    return editor && editor->focused;
}

std::pair<int64_t, int64_t> State::VisibleLines() const {
    return editor ? editor->shown.lines : std::pair<int64_t, int64_t>{0, 0};
}

void State::SetDiagnostics(uint64_t version, std::vector<Diagnostic> list) {
    ensure();
    Editor& e = *editor;
    // The list was made for the given version, so its ranges are carried through the edits logged
    // since then. If the log cannot supply them, the list is dropped and the former diagnostics
    // stay.
    if (version != e.view.version) {
        const EntriesSince since = e.view.buf->entriesSince(version);
        if (!since.ok) return;
        for (const LogEntry& entry : since.entries) {
            // Stop at the text the editor holds: later edits reach it by sync.
            if (entry.version > e.view.version) break;
            if (entry.changes) moveDiagnostics(list, *entry.changes);
        }
    }
    const int64_t length = e.view.text.Len();
    for (Diagnostic& d : list) {
        // Start is clamped first because it is the lower bound for End: with a length of 10, the
        // range 12 to 5 becomes 10 to 10.
        d.Start = std::clamp<int64_t>(d.Start, 0, length);
        d.End = std::clamp<int64_t>(d.End, d.Start, length);
    }
    // Diagnostics with the same start keep the host's order.
    std::ranges::stable_sort(list, {}, &Diagnostic::Start);
    e.diags = std::move(list);
    e.needsBuild = true;
}

std::vector<Diagnostic> State::Diagnostics() const {
    return editor ? editor->diags : std::vector<Diagnostic>{};
}

void State::ShowCompletions(int64_t offset, std::vector<Completion> items) {
    ensure();
    editor->showCompletions(offset, std::move(items));
}

void State::ShowHover(int64_t start, int64_t end, std::string text,
                      std::function<void(platform::ui::Context&, platform::ui::El)> content) {
    ensure();
    Editor& e = *editor;
    const int64_t length = e.view.text.Len();
    start = std::clamp<int64_t>(start, 0, length);
    end = std::clamp<int64_t>(end, start, length);
    HoverState& h = e.hover;
    h.shown = true;
    h.start = start;
    h.end = end;
    h.text = std::move(text);
    h.build = std::move(content);
    // Diagnostics already gathered for this hover are kept.
    if (h.diags.empty()) {
        for (const Diagnostic& d : e.diags) {
            // The end counts as inside, and an empty range is widened by one: a diagnostic from 5
            // to 5 matches a start of 5 or 6.
            if (d.Start <= start && start <= std::max(d.End, d.Start + 1)) h.diags.push_back(d);
        }
    }
    e.needsBuild = true;
}

void State::SetInlays(const std::vector<Inlay>& list) {
    ensure();
    editor->setInlays(list);
}

void State::SetReplacements(std::vector<Replacement> list) {
    ensure();
    setReplacements(*editor, std::move(list));
}

void State::SetBlocks(const std::vector<Block>& list) {
    ensure();
    setBlocks(*editor, list);
}

void State::SetLineStyles(std::vector<LineStyle> list) {
    ensure();
    editor->setLineStyles(std::move(list));
}

void State::SetSuggestion(int64_t offset, std::string text) {
    ensure();
    editor->setSuggestion(std::clamp<int64_t>(offset, 0, editor->view.text.Len()), std::move(text));
}

std::vector<Replacement> State::Replacements() const {
    return editor ? editor->view.repls : std::vector<Replacement>{};
}

std::vector<Block> State::Blocks() {
    ensure();
    std::vector<Block> out;
    out.reserve(editor->view.blocks.list.size());
    // Copies out just the host's part of each entry, so changing the result does not touch the
    // view.
    for (const AppBlock& b : editor->view.blocks.list)
        out.push_back(b.block);
    return out;
}

std::vector<LineStyle> State::LineStyles() {
    ensure();
    std::vector<LineStyle> out;
    out.reserve(editor->view.lineStyles.size());
    for (const AppLineStyle& s : editor->view.lineStyles)
        out.push_back(s.style);
    return out;
}

void State::ShowPopup(int64_t offset,
                      std::function<void(platform::ui::Context&, platform::ui::El)> content) {
    ensure();
    editor->showPopup(offset, std::move(content));
}

void State::ClosePopup() {
    ensure();
    editor->closePopup();
}

bool State::PopupShown() {
    ensure();
    return editor->popupShown();
}

}  // namespace tolva::editor
