#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/cli/request.h"
#include "platform/ui/geometry.h"

// Opening the command line's paths: at the first launch, and when a later
// launch hands its command line over. UI thread.
namespace tolva::app::cli {

// What a second launch asks of the platform and of the rest of start-up;
// start-up fills them. The defaults are harmless: an update runs at once,
// nothing is raised, a window's bounds are its model's, and there is no
// session to restore or reopen.
struct LaunchSlots {
    // Runs `update` as an update of the window's native window: later, on the
    // UI thread, while the window is still open, which then repaints.
    std::function<void(App&, std::function<void(App&)> update)> post =
        [](App& a, std::function<void(App&)> update) { update(a); };
    // Brings the application to the front and focuses `a`'s native window
    // (none: only the application), with the launch's activation token.
    std::function<void(App* a, const std::string& token)> activate = [](App*, const std::string&) {
    };
    // Where the native window of `a` is now.
    std::function<platform::ui::Rect(const App&)> windowBounds = [](const App& a) {
        return a.bounds;
    };
    // Brings the windows back once all have closed: session, untitled
    // documents, native windows.
    std::function<void(Tolva&)> reopen = [](Tolva&) {};
    // Rebuilds the windows of the session file.
    std::function<void(Tolva&)> restoreSession = [](Tolva&) {};
};

// How far a window opened by a later launch with "-n" sits from the last
// focused one, right and down.
inline constexpr float kNewWindowOffset = 24;

// Places a text document's caret at a 1-based line (clamped to the last) and
// a column counted in characters (before the col-th one, or at the line's end
// when it is shorter); nothing for no document, another kind, or line < 1.
void goToPos(Doc* d, int line, int col);

// Opens the arguments in the window, in order, resolved against `wd`: an open
// document is shown, a missing file becomes a new empty document of that path,
// anything else goes through `open`; each gets its line and column.
void openCLIIn(App& a, std::span<const OpenArg> args, std::string_view wd);

// The first launch's paths, before the platform is ready. "-n" makes a new
// window only when the session restored one (`restored`); the paths open in
// the last-focused window.
void openCLILaunch(Tolva& t, std::span<const std::string> args, std::string_view wd, bool restored);

// A later launch's command line, handed over: opens its paths in the
// last-focused window, or with "-n" in a new window 24 pixels right of and
// below it; without paths it just brings that window to the front.
void openCLISecondInstance(Tolva& t, std::span<const std::string> args, std::string_view wd,
                           const std::string& activationToken = {});

}  // namespace tolva::app::cli
