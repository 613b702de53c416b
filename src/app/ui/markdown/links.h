#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Where a preview's links and images lead. Only http and https links reach
// the browser; other schemes go nowhere; a relative path resolves against
// the source's folder; only existing regular files are opened or loaded
// (never a folder, FIFO, device or socket); nothing remote is fetched.
namespace tolva::app::markdown {

// `target` resolved against `folder`: an absolute path as it is, a relative
// one joined to the folder with "/" (refused without a folder). `ok` when it
// names a regular file, links followed. The path is returned either way.
std::pair<std::string, bool> localFile(std::string_view folder, std::string_view target);

// What following a link does.
struct LinkActions {
    std::function<void(std::string_view anchor)> anchor;  // "#…", unescaped
    std::function<void(std::string_view url)> browse;     // http and https
    std::function<void(const std::string& path)> open;    // an existing regular file
};

// Follows a link of a preview whose source lies in `folder` (empty: untitled).
void followLink(std::string_view folder, std::string_view target, const LinkActions& act);

// The local file an image source names, or none ("does not exist").
std::optional<std::string> imageFile(std::string_view folder, std::string_view src);

}  // namespace tolva::app::markdown
