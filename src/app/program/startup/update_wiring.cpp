/*
 * Turns the updater's phases into notices and a question in a window. A menu check marks itself as
 * asked for and remembers its window; a change of phase then reaches `changed`, which stays quiet
 * about progress and failure unless a check was asked for, while offers and installs are told
 * either way. The box's answer leads back to the updater through the steps.
 */
#include "app/program/startup/update_wiring.h"

#include <algorithm>

#include "app/messages.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/menu.h"
#include "platform/ui/widgets/dialog.h"

namespace tolva::app {

namespace widgets = platform::ui::widgets;
using update::UpdatePhase;

widgets::MenuBarItem UpdateReporter::item() {
    widgets::MenuBarItem it;
    it.label = MenuCheckForUpdates();
    it.click = [weak = weak_from_this()](platform::ui::Window& from) {
        const auto self = weak.lock();
        const auto t = self ? self->tolva_.lock() : nullptr;
        if (t) self->check(windowOfBar(*t, from));
    };
    return it;
}

void UpdateReporter::check(const std::shared_ptr<App>& from) {
    asker_ = from;
    asked_ = true;
    // Whatever the check ends in is told, even the phase it is in already.
    shown_ = UpdatePhase::idle;
    // Comes last, because the step may report a phase before it returns, and that report needs the
    // fields above set.
    if (steps_.check) steps_.check();
}

std::shared_ptr<App> UpdateReporter::window() const {
    const auto t = tolva_.lock();
    if (!t) return nullptr;
    // A closed window may still be held somewhere, so being alive is not enough: it must also be
    // in the program's list.
    if (const auto a = asker_.lock(); a && std::ranges::find(t->wins, a) != t->wins.end()) return a;
    return t->last.lock();
}

void UpdateReporter::changed(const update::UpdateStatus& status) {
    // Each phase is told once: the updater reports every change of its state
    // too.
    if (status.phase == shown_) return;
    shown_ = status.phase;
    const auto a = window();
    if (!a) return;
    ShellOps& shell = *opsOf(*a).shell;
    // Taken before the cases clear `asked_`. Checking leaves it set, so the outcome that follows
    // is still told.
    const bool asked = asked_;
    switch (status.phase) {
        case UpdatePhase::checking:
            if (asked) shell.notify(StatusCheckingForUpdates());
            return;
        case UpdatePhase::upToDate:
            asked_ = false;
            if (asked) shell.notify(StatusUpToDate());
            return;
        case UpdatePhase::failed:
        case UpdatePhase::disabled:
            asked_ = false;
            if (asked) shell.notifyError(StatusUpdateFailed(status.failure));
            return;
        case UpdatePhase::offered: {
            asked_ = false;
            if (!status.offer) return;
            widgets::MessageBox box;
            box.message = DialogUpdateAvailable(status.offer->version);
            box.buttons = {ButtonInstallAndRelaunch(), ButtonCancel()};
            box.cancelButton = 1;
            // The steps are copied, so the answer works even if the reporter has gone. Button 0
            // installs; any other result dismisses.
            shell.askMessage(std::move(box), [steps = steps_](int button) {
                const auto& step = button == 0 ? steps.install : steps.dismiss;
                if (step) step();
            });
            return;
        }
        case UpdatePhase::installed:
            if (status.offer) shell.notify(StatusUpdateInstalled(status.offer->version));
            if (steps_.quit) steps_.quit();
            return;
        // Nothing is told, but the phase was recorded above, so an offer that comes after one of
        // these is asked again.
        case UpdatePhase::idle:
        case UpdatePhase::downloading:
            return;
    }
}

void wireUpdater(Services& services, update::Updater& updater,
                 const std::shared_ptr<UpdateReporter>& reporter) {
    services.menu.updaterItem =
        [weak = std::weak_ptr(reporter)](Tolva&) -> std::optional<widgets::MenuBarItem> {
        const auto r = weak.lock();
        if (!r) return std::nullopt;
        return r->item();
    };
    // The updater is given this callback itself, hence the plain reference to it; the reporter is
    // held weakly and may go first.
    updater.onChange([&updater, weak = std::weak_ptr(reporter)] {
        if (const auto r = weak.lock()) r->changed(updater.status());
    });
}

}  // namespace tolva::app
