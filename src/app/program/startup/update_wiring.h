#pragma once

#include <functional>
#include <memory>

#include "app/model/workspace/application.h"
#include "app/model/workspace/window.h"
#include "app/services/update/updater.h"
#include "platform/ui/widgets/menu_bar.h"

// The updater as the user meets it: its item at the end of the File menu and
// what it tells the windows. A check asked for from the menu reports its
// progress and outcome as notices in the window it was asked from; an offer
// (of any check) asks that window, or the last-focused one, whether to
// install it; an installed update quits, so that it starts. UI thread.
namespace tolva::app {

// The updater steps the item and its answers call.
struct UpdaterSteps {
    std::function<void()> check;    // `checkNow`
    std::function<void()> install;  // `installOffer`
    std::function<void()> dismiss;  // `dismissOffer`
    std::function<void()> quit;     // asks the program to quit
};

class UpdateReporter : public std::enable_shared_from_this<UpdateReporter> {
public:
    UpdateReporter(const std::shared_ptr<Tolva>& t, UpdaterSteps steps)
        : tolva_(t), steps_(std::move(steps)) {}

    // "Check for Updates…": checks now, reporting to the window whose menu
    // bar it was chosen from.
    platform::ui::widgets::MenuBarItem item();
    // The item's click, from the bar of window `from`.
    void check(const std::shared_ptr<App>& from);
    // The updater's status changed (its `onChange`).
    void changed(const update::UpdateStatus& status);

private:
    // The window asked from while it is open, else the last-focused one.
    std::shared_ptr<App> window() const;

    std::weak_ptr<Tolva> tolva_;
    UpdaterSteps steps_;
    // The window of the check asked for from the menu; none for automatic
    // checks, whose progress says nothing.
    std::weak_ptr<App> asker_;
    bool asked_ = false;
    update::UpdatePhase shown_ = update::UpdatePhase::idle;
};

// Puts the reporter's item into the menu bar and its answers behind
// `updater`'s changes.
void wireUpdater(Services& services, update::Updater& updater,
                 const std::shared_ptr<UpdateReporter>& reporter);

}  // namespace tolva::app
