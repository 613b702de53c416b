#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/services/update/rfc3339.h"
#include "base/error.h"

namespace tolva::app::update {

// What the updater keeps between runs, in `updater.json`.
struct UpdaterState {
    bool automaticChecks = true;
    bool automaticDownloads = false;
    std::string skippedVersion = {};
    std::optional<WallTime> lastCheck = {};  // the last successful check

    friend bool operator==(const UpdaterState&, const UpdaterState&) = default;
};

struct LoadedState {
    UpdaterState state;
    // False when the file exists but could not be read: saving it would
    // destroy choices this run cannot see, so this run leaves it alone.
    bool canSave = true;
};

// The state in `file`; all defaults when it is missing.
LoadedState loadState(const std::filesystem::path& file);

// The state as compact JSON: `automaticChecks` always, the others only when
// set (`automaticDownloads` true, `skippedVersion` not empty, `lastCheck`).
std::string stateJson(const UpdaterState& state);

// Writes `stateJson` to `file` through "<file>.tmp", made afresh with
// permission 0644, and a rename.
Result<void> saveState(const std::filesystem::path& file, const UpdaterState& state);

}  // namespace tolva::app::update
