/*
 * Finds or makes the effects' memory of a document. Pruning happens when an entry has to be made,
 * so repainting a known document costs one lookup.
 */
#include "app/ui/effects/doc_fx.h"

#include <algorithm>

#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window.h"

namespace tolva::app::effects {
namespace {

// Whether a group of `a` has `d` among its tabs or as its placeholder.
bool holds(const App& a, const Doc* d) {
    return std::ranges::any_of(a.groups, [d](const std::shared_ptr<Group>& g) {
        return g->blank.get() == d || g->indexOf(d) >= 0;
    });
}

}  // namespace

DocFx& WindowFx::of(const App& a, const Doc& d) {
    // The address alone is not enough: a new document may reuse a dead one's, whose weak pointer
    // then no longer locks.
    if (const auto it = docs_.find(&d); it != docs_.end() && it->second.doc.lock().get() == &d)
        return it->second.fx;
    prune(a);
    Entry& e = docs_[&d];
    e = Entry{d.weak_from_this(), {}};
    return e.fx;
}

void WindowFx::prune(const App& a) {
    std::erase_if(docs_, [&a](const auto& kv) {
        const std::shared_ptr<const Doc> d = kv.second.doc.lock();
        return !d || !holds(a, d.get());
    });
}

}  // namespace tolva::app::effects
