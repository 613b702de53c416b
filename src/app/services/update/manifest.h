#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/update/rfc3339.h"
#include "base/error.h"

namespace tolva::app::update {

// The largest manifest read; anything longer is refused unread.
inline constexpr size_t kMaxManifestBytes = 1 << 20;
// The sizes an archive may declare.
inline constexpr int64_t kMinArchiveSize = 1;
inline constexpr int64_t kMaxArchiveSize = int64_t{1} << 30;

// A delta update: applies only to the running version `from`.
struct Delta {
    std::string from = {}, url = {};
    int64_t size = 0;
    std::string signature = {};
};

// What the update feed offers.
struct Manifest {
    std::string version = {};
    std::string notes = {};             // Markdown; may be empty
    std::optional<WallTime> date = {};  // absent, or present but unreadable
    std::string url = {};               // the full archive
    int64_t size = 0;                   // checked when downloading
    std::string signature = {};         // base64 Ed25519 signature of the archive's SHA-256
    std::vector<Delta> deltas = {};
};

// Reads a manifest: a JSON object with the strings `version`, `url` and
// `signature`; optional `notes`, `date`, `size` (an integer), `deltas`
// (objects like it with `from`) and `previous` (read and not used); unknown
// keys ignored. Fails with "checking for updates: <why>" on bad JSON, a key
// of the wrong type or a missing required key.
Result<Manifest> parseManifest(std::string_view json);

// "invalid size <n>" unless `size` lies between 1 byte and 1 GiB.
Result<void> checkArchiveSize(int64_t size);

}  // namespace tolva::app::update
