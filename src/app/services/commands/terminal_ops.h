#pragma once

namespace tolva::app {

// The terminal group of a window's operations: the bottom dock's state and
// commands (the program's dock side implements it). UI thread.
class TerminalOps {
public:
    virtual ~TerminalOps() = default;

    // Whether the dock, or a terminal in it, has the keyboard focus.
    virtual bool termPanelFocused() const = 0;
    virtual bool termFocused() const = 0;
    virtual bool terminalOpen() const = 0;
    virtual bool terminalFindOpen() const = 0;
    virtual int terminalCount() const = 0;
    // Index of the active terminal tab, -1 for none.
    virtual int terminalActive() const = 0;
    virtual void toggleTerminal() = 0;
    virtual void toggleBottomDock() = 0;
    virtual void newTerminal() = 0;
    virtual void closeTerminal() = 0;
    virtual void clearTerminal() = 0;
    virtual void toggleTerminalZoom() = 0;
    virtual void selectTerminal(int index) = 0;
    virtual void showTerminalFind() = 0;
    // The next (positive) or previous (negative) match of the find bar.
    virtual void terminalFindStep(int delta) = 0;
};

}  // namespace tolva::app
