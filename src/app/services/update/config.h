#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/services/update/unpack.h"
#include "base/error.h"
#include "platform/net/http.h"
#include "platform/sys/paths.h"

namespace tolva::app::update {

// Where the feed lives on the update host, and how requests introduce themselves.
inline constexpr std::string_view kFeedPath = "/tolva/update-linux-amd64.json";
inline constexpr std::string_view kUserAgent = "zepho-updater";

// Everything the updater works with; tests build their own.
struct UpdaterConfig {
    std::string feedUrl;    // empty: updates off
    std::string publicKey;  // 44 characters of base64; empty: updates off
    std::string runningVersion;
    std::filesystem::path programDir;  // the installed program's folder
    std::filesystem::path executable;  // what a relaunch starts
    std::filesystem::path stateFile;   // updater.json
    platform::net::HttpLimits limits = {};
    std::chrono::seconds interval{24 * 3600};
    uint64_t maxUnpackedBytes = kMaxUnpackedBytes;
};

// Whether both a feed and a key are configured.
bool updatesEnabled(const UpdaterConfig& config);

// The values CMake fixed: TOLVA_UPDATE_FEED (the update host) and
// TOLVA_UPDATE_KEY; both empty unless the maker set them.
struct BuildValues {
    std::string_view feedHost, publicKey;
    // The program's own version, as the build names it.
    std::string_view version;
};
BuildValues buildValues();

// This build's configuration for the running program: the feed on the host
// CMake named, its key, the program's folder and `updater.json` in the data
// folder. No feed or key, and updates are off.
Result<UpdaterConfig> builtInConfig(
    std::string runningVersion,
    const platform::sys::EnvLookup& env = platform::sys::processEnvironment());

}  // namespace tolva::app::update
