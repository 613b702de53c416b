#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/gfx/image.h"
#include "platform/net/http.h"

// Author pictures from the hosting service's avatar endpoint, kept on disk
// for good. Blocking: off the UI thread.
namespace tolva::app::git {

// The largest picture body read, and the largest side decoded.
inline constexpr size_t kMaxAvatarBytes = 1 << 20;
inline constexpr int kMaxAvatarSide = 512;

// The endpoint's address of the picture of `email` at 128 pixels; empty for
// the service's bot addresses, which have none.
std::string avatarURL(std::string_view email);

// The picture's bytes: empty when the address has none (a bot, a 404). A
// transport failure, a time-out, another status or a body over
// `kMaxAvatarBytes` is an error. At most 5 redirects, to https only (or to
// http when the service is configured on http).
Result<std::string> fetchAvatar(const platform::net::HttpClient& http, std::string_view email,
                                std::chrono::milliseconds timeout = std::chrono::seconds(15));

// The cache file of `email` under the data directory: "avatars/" and the
// SHA-256 of the address in lower case.
std::filesystem::path avatarFile(const std::filesystem::path& dataDir, std::string_view email);

using AvatarFetch = std::function<Result<std::string>(std::string_view email)>;

// The picture of `email`: the cache file's when there is one, else fetched
// and cached (an empty file when there is no picture; nothing after an
// error, so a later run tries again). None without a picture or when it is
// not a PNG, JPEG or GIF of at most `kMaxAvatarSide` pixels a side.
std::optional<platform::gfx::Image> loadAvatar(const std::filesystem::path& dataDir,
                                               std::string_view email, const AvatarFetch& fetch);

}  // namespace tolva::app::git
