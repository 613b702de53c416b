/*
 * Finds the open document for a path and places documents in the focused group. The adding calls
 * lead to one placing step, which takes over a blank untitled tab or appends a new one and then
 * shows the document. The watch sync comes after that step, so a caller of the variant without it
 * can place several documents first.
 */
#include <algorithm>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/path_keys.h"
#include "app/model/workspace/window.h"

namespace tolva::app {

std::shared_ptr<Doc> App::docAt(std::string_view path) const {
    if (path.empty()) return nullptr;
    auto all = allDocs();
    for (const auto& d : all) {
        if (d->path == path) return d;
    }
    if (std::none_of(all.begin(), all.end(), [](const auto& d) { return !d->path.empty(); })) {
        return nullptr;
    }
    std::string key = openedPathKey(path);
    for (const auto& d : all) {
        if (!d->path.empty() && sameOpenedKeys(openedPathKey(d->path), key)) return d;
    }
    return nullptr;
}

std::shared_ptr<Doc> App::addDocNoWatch(std::shared_ptr<Doc> d) {
    auto& g = *groups[size_t(focus)];
    auto replaced = g.activeDoc();
    bool replace = !d->path.empty() && replaced && replaced->kind == DocKind::text &&
                   replaced->path.empty() && replaced->state.Document &&
                   replaced->state.Document->Len() == 0 && !replaced->dirty();
    if (replace) {
        // Overwriting the slot keeps `active` and the order of the other tabs.
        g.docs[size_t(g.active)] = d;
        // No detach runs for the replaced document, so it has to leave `mru`, the cycle and the
        // jump list here.
        forgetDoc(replaced);
        if (focused.doc == replaced) focused = {};
        slots().closeViews(*this, replaced);
    } else {
        g.docs.push_back(d);
    }
    show(d);
    return d;
}

std::shared_ptr<Doc> App::addDoc(std::shared_ptr<Doc> d) {
    addDocNoWatch(d);
    if (auto t = tolva.lock()) t->slots.syncDocWatches(*t);
    return d;
}

std::shared_ptr<Doc> App::add(std::string path, std::string text) {
    return addDoc(newDoc(std::move(path), std::move(text)));
}

std::shared_ptr<Doc> App::newFile() {
    return add("", "");
}

}  // namespace tolva::app
