#pragma once

#include <unistd.h>

namespace tolva::platform::sys {

// An open file descriptor closed when it goes out of scope; -1 holds none.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    // Closes the descriptor now; 0 or the errno of a failed close.
    int reset();

private:
    int fd_;
};

}  // namespace tolva::platform::sys
