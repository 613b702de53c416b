/*
 * Reads or replaces one setting by its file key, going through the text of the settings file. Both
 * directions encode the whole record and parse it into a JSON object; a read picks one member, a
 * write replaces one and decodes the object again.
 */
#include "app/model/settings/by_key.h"

#include <nlohmann/json.hpp>

#include "app/model/settings/codec.h"

namespace tolva::app {

namespace {

std::optional<nlohmann::json> fileOf(const Settings& s) {
    auto bytes = encodeSettings(s);
    if (!bytes) return std::nullopt;
    // With exceptions turned off, a failed parse comes back as a discarded value.
    auto j = nlohmann::json::parse(*bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace

SettingByKey settingOf(const Settings& s, std::string_view key) {
    auto file = fileOf(s);
    if (!file) return false;
    auto it = file->find(key);
    // Keys the writer leaves out, such as terminal_split at 0, end here too.
    if (it == file->end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) return it->get<double>();
    if (it->is_string()) return it->get<std::string>();
    return false;
}

double numberOf(const SettingByKey& value) {
    if (const auto* n = std::get_if<int64_t>(&value)) return static_cast<double>(*n);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    return 0;
}

Settings withSetting(const Settings& s, std::string_view key, const SettingByKey& value) {
    auto file = fileOf(s);
    if (!file) return s;
    // Indexing adds a missing key; the reader ignores it if no field has that name.
    nlohmann::json& slot = (*file)[std::string(key)];
    std::visit([&](const auto& v) { slot = v; }, value);
    DecodedSettings read =
        decodeSettings(file->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // A value the reader refuses stops it there: keep what was.
    if (read.err) return s;
    return read.set;
}

}  // namespace tolva::app
