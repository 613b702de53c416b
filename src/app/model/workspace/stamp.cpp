/*
 * Builds a stamp from modification time, size, device and inode, or an empty one unless the file
 * is present.
 */
#include "app/model/workspace/stamp.h"

#include "platform/sys/files.h"

namespace tolva::app {

Stamp stampOf(const std::string& path) {
    auto info = platform::sys::examine(path);
    if (info.presence != platform::sys::Presence::present) return {};
    return {info.modNanos, info.size, info.identity.device, info.identity.inode};
}

}  // namespace tolva::app
