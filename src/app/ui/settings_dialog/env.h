#pragma once

#include <memory>
#include <string_view>

#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/model/theme/scheme.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/window.h"
#include "app/ui/settings_dialog/prefs.h"
#include "app/ui/window/images.h"
#include "base/function_ref.h"
#include "platform/ui/window.h"

// What every part of the settings dialog is built from in one frame: the
// window, the application, the dialog's state, the colours of the window's
// scheme, the messages of the interface locale and the icons. UI thread.
namespace tolva::app {

namespace ui = platform::ui;

struct DialogEnv {
    App& app;
    Tolva& tolva;
    SettingsPrefs& prefs;
    const theme::Scheme& scheme;
    theme::Chrome ch;
    Messages m;
    // The interface font size.
    float fs = 13;
    window::IconCache& icons;
    float scale = 1;

    // The icon `svg` drawn at size × size in `color`.
    ui::El icon(std::string_view svg, float size, ui::Color color) const;
    // Its image number, for the widgets that take one.
    std::uint64_t iconId(std::string_view svg, float size, ui::Color color) const;
    // Stores a change and saves through `changeSettings` (which re-reads a
    // file changed elsewhere first and writes nothing while the file does
    // not read).
    void change(FunctionRef<void(Settings&)> mutate) const;
    // `max(fs + d, 8)`: the dialog's font sizes relative to the interface's.
    float size(float d) const;
};

// The same change from a handler that runs after the frame: nothing once the
// application has gone.
void changeLater(const std::weak_ptr<Tolva>& tolva, FunctionRef<void(Settings&)> mutate);

}  // namespace tolva::app
