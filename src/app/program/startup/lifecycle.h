#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/shell/refusable.h"
#include "platform/ui/widgets/dialog.h"

// Closing windows, quitting and coming back. Closing the last window or
// quitting keeps everything in the session instead of asking (without a
// data folder there is no session, so then it asks); closing one of several
// windows asks about its modified documents, since a closed window is not
// kept. UI thread.
namespace tolva::app {

struct App;
struct Doc;
struct Tolva;

// What the lifecycle reaches in the rest of the program.
struct LifeSlots {
    // The session keeper's immediate write, and its restore.
    std::function<Result<void>()> saveSession;
    std::function<void()> restoreSession;
    // The session tick: true when it queued a write.
    std::function<bool()> autosave;
    // The memory reclamation after the autosave.
    std::function<void(bool autosaved)> reclaimMemory;
    // Releases the memory of documents that went away.
    std::function<void(const std::vector<std::shared_ptr<Doc>>&)> release;
    // Writes the settings (its failure shows its own box).
    std::function<void(Tolva&)> saveSettings;
    // An in-window message box of `a`; `answer` gets the button's index, or
    // an error when it could not be shown.
    std::function<void(App& a, platform::ui::widgets::MessageBox box,
                       std::function<void(Result<int>)> answer)>
        askMessage;
    // An error box with `title` and `detail` in the last-focused window;
    // nothing waits for it.
    std::function<void(Tolva&, std::string title, std::string detail)> showError;
    // Saves every modified document of `a`; `then` gets whether all were
    // written.
    std::function<void(App&, std::function<void(bool)> then)> saveAll;
    // Takes `d` out of `a` without asking.
    std::function<void(App&, const std::shared_ptr<Doc>& d)> remove;
    // The window's terminals end, and its project's folder watches stop.
    std::function<void(App&)> closeAllTerminals;
    std::function<void(App&)> unwatch;
    // The menu bar follows the last-focused window; gets its accelerators
    // back (rebuilt) when they were paused.
    std::function<void(App&)> syncMenu;
    std::function<void(Tolva&)> unpauseMenu;
    // Asks the application to quit (as the desktop would), later.
    std::function<void()> quit;
};

// The lifecycle of one application.
class Lifecycle {
public:
    Lifecycle(std::shared_ptr<Tolva> t, LifeSlots slots);

    // The close handler of every native window.
    void closing(App& w, platform::shell::Refusable& r);
    // The quit handler: sets `quitting` when `keep` accepts.
    void quitRequested(platform::shell::Refusable& r);
    // Saves the settings and, while a window exists, the session; false (and
    // `r` refused) when the session cannot be written.
    bool keep(platform::shell::Refusable& r);
    // The closed handler of every native window: drops the window model.
    void closed(App& w);
    // Brings windows back when none is open: the session's, else one new,
    // each with a tab and a native window.
    void reopen();
    // The 3-second tick: the autosave, then the memory reclamation.
    void tick();

private:
    // Without a data folder nothing is kept: asks about every modified
    // document before a quit; true when there is nothing to ask.
    bool askBeforeDropping(platform::shell::Refusable& r);
    void saveAllWindows(size_t from);

    std::weak_ptr<Tolva> tolva_;
    LifeSlots slots_;
    // Without a data folder: the user chose Don't Save, so the next quit
    // drops the modified documents.
    bool dropModified_ = false;
    bool quitPrompt_ = false;
};

// The question before closing a window with `count` modified documents:
// Save, Don't Save (destructive), Cancel.
platform::ui::widgets::MessageBox saveWindowChangesBox(int count);

}  // namespace tolva::app
