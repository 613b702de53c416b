#include "platform/sys/unique_fd.h"

#include <cerrno>

namespace tolva::platform::sys {

int UniqueFd::reset() {
    if (fd_ < 0) return 0;
    // Linux frees the descriptor even when close reports an error, so it is
    // never retried.
    int err = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return err;
}

}  // namespace tolva::platform::sys
