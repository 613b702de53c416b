#include <algorithm>

#include "editor/editor.h"
#include "editor/state.h"

namespace tolva::editor {

void State::ScrollTo(int64_t line) {
    ensure();
    ed->reveal.level = Reveal::none;
    ed->setScroll(ed->lineTop(line));
}

double State::ScrollY() const {
    return ed ? ed->scroll.y : 0;
}

void State::SetScrollY(double y) {
    ensure();
    ed->reveal.level = Reveal::none;
    ed->setScroll(y);
}

double State::ViewportHeight() const {
    return ed ? ed->frame.viewH : 0;
}

double State::LineTop(int64_t line) {
    ensure();
    return ed->lineTop(line);
}

float State::TextX() const {
    return ed ? ed->frame.textX : 0;
}

float State::ScrollX() const {
    return ed ? ed->scroll.x : 0;
}

std::pair<platform::ui::Rect, bool> State::Rect(int64_t offset) {
    ensure();
    const CaretBox box = ed->caretRect(std::clamp<int64_t>(offset, 0, ed->view.text.Len()));
    if (!box.present) return {{}, false};
    const auto y = static_cast<float>(box.y - ed->scroll.y);
    return {{box.x + ed->frame.textX - ed->scroll.x, y, box.width, box.height}, true};
}

bool State::Focused() const {
    return ed && ed->focused;
}

std::pair<int64_t, int64_t> State::VisibleLines() const {
    return ed ? ed->shown.lines : std::pair<int64_t, int64_t>{0, 0};
}

void State::SetDiagnostics(uint64_t version, std::vector<Diagnostic> list) {
    ensure();
    Editor& e = *ed;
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
        d.Start = std::clamp<int64_t>(d.Start, 0, length);
        d.End = std::clamp<int64_t>(d.End, d.Start, length);
    }
    std::ranges::stable_sort(list, {}, &Diagnostic::Start);
    e.diags = std::move(list);
    e.needsBuild = true;
}

std::vector<Diagnostic> State::Diagnostics() const {
    return ed ? ed->diags : std::vector<Diagnostic>{};
}

void State::ShowCompletions(int64_t offset, std::vector<Completion> items) {
    ensure();
    ed->showCompletions(offset, std::move(items));
}

void State::ShowHover(int64_t start, int64_t end, std::string text,
                      std::function<void(platform::ui::Context&, platform::ui::El)> content) {
    ensure();
    Editor& e = *ed;
    const int64_t length = e.view.text.Len();
    start = std::clamp<int64_t>(start, 0, length);
    end = std::clamp<int64_t>(end, start, length);
    HoverState& h = e.hover;
    h.shown = true;
    h.start = start;
    h.end = end;
    h.text = std::move(text);
    h.build = std::move(content);
    if (h.diags.empty()) {
        for (const Diagnostic& d : e.diags) {
            if (d.Start <= start && start <= std::max(d.End, d.Start + 1)) h.diags.push_back(d);
        }
    }
    e.needsBuild = true;
}

void State::SetInlays(const std::vector<Inlay>& list) {
    ensure();
    ed->setInlays(list);
}

void State::SetReplacements(std::vector<Replacement> list) {
    ensure();
    setReplacements(*ed, std::move(list));
}

void State::SetBlocks(const std::vector<Block>& list) {
    ensure();
    setBlocks(*ed, list);
}

void State::SetLineStyles(std::vector<LineStyle> list) {
    ensure();
    ed->setLineStyles(std::move(list));
}

void State::SetSuggestion(int64_t offset, std::string text) {
    ensure();
    ed->setSuggestion(std::clamp<int64_t>(offset, 0, ed->view.text.Len()), std::move(text));
}

std::vector<Replacement> State::Replacements() const {
    return ed ? ed->view.repls : std::vector<Replacement>{};
}

std::vector<Block> State::Blocks() {
    ensure();
    std::vector<Block> out;
    out.reserve(ed->view.blocks.list.size());
    for (const AppBlock& b : ed->view.blocks.list)
        out.push_back(b.block);
    return out;
}

std::vector<LineStyle> State::LineStyles() {
    ensure();
    std::vector<LineStyle> out;
    out.reserve(ed->view.lineStyles.size());
    for (const AppLineStyle& s : ed->view.lineStyles)
        out.push_back(s.style);
    return out;
}

void State::ShowPopup(int64_t offset,
                      std::function<void(platform::ui::Context&, platform::ui::El)> content) {
    ensure();
    ed->showPopup(offset, std::move(content));
}

void State::ClosePopup() {
    ensure();
    ed->closePopup();
}

bool State::PopupShown() {
    ensure();
    return ed->popupShown();
}

}  // namespace tolva::editor
