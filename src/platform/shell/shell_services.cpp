/*
 * Checks URLs and paths and hands them to the desktop's opener through a ProgramStarter. A URL has
 * to pass isOpenableUrl, and a path has to exist and is made absolute, before the starter is
 * called. revealInFolder checks the path in the caller, then asks the file manager over the
 * session bus on a detached thread, with openPath on the parent folder as the fallback.
 */
#include "platform/shell/shell_services.h"

#include <fmt/format.h>

#include <cctype>
#include <system_error>
#include <thread>

#include "platform/shell/session_bus.h"
#include "platform/shell/trash.h"
#include "platform/sys/spawn.h"

namespace tolva::platform::shell {
namespace fs = std::filesystem;

namespace {

// The desktop's opener. It takes no "--" (it would refuse it as an unknown
// option), so every argument handed to it is made unable to look like one:
// URLs start with their scheme and paths are absolute.
constexpr char kOpener[] = "xdg-open";

// Only `s` is lowered, so `prefix` must be given in lower case. The cast matters because tolower
// is undefined for negative char values.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

Result<fs::path> absoluteExisting(const fs::path& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec).lexically_normal();
    // symlink_status does not follow links, so a dangling symbolic link counts as existing.
    if (ec || !fs::exists(fs::symlink_status(abs, ec))) {
        return fail(fmt::format("{} does not exist", path.string()));
    }
    return abs;
}

// Asks the file manager service to show `uri`; false when it cannot.
bool showItemsOverBus(const std::string& uri) {
    auto bus = detail::openSessionBus();
    if (!bus) return false;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // "ass" means an array of strings and then one string: the 1 is the array's length, `uri` its
    // only element, and the last argument the separate string.
    int r = sd_bus_call_method(bus.get(), "org.freedesktop.FileManager1",
                               "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                               "ShowItems", &error, &reply, "ass", 1, uri.c_str(), "");
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return r >= 0;
}

}  // namespace

namespace detail {

std::string fileUri(const fs::path& absolute) {
    return "file://" + escapeTrashPath(absolute.string());
}

}  // namespace detail

ProgramStarter detachedStarter() {
    return [](const std::vector<std::string>& argv) { return sys::startDetached(argv); };
}

bool isOpenableUrl(std::string_view url) {
    for (unsigned char c : url) {
        // Bytes from 0x80 up pass, since `c` is unsigned and they compare above 0x20.
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") ||
           (startsWithNoCase(url, "mailto:") && url.size() > 7);
}

Result<void> openUrl(std::string_view url, const ProgramStarter& start) {
    if (!isOpenableUrl(url)) return fail(fmt::format("refusing to open {}", url));
    return start({kOpener, std::string(url)});
}

Result<void> openPath(const fs::path& path, const ProgramStarter& start) {
    auto abs = absoluteExisting(path);
    if (!abs) return std::unexpected(abs.error());
    return start({kOpener, abs->string()});
}

Result<void> revealInFolder(const fs::path& path, const ProgramStarter& start) {
    auto abs = absoluteExisting(path);
    if (!abs) return std::unexpected(abs.error());
    // The thread can outlive the call, so it holds copies and no references to the arguments.
    std::thread([uri = detail::fileUri(*abs), parent = abs->parent_path(), start] {
        if (!showItemsOverBus(uri)) (void)openPath(parent, start);
    }).detach();
    return {};
}

}  // namespace tolva::platform::shell
