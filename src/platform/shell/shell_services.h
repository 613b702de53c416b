#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tolva::platform::shell {

// Starts a program with an argument list (never through a shell) and does not
// wait for it. Replaceable in tests.
using ProgramStarter = std::function<Result<void>(const std::vector<std::string>& argv)>;

// The real starter: a detached child reaped in the background.
ProgramStarter detachedStarter();

// Whether `url` is one the browser or mail program may be handed: an http,
// https or mailto URL (scheme in any case) without spaces or control
// characters.
bool isOpenableUrl(std::string_view url);

// Opens a URL with the desktop's handler; any other scheme is refused.
Result<void> openUrl(std::string_view url, const ProgramStarter& start = detachedStarter());

// Opens a file or folder with its default application.
Result<void> openPath(const std::filesystem::path& path,
                      const ProgramStarter& start = detachedStarter());

// Shows a file selected in its folder through the desktop's file manager
// service when a session bus has one, else opens the folder that holds it.
// Returns at once; the bus call runs on a thread of its own.
Result<void> revealInFolder(const std::filesystem::path& path,
                            const ProgramStarter& start = detachedStarter());

namespace detail {
// A file URI for a path, percent-encoded.
std::string fileUri(const std::filesystem::path& absolute);
}  // namespace detail

}  // namespace tolva::platform::shell
