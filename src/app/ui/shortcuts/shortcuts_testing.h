#pragma once

#include "app/ui/settings_dialog/settings_dialog_testing.h"
#include "app/ui/shortcuts/install.h"
#include "app/ui/shortcuts/page.h"

// The settings dialog of the headless fixture with the Shortcuts page
// installed and opened; key writes are counted and kept in memory.
namespace tolva::app::testing {

struct ShortcutsFixture : DialogFixture {
    int writes = 0;
    int menus = 0;

    explicit ShortcutsFixture(Settings s = {}) : DialogFixture(std::move(s)) {
        t->slots.changeKeys = [this](Tolva& t, const auto& edit) {
            ++writes;
            edit(t.set->Keys);
        };
        t->slots.refreshMenu = [this](Tolva&) { ++menus; };
        window::WindowSlots& slots = view->core().slots;
        installSettingsDialog(slots, a, *view, icons, h->textSystem(), prefsRecord(*a),
                              installShortcuts(slots, a, *view, prefsRecord(*a)));
        keysChanged(*t);
        open("shortcuts");
    }

    const Recording& rec() { return prefs().rec; }
    std::vector<std::string> keys(std::string_view id) {
        std::vector<std::string> out;
        for (const AppKey& k : *t->keys->keys.at(std::string(id)))
            out.push_back(settingsText(k));
        return out;
    }
    // Starts recording `id` and draws until the recorder has the focus.
    void recordKeys(std::string_view id) {
        startRecording(*a, prefs(), id);
        redraw();
        redraw();
    }
};

inline Settings withKeys(std::vector<KeyChange> keys) {
    Settings s;
    s.Keys = std::move(keys);
    return s;
}

}  // namespace tolva::app::testing
