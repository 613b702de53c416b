#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/theme/scheme.h"
#include "platform/ui/window.h"

// The window's bars: the status bar with its notices, every group's tab bar
// and the tab switcher, put into a window view's slots by `installBars`.
// What they show of parts built elsewhere comes through `BarsSlots`, whose
// empty members draw nothing (or the stated default). UI thread.
namespace tolva::app {

struct App;
struct Doc;
struct Group;

namespace window {

namespace ui = platform::ui;

class IconCache;
class WindowView;

// Tab dragging as the tab bar meets it; the default does nothing.
class TabDrag {
public:
    virtual ~TabDrag() = default;
    // Moves the dragged document to the slot under it, while it is dragged
    // inside `g`; called first by every tab bar.
    virtual void makeWay(App&, Group&) {}
    // Follows a drag on tab `i` of `g`; true when this tab is the one being
    // dragged across its bar (it is then drawn transparent in its slot).
    virtual bool dragTab(ui::Context&, ui::El, Group&, int, const std::shared_ptr<Doc>&) {
        return false;
    }
    // Scrolls the tabs while a dragged tab is held near an edge of the strip
    // of visible width `w` and largest scroll `max`.
    virtual void dragScroll(ui::Context&, Group&, float w, float max) {
        (void)w;
        (void)max;
    }
};

struct BarsSlots {
    // The icons drawn from SVG (warning, tab scrolling); none draws them as
    // empty boxes of their size.
    IconCache* icons = nullptr;

    // The status bar's first item: the side-panel toggles ending with the
    // terminal's (side bar, terminal dock).
    std::function<ui::El(ui::Context&)> panelButtons;
    // A comparison's counts and its layout button (comparisons).
    std::function<ui::El(ui::Context&, Doc&)> diffCounts;
    std::function<ui::El(ui::Context&, Doc&)> diffLayoutButton;
    // The pixel size of an image tab's decoded image; none while it has none
    // (image preview).
    std::function<std::optional<ui::Size>(const Doc&)> imageSize;

    // A tab's icon, 14 pixels square, tinted with the colour when it has
    // none of its own (file icons); unset: an empty box.
    std::function<ui::El(ui::Context&, Doc&, ui::Color)> tabIcon;
    // The project-relative display path (projects); unset: the home folder
    // shown as "~".
    std::function<std::string(App&, std::string_view path)> rel;
    // Tab dragging; none: tabs are not dragged.
    std::shared_ptr<TabDrag> drag;
};

// The small text of tabs, the status bar and its buttons: max(8, the
// interface font size − 1).
float smallTextSize(ui::Context& c);

// Fills the view's status bar, tab bar and tab switcher slots.
void installBars(WindowView& view, BarsSlots env = {});

}  // namespace window
}  // namespace tolva::app
