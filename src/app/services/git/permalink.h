#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"

// Permalinks: the address on the hosting service of lines of a file at the
// commit HEAD points to, and whether that page shows what the user sees.
namespace tolva::app::git {

// Whether the service renders files with `path`'s extension (taken after the
// last "/", in any case) instead of showing their text, so a link to their
// lines needs "?plain=1".
bool isMarkup(std::string_view path);

// The permalink of lines `first` to `last` (0-based) of the file at the
// repository-relative `path` at commit `hash` of the repository at `web`.
std::string permalinkUrl(std::string_view web, std::string_view hash, std::string_view path,
                         int64_t first, int64_t last);

struct Permalink {
    std::string url;
    // HEAD is on a remote-tracking branch of the link's remote.
    bool pushed = false;
    // The file on disk equals HEAD's.
    bool unchanged = false;
};

// No remote of the repository is on the hosting service.
struct NoGithubRemote {};

using PermalinkRead = std::variant<Permalink, NoGithubRemote, Error>;

// The permalink of lines of the file at `path` (symbolic links resolved),
// with whether HEAD is pushed and the file unchanged. Runs git: never on the
// UI thread.
PermalinkRead readPermalink(const std::string& path, int64_t first, int64_t last);

}  // namespace tolva::app::git
