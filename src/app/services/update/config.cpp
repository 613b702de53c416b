/*
 * Decides whether updates are on and gathers the updater's settings from the build values, the
 * running executable's path and the data folder.
 */
#include "app/services/update/config.h"

namespace tolva::app::update {

bool updatesEnabled(const UpdaterConfig& config) {
    return !config.feedUrl.empty() && !config.publicKey.empty();
}

Result<UpdaterConfig> builtInConfig(std::string runningVersion,
                                    const platform::sys::EnvLookup& env) {
    const BuildValues values = buildValues();
    UpdaterConfig config;
    config.runningVersion = std::move(runningVersion);
    if (!values.feedHost.empty() && !values.publicKey.empty()) {
        std::string_view host = values.feedHost;
        while (host.ends_with('/'))
            host.remove_suffix(1);
        config.feedUrl = std::string(host) + std::string(kFeedPath);
        config.publicKey = std::string(values.publicKey);
    }
    // The paths are resolved even with updates off, so a failure here fails the whole
    // configuration.
    auto executable = platform::sys::executablePath();
    if (!executable) return std::unexpected(executable.error());
    config.executable = *executable;
    config.programDir = executable->parent_path();
    auto data = platform::sys::dataDirectory(env);
    if (!data) return std::unexpected(data.error());
    config.stateFile = *data / "updater.json";
    return config;
}

}  // namespace tolva::app::update
