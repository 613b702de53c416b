#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tolva::platform::shell::detail {

// The JSON value in `file`; discarded (a null value) when the file is missing
// or does not parse.
nlohmann::json readJsonFile(const std::filesystem::path& file);

// Writes `value` to `file` through a temporary file beside it and a rename, so
// a crash never leaves half a file.
Result<void> writeJsonFile(const std::filesystem::path& file, const nlohmann::json& value);

}  // namespace tolva::platform::shell::detail
