#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

// One pane of a window's tabs (`Group`) and the folder hints of its tabs
// (folder_hints.cpp).
namespace tolva::app {

struct Doc;

// One pane of tabs.
struct Group {
    uint64_t keyAny = 0;
    std::vector<std::shared_ptr<Doc>> docs;
    // Index of the active tab; -1 for none. Always -1 or within `docs`.
    int active = -1;
    // The placeholder shown while the pane has no tab; never in `docs`.
    std::shared_ptr<Doc> blank;
    // The tab bar's geometry from its last layout (window coordinates), the
    // first tab's width, the tabs' scroll offset, the tab last scrolled into
    // view and its index, and the copy of `docs` the tabs are built from.
    // Tab dragging and wheel scrolling read them in later frames.
    platform::ui::Rect bar;
    float tabW = 0;
    float scroll = 0;
    std::weak_ptr<Doc> shown;
    int at = -1;
    std::vector<std::shared_ptr<Doc>> docsBuf;

    // The folder hints of the tabs, cached for the same documents in the same
    // order with the same paths; none (and the cache dropped) with fewer than
    // two tabs.
    const std::map<const Doc*, std::string>* tabDirs();

    // The active document, or none when `active` is outside `docs`.
    std::shared_ptr<Doc> activeDoc() const;
    // Index of `d` in `docs`, -1 when absent.
    int indexOf(const Doc* d) const;

private:
    std::map<const Doc*, std::string> dirsCache_;
    std::vector<const Doc*> dirsDocs_;
    std::vector<std::string> dirsPaths_;
};

// A new group: no tabs, `active` -1, no placeholder, a fresh key.
std::shared_ptr<Group> newGroup();

// The folder hints of `docs`: every document with a path whose title another
// of them shares maps to its shortestDir among those. `separator` splits
// folders ("\\" on the platform whose paths use it).
std::map<const Doc*, std::string> tabDirs(const std::vector<std::shared_ptr<Doc>>& docs,
                                          char separator = '/');
// The shortest run of trailing folders of `d` that no other of `peers`
// ends with; the whole folder when every run collides.
std::string shortestDir(const Doc& d, const std::vector<const Doc*>& peers, char separator = '/');

}  // namespace tolva::app
