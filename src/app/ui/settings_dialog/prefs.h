#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/model/keys/keys.h"
#include "editor/state.h"
#include "platform/text/text_system.h"
#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

// The settings dialog's state: one record per window, all zero when the
// window is made, never written to the session. The program keeps it with
// the window's parts and hands it to the dialog's and the Shortcuts page's
// installers. UI thread.
namespace tolva::app {

// The shortcut being recorded on the shortcuts page; `id` empty while none is.
struct Recording {
    std::string id;
    bool chord = false;
    AppKey pending;
    std::string notice;
    bool focused = false;
    bool seen = false;
};

struct SettingsPrefs {
    bool open = false;
    // "general", "editor", "appearance", "fonts" or "shortcuts"; empty until
    // first opened; any other text shows General.
    std::string page;
    // How far the dialog was dragged from the window's centre.
    platform::ui::Point offset;
    // The Fonts page's sample editor, made on its first build.
    std::unique_ptr<editor::State> preview;
    // The Rulers field's text and its handle (asked for the field's focus).
    std::string rulers;
    platform::ui::Handle ruler;
    // The shortcuts page's search text and conflicts filter.
    std::string query;
    bool conflicts = false;
    Recording rec;

    // The platform the opening warms the font list of; none: nothing to warm.
    platform::text::TextSystem* text = nullptr;
    // The warming task; waited for when the record goes.
    std::future<void> warming;
};

// The installed families as the Fonts page lists them; the first slot of
// each list is reserved for the caller's default label.
struct FontLists {
    std::vector<std::string> all;
    std::vector<std::string> monoFirst;
};

}  // namespace tolva::app
