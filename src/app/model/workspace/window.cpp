/*
 * Makes windows and keeps track of which document each one shows. `show` sets the active tab, the
 * focus index and `focused` together and updates `mru`; `syncFocus` works the other way, deriving
 * index and `mru` from `focused`. A group's placeholder stays outside its tabs until `adopt` turns
 * it into one.
 */
#include "app/model/workspace/window.h"

#include <algorithm>

#include "app/model/settings/settings.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/window_parts.h"
#include "base/assert.h"

namespace tolva::app {

App::App() : parts(std::make_shared<WindowParts>()) {}

std::shared_ptr<App> Tolva::newWindow() {
    auto w = std::make_shared<App>();
    w->tolva = weak_from_this();
    w->svc = svc;
    w->set = set;
    w->layout = &layouts().front();
    w->groups.push_back(newGroup());
    w->focus = 0;
    if (set && set->SideBar) w->side = SidePanel::files;
    // The slot sees a window that has its first group and side panel but is not yet in `wins`.
    if (slots.windowMade) slots.windowMade(*w);
    wins.push_back(w);
    // A later window does not take over `last` here; `at` falls back on it when no window matches.
    if (last.expired()) last = w;
    return w;
}

std::shared_ptr<App> Tolva::at(const NativeWindow* win) const {
    if (win != nullptr) {
        for (const auto& w : wins) {
            if (w->win.get() == win) return w;
        }
    }
    return last.lock();
}

const ModelSlots& App::slots() const {
    // Static, so the returned reference stays valid after the application has gone.
    static const ModelSlots none;
    auto t = tolva.lock();
    return t ? t->slots : none;
}

Services& App::services() const {
    TOLVA_ASSERT(svc);
    return *svc;
}

Services& Tolva::services() const {
    TOLVA_ASSERT(svc);
    return *svc;
}

std::shared_ptr<Doc> App::current() const {
    if (focus < 0 || focus >= int(groups.size())) return nullptr;
    return groups[size_t(focus)]->activeDoc();
}

std::vector<std::shared_ptr<Doc>> App::allDocs() const {
    std::vector<std::shared_ptr<Doc>> all;
    for (const auto& g : groups)
        all.insert(all.end(), g->docs.begin(), g->docs.end());
    return all;
}

int App::groupIndex(const Group* g) const {
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].get() == g) return int(i);
    }
    return -1;
}

std::shared_ptr<Group> App::groupOf(const Doc* d) const {
    for (const auto& g : groups) {
        if (g->indexOf(d) >= 0) return g;
    }
    return nullptr;
}

void App::show(const std::shared_ptr<Doc>& d) {
    for (size_t i = 0; i < groups.size(); ++i) {
        int at = groups[i]->indexOf(d.get());
        if (at < 0) continue;
        groups[i]->active = at;
        focus = int(i);
        focused = {groups[i], d};
        // Stepping through a cycle shows documents without reordering `mru`; the order changes
        // once the cycle is over.
        if (!cycle) touch(d);
        return;
    }
}

void App::focusGroup(int i) {
    if (i < 0 || i >= int(groups.size())) return;
    const auto& g = groups[size_t(i)];
    if (auto d = g->activeDoc()) {
        show(d);
        return;
    }
    // Made once and reused on later visits. It is not in `docs`, so `current` still returns none
    // for this group.
    if (!g->blank) {
        g->blank = newDoc("", "");
        g->blank->state.NoFolding = true;
    }
    focus = i;
    focused = {g, g->blank};
}

void App::touch(const std::shared_ptr<Doc>& d) {
    std::erase(mru, d);
    mru.insert(mru.begin(), d);
}

void App::syncFocus(bool keepCycle) {
    // Committing comes first because the touch below is skipped while a cycle runs.
    if (cycle && !keepCycle) commitCycle();
    if (!focused.doc) return;
    int at = groupIndex(focused.group.get());
    if (at >= 0) focus = at;
    bool placeholder = focused.group && focused.group->blank == focused.doc;
    if (!cycle && !placeholder && (mru.empty() || mru.front() != focused.doc)) touch(focused.doc);
    // Other kinds still count as recently used, so `focused` is emptied only after the touch.
    if (focused.doc->kind != DocKind::text && focused.doc->kind != DocKind::results) focused = {};
}

void App::adopt(Group& g) {
    if (!g.blank || g.blank->state.Document->Version() == 0) return;
    auto d = std::move(g.blank);
    // With `blank` empty, `syncFocus` no longer takes the document for a placeholder, and the
    // group can get a new one later.
    g.blank = nullptr;
    d->state.NoFolding = false;
    g.docs.push_back(d);
    show(d);
}

}  // namespace tolva::app
