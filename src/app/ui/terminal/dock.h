#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/terminal/session.h"
#include "platform/ui/window.h"

namespace tolva::app::terminal {

// One terminal of the dock.
struct TermTab {
    std::uint64_t keyAny = 0;        // its element key number
    platform::ui::Handle handle;     // its terminal view
    platform::ui::Handle tabHandle;  // its header item
    std::unique_ptr<TermSession> sess;
    std::string title;
    std::string initDir;
    bool closed = false;

    // The label shown: the title trimmed; else the last element of the
    // start directory (unless "." or "/"); else the default title.
    std::string name() const;
};
using TabRef = std::shared_ptr<TermTab>;

// What the dock needs of its window, until the window model offers it
// directly. Every member may be empty (it then does nothing or answers the
// zero value).
struct DockHost {
    // Runs a step on the window's UI thread later, then repaints; dropped
    // when the window has closed. Callable from any thread.
    std::function<void(std::function<void()>)> post;
    // Clears the window's focused place, so no editor pulls focus back.
    std::function<void()> clearFocusedPlace;
    // Puts focus back into the focused group's editor.
    std::function<void()> focusGroup;
    // Shows an error notice in the status line.
    std::function<void(const std::string&)> notifyError;
    // The terminal font size setting and its setter (clamps, saves).
    std::function<float()> terminalFontSize;
    std::function<void(float)> setTerminalFontSize;
    // The project folders in order, and the active document's reference path.
    std::function<std::vector<std::string>()> projectFolders;
    std::function<std::string()> referencePath;
    // Opens a file in the window, then, with a line above 0, moves its caret
    // (1-based line and column in characters).
    std::function<void(const std::string& path, int line, int col)> openFile;
    // The current scheme and settings given to new sessions.
    std::function<SchemeRef()> scheme;
    std::function<const TermSettings*()> settings;
    std::function<platform::ui::Invalidator()> invalidator;
    // The user's home directory, or empty.
    std::function<std::string()> home;
};

// A window's terminal dock: its tabs and their sessions, and the operations
// the commands, the views and the sessions' callbacks call. UI thread only;
// session callbacks refer to it and to their tab weakly.
class TerminalDock : public std::enable_shared_from_this<TerminalDock> {
public:
    static std::shared_ptr<TerminalDock> make(DockHost host, SessionFactory native);

    bool open = false;
    bool zoomed = false;
    std::vector<TabRef> tabs;
    int active = -1;
    bool wantFocus = false;
    platform::ui::Handle panelHandle;
    bool findOpen = false;
    std::string findQuery;
    bool findFocus = false;
    TermSearchStatus findStatus;
    platform::ui::Handle findHandle;
    SessionFactory newSession;  // none: the native session

    DockHost& host() { return host_; }

    // The dock is open, has an active tab, and its view has focus.
    bool viewFocused() const;
    // The dock is open and focus is inside its panel.
    bool panelFocused() const;
    TermTab* activeTab() const;

    std::string terminalDir() const;
    std::string defaultTerminalDir() const;
    void newTerminal();
    TabRef openTerminalInDir(std::string dir);
    void focusTerminal();
    void showTerminal();
    void hideTerminal();
    // `panelFocusedNow`: the window's flag of this frame.
    void toggleTerminal(bool panelFocusedNow);
    void toggleBottomDock();
    void selectTerminal(int index);
    void stepTerminal(int n);
    void closeTerminal();
    void closeTerminalTab(const TabRef& tab);
    void clearTerminal();
    void toggleTerminalZoom();
    void closeAllTerminals();
    void showTerminalFind();
    void endTerminalFind(bool refocus);
    void terminalFindNext();
    void terminalFindPrev();
    bool openTerminalLink(const TermTab& tab, const std::string& text);
    // The terminal font zoom: with `reset` back to 13, else by `steps`; false
    // for zero steps.
    bool zoomTerminal(int steps, bool reset);
    bool hasTerminals() const { return !tabs.empty(); }

private:
    TerminalDock(DockHost host, SessionFactory native)
        : host_(std::move(host)), native_(std::move(native)) {}
    TermSessionOpts optionsFor(const TabRef& tab, const std::string& dir);

    DockHost host_;
    SessionFactory native_;
};

// Whether `path` is not empty and names an existing directory.
bool isExistingDir(const std::string& path);

}  // namespace tolva::app::terminal
