/*
 * Reads regular files, whole, head first or by ranges. Both ways in start with openRegular, which
 * checks the path, opens it and takes the stamp from the open descriptor. readRegularFile then
 * fills one string through readUpTo, moving the descriptor's own offset along, whereas RegularFile
 * keeps the descriptor and reads at explicit offsets.
 */
#include "platform/sys/read_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// Reads into `out` from `used` on until the file ends or `out` holds `limit`
// bytes; returns the errno of a failed read, else 0.
int readUpTo(int fd, std::string& out, size_t used, size_t limit) {
    while (used < limit) {
        // Grows only when the buffer is full: an empty one goes to 4096 bytes, then 8192, and so
        // on, but not past limit.
        if (used == out.size()) out.resize(std::min(limit, std::max<size_t>(out.size() * 2, 4096)));
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    // Cuts off the zero bytes that resizing put behind the data.
    out.resize(std::min(used, out.size()));
    return 0;
}

struct OpenedRegular {
    UniqueFd fd;
    FileStamp stamp;
};

// The regular file at `path` opened for reading. Anything else is refused
// before it is opened and again on the open file: non-blocking, so that a
// file swapped for a FIFO after the check cannot hang the open.
Result<OpenedRegular> openRegular(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(failure("open", path, errno));
    if (!S_ISREG(st.st_mode)) return fail(fmt::format("cannot open {}: not a regular file", path));
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(failure("open", path, errno));
    // Fills st again from the descriptor, so the type check and the stamp describe the file that
    // was opened, even if the path now leads elsewhere.
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(failure("examine", path, errno));
    if (!S_ISREG(st.st_mode)) return fail(fmt::format("cannot open {}: not a regular file", path));
    return OpenedRegular{std::move(fd), stampOf(st)};
}

}  // namespace

Result<FileContent> readRegularFile(const std::string& path) {
    // With a head of 0 the callback is not called, and the file is read in one go.
    return readRegularFile(path, 0, [](std::string_view) { return true; });
}

Result<FileContent> readRegularFile(const std::string& path, size_t head,
                                    FunctionRef<bool(std::string_view head)> wantRest) {
    auto opened = openRegular(path);
    if (!opened) return std::unexpected(opened.error());
    const int fd = opened->fd.get();
    FileContent out{{}, opened->stamp};
    const size_t size = static_cast<size_t>(opened->stamp.size);
    if (head > 0) {
        // Sized for the smaller of the two: a 10-byte file with a head of 8000 gets 11 bytes, the
        // spare one leaving room for the read that finds the end.
        out.bytes.resize(std::min(head, size + 1));
        if (int err = readUpTo(fd, out.bytes, 0, head)) {
            return std::unexpected(failure("read", path, err));
        }
        // Fewer bytes than head means the file has ended, so wantRest is not asked. A file of
        // exactly head bytes does ask.
        if (out.bytes.size() < head || !wantRest(out.bytes)) return out;
    }
    const size_t used = out.bytes.size();
    // One byte beyond the examined size, so a file that grew is read on.
    out.bytes.resize(std::max(size + 1, used));
    if (int err = readUpTo(fd, out.bytes, used, SIZE_MAX)) {
        return std::unexpected(failure("read", path, err));
    }
    return out;
}

Result<RegularFile> RegularFile::open(const std::string& path) {
    auto opened = openRegular(path);
    if (!opened) return std::unexpected(opened.error());
    return RegularFile(path, std::move(opened->fd), opened->stamp);
}

Result<void> RegularFile::readRange(int64_t from, int64_t to, size_t piece,
                                    FunctionRef<bool(std::string_view piece)> visit) const {
    // No larger than the range needs, and at least one byte, so a piece of 0 is read as 1 and
    // cannot stall the loop.
    std::string buffer(std::clamp<int64_t>(to - from, 1, int64_t(std::max<size_t>(piece, 1))),
                       '\0');
    for (int64_t at = from; at < to;) {
        const size_t want = size_t(std::min<int64_t>(int64_t(buffer.size()), to - at));
        size_t used = 0;
        // pread may return less than asked, so the piece is filled up before it is handed over. It
        // leaves the shared file offset alone, which lets threads use one descriptor.
        while (used < want) {
            const ssize_t n =
                ::pread(fd_.get(), buffer.data() + used, want - used, off_t(at + int64_t(used)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::unexpected(failure("read", path_, errno));
            if (n == 0) break;
            used += static_cast<size_t>(n);
        }
        // The order matters: a short last piece is visited before its shortness ends the loop. For
        // 20 bytes read from 15 in pieces of 4, the visitor gets 4 bytes, then 1, and the loop
        // stops.
        if (used == 0 || !visit(std::string_view(buffer).substr(0, used)) || used < want) break;
        at += int64_t(used);
    }
    return {};
}

}  // namespace tolva::platform::sys
