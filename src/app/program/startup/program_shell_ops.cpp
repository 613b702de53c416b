/*
 * Joins a window's shell commands to its native window, its notices and the desktop. Message boxes
 * and the poster need the native window, while the clipboard and file manager work without any
 * window.
 */
#include "app/program/startup/program_shell_ops.h"

#include "app/model/workspace/notices.h"
#include "app/program/startup/program.h"
#include "app/program/startup/program_window.h"
#include "app/services/cli/installer.h"
#include "platform/shell/shell_services.h"

namespace tolva::app {

platform::shell::Poster ProgramShellOps::poster() const {
    auto a = window_.lock();
    ProgramWindow* pw = a ? programWindow(*a) : nullptr;
    return pw ? platform::shell::Poster(*pw->native) : platform::shell::Poster();
}

// With no native window the box isn't shown and `answer` is never called, so callers can't count
// on a reply.
void ProgramShellOps::askMessage(platform::ui::widgets::MessageBox box,
                                 std::move_only_function<void(int)> answer) {
    auto a = window_.lock();
    if (ProgramWindow* pw = a ? programWindow(*a) : nullptr)
        pw->ask(std::move(box), std::move(answer));
}

void ProgramShellOps::notify(std::string_view text) {
    if (auto a = window_.lock()) window::notify(*a, text);
}

void ProgramShellOps::notifyError(std::string_view text) {
    if (auto a = window_.lock()) window::notifyError(*a, text);
}

void ProgramShellOps::copyText(std::string_view text) {
    (void)program_.shell().setClipboardText(text);
}

// A failure is shown through the program, not this window, with the path as title and the system's
// message as detail.
void ProgramShellOps::revealInFolder(std::string_view path) {
    if (auto shown = platform::shell::revealInFolder(std::string(path)); !shown)
        program_.showError(std::string(path), shown.error().message);
}

void ProgramShellOps::installCLI() {
    if (auto a = window_.lock()) cli::installCLI(*a);
}

}  // namespace tolva::app
