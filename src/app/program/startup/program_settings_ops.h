#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/settings/settings_ops.h"

namespace tolva::app {

class Program;

// The settings group of a window's operations: the window's settings, the
// program's shared ones changed and saved, the window's settings dialog.
class ProgramSettingsOps final : public SettingsOps {
public:
    ProgramSettingsOps(Program& program, std::weak_ptr<App> window)
        : program_(program), window_(std::move(window)) {}

    SettingValue setting(std::string_view key) const override;
    void changeSetting(std::string_view key, SettingValue value) override;
    void showSettings() override;

private:
    Program& program_;
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app
