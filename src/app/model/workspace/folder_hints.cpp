/*
 * Works out the folder hints that tell apart tabs with equal titles. `tabDirs` groups the
 * documents that have a path by title, and for groups of two or more asks `shortestDir` for the
 * fewest trailing folders no other member shares. The separator is a parameter, so Windows and
 * POSIX paths are handled alike on any platform.
 */
#include <algorithm>

#include "app/messages.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"

namespace tolva::app {
namespace {

// The folder part of a path: everything before its last separator, keeping
// the separator of a root ("/", "D:\").
std::string folderPart(std::string_view path, char separator) {
    size_t at = path.rfind(separator);
    if (at == std::string_view::npos) return {};
    std::string folder(path.substr(0, at));
    // "/x.txt" leaves "" and becomes "/"; "D:\x.txt" leaves "D:" and becomes "D:\".
    if (folder.empty() || folder.back() == ':') folder += separator;
    return folder;
}

// The parts are views into `s`, which must outlive them. Empty parts are kept: "/" gives two, and
// "" gives one.
std::vector<std::string_view> splitAt(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

bool endsWith(const std::vector<std::string_view>& parts, const std::vector<std::string_view>& tail,
              size_t k) {
    // Guards the iterator arithmetic below; `tail` must have at least k parts itself.
    if (parts.size() < k) return false;
    return std::equal(parts.end() - ptrdiff_t(k), parts.end(), tail.end() - ptrdiff_t(k));
}

// The tab title, with the file name cut at `separator`.
std::string titleOf(const Doc& d, char separator, const Messages& m) {
    if (d.comparison || d.commit || d.results || d.preview) return d.name(m);
    size_t at = d.path.rfind(separator);
    return at == std::string::npos ? d.path : d.path.substr(at + 1);
}

}  // namespace

std::string shortestDir(const Doc& d, const std::vector<const Doc*>& peers, char separator) {
    std::string folder = folderPart(d.path, separator);
    auto parts = splitAt(folder, separator);
    std::vector<std::vector<std::string_view>> others;
    std::vector<std::string> folders;
    folders.reserve(peers.size());
    for (const Doc* p : peers) {
        if (p != &d) folders.push_back(folderPart(p->path, separator));
    }
    // Splitting waits until `folders` is complete, because the views point into its strings and
    // must not see them move.
    for (const auto& f : folders)
        others.push_back(splitAt(f, separator));
    // For /a/x/util.go beside /b/x/util.go, k = 1 gives "x", which collides, and k = 2 gives
    // "a/x". All parts together are not tried: the folder is then returned whole, as for /x/m.c
    // beside /y/x/m.c or for two tabs on one path.
    for (size_t k = 1; k < parts.size(); ++k) {
        bool collides = std::any_of(others.begin(), others.end(),
                                    [&](const auto& o) { return endsWith(o, parts, k); });
        if (collides) continue;
        std::string hint;
        for (size_t i = parts.size() - k; i < parts.size(); ++i) {
            if (i > parts.size() - k) hint += separator;
            hint += parts[i];
        }
        return hint;
    }
    return folder;
}

std::map<const Doc*, std::string> tabDirs(const std::vector<std::shared_ptr<Doc>>& docs,
                                          char separator) {
    Messages m;
    std::map<std::string, std::vector<const Doc*>> byTitle;
    for (const auto& d : docs) {
        if (!d->path.empty()) byTitle[titleOf(*d, separator, m)].push_back(d.get());
    }
    std::map<const Doc*, std::string> hints;
    for (const auto& [title, peers] : byTitle) {
        if (peers.size() < 2) continue;
        for (const Doc* d : peers)
            hints[d] = shortestDir(*d, peers, separator);
    }
    return hints;
}

}  // namespace tolva::app
