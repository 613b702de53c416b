#pragma once

#include <functional>
#include <string_view>

#include "platform/shell/background.h"
#include "platform/ui/widgets/dialog.h"

namespace tolva::app {

// The shell group of a window's operations: what the window does outside its
// model, through the native window and the desktop (the program implements
// it). UI thread.
class ShellOps {
public:
    virtual ~ShellOps() = default;

    // Where background work of the window hands its continuations back; none
    // runs them on the caller.
    virtual platform::shell::Poster poster() const = 0;
    // Shows an in-window message box; `answer` gets the pressed button's
    // index, or -1 when the box ended without one.
    virtual void askMessage(platform::ui::widgets::MessageBox box,
                            std::move_only_function<void(int)> answer) = 0;
    // The transient notice in the window's status bar, plain or as an error.
    virtual void notify(std::string_view text) = 0;
    virtual void notifyError(std::string_view text) = 0;
    virtual void copyText(std::string_view text) = 0;
    // Shows `path` in the desktop's file manager.
    virtual void revealInFolder(std::string_view path) = 0;
    // Installs the command-line launcher (services/cli/installer.h).
    virtual void installCLI() = 0;
};

}  // namespace tolva::app
