#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/window/bars.h"
#include "app/ui/window/tab_strips.h"
#include "platform/ui/window.h"

// Tab dragging: within a tab bar to reorder the group (the other tabs make
// way), onto another group's bar, onto another window's bar, or away from
// every bar to tear the tab off into a window of its own; the only tab of a
// window moves the whole window and merges it where it is dropped. The drag
// is followed while the tabs are built, a floating copy is drawn last in
// the main column, and the drop runs after the frame that saw the release.
// UI thread.
namespace tolva::platform::shell {
class Application;
class Window;
}  // namespace tolva::platform::shell

namespace tolva::app::window {

struct WindowSlots;

// What dragging needs of the windowing system. Screen positions are in the
// platform's screen units; `scale` converts window coordinates into them.
class DragPlatform {
public:
    virtual ~DragPlatform() = default;
    // Whether `a` has its native window.
    virtual bool native(const App& a) const = 0;
    // The pointer's screen position; none where the platform cannot tell,
    // which also means windows cannot be placed (native Wayland).
    virtual std::optional<ui::Point> pointerOnScreen() const = 0;
    // Whether the primary button is held, wherever the pointer is: over
    // another window of the program its events go to that window, so the
    // dragging window learns of the release from here.
    virtual bool primaryHeld() const = 0;
    // Screen units per window pixel.
    virtual float scale() const = 0;
    // The screen position of the top-left corner of the content of `a`, and
    // the content's size in screen units.
    virtual ui::Rect bounds(const App& a) const = 0;
    // The height of the window manager's title bar above the content.
    virtual float decorationHeight(const App& a) const = 0;
    // Puts the content's top-left corner of `a` at `at`.
    virtual void move(App& a, ui::Point at) = 0;
    // Runs `update` on the UI thread after the frame, as an update of the
    // window of `a`; dropped once that window has closed.
    virtual void post(App& a, std::function<void()> update) = 0;
    // Focuses the window of `a`, on the platform's main thread.
    virtual void focus(App& a) = 0;
    // The tab bars of another window `a` of the program, where a drop lands;
    // none while it has no view.
    virtual TabStrips* strips(const App& a) const = 0;
};

// One drag, from the first frame the pressed pointer moved on a tab.
struct DragRecord {
    std::weak_ptr<Doc> d;
    // The group whose bar the drag is measured against.
    std::weak_ptr<Group> g;
    ui::Point grab;                // where the pointer pressed the tab, inside it
    ui::Point start;               // the press, window coordinates
    ui::Point at;                  // window coordinates, now
    bool on = false;               // moved 4 pixels from `start`
    bool out = false;              // away from the group's bar
    ui::Point off;                 // a single-tab window: pointer minus the window's corner
    std::optional<ui::Time> edge;  // the last edge-scroll step's frame time
};

class TabDragger : public TabDrag, public std::enable_shared_from_this<TabDragger> {
public:
    // `look` gives the floating copy its icon and folder label; `strips` are
    // the window's own tab bars, which outlive the dragger.
    TabDragger(std::weak_ptr<App> a, TabStrips& strips, std::shared_ptr<DragPlatform> platform,
               BarsSlots look);

    void makeWay(App& a, Group& g) override;
    bool dragTab(ui::Context& c, ui::El tab, Group& g, int i,
                 const std::shared_ptr<Doc>& d) override;
    void dragScroll(ui::Context& c, Group& g, float w, float max) override;

    // The floating copy of the dragged tab; nothing while no tab is dragged
    // or the window moves with its only tab.
    ui::El draggedTab(ui::Context& c, WindowView& view);
    // Ends a drag whose document has left the window.
    void dropStale(App& a);
    // Applies a finished drag.
    void dropTab(const DragRecord& r);

    const std::optional<DragRecord>& drag() const { return drag_; }

private:
    // The window has its native window, exactly one tab, and can be placed.
    bool single(const App& a) const;
    // The pointer in this window's coordinates by its screen position; none
    // where the platform cannot tell.
    std::optional<ui::Point> pointerIn(const App& a) const;
    // The pointer is over another native window of the program.
    bool overOtherWindow(const App& a) const;
    // Clears the drag and posts its drop when it was on.
    void release(App& a);
    // Moves `d` into group `group` of `into`, whose bars are `strips`, at
    // the slot under x.
    void dropOn(App& into, TabStrips& strips, int group, float x,
                const std::shared_ptr<Doc>& d) const;

    std::weak_ptr<App> app_;
    TabStrips* strips_;
    std::shared_ptr<DragPlatform> platform_;
    BarsSlots look_;
    std::optional<DragRecord> drag_;
    // The press a release seen only here ended: the toolkit still reports
    // it held until the window sees the button again.
    std::optional<ui::Point> spent_;
};

// The program's platform for dragging: `shell`'s pointer, over the native
// windows `nativeOf` finds, whose tab bars `stripsOf` finds.
std::shared_ptr<DragPlatform> nativeDragPlatform(
    platform::shell::Application& shell,
    std::function<std::shared_ptr<platform::shell::Window>(const App&)> nativeOf,
    std::function<TabStrips*(const App&)> stripsOf);

// Makes the window's dragger and puts it into the bars' drag slot and the
// window's dragged-tab and stale-drag slots. `bars.tabIcon` is read now.
std::shared_ptr<TabDragger> installTabDrag(WindowSlots& slots, BarsSlots& bars, WindowView& view,
                                           std::shared_ptr<DragPlatform> platform);

}  // namespace tolva::app::window
