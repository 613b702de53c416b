/*
 * Reads a file into a string chunk by chunk until end of file; an error midway drops the bytes
 * already read.
 */
#include "app/services/project/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tolva::app::project {

std::optional<std::string> readWholeFile(const std::string& path, bool followLink) {
    // O_NOFOLLOW refuses a link only as the last path component; linked parent folders are still
    // followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) return std::nullopt;
    std::string out;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace tolva::app::project
