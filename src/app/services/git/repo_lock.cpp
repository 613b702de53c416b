/*
 * Gives each cleaned repository path one mutex, kept in a table for the whole process. Entries are
 * added and never removed, so a returned reference stays valid. Cleaning works on the text alone
 * and follows no links.
 */
#include "app/services/git/repo_lock.h"

#include <map>
#include <memory>
#include <vector>

namespace tolva::app::git {

std::string cleanPath(std::string_view path) {
    const bool rooted = path.starts_with('/');
    std::vector<std::string_view> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // "a/../../b" becomes "../b", as a relative path may climb above its start, while
            // "/../b" becomes "/b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out = rooted ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

std::mutex& repoLock(std::string_view dir) {
    static std::mutex tableLock;
    // Never destroyed: a detached background step may still hold a lock
    // while the program exits.
    static auto& table = *new std::map<std::string, std::unique_ptr<std::mutex>, std::less<>>;
    std::string key = cleanPath(dir);
    // Guards the table only and is released on return, so a long git run under one repository's
    // mutex does not block the others.
    std::lock_guard lock(tableLock);
    auto& slot = table[key];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

}  // namespace tolva::app::git
