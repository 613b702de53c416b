#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/commands/shell_ops.h"

namespace tolva::app {

class Program;

// The shell group of a window's operations: its native window's poster and
// message boxes, its status bar's notices, the desktop's clipboard and file
// manager.
class ProgramShellOps final : public ShellOps {
public:
    ProgramShellOps(Program& program, std::weak_ptr<App> window)
        : program_(program), window_(std::move(window)) {}

    platform::shell::Poster poster() const override;
    void askMessage(platform::ui::widgets::MessageBox box,
                    std::move_only_function<void(int)> answer) override;
    void notify(std::string_view text) override;
    void notifyError(std::string_view text) override;
    void copyText(std::string_view text) override;
    void revealInFolder(std::string_view path) override;
    void installCLI() override;

private:
    Program& program_;
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app
