#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/error.h"

namespace tolva::platform::shell {

// The largest hand-over message accepted; a longer one is refused unread.
inline constexpr size_t kMaxHandOverBytes = 1 << 20;

// The single-instance lock: whoever holds `instance.lock` in a private
// directory is the running instance and listens on `instance.sock` beside it.
// A later launch hands its message (bytes; the application defines them) to
// it. Only a peer of this user (checked with SO_PEERCRED) may hand over, and
// only once the instance greets it, so a launch that gave up waiting on a
// stopped instance has sent nothing that could arrive later.
class InstanceLock {
public:
    // Reports the uid of the peer on a connected socket; replaceable so tests
    // can act as another user.
    using PeerUid = std::function<std::optional<uid_t>(int fd)>;

    // Becomes the running instance of `dir` (a private directory, which it
    // checks), or returns null (and no error) when another process holds the
    // lock. The socket already accepts
    // connections on return; `listen` starts taking messages from them.
    static Result<std::unique_ptr<InstanceLock>> acquire(const std::filesystem::path& dir);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes hand-overs on a thread of its own; `receive` runs on that thread
    // with each message, one at a time, and answers whether it took it (a
    // message it cannot decode is refused, and the launch is told so).
    using Receiver = std::function<bool(std::string)>;
    void listen(Receiver receive);

    void setPeerUid(PeerUid peerUid) { peerUid_ = std::move(peerUid); }

private:
    InstanceLock(std::filesystem::path socketPath, int lockFd, int listenFd, int stopFd);
    void serve(const Receiver& receive);
    void serveOne(int fd, const Receiver& receive);

    std::filesystem::path socketPath_;
    int lockFd_;
    int listenFd_;
    int stopFd_;
    PeerUid peerUid_;
    std::thread thread_;
};

// Hands `message` to the running instance of `dir` and waits until it took it.
// Fails when no instance greets and answers within `patience` in all, when it
// refuses, or when the message is too long.
Result<void> handOver(const std::filesystem::path& dir, std::string_view message,
                      std::chrono::milliseconds patience = std::chrono::milliseconds(3000));

}  // namespace tolva::platform::shell
