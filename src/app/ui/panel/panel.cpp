/*
 * Holds one panel per window and runs it from opening to closing. Opening stores it, `refresh`
 * lists rows and settles the selection, moving previews, and a pick or a cancel takes the panel
 * out of the window before its callbacks run. A document changed by previews is restored in two
 * steps: closing puts its selections back and parks the peek in `WindowPanel::scroll`, which
 * `scrollBack` later uses up.
 */
#include "app/ui/panel/panel.h"

#include <algorithm>
#include <utility>

#include "app/model/workspace/window_parts.h"

namespace tolva::app::panel {
namespace {

bool sameSels(const std::vector<editor::Selection>& a, const std::vector<editor::Selection>& b) {
    return std::ranges::equal(a, b, [](const editor::Selection& x, const editor::Selection& y) {
        return x.Anchor == y.Anchor && x.Head == y.Head;
    });
}

// Puts the peeked document's selections back at once and its scroll offset
// on the next frame.
void putBack(WindowPanel& w, Panel& p) {
    if (!p.peek) return;
    if (auto d = p.peek->d.lock()) d->state.SetSelections(p.peek->sels);
    // The whole peek is handed on, since `scrollBack` compares its selections before it scrolls.
    w.scroll = std::move(p.peek);
    p.peek.reset();
}

int clampIndex(int i, std::size_t n) {
    // The upper bound is held at 0 for an empty listing, as clamp needs low <= high: i = 5 gives 2
    // for n = 3 and 0 for n = 0.
    return std::clamp(i, 0, std::max(int(n) - 1, 0));
}

}  // namespace

Peek peekOf(Doc& d) {
    return {d.weak_from_this(), d.state.Selections(), d.state.ScrollY()};
}

const Item* Panel::selected() const {
    if (!shown || sel < 0 || sel >= int(shown->size())) return nullptr;
    return &(*shown)[std::size_t(sel)];
}

void Panel::refresh() {
    if (!stale && listed == query) return;
    Rows old = std::move(shown);
    const bool changed = listed != query;
    const int oldSel = sel;
    shown = list ? list(query) : std::nullopt;
    listed = query;
    stale = false;
    const std::size_t n = shown ? shown->size() : 0;
    // Also taken when the last listing returned none, so `start` still applies once rows arrive.
    if (!old) {
        sel = clampIndex(start, n);
    } else if (changed) {
        sel = 0;
        if (!query.empty() && n > 0) preview();
    } else {
        // The same query listed again follows the row by label and detail, not by index: with
        // "c|3" selected at 2, new rows "x|0", "c|3" give 1. A row that is gone gives 0.
        if (oldSel >= 0 && oldSel < int(old->size())) {
            const Item& was = (*old)[std::size_t(oldSel)];
            const auto same = std::ranges::find_if(*shown, [&](const Item& i) {
                return i.label == was.label && i.detail == was.detail;
            });
            sel = same == shown->end() ? 0 : int(same - shown->begin());
        }
        sel = clampIndex(sel, n);
    }
    reveal = true;
}

void Panel::preview() {
    const Item* row = selected();
    if (row && row->preview) {
        // Copied: a preview may list again.
        auto run = row->preview;
        run();
    }
}

WindowPanel& windowPanel(const App& a) {
    std::shared_ptr<WindowPanel>& panel = a.parts->panel;
    if (!panel) panel = std::make_shared<WindowPanel>();
    return *panel;
}

std::shared_ptr<Panel> openPanel(App& a, Panel p) {
    p.key = platform::ui::nextKeyNumber();
    auto stored = std::make_shared<Panel>(std::move(p));
    windowPanel(a).panel = stored;
    return stored;
}

std::shared_ptr<Panel> openPrompt(App& a, std::string prompt, std::string initial,
                                  std::function<void(std::string_view text)> submit) {
    Panel p;
    p.prompt = std::move(prompt);
    p.query = std::move(initial);
    p.submit = std::move(submit);
    p.stale = true;
    return openPanel(a, std::move(p));
}

bool panelOpen(const App& a) {
    return windowPanel(a).panel != nullptr;
}

bool isOpen(const App& a, const Panel* p) {
    return p != nullptr && windowPanel(a).panel.get() == p;
}

void markStale(App& a) {
    if (const auto& p = windowPanel(a).panel) p->stale = true;
}

void keepPeek(App& a, Doc& d) {
    const auto& p = windowPanel(a).panel;
    if (p && !p->peek) p->peek = peekOf(d);
}

void movePanel(App& a, int step) {
    // A copy, so that the panel outlives a preview that replaces it.
    const auto p = windowPanel(a).panel;
    if (!p || !p->shown || p->shown->empty()) return;
    const int n = int(p->shown->size());
    // The second modulo keeps a negative step in range: from 0 with n = 3, step -1 gives (-1 + 3)
    // % 3 = 2.
    p->sel = ((p->sel + step) % n + n) % n;
    p->reveal = true;
    p->preview();
}

void pickPanel(App& a) {
    WindowPanel& w = windowPanel(a);
    const auto p = w.panel;
    if (!p || p->loading) return;
    // Cleared first, so the action may open another panel.
    w.panel.reset();
    // Before the action, so that a selection made by the pick is the one that stays.
    putBack(w, *p);
    if (p->submit) {
        p->submit(p->query);
        return;
    }
    if (const Item* row = p->selected(); row && row->pick) {
        row->pick();
        return;
    }
    if (p->cancel) p->cancel();
}

void cancelPanel(App& a) {
    WindowPanel& w = windowPanel(a);
    const auto p = std::move(w.panel);
    if (!p) return;
    putBack(w, *p);
    if (p->cancel) p->cancel();
}

void scrollBack(App& a) {
    WindowPanel& w = windowPanel(a);
    if (!w.scroll) return;
    const Peek peek = std::move(*w.scroll);
    w.scroll.reset();
    const auto d = peek.d.lock();
    // Selections that differ from the peek mean something moved the caret since, and the old
    // offset would scroll away from it.
    if (d && sameSels(d->state.Selections(), peek.sels)) d->state.SetScrollY(peek.y);
}

}  // namespace tolva::app::panel
