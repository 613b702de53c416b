#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One pane of a window's tabs (`Group`) and the folder hints of its tabs
// (folder_hints.cpp). What the pane's tab bar keeps between frames is the
// window view's (app/ui/window/tab_strips.h).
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
    // The active document, or none when `active` is outside `docs`.
    std::shared_ptr<Doc> activeDoc() const;
    // Index of `d` in `docs`, -1 when absent.
    int indexOf(const Doc* d) const;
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
