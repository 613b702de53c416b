/*
 * Examines names through stat calls, makes folders and rewrites path texts. examine puts a failure
 * into the FileInfo it returns, while the functions returning a Result carry the system's error
 * text. cleanPath works on the text alone, so absolutePath can tidy a path that does not exist;
 * resolveLinks asks the file system and cannot. folderOf and baseName may return views into their
 * argument, which must outlive them.
 */
#include "platform/sys/files.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tolva::platform::sys {

FileInfo examine(const std::string& path, Links links) {
    struct stat st {};
    int rc = links == Links::follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    FileInfo info;
    if (rc != 0) {
        // A name below a plain file gives ENOTDIR and so counts as failed, which keeps a save from
        // taking it for a new file.
        info.presence = errno == ENOENT ? Presence::missing : Presence::failed;
        info.error = std::strerror(errno);
        return info;
    }
    info.presence = Presence::present;
    info.modNanos = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    info.size = st.st_size;
    info.identity = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    info.directory = S_ISDIR(st.st_mode);
    info.link = S_ISLNK(st.st_mode);
    info.regular = S_ISREG(st.st_mode);
    info.permissions = uint32_t(st.st_mode) & 07777u;
    return info;
}

std::string cleanPath(std::string_view path) {
    bool rooted = path.starts_with('/');
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        // For the last part `j` is the size, so this steps past the end and stops the loop.
        i = j + 1;
        if (part.empty() || part == ".") continue;
        // Only a real name can be cancelled. In "../../a/../b" the first two stay, the third
        // removes "a", and "../../b" is left.
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
                continue;
            }
            if (rooted) continue;
        }
        parts.push_back(part);
    }
    std::string out = rooted ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += '/';
        out += parts[k];
    }
    return out.empty() ? "." : out;
}

Result<std::string> absolutePath(std::string_view path) {
    if (path.starts_with('/')) return cleanPath(path);
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd) return fail(std::strerror(errno));
    std::string joined = cwd.get();
    joined += '/';
    joined += path;
    return cleanPath(joined);
}

Result<std::string> resolveLinks(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return fail(std::strerror(errno));
    return std::string(real.get());
}

Result<void> makeFolders(const std::string& dir) {
    auto failed = [](const std::string& part, int err) {
        return fail(fmt::format("cannot make the folder {}: {}", part, std::strerror(err)));
    };
    // Starting at 1 skips the empty text before a leading slash: "/a/b" makes "/a" at 2 and "/a/b"
    // at 4.
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return failed(part, errno);
    }
    // mkdir reports EEXIST for a plain file as well, so the last part is checked to be a folder.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return failed(dir, errno);
    if (!S_ISDIR(st.st_mode)) return failed(dir, ENOTDIR);
    return {};
}

std::string_view folderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string_view baseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace tolva::platform::sys
