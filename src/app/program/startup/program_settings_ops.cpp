/*
 * Reads settings from the window but changes them in the program, so a change still goes through
 * after the window has gone.
 */
#include "app/program/startup/program_settings_ops.h"

#include "app/model/workspace/window_parts.h"
#include "app/program/startup/program.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/settings_dialog/settings_dialog.h"

namespace tolva::app {

// Falls back to a boolean false whatever the key, when the window or its settings are absent.
SettingValue ProgramSettingsOps::setting(std::string_view key) const {
    auto a = window_.lock();
    if (!a || !a->set) return false;
    return settingOf(*a->set, key);
}

void ProgramSettingsOps::changeSetting(std::string_view key, SettingValue value) {
    changeSettings(program_.tolva(), [&](Settings& s) { s = withSetting(s, key, value); });
}

void ProgramSettingsOps::showSettings() {
    auto a = window_.lock();
    if (a && a->parts->prefs) app::showSettings(*a->parts->prefs);
}

}  // namespace tolva::app
