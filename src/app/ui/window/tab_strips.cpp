/*
 * Keeps one strip state per group, found by the group's key, and caches each strip's folder labels
 * until its documents change. of() creates a missing strip, while find() only looks and may return
 * null.
 */
#include "app/ui/window/tab_strips.h"

#include <algorithm>

#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window.h"

namespace tolva::app::window {

const std::map<const Doc*, std::string>* TabStrip::tabDirs(const Group& g) {
    const auto& docs = g.docs;
    if (docs.size() < 2) {
        dirsCache_.clear();
        dirsDocs_.clear();
        dirsPaths_.clear();
        return nullptr;
    }
    bool same = dirsDocs_.size() == docs.size();
    for (size_t i = 0; same && i < docs.size(); ++i) {
        // Paths are compared too, since a document can keep its address while its path changes.
        same = dirsDocs_[i] == docs[i].get() && dirsPaths_[i] == docs[i]->path;
    }
    if (!same) {
        dirsDocs_.clear();
        dirsPaths_.clear();
        for (const auto& d : docs) {
            dirsDocs_.push_back(d.get());
            dirsPaths_.push_back(d->path);
        }
        dirsCache_ = app::tabDirs(docs);
    }
    return &dirsCache_;
}

TabStrip& TabStrips::of(const App& a, const Group& g) {
    if (const auto it = strips_.find(g.keyAny); it != strips_.end()) return it->second;
    // Strips of groups gone from the window are dropped only when a new one is needed, before it
    // is inserted.
    std::erase_if(strips_, [&a](const auto& kv) {
        return std::ranges::none_of(
            a.groups, [key = kv.first](const auto& held) { return held->keyAny == key; });
    });
    return strips_[g.keyAny];
}

TabStrip* TabStrips::find(const Group& g) {
    const auto it = strips_.find(g.keyAny);
    return it == strips_.end() ? nullptr : &it->second;
}

}  // namespace tolva::app::window
