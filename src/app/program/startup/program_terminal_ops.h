#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/commands/terminal_ops.h"

namespace tolva::app {

// The terminal group of a window's operations, on the window's dock and its
// view's focus; nothing before the window has its dock or once it has gone.
class ProgramTerminalOps final : public TerminalOps {
public:
    explicit ProgramTerminalOps(std::weak_ptr<App> window) : window_(std::move(window)) {}

    bool termPanelFocused() const override;
    bool termFocused() const override;
    bool terminalOpen() const override;
    bool terminalFindOpen() const override;
    int terminalCount() const override;
    int terminalActive() const override;
    void toggleTerminal() override;
    void toggleBottomDock() override;
    void newTerminal() override;
    void closeTerminal() override;
    void clearTerminal() override;
    void toggleTerminalZoom() override;
    void selectTerminal(int index) override;
    void showTerminalFind() override;
    void terminalFindStep(int delta) override;

private:
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app
