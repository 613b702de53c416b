#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/services/update/config.h"
#include "app/services/update/manifest.h"
#include "base/cancel.h"
#include "base/error.h"
#include "platform/net/http.h"

// The exchange with the update server: the feed check and the signed
// download. Blocking; run off the UI thread.
namespace tolva::app::update {

// Accepts https URLs, and http ones only for this machine (127.0.0.0/8, ::1,
// localhost); anything else is "refusing to download <url>: updates need HTTPS".
Result<void> allowUpdateUrl(std::string_view url);

// The manifest the feed offers when it is newer than the running version;
// nothing when it is not. Fails at once when updates are off for this build.
Result<std::optional<Manifest>> checkForUpdate(const platform::net::HttpClient& http,
                                               const UpdaterConfig& config,
                                               const CancelToken& cancel);

// Downloads the full archive of `offer` to `file` (replaced), at most `size` +
// 1 bytes, hashing it as it is written, and checks the signature of the
// digest. Fails with "invalid size <n>" before any request, "downloaded <n>
// bytes, want <size>", or "the update is not signed with the app's key", in
// which cases `file` is removed.
Result<void> downloadUpdate(const platform::net::HttpClient& http, const UpdaterConfig& config,
                            const Manifest& offer, const std::filesystem::path& file,
                            const CancelToken& cancel);

}  // namespace tolva::app::update
