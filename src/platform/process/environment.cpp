#include "platform/process/environment.h"

#include <unordered_set>

extern char** environ;

namespace tolva::platform::process {
namespace {

std::string_view nameOf(std::string_view entry) {
    auto eq = entry.find('=');
    return eq == std::string_view::npos ? std::string_view() : entry.substr(0, eq);
}

}  // namespace

std::vector<std::string> childEnvironment(
    const std::vector<std::string_view>& inherited,
    const std::vector<std::pair<std::string, std::string>>& additions) {
    std::unordered_set<std::string_view> seen;
    for (const auto& [name, value] : additions)
        seen.insert(name);
    std::vector<std::string> out;
    out.reserve(inherited.size() + additions.size());
    for (std::string_view entry : inherited) {
        std::string_view name = nameOf(entry);
        if (!name.empty() && !seen.insert(name).second) continue;
        out.emplace_back(entry);
    }
    for (const auto& [name, value] : additions)
        out.push_back(name + "=" + value);
    return out;
}

std::vector<std::string_view> currentEnvironment() {
    std::vector<std::string_view> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        out.emplace_back(*e);
    return out;
}

}  // namespace tolva::platform::process
