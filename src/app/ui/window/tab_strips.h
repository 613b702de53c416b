#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

// What every tab bar of a window keeps between frames, one strip per group.
// UI thread.
namespace tolva::app {

struct App;
struct Doc;
struct Group;

namespace window {

namespace ui = platform::ui;

// One group's tab bar between frames.
struct TabStrip {
    // The bar's geometry from its last layout (window coordinates), the first
    // tab's width, the tabs' scroll offset, and the tab last scrolled into
    // view and its index. Tab dragging and wheel scrolling read them in later
    // frames.
    ui::Rect bar;
    float tabW = 0;
    float scroll = 0;
    std::weak_ptr<Doc> shown;
    int at = -1;
    // The copy of the group's documents the tabs are built from.
    std::vector<std::shared_ptr<Doc>> docsBuf;

    // The folder hints of the tabs of `g` (`app::tabDirs`), cached for the
    // same documents in the same order with the same paths; none (and the
    // cache dropped) with fewer than two tabs.
    const std::map<const Doc*, std::string>* tabDirs(const Group& g);

private:
    std::map<const Doc*, std::string> dirsCache_;
    std::vector<const Doc*> dirsDocs_;
    std::vector<std::string> dirsPaths_;
};

// The strips of one window's groups, keyed by the group's identity, which
// no later group takes again. A strip is dropped once its group has left the
// window, when the next new one is made.
class TabStrips {
public:
    // The strip of `g`, a group of `a`; made empty on first use.
    TabStrip& of(const App& a, const Group& g);
    // The strip of `g`; none before its first bar.
    TabStrip* find(const Group& g);
    // How many strips are kept (tests read it).
    std::size_t size() const { return strips_.size(); }

private:
    std::map<std::uint64_t, TabStrip> strips_;
};

}  // namespace window
}  // namespace tolva::app
