#pragma once

#include <string>
#include <vector>

namespace tolva::app {

// The recent files (at most 8) and folders or project files (at most 30),
// most recent first, each path once (exact text). A plain value: the session
// file reads and writes it on any thread.
struct RecentList {
    std::vector<std::string> Files;
    std::vector<std::string> Folders;

    bool operator==(const RecentList&) const = default;
};

}  // namespace tolva::app
