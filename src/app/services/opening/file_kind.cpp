#include "app/services/opening/file_kind.h"

#include "app/services/opening/read_open.h"
#include "platform/sys/files.h"
#include "platform/sys/read_file.h"

namespace tolva::app::window {

DocKind fileKind(const std::string& path) {
    if (isImagePath(path)) return DocKind::image;
    // Examined first, so that nothing but a regular file is ever opened: a
    // FIFO or device could block the read or never end it.
    const platform::sys::FileInfo info = platform::sys::examine(path);
    if (info.presence != platform::sys::Presence::present) return DocKind::text;
    if (!info.regular) return DocKind::binary;
    auto head =
        platform::sys::readRegularFile(path, kClassifyHead, [](std::string_view) { return false; });
    if (!head) return DocKind::text;
    return isBinaryHead(head->bytes) ? DocKind::binary : DocKind::text;
}

}  // namespace tolva::app::window
