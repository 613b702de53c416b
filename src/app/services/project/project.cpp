/*
 * Keeps the folders of a project with cached listings, and turns paths into short display names.
 * Folder contents are read from disk on first request, filtered, sorted and stored; a second cache
 * holds the same entries with joined paths and is valid only while the first has that folder.
 * Watches and listings of folders not marked as shown are dropped together. The path helpers work
 * on the text alone and do not resolve links.
 */
#include "app/services/project/project.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "app/services/project/exclude.h"
#include "app/services/project/ignore.h"
#include "platform/sys/paths.h"

namespace tolva::app::project {

namespace {

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".". The result may point
// into `path`, which must outlive it.
std::string_view parentOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string_view baseOf(std::string_view path) {
    // Trailing slashes go first, so "/a/b/" gives "b"; the size test keeps "/" itself from
    // becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos || path == "/" ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<DirEntry> readFolder(const std::string& folder) {
    std::vector<DirEntry> out;
    DIR* d = ::opendir(folder.c_str());
    // A folder that cannot be opened looks the same to the caller as an empty one.
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems do not report the entry type. lstat does not follow links, so a link
        // to a folder is not taken for a folder, just as with a reported type.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::lstat(joinPath(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back({std::string(name), isDir});
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

// From "/a/b" to "/a/c/d" gives "../c/d", and equal paths give ".". Empty and "." segments are
// ignored, but ".." is compared as an ordinary name.
std::optional<std::string> relativeTo(std::string_view base, std::string_view path) {
    if (!base.starts_with('/') || !path.starts_with('/')) return std::nullopt;
    auto split = [](std::string_view s) {
        std::vector<std::string_view> parts;
        while (!s.empty()) {
            const size_t slash = s.find('/');
            const std::string_view seg = s.substr(0, slash);
            if (!seg.empty() && seg != ".") parts.push_back(seg);
            if (slash == std::string_view::npos) break;
            s.remove_prefix(slash + 1);
        }
        return parts;
    };
    const auto b = split(base);
    const auto p = split(path);
    size_t common = 0;
    while (common < b.size() && common < p.size() && b[common] == p[common])
        common++;
    std::string out;
    for (size_t i = common; i < b.size(); i++)
        out += out.empty() ? ".." : "/..";
    for (size_t i = common; i < p.size(); i++) {
        if (!out.empty()) out += '/';
        out += p[i];
    }
    return out.empty() ? "." : out;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

void Project::reset() {
    // Must come before the assignment below, which discards the cancel functions.
    unwatch();
    const uint64_t next = gen + 1;
    *this = Project{};
    // The counter carries on across a reset, so a value remembered from before no longer equals
    // it.
    gen = next;
}

std::string Project::rel(std::string_view path) const {
    for (const auto& folder : folders) {
        if (path.size() > folder.size() && isUnder(path, folder) && path != folder) {
            // The folder's own name stays in the result: for "/w/app", the path "/w/app/src/x"
            // becomes "app/src/x". The folder "/" has no shorter parent and falls through.
            const std::string_view parent = parentOf(folder);
            if (parent.size() < folder.size()) {
                if (parent.ends_with('/')) return std::string(path.substr(parent.size()));
                return std::string(path.substr(parent.size() + 1));
            }
        }
        if (path == folder) {
            const std::string_view base = baseOf(folder);
            if (base != "." && base != "/") return std::string(base);
        }
    }
    // Second try for paths beside a project folder: with "/w/app" open, "/w/lib/y" becomes
    // "lib/y". Results that begin with ".." are refused.
    for (const auto& folder : folders) {
        auto r = relativeTo(parentOf(folder), path);
        if (r && !r->starts_with("..")) return *r;
    }
    return tildePath(path);
}

const std::vector<DirEntry>& Project::list(const std::string& folder,
                                           std::span<const std::string> folderPatterns,
                                           std::span<const std::string> filePatterns) {
    // A cached listing is returned whatever patterns are passed, so after a change of patterns the
    // cache has to be cleared first.
    if (auto it = dirs.find(folder); it != dirs.end()) return it->second;
    std::vector<DirEntry> entries = readFolder(folder);
    std::erase_if(entries, [&](const DirEntry& e) {
        return projLeftOut(e.name, e.isDir, folderPatterns, filePatterns);
    });
    // Folders come first. Names that compareFoldASCII ranks equal keep the byte order from
    // readFolder, because the sort is stable.
    std::stable_sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        if (a.isDir != b.isDir) return a.isDir;
        return compareFoldASCII(a.name, b.name) < 0;
    });
    // The joined items were built from an earlier listing and would be stale.
    dirItems.erase(folder);
    return dirs[folder] = std::move(entries);
}

const std::vector<DirItem>& Project::listItems(const std::string& folder,
                                               std::span<const std::string> folderPatterns,
                                               std::span<const std::string> filePatterns) {
    // Items count only while the listing they came from is still cached.
    if (dirs.contains(folder)) {
        if (auto it = dirItems.find(folder); it != dirItems.end()) return it->second;
    }
    const auto& entries = list(folder, folderPatterns, filePatterns);
    std::vector<DirItem> items;
    items.reserve(entries.size());
    for (const auto& e : entries)
        items.push_back({e.name, joinPath(folder, e.name), e.isDir});
    return dirItems[folder] = std::move(items);
}

// `shown` must be filled again before each call: it is emptied at the end, so a second call
// straight after would drop every watch and listing.
void Project::forgetHidden() {
    std::erase_if(watches, [&](auto& entry) {
        if (shown.contains(entry.first)) return false;
        if (entry.second) entry.second();
        return true;
    });
    std::erase_if(dirs, [&](const auto& entry) {
        if (shown.contains(entry.first)) return false;
        dirItems.erase(entry.first);
        return true;
    });
    shown.clear();
}

void Project::unwatch() {
    // Cancels but leaves the entries in place; reset then replaces the whole map.
    for (auto& [folder, cancel] : watches) {
        if (cancel) cancel();
    }
}

bool Project::holds(std::string_view path) const {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& f) { return isUnder(path, f); });
}

void Project::clearDirs() {
    dirs.clear();
    dirItems.clear();
}

void Project::deleteDir(const std::string& folder) {
    dirs.erase(folder);
    dirItems.erase(folder);
}

std::string tildePath(std::string_view path) {
    auto home = platform::sys::homeDirectory();
    // An unknown home directory becomes an empty string, which leaves the path as it is.
    return tildePathIn(path, home ? home->string() : std::string());
}

std::string tildePathIn(std::string_view path, std::string_view home) {
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // The slash test keeps "/home/ann2" from being shortened for the home "/home/ann". The home
    // directory itself also stays written out.
    if (home.empty() || home == "/" || path.size() <= home.size() || !path.starts_with(home) ||
        path[home.size()] != '/')
        return std::string(path);
    return "~" + std::string(path.substr(home.size()));
}

}  // namespace tolva::app::project
