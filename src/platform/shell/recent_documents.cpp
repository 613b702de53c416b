/*
 * Keeps a short list of paths in a JSON file, which add and list read afresh on each call. The
 * private read takes no lock itself, so its callers hold the mutex, and add holds it until the
 * changed list is written.
 */
#include "platform/shell/recent_documents.h"

#include <algorithm>

#include "platform/shell/json_file.h"

namespace tolva::platform::shell {

std::vector<std::string> RecentDocuments::read() const {
    std::vector<std::string> out;
    const auto j = detail::readJsonFile(file_);
    if (!j.is_array()) return out;
    for (const auto& v : j) {
        // Skipped entries (non-strings, empty strings, repeats) use up no place in the limit.
        if (out.size() == kLimit) break;
        if (!v.is_string()) continue;
        auto s = v.get<std::string>();
        if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
    return out;
}

Result<void> RecentDocuments::add(const std::string& path) {
    if (path.empty()) return {};
    std::lock_guard lock(mu_);
    auto list = read();
    // Erasing first moves a known path: adding b to [a, b] gives [b, a].
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > kLimit) list.resize(kLimit);
    return detail::writeJsonFile(file_, list);
}

Result<void> RecentDocuments::clear() {
    std::lock_guard lock(mu_);
    return detail::writeJsonFile(file_, nlohmann::json::array());
}

std::vector<std::string> RecentDocuments::list() const {
    std::lock_guard lock(mu_);
    return read();
}

}  // namespace tolva::platform::shell
