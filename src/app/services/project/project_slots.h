#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/model/workspace/window.h"
#include "app/services/project/folders.h"
#include "base/error.h"
#include "platform/shell/file_dialogs.h"
#include "platform/ui/widgets/dialog.h"

// What project files and file operations ask of the rest of the program.
// Unset ones do nothing: a window without a host has no project, an unset
// prompt or dialog never answers.
namespace tolva::app::project {

// The real file writes, trash and open road, the defaults of their slots.
namespace detail {
Result<void> writeFile(const std::string& path, std::string_view bytes);
Result<void> moveToTrash(const std::string& path);
void open(App& a, const std::vector<std::string>& paths);
}  // namespace detail

struct ProjectSlots {
    // The window's side of its project (its record, poster, settings).
    std::function<std::shared_ptr<ProjectHost>(const App&)> host;
    // An error box titled `title` with `detail`; nothing waits for it.
    std::function<void(App&, std::string title, std::string detail)> showError;
    // An in-window message box; `answer` gets the pressed button's index, or
    // -1 when it closed without one. Nothing waits for it.
    std::function<void(App&, platform::ui::widgets::MessageBox box,
                       std::move_only_function<void(int)> answer)>
        askMessage;
    // The open and save dialogs, answered on the window's UI thread (zenity,
    // else the in-window path prompt).
    std::function<void(App&, const platform::shell::PickOptions&, platform::shell::Picked)>
        pickOpen;
    std::function<void(App&, std::string suggested, const platform::shell::PickOptions&,
                       platform::shell::Picked)>
        pickSave;
    // Asks for one line of text under `prompt`, prefilled with `initial`;
    // `submit` runs with the text on Enter (the quick panel's prompt mode).
    std::function<void(App&, std::string prompt, std::string initial,
                       std::function<void(std::string)> submit)>
        askText;
    // Replaces a file whole (the safe save); tests stand in a failing one.
    std::function<Result<void>(const std::string& path, std::string_view bytes)> writeFile =
        detail::writeFile;
    // The only way anything is deleted: moves `path` to the trash.
    std::function<Result<void>(const std::string& path)> moveToTrash = detail::moveToTrash;
    // Opens files in the window (the open road).
    std::function<void(App&, const std::vector<std::string>& paths)> open = detail::open;
};

// The window's project host, or none.
std::shared_ptr<ProjectHost> hostOf(const App& a);
// The error box, when the slot is set.
void showError(App& a, std::string title, std::string detail);

}  // namespace tolva::app::project
