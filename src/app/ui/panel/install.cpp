/*
 * Connects the panel code to the window and application through callbacks. installPanel does so
 * for one window and its view, while wirePanel fills the slots shared by the application's
 * windows. The per-window callbacks hold the window weakly and do nothing once it is gone.
 */
#include "app/ui/panel/install.h"

#include <string>
#include <utility>

#include "app/model/workspace/application.h"
#include "app/services/project/project_slots.h"
#include "app/services/slots/services.h"
#include "app/ui/panel/panel.h"
#include "app/ui/panel/panel_view.h"

namespace tolva::app::panel {

void installPanel(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                  window::WindowView& view) {
    const std::weak_ptr<App> weak = a;
    // Alive while the view's slots are: the flag setter never outlives the view.
    auto viewAlive = std::make_shared<bool>(true);
    slots.scrollBack = [weak](platform::ui::Context&) {
        if (const auto w = weak.lock()) scrollBack(*w);
    };
    // This capture keeps viewAlive alive; the view is held by reference, so it must last as long
    // as the slot.
    slots.panelView = [weak, &view, viewAlive](platform::ui::Context& c) {
        const auto w = weak.lock();
        if (!w) return;
        // Set before drawing, so that panelView finds the view's current scheme.
        windowPanel(*w).scheme = view.scheme;
        panelView(c, *w);
    };
    windowPanel(*a).setTermPanelFocused = [&view, alive = std::weak_ptr<bool>(viewAlive)](bool on) {
        // The weak flag is tested before the reference to the view is used.
        if (alive.lock()) view.termPanelFocused = on;
    };
}

void wirePanel(Tolva& t) {
    t.slots.panelOpen = [](const App& w) { return panelOpen(w); };
    t.slots.cancelPanel = [](App& w) { cancelPanel(w); };
    t.services().project.askText = [](App& w, std::string prompt, std::string initial,
                                      std::function<void(std::string)> submit) {
        // Copies the text into a string, since submit takes one and the panel hands out only a
        // view.
        openPrompt(
            w, std::move(prompt), std::move(initial),
            [submit = std::move(submit)](std::string_view text) { submit(std::string(text)); });
    };
}

}  // namespace tolva::app::panel
