/*
 * Classifies a file as image, binary or text and hands back bytes only for text. The name alone
 * decides images, whose content is not read here; for other files the leading bytes decide, and
 * decoding is left to the caller.
 */
#include "app/opening/read_open.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/sys/files.h"
#include "platform/sys/read_file.h"

namespace tolva::app {

bool isImagePath(std::string_view path) {
    static constexpr std::array<std::string_view, 6> kImages = {".png", ".jpg",  ".jpeg",
                                                                ".gif", ".webp", ".bmp"};
    const size_t slash = path.find_last_of("/\\");
    // Only the last path part counts: "a.png/notes" gives "notes", which has no dot and is no
    // image, while "B.PNG" is lowered to ".png" and is one.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kImages.begin(), kImages.end(), ext) != kImages.end();
}

bool isBinaryHead(std::string_view head) {
    // UTF-16 text has a zero byte in every ASCII character, so its byte order mark must be tested
    // before the search for zeros.
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return false;
    return head.find('\0') != std::string_view::npos;
}

Result<OpenedFile> readOpenWithStamp(const std::string& path, Stamp known) {
    if (isImagePath(path)) {
        if (!known.zero()) return OpenedFile{DocKind::image, {}, known};
        auto info = platform::sys::examine(path);
        if (info.presence != platform::sys::Presence::present) {
            return fail(fmt::format("cannot open {}: {}", path, info.error));
        }
        return OpenedFile{DocKind::image, {}, stampOf(path)};
    }
    auto read = platform::sys::readRegularFile(
        path, kClassifyHead, [](std::string_view head) { return !isBinaryHead(head); });
    if (!read) return std::unexpected(read.error());
    // A zero byte found only after the first kClassifyHead bytes leaves the file as text, and an
    // empty file is text too.
    if (isBinaryHead(std::string_view(read->bytes).substr(0, kClassifyHead)))
        return OpenedFile{DocKind::binary, {}, read->stamp};
    return OpenedFile{DocKind::text, std::move(read->bytes), read->stamp};
}

}  // namespace tolva::app
