#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The native window's title: the active document's path (the home folder as
// "~") or name, " •" while it is modified, "Tolva" without a document.
namespace tolva::app {

struct App;
struct Doc;

namespace window {

// What the title was last made from, and the text given to the window.
struct TitleCache {
    std::string title;
    std::weak_ptr<Doc> doc;
    std::string path;
    std::string name;
    bool dirty = false;
};

// The title of `d`: `tildePath` of its path, else its name, with " •" while
// it is modified; "Tolva" without a document.
std::string titleText(Doc* d);

// Brings the title up to date with the focused group's active document,
// once per frame while the window has its native window; `setTitle` is
// called only when the text changes.
void syncTitle(App& a, TitleCache& cache, const std::function<void(std::string_view)>& setTitle);

}  // namespace window
}  // namespace tolva::app
