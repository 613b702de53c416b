/*
 * Puts the contents of a downloaded archive in place of the installed program and later clears
 * what was left over. The archive is unpacked into a randomly named staging folder inside the
 * program folder and its version checked; then each top-level entry is renamed into place, with
 * the old one moved aside, and the list of files is written last. A failed rename takes back the
 * earlier ones. Entries moved aside stay on disk until `removeOldFiles` runs, which must not
 * happen during an install, as it deletes the staging folder too.
 */
#include "app/services/update/install.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "app/services/update/unpack.h"
#include "app/services/update/version.h"
#include "platform/crypto/crypto.h"

namespace tolva::app::update {
namespace {

namespace fs = std::filesystem;

// Joins a name and a random tag: `app` is set aside as `app.old-k3m9p2qa`, the form
// `removeOldFiles` looks for.
constexpr std::string_view kOldMark = ".old-";
constexpr std::string_view kFileList = ".zepho-files";
constexpr std::string_view kWorkFolder = ".zepho-update";

// The names in `dir`, sorted, without "." and "..".
Result<std::vector<std::string>> entryNames(const fs::path& dir) {
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr)
        return fail(fmt::format("reading {}: {}", dir.string(), std::strerror(errno)));
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(stream);
    std::ranges::sort(names);
    return names;
}

// The version the archive names, from its top-level `version` file.
Result<std::string> archiveVersion(const fs::path& staging) {
    // O_NOFOLLOW refuses a `version` that is a symlink, which could lead out of the staging
    // folder.
    const int fd = ::open((staging / "version").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail("the update archive holds no version file");
    // One byte more than the 256 allowed: a full buffer means that the file is too long.
    char buffer[257];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n < 0 || n == sizeof buffer) return fail("the update archive's version file is unreadable");
    std::string_view text(buffer, static_cast<size_t>(n));
    // Trimming turns "2.0.0" with a final newline into "2.0.0"; the caller compares the text
    // exactly.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return std::string(text);
}

Result<void> writeFileList(const fs::path& programDir, const std::vector<std::string>& files) {
    std::string text;
    for (const auto& f : files)
        text += f + "\n";
    const fs::path target = programDir / kFileList;
    // Written beside the target and renamed over it, so the list is either the old one or the
    // complete new one.
    const fs::path temp = programDir / (std::string(kFileList) + ".tmp");
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(fmt::format("writing {}: {}", target.string(), std::strerror(errno)));
    bool ok = true;
    for (size_t at = 0; ok && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        ok = n > 0;
        if (ok) at += static_cast<size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail(fmt::format("writing {}: {}", target.string(), std::strerror(errno)));
    }
    return {};
}

// Moves the staged entries into the program folder, the replaced ones aside.
Result<void> moveIntoPlace(const fs::path& programDir, const fs::path& staging) {
    // One tag serves the whole install. Its length must stay 8, or `removeOldFiles` will no longer
    // recognise the entries set aside.
    auto tag = platform::crypto::randomText(8);
    if (!tag) return std::unexpected(tag.error());
    struct Move {
        fs::path from, to;
    };
    // Holds only renames that succeeded. Undoing runs backwards because the new `app` must leave
    // before the old one can return to that name.
    std::vector<Move> done;
    auto undo = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            ::rename(it->to.c_str(), it->from.c_str());
    };
    // Only top-level names are moved: a folder is replaced as a whole, and installed entries that
    // the archive lacks stay.
    auto names = entryNames(staging);
    if (!names) return std::unexpected(names.error());
    // The work folder holds the staging folder itself.
    if (std::ranges::find(*names, kWorkFolder) != names->end())
        return fail(fmt::format("the update archive holds {}", kWorkFolder));
    for (const auto& name : *names) {
        const fs::path installed = programDir / name;
        struct stat st {};
        // lstat looks at the entry itself, so a symlink, even a dangling one, is moved aside
        // rather than its target.
        if (::lstat(installed.c_str(), &st) == 0) {
            const fs::path aside = programDir / (name + std::string(kOldMark) + *tag);
            if (::rename(installed.c_str(), aside.c_str()) != 0) {
                // Saved before undoing, whose own renames may overwrite errno.
                const std::string why = std::strerror(errno);
                undo();
                return fail(fmt::format("moving {} aside: {}", installed.string(), why));
            }
            done.push_back({installed, aside});
        }
        if (::rename((staging / name).c_str(), installed.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            undo();
            return fail(fmt::format("installing {}: {}", installed.string(), why));
        }
        done.push_back({staging / name, installed});
    }
    return {};
}

}  // namespace

fs::path workFolder(const UpdaterConfig& config) {
    return config.programDir / ".zepho-update";
}

Result<void> checkInstallable(const UpdaterConfig& config) {
    // Renaming entries needs write permission on the folder that holds them, so the folder is
    // tested, not the files.
    if (::access(config.programDir.c_str(), W_OK) != 0)
        return fail("this installation is updated elsewhere, for example by a system package");
    return {};
}

Result<void> installUpdate(const UpdaterConfig& config, const Manifest& offer,
                           const fs::path& archive) {
    if (auto ok = checkInstallable(config); !ok) return ok;
    auto tag = platform::crypto::randomText(12);
    if (!tag) return std::unexpected(tag.error());
    // A work folder that already exists is fine, since the random tag keeps this staging folder
    // apart from others.
    if (::mkdir(workFolder(config).c_str(), 0755) != 0 && errno != EEXIST)
        return fail(
            fmt::format("making {}: {}", workFolder(config).string(), std::strerror(errno)));
    const fs::path staging = workFolder(config) / ("staging-" + *tag);
    // Runs after success and failure alike, so the archive is gone either way and a retry needs a
    // new download. Errors here are dropped to keep the install's own result.
    auto cleanUp = [&] {
        std::error_code ec;
        fs::remove_all(staging, ec);
        fs::remove(archive, ec);
    };
    auto result = [&]() -> Result<void> {
        auto files = unpackArchive(archive, staging, config.maxUnpackedBytes);
        if (!files) return std::unexpected(files.error());
        // The signature covers only the digest: an older signed archive
        // offered as new must not get in.
        auto version = archiveVersion(staging);
        if (!version) return std::unexpected(version.error());
        // Compared as text, so an offer of "v2.0.0" does not match an archive that says "2.0.0".
        if (*version != offer.version)
            return fail(fmt::format("the update archive holds version {}, not the offered {}",
                                    *version, offer.version));
        if (compareVersions(*version, config.runningVersion) <= 0)
            return fail(fmt::format("the update archive's version {} is not newer than {}",
                                    *version, config.runningVersion));
        // The archive's own copy of the list is left out of the names. It may still be moved into
        // place, so the fresh list has to be written after the move to replace it.
        std::erase_if(*files, [](const std::string& f) { return f == kFileList; });
        if (auto ok = moveIntoPlace(config.programDir, staging); !ok) return ok;
        return writeFileList(config.programDir, *files);
    }();
    cleanUp();
    return result;
}

void removeOldFiles(const UpdaterConfig& config) {
    std::error_code ec;
    auto names = entryNames(config.programDir);
    // An unreadable folder counts as empty, and the work folder is still removed below.
    // `app.old-k3m9p2qa` is deleted, while `notes.old-2024` stays because its tag has 4
    // characters. A name that starts with the mark stays too.
    for (const std::string& name : names ? *names : std::vector<std::string>{}) {
        const size_t mark = name.rfind(kOldMark);
        const std::string_view tag =
            mark == std::string::npos ? "" : std::string_view(name).substr(mark + kOldMark.size());
        // Only names this code made: the mark and an 8-character random tag.
        if (mark != std::string::npos && mark > 0 && tag.size() == 8 &&
            std::ranges::all_of(
                tag, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
            fs::remove_all(config.programDir / name, ec);
    }
    // Takes along staging folders left by an install that was cut short; whatever cannot be
    // deleted now is tried again on the next call.
    fs::remove_all(workFolder(config), ec);
}

}  // namespace tolva::app::update
