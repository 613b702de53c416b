#include "platform/sys/read_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/unique_fd.h"

namespace tolva::platform::sys {
namespace {

tolva::Error failure(const char* what, const std::string& path, int err) {
    return {fmt::format("cannot {} {}: {}", what, path, std::strerror(err))};
}

FileStamp stampOf(const struct stat& st) {
    return {static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            static_cast<int64_t>(st.st_size), static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

Result<FileContent> readRegularFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(failure("open", path, errno));
    if (!S_ISREG(st.st_mode)) return fail(fmt::format("cannot open {}: not a regular file", path));
    // Non-blocking, so that a file swapped for a FIFO after the check cannot
    // hang the open; the second check refuses it before any read.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(failure("open", path, errno));
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(failure("examine", path, errno));
    if (!S_ISREG(st.st_mode)) return fail(fmt::format("cannot open {}: not a regular file", path));
    FileContent out{{}, stampOf(st)};
    out.bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == out.bytes.size()) out.bytes.resize(out.bytes.size() * 2);
        ssize_t n = ::read(fd.get(), out.bytes.data() + used, out.bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(failure("read", path, errno));
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    out.bytes.resize(used);
    return out;
}

}  // namespace tolva::platform::sys
