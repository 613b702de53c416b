/*
 * Reads a JSON file whole without throwing, and replaces one by filling a temporary sibling,
 * syncing it and renaming it over the target.
 */
#include "platform/shell/json_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace tolva::platform::shell::detail {

// A file that cannot be opened gives JSON null; text that fails to parse, an empty file included,
// gives a discarded value, for which is_null() is false.
nlohmann::json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

Result<void> writeJsonFile(const std::filesystem::path& file, const nlohmann::json& value) {
    // Invalid UTF-8 in a string is replaced rather than thrown about.
    const std::string text =
        value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // mkstemp fills in the X's in place, so `tmp` then holds the real name that the rename and the
    // unlink need. A sibling is on the target's filesystem, which rename requires.
    std::string tmp = file.string() + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        return fail(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
    }
    fchmod(fd, 0600);
    size_t done = 0;
    while (done < text.size()) {
        // May take only part: if 4096 of 10000 bytes went out, the next call starts at 4096 and
        // asks for 5904.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const int err = done == text.size() ? (fsync(fd) == 0 ? 0 : errno) : errno;
    close(fd);
    if (err != 0 || std::rename(tmp.c_str(), file.c_str()) != 0) {
        // Saved before unlink, which may overwrite errno.
        const int e = err != 0 ? err : errno;
        unlink(tmp.c_str());
        return fail(fmt::format("cannot write {}: {}", file.string(), std::strerror(e)));
    }
    return {};
}

}  // namespace tolva::platform::shell::detail
