#pragma once

#include <filesystem>
#include <string_view>

#include "app/services/update/config.h"
#include "app/services/update/manifest.h"
#include "base/error.h"

// Putting a verified archive in place of the installed program (Linux).
namespace tolva::app::update {

// The folder beside the program's files where updates are downloaded and
// unpacked: ".zepho-update" inside the program folder, so that renames into
// place never cross file systems.
std::filesystem::path workFolder(const UpdaterConfig& config);

// Fails with "this installation is updated elsewhere, for example by a system
// package" unless the user can write to the program folder.
Result<void> checkInstallable(const UpdaterConfig& config);

// Unpacks `archive` into a fresh staging folder and, when its `version` file
// names exactly the offered version and that is newer than the running one,
// moves each top-level entry of the program folder that the archive replaces
// aside (its name + ".old-" + a random tag), moves the new ones in and writes
// ".zepho-files", the list of installed files. Any failure before the moves
// leaves the program untouched, a failed move puts the moved entries back,
// and the staging folder and archive are always removed.
Result<void> installUpdate(const UpdaterConfig& config, const Manifest& offer,
                           const std::filesystem::path& archive);

// Removes what an earlier install moved aside (names holding ".old-") and the
// work folder; for the start of the next run. Failures are ignored: the next
// start tries again.
void removeOldFiles(const UpdaterConfig& config);

}  // namespace tolva::app::update
