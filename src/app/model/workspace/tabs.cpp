/*
 * Moves tabs within a group, between groups and between windows. A move detaches the document,
 * inserts it at its new place and shows it there. Only when it leaves the window are `mru`, the
 * cycle and the jump list cleared of it as well.
 */
#include <algorithm>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window.h"

namespace tolva::app {

void App::forgetDoc(const std::shared_ptr<Doc>& d) {
    std::erase(mru, d);
    if (cycleFrom == d) cycleFrom = nullptr;
    if (cycle) {
        auto it = std::find(cycle->begin(), cycle->end(), d);
        if (it != cycle->end()) {
            int i = int(it - cycle->begin());
            cycle->erase(it);
            if (cycle->size() > 1) {
                // With `cycleAt` 2, removing row 0 gives 1, still the same document. Removing the
                // selected last row steps back to the new last one.
                if (i < cycleAt || cycleAt >= int(cycle->size()))
                    cycleAt = std::max(cycleAt - 1, 0);
            } else {
                clearCycle();
            }
        }
    }
    jumps.forget(d.get());
}

bool App::take(const std::shared_ptr<Doc>& d) {
    forgetDoc(d);
    return detach(d);
}

bool App::detach(const std::shared_ptr<Doc>& d) {
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        auto& g = *groups[gi];
        int at = g.indexOf(d.get());
        if (at < 0) continue;
        g.docs.erase(g.docs.begin() + at);
        // With `active` 2, removing tab 0 gives 1, the same document. Removing the only tab gives
        // -1, which stands for no active tab.
        if (at < g.active || g.active >= int(g.docs.size())) --g.active;
        if (focused.doc == d) {
            focused = {};
            if (int(gi) == focus) focusGroup(int(gi));
        }
        return true;
    }
    return false;
}

void App::selectTab(int i) {
    const auto& g = *groups[size_t(focus)];
    int n = int(g.docs.size());
    if (n == 0) return;
    // In C++ -4 % 3 is -1, so `n` is added before the second modulo: (3 - 1) % 3 selects tab 2.
    show(g.docs[size_t((n + i % n) % n)]);
}

void App::moveToGroup(int i) {
    auto d = current();
    if (!d || i < 0 || i >= int(groups.size()) || i == focus) return;
    // The document stays in this window, so its jumps and its place in `mru` are kept.
    detach(d);
    groups[size_t(i)]->docs.push_back(d);
    show(d);
}

void App::moveTab(const std::shared_ptr<Doc>& d, int g, int p) {
    auto t = tolva.lock();
    if (!t || g < 0 || g >= int(groups.size())) return;
    auto from = std::find_if(t->wins.begin(), t->wins.end(),
                             [&](const auto& w) { return w->groupOf(d.get()) != nullptr; });
    if (from == t->wins.end()) return;
    // A copy of the pointer, so the source window stays alive even if `wins` changes below.
    auto source = *from;
    if (source.get() == this) {
        detach(d);
    } else {
        source->take(d);
    }
    auto& docs = groups[size_t(g)]->docs;
    // Clamped after the detach, so p counts positions without `d`: of three tabs two are left, and
    // 99 becomes 2, the end.
    p = std::clamp(p, 0, int(docs.size()));
    docs.insert(docs.begin() + p, d);
    show(d);
    // A window left without documents closes, unless its terminals keep it
    // open with its placeholder.
    if (source.get() != this && source->allDocs().empty() && source->win &&
        !source->win->holdsTerminals())
        source->win->close();
}

std::shared_ptr<App> App::openWindow() {
    auto t = tolva.lock();
    if (!t) return nullptr;
    // From where this window is now, not where the session put it.
    const platform::ui::Rect at = win && win->liveBounds ? win->liveBounds() : bounds;
    auto w = t->newWindow();
    w->add("", "");
    w->bounds = {at.x + 24, at.y + 24, at.w, at.h};
    w->win = slots().makeWindow(*w, w->bounds);
    return w;
}

}  // namespace tolva::app
