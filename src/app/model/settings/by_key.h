#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "app/model/settings/settings.h"

// One setting by its key in `settings.json`, as the command rows name them
// ("word_wrap", "font_size", "typing_mode"…), read and written through the
// file's own reader and writer so that every key means what it means there.
namespace tolva::app {

using SettingByKey = std::variant<bool, int64_t, double, std::string>;

// The value of `key` in `s` as the file writes it: a flag, a whole number
// (a size of 14 too), a number with a fraction (a size of 14.5) or a text;
// false for a key the file does not hold or a value of another kind (a list,
// an object).
SettingByKey settingOf(const Settings& s, std::string_view key);

// The number a value holds, whole or not; 0 for a flag or a text.
double numberOf(const SettingByKey& value);

// `s` with `key` set to `value` as the reader would take it from the file;
// a key the file does not know, or a value of the wrong kind, leaves `s` as
// it was.
Settings withSetting(const Settings& s, std::string_view key, const SettingByKey& value);

}  // namespace tolva::app
