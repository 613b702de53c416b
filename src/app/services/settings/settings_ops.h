#pragma once

#include <string_view>

#include "app/model/settings/by_key.h"

namespace tolva::app {

// A setting's value as the rows read and write it.
using SettingValue = SettingByKey;

// The settings group of a window's operations (the program implements it).
// UI thread.
class SettingsOps {
public:
    virtual ~SettingsOps() = default;

    // The value of a setting as the window reads it; false when unknown.
    virtual SettingValue setting(std::string_view key) const = 0;
    // Stores a change in the shared settings and saves them; every window
    // repaints.
    virtual void changeSetting(std::string_view key, SettingValue value) = 0;
    virtual void showSettings() = 0;
};

}  // namespace tolva::app
