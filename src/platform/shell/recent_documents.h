#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.h"

namespace tolva::platform::shell {

// The system's list of recent documents, kept in `recent-documents.json`: a
// JSON list of paths, newest first, without duplicates, at most 10. Safe to
// use from any thread.
class RecentDocuments {
public:
    static constexpr size_t kLimit = 10;

    explicit RecentDocuments(std::filesystem::path file) : file_(std::move(file)) {}

    // Puts `path` first.
    Result<void> add(const std::string& path);
    Result<void> clear();
    std::vector<std::string> list() const;

private:
    std::vector<std::string> read() const;

    std::filesystem::path file_;
    mutable std::mutex mu_;
};

}  // namespace tolva::platform::shell
