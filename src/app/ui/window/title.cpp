/*
 * Makes the window's title from the active document and passes it on when it differs from the last
 * one. `syncTitle` first compares the document's state with the cache, and only on a difference
 * builds the text, which `give` compares once more.
 */
#include "app/ui/window/title.h"

#include "app/messages.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/project/project.h"

namespace tolva::app::window {
namespace {

constexpr std::string_view kProduct = "Tolva";

void give(TitleCache& cache, std::string text,
          const std::function<void(std::string_view)>& setTitle) {
    // Two documents can give the same text, such as two with the same name and no path; the window
    // is then not told again.
    if (text == cache.title) return;
    cache.title = std::move(text);
    if (setTitle) setTitle(cache.title);
}

}  // namespace

std::string titleText(Doc* d) {
    if (!d) return std::string(kProduct);
    std::string text = d->path.empty() ? d->name(Messages()) : project::tildePath(d->path);
    if (d->dirty()) text += " \u2022";
    return text;
}

void syncTitle(App& a, TitleCache& cache, const std::function<void(std::string_view)>& setTitle) {
    // The cache stays untouched, so the first call with a native window still gives the title.
    if (!a.win) return;
    const std::shared_ptr<Doc> d = a.current();
    if (!d) {
        if (cache.title == kProduct) return;
        // Without this, going back to the same unchanged document would match the cache and leave
        // the product name in the title.
        cache.doc.reset();
        give(cache, std::string(kProduct), setTitle);
        return;
    }
    const bool dirty = d->dirty();
    // An untitled document's name is read only when it has no path, so a
    // steady frame formats no message.
    if (cache.doc.lock() == d && d->path == cache.path && dirty == cache.dirty &&
        (!d->path.empty() || d->name(Messages()) == cache.name))
        return;
    cache.doc = d;
    cache.path = d->path;
    cache.name = d->path.empty() ? d->name(Messages()) : std::string();
    cache.dirty = dirty;
    give(cache, titleText(d.get()), setTitle);
}

}  // namespace tolva::app::window
