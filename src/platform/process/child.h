#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "platform/process/fd.h"

namespace tolva::platform::process::detail {

// A started program and the parent's ends of its streams (non-blocking,
// close-on-exec). `in` is empty when its input is /dev/null; `exitFd` (a pidfd)
// is empty where the kernel has none.
struct Child {
    pid_t pid = 0;
    Fd exitFd;
    Fd in;
    Fd out;
    Fd err;
};

// Starts `argv` with exactly `environment`, in a new session whose process
// group id is its pid, signals at their defaults and only fds 0–2 open.
// Without input its standard input is /dev/null.
Result<Child> startChild(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, bool withInput);

}  // namespace tolva::platform::process::detail
