/*
 * Loads and saves the updater's settings as a small JSON file. Loading tells a missing file, which
 * gives defaults that may be saved, from one that is present but unusable, which gives defaults
 * with canSave false. Saving writes the complete text to a temporary file beside the target and
 * renames it over, so a failure before the rename leaves the old file as it was.
 */
#include "app/services/update/state.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tolva::app::update {
namespace {

using OrderedJson = nlohmann::ordered_json;

std::optional<UpdaterState> decode(const std::string& text) {
    OrderedJson root = OrderedJson::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    UpdaterState state;
    // Unknown keys are passed over, but one known key with a bad value rejects the whole file, so
    // a half-read state is never returned.
    for (const auto& [key, value] : root.items()) {
        if (key == "automaticChecks" || key == "automaticDownloads") {
            if (!value.is_boolean()) return std::nullopt;
            (key == "automaticChecks" ? state.automaticChecks : state.automaticDownloads) =
                value.get<bool>();
        } else if (key == "skippedVersion") {
            if (!value.is_string()) return std::nullopt;
            state.skippedVersion = value.get<std::string>();
        } else if (key == "lastCheck") {
            if (!value.is_string()) return std::nullopt;
            state.lastCheck = parseRfc3339(value.get<std::string>());
            if (!state.lastCheck) return std::nullopt;
        }
    }
    return state;
}

}  // namespace

LoadedState loadState(const std::filesystem::path& file) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present and ends up with canSave
    // false.
    if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) return {UpdaterState{}, false};
    // An empty file is not valid JSON and so counts as unreadable, not as missing.
    auto state = decode(text.str());
    if (!state) return {UpdaterState{}, false};
    return {*state, true};
}

std::string stateJson(const UpdaterState& state) {
    // The ordered type keeps keys in the order they are added here.
    OrderedJson root;
    root["automaticChecks"] = state.automaticChecks;
    if (state.automaticDownloads) root["automaticDownloads"] = true;
    if (!state.skippedVersion.empty()) root["skippedVersion"] = state.skippedVersion;
    if (state.lastCheck) root["lastCheck"] = formatRfc3339(*state.lastCheck);
    return root.dump();
}

Result<void> saveState(const std::filesystem::path& file, const UpdaterState& state) {
    const std::string temp = file.string() + ".tmp";
    // Reads errno when called, so nothing that may change errno can come between the failing call
    // and this.
    auto failed = [&](std::string_view step) {
        return fail(fmt::format("saving {}: {}: {}", file.string(), step, std::strerror(errno)));
    };
    // Made afresh, so a leftover file's mode or a planted link is never used.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
        return failed("removing the old temporary file");
    // O_EXCL makes the open fail if something took the name since the unlink.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return failed("creating the temporary file");
    const std::string text = stateJson(state);
    // The umask may have removed bits from the mode given to open; fchmod sets it exactly.
    bool ok = ::fchmod(fd, 0644) == 0;
    // write may take only part of the text, so the loop goes on from where it stopped.
    for (size_t at = 0; ok && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        ok = n > 0;
        if (ok) at += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the real name on
    // incomplete contents.
    ok = ok && ::fsync(fd) == 0;
    // close and unlink can overwrite errno, so the cause is kept for the message.
    const int saved = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return failed("writing the temporary file");
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temp.c_str());
        errno = renameError;
        return failed("replacing the file");
    }
    return {};
}

}  // namespace tolva::app::update
