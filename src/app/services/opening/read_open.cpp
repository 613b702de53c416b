/*
 * Decides which kind of tab a file becomes and reads its text, looking at the name first, then the
 * size, then the head. An image is settled by its name; a text of `largeTextSize` or more goes to
 * `readFolded` first, and what that does not settle is read whole. The two replaceable settings
 * are handed out as references to process-wide values without a lock, so they are to be set while
 * no read runs.
 */
#include "app/services/opening/read_open.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "app/services/opening/read_folded.h"
#include "platform/sys/files.h"
#include "platform/sys/heap.h"
#include "platform/sys/read_file.h"

namespace tolva::app {

bool isImagePath(std::string_view path) {
    static constexpr std::array<std::string_view, 6> kImages = {".png", ".jpg",  ".jpeg",
                                                                ".gif", ".webp", ".bmp"};
    // Only the last element counts: the dot in "/x.png/readme" belongs to a folder, so the answer
    // is false.
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kImages.begin(), kImages.end(), ext) != kImages.end();
}

bool isBinaryHead(std::string_view head) {
    // In UTF-16 an ASCII letter takes a zero byte ("x" is 78 00 after FF FE), so without this such
    // text would pass for binary.
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return false;
    return head.find('\0') != std::string_view::npos;
}

std::function<std::optional<int64_t>()>& openTextLimit() {
    static std::function<std::optional<int64_t>()> limit = []() -> std::optional<int64_t> {
        auto available = platform::sys::availableMemory();
        if (!available) return std::nullopt;
        // Dividing before multiplying cannot overflow, at the cost of a few bytes: 103 gives 75.
        return *available / 4 * 3;
    };
    return limit;
}

int64_t& largeTextSize() {
    // Past this a document has no change-gutter base, so nothing is lost by
    // never holding it as one string.
    static int64_t size = kMaxDiffBase + 1;
    return size;
}

Result<OpenedFile> readOpenWithStamp(const std::string& path, Stamp known) {
    if (isImagePath(path)) {
        if (!known.zero()) return OpenedFile{DocKind::image, {}, known, {}};
        auto info = platform::sys::examine(path);
        if (info.presence != platform::sys::Presence::present) {
            return fail(fmt::format("cannot open {}: {}", path, info.error));
        }
        return OpenedFile{DocKind::image, {}, stampOf(path), {}};
    }
    // A text file too large for memory is refused without reading more than
    // its head; the size examined by name stops the read, the open file's
    // size decides.
    const std::optional<int64_t> limit = openTextLimit()();
    const int64_t size = platform::sys::examine(path).size;
    // A file over the limit skips folding and falls through to the refusal below.
    if (size >= largeTextSize() && !(limit && size > *limit)) {
        auto folded = readFolded(path);
        if (!folded) return std::unexpected(folded.error());
        // An empty answer means the text is not UTF-8; control then goes on to the whole read.
        if (*folded) return std::move(**folded);
    }
    auto read = platform::sys::readRegularFile(path, kClassifyHead, [&](std::string_view head) {
        return !isBinaryHead(head) && !(limit && size > *limit);
    });
    if (!read) return std::unexpected(read.error());
    // The bytes may be the whole file by now, so they are cut to the same head again: a zero byte
    // at 9000 leaves it text.
    const bool binary = isBinaryHead(std::string_view(read->bytes).substr(0, kClassifyHead));
    if (!binary && limit && read->stamp.size > *limit) {
        // Adding one MiB less a byte rounds up, so 20,000 bytes are reported as 1 MiB, not 0.
        return fail(fmt::format("cannot open {}: it needs {} MiB, more than the memory available",
                                path, (read->stamp.size + (1 << 20) - 1) >> 20));
    }
    if (binary) return OpenedFile{DocKind::binary, {}, read->stamp, {}};
    return OpenedFile{DocKind::text, std::move(read->bytes), read->stamp, {}};
}

}  // namespace tolva::app
