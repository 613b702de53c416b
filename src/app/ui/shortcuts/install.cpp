/*
 * Connects the page to its window through a recording check and two drawing callbacks, the first
 * of which can also ask the user questions.
 */
#include "app/ui/shortcuts/install.h"

#include "app/ui/settings_dialog/prefs.h"
#include "app/ui/shortcuts/page.h"

namespace tolva::app {

ShortcutsPage installShortcuts(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                               window::WindowView& view, std::shared_ptr<SettingsPrefs> prefs) {
    // The weak pointer keeps this slot from prolonging the App's life; once the App is gone the
    // answer is false. The dialog state is shared and stays alive with the slot.
    slots.recording = [w = std::weak_ptr(a), prefs = std::move(prefs)] {
        return !w.expired() && recordingKeys(*prefs);
    };
    // Holds a plain pointer to the view, so the view must outlive the returned page.
    AskFn ask = [v = &view](ui::widgets::MessageBox box,
                            std::move_only_function<void(int)> answer) {
        v->messageBoxes().ask(std::move(box), std::move(answer));
    };
    return {[ask](const DialogEnv& e, ui::Context& c) { return shortcutsBar(e, c, ask); },
            [](const DialogEnv& e, ui::Context& c) { return shortcutsPage(e, c); }};
}

bool recordingKeys(const SettingsPrefs& p) {
    // A non-empty id is itself the recording flag.
    return !p.rec.id.empty();
}

}  // namespace tolva::app
