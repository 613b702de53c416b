#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/document/change.h"
#include "platform/ui/geometry.h"

// One window (`App`): its panes, focus, recently used order, tab cycle and
// jump list. Sections and the files that implement them:
//   focus, show, recently used, placeholder .. window.cpp
//   placing documents, finding them ......... placing.cpp
//   tabs and panes, layouts ................. tabs.cpp, layouts.cpp
//   tab cycling ............................. cycle.cpp
//   jump list ............................... jumps.cpp
namespace tolva::app {

struct Doc;
struct Group;
struct Layout;
struct NativeWindow;
struct ModelSlots;
struct Services;
struct Settings;
struct Tolva;
struct WindowParts;
struct WindowOps;

// Which side bar panel a window shows.
enum class SidePanel : uint8_t { none, files, git };

// A group and one of its documents; the empty place has neither.
struct Place {
    std::shared_ptr<Group> group;
    std::shared_ptr<Doc> doc;
    bool empty() const { return !group && !doc; }
};

// A place in a document: its caret line and byte column. The empty spot has
// no document.
struct Spot {
    std::shared_ptr<Doc> doc;
    editor::Pos pos;
};

// A window's jump list. `back` ends with the most recent place, `forward`
// with the nearest; `last` is the caret of the latest tracked frame. Every
// spot lies in a document of the window.
struct Jumps {
    std::vector<Spot> back;
    std::vector<Spot> forward;
    Spot last;

    // Removes every spot of `d`; `last` becomes empty when it lies in `d`.
    void forget(const Doc* d);
};

// A window's notice: its text (empty: none), whether it reports a failure,
// and its number, raised by every notice so a timer clears only its own.
struct Notice {
    std::string text;
    bool err = false;
    int number = 0;
};

// One window.
struct App : std::enable_shared_from_this<App> {
    std::weak_ptr<Tolva> tolva;
    // None until the native window is made.
    std::shared_ptr<NativeWindow> win;
    std::shared_ptr<Settings> set;
    // The panes in layout order; never empty, cols × rows of `layout`.
    std::vector<std::shared_ptr<Group>> groups;
    const Layout* layout = nullptr;
    // The split fractions of the pane columns and rows, for the window view.
    std::vector<float> cols;
    std::vector<float> rows;
    // Index of the focused group, always valid.
    int focus = 0;
    // The place whose editor holds, or is to take, the keyboard focus.
    Place focused;
    // The window's documents, most recently shown first, each once.
    std::vector<std::shared_ptr<Doc>> mru;
    // Tab cycling: a frozen copy of `mru` while a cycle runs, the index shown,
    // the document current at the start, and a request to scroll the switcher.
    std::optional<std::vector<std::shared_ptr<Doc>>> cycle;
    int cycleAt = 0;
    std::shared_ptr<Doc> cycleFrom;
    bool cycleReveal = false;
    // Paths of closed tabs, most recent last.
    std::vector<std::string> closed;
    // Reloading files changed on disk: a check of this window runs; a full
    // check was asked for meanwhile; single documents asked for meanwhile.
    bool reloading = false;
    bool reloadAll = false;
    std::vector<std::weak_ptr<Doc>> reloadPending;
    Jumps jumps;
    SidePanel side = SidePanel::none;
    // Position and size as restored from the session.
    platform::ui::Rect bounds;
    // What the command rows do beyond this model; none does nothing.
    std::shared_ptr<WindowOps> ops;
    // The parts the window's view joins (window_parts.h); never none: empty
    // until the view is made, and empty again once the window has closed.
    std::shared_ptr<WindowParts> parts;
    // The question before closing this window is open.
    bool closingPrompt = false;
    // The status bar's notice (app/model/workspace/notices.h).
    Notice notice;

    // --- window.cpp ---
    // A window with empty parts and no pane yet (`Tolva::newWindow` makes
    // the first).
    App();
    // The active tab of the focused group; none when it has none.
    std::shared_ptr<Doc> current() const;
    // Every tab, group by group, tab by tab.
    std::vector<std::shared_ptr<Doc>> allDocs() const;
    // Makes `d` the active tab of its group and focuses the group; outside a
    // running cycle it also becomes the most recent. Ignores a document no
    // group of this window holds.
    void show(const std::shared_ptr<Doc>& d);
    // Focuses group i, showing its active tab or else its placeholder;
    // ignores an index outside `groups`.
    void focusGroup(int i);
    // Moves `d` to the front of `mru`.
    void touch(const std::shared_ptr<Doc>& d);
    // Brings focus bookkeeping up to date once per frame; `keepCycle` (Ctrl
    // held) keeps a running cycle, else it is committed.
    void syncFocus(bool keepCycle);
    // Turns the group's placeholder into a real tab once it has been edited.
    void adopt(Group& g);
    // The index of `g` in `groups`, -1 when absent.
    int groupIndex(const Group* g) const;
    // The group whose tabs hold `d`, or none.
    std::shared_ptr<Group> groupOf(const Doc* d) const;

    // --- placing.cpp ---
    // The open document of this window for `path`: by exact path first, then
    // by canonical key. Touches no file while no document has a path.
    std::shared_ptr<Doc> docAt(std::string_view path) const;
    // Places `d` in the focused group (replacing an empty, unchanged untitled
    // active tab when `d` has a path), shows it and returns it.
    std::shared_ptr<Doc> addDocNoWatch(std::shared_ptr<Doc> d);
    // addDocNoWatch, then the document watches are brought up to date.
    std::shared_ptr<Doc> addDoc(std::shared_ptr<Doc> d);
    // addDoc of a new document of `path` and `text`.
    std::shared_ptr<Doc> add(std::string path, std::string text);
    // A new empty untitled document.
    std::shared_ptr<Doc> newFile();

    // --- tabs.cpp ---
    // Takes `d` out of this window: recently used list, cycle, jump list and
    // its group. False when no group holds it.
    bool take(const std::shared_ptr<Doc>& d);
    // Removes `d` from the group holding it; false when none does.
    bool detach(const std::shared_ptr<Doc>& d);
    // Shows tab i of the focused group, i taken modulo the tab count.
    void selectTab(int i);
    // Moves the current document to the end of group i (not the focused one).
    void moveToGroup(int i);
    // Moves `d`, from whichever window holds it, into group g at position p
    // (clamped). A window emptied by the move is asked to close.
    void moveTab(const std::shared_ptr<Doc>& d, int g, int p);
    // A new window with one untitled document, offset from this one.
    std::shared_ptr<App> openWindow();

    // --- layouts.cpp ---
    // Switches to the layout: surplus panes merge into the one before them,
    // missing ones are added empty; `cols` and `rows` stay.
    void setLayout(const Layout& to);
    // Adds one pane (when the layout can grow) and moves the current document
    // into it.
    void newPane();
    // Removes the focused pane, its tabs joining the pane before it (after,
    // for the first). Nothing happens with one pane or in a grid.
    void closePane();

    // --- cycle.cpp ---
    // Starts a cycle over `mru` when none runs and moves by `step`.
    void cycleTabs(int step);
    // Ends the cycle on the document it stopped at.
    void commitCycle();
    // Ends the cycle and returns to the document it started from.
    void cancelCycle();

    // --- jumps.cpp ---
    // The current document and its primary caret; empty without one.
    Spot here() const;
    // Once per frame after syncFocus: records a jump when the caret moved far.
    void trackJumps();
    // Records the present place, pushing the previous one after a far move.
    void keepJump();
    // Goes to the nearest far entry of `from`, pushing the present place onto
    // `to`; near entries on the way are dropped.
    void jump(std::vector<Spot>& from, std::vector<Spot>& to);

    // The application's slots (do-nothing ones once it has gone).
    const ModelSlots& slots() const;
    // The slots of the application's parts (services.h), shared with the
    // application and every window it made; a window always has them.
    Services& services() const;
    std::shared_ptr<Services> svc;

private:
    // Ends a running cycle without showing anything.
    void clearCycle();
    // Drops `d` from the recently used list, the cycle and the jump list.
    void forgetDoc(const std::shared_ptr<Doc>& d);
    // Moves the tabs of `from` to the end of `into`, activating the first
    // when `into` had none active.
    static void mergeTabs(Group& from, Group& into);
};

}  // namespace tolva::app
