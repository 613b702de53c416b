#include "app/services/search/read_searched.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "app/model/files/text_decoding.h"

namespace tolva::app::search {
namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads up to `want` bytes onto the end of `out` (without clearing the room
// first); false on a read error. Short only at the end of the file.
bool readUpTo(int fd, std::string& out, int64_t want) {
    const size_t start = out.size();
    bool ok = true;
    out.resize_and_overwrite(start + size_t(want), [&](char* p, size_t n) {
        size_t got = start;
        while (got < n) {
            const ssize_t r = ::read(fd, p + got, n - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                ok = r == 0;
                break;
            }
            got += size_t(r);
        }
        return got;
    });
    return ok;
}

// Reads the rest of the file, at most up to one byte past kMaxSearched, in
// pieces the size of what is left by its size (the file may have grown).
bool readRest(int fd, std::string& out, int64_t size) {
    for (;;) {
        const int64_t room = kMaxSearched + 1 - int64_t(out.size());
        if (room <= 0) return true;
        const int64_t piece =
            std::min(room, std::max<int64_t>(size - int64_t(out.size()) + 1, 64 * 1024));
        const size_t before = out.size();
        if (!readUpTo(fd, out, piece)) return false;
        if (int64_t(out.size() - before) < piece) return true;
    }
}

bool utf16Mark(std::string_view bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                 (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

}  // namespace

bool binaryStart(std::string_view text) {
    return text.substr(0, size_t(kBinaryProbe)).find('\0') != std::string_view::npos;
}

void normaliseBreaks(std::string& text) {
    if (text.find('\r') == std::string::npos) return;
    size_t w = 0;
    for (size_t r = 0; r < text.size(); ++r) {
        if (text[r] == '\r') {
            text[w++] = '\n';
            if (r + 1 < text.size() && text[r + 1] == '\n') ++r;
        } else {
            text[w++] = text[r];
        }
    }
    text.resize(w);
}

std::optional<std::string> readSearched(const std::string& path, std::string_view fallback) {
    // Non-blocking: opening a FIFO for reading must not wait for a writer.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSearched)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(size_t(st.st_size));
    if (!readUpTo(f.fd, bytes, kBinaryProbe)) return std::nullopt;
    const bool utf16 = utf16Mark(bytes);
    if (!utf16 && bytes.find('\0') != std::string::npos) return std::nullopt;
    if (int64_t(bytes.size()) == kBinaryProbe) {
        // One byte more than the cap tells a file that grew past it.
        if (!readRest(f.fd, bytes, st.st_size)) return std::nullopt;
        if (int64_t(bytes.size()) > kMaxSearched) return std::nullopt;
    }
    std::string text = openText(bytes, fallback).text;
    if (utf16 && binaryStart(text)) return std::nullopt;
    normaliseBreaks(text);
    return text;
}

std::string realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> r(::realpath(path.c_str(), nullptr), &std::free);
    return r ? std::string(r.get()) : path;
}

}  // namespace tolva::app::search
