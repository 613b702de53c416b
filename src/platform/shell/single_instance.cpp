/*
 * Lets one process per directory hold a lock file and take messages from later launches over a
 * Unix socket beside it. acquire takes the lock and then binds the socket; listen starts a thread
 * in which serve waits for peers and passes each to serveOne. handOver is the other end. On a
 * connection the instance first sends a greeting or a refusal byte, the greeted peer sends a
 * four-byte length and the message, and one answer byte comes back. The destructor wakes and joins
 * the thread before it closes the descriptors.
 */
#include "platform/shell/single_instance.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/sys/paths.h"

namespace tolva::platform::shell {
namespace fs = std::filesystem;

namespace {

constexpr char kLockName[] = "instance.lock";
constexpr char kSocketName[] = "instance.sock";
// How long a connected peer may take to send its message.
constexpr int kPeerTimeoutMs = 2000;
constexpr unsigned char kAccepted = 1;
constexpr unsigned char kRefused = 0;
// Sent to a peer of this user before it sends its message.
constexpr unsigned char kGreeting = 2;

// Uses errno as it stands at the call, so acquire builds the message before its cleanup or puts
// errno back first.
std::string errnoText(const char* what, const fs::path& p) {
    return fmt::format("{} {}: {}", what, p.string(), std::strerror(errno));
}

Result<sockaddr_un> socketAddress(const fs::path& p) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string s = p.string();
    // Equality is refused too, because the terminating zero needs a byte: with Linux's 108-byte
    // sun_path, 107 characters fit.
    if (s.size() >= sizeof(addr.sun_path)) {
        return fail(fmt::format("socket path too long: {}", s));
    }
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return addr;
}

std::optional<uid_t> credentialsUid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::nullopt;
    return cred.uid;
}

// Splits milliseconds into seconds and microseconds: 2000 gives 2 s and 0 us, 50 gives 0 s and
// 50000 us. Zero in both would mean no timeout at all, so `ms` must be at least 1.
void setTimeouts(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Reads or writes exactly `n` bytes; false on error, timeout or end of stream.
bool readAll(int fd, void* buf, size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        // A stream may deliver fewer bytes than asked for, so the loop moves on by what arrived.
        // With `n` zero nothing is read and the result is true.
        ssize_t r = recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool writeAll(int fd, const void* buf, size_t n) {
    const auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        // MSG_NOSIGNAL makes a send to a peer that has gone fail with an error; otherwise SIGPIPE
        // could end the process.
        ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Lowest byte first on any host: 258 becomes 2, 1, 0, 0.
void encodeLength(uint32_t n, unsigned char out[4]) {
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<unsigned char>(n >> (8 * i));
}

uint32_t decodeLength(const unsigned char in[4]) {
    uint32_t n = 0;
    for (int i = 0; i < 4; i++)
        n |= uint32_t(in[i]) << (8 * i);
    return n;
}

}  // namespace

Result<std::unique_ptr<InstanceLock>> InstanceLock::acquire(const fs::path& dir) {
    // Whoever can write the directory could stand in for the running instance.
    if (auto ok = sys::ensurePrivateDirectory(dir); !ok) return std::unexpected(ok.error());
    const fs::path lockPath = dir / kLockName;
    const fs::path socketPath = dir / kSocketName;
    auto addr = socketAddress(socketPath);
    if (!addr) return std::unexpected(addr.error());

    // The lock belongs to the open file, so a child program that inherited the descriptor would
    // keep it held after this process ends; O_CLOEXEC prevents that. O_NOFOLLOW makes the open
    // fail if the name is a symbolic link.
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) return fail(errnoText("cannot open", lockPath));
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(lockFd);
        // Another holder is the normal case of a second launch, so it gives a null pointer and no
        // error.
        if (err == EWOULDBLOCK) return std::unique_ptr<InstanceLock>();
        errno = err;
        return fail(errnoText("cannot lock", lockPath));
    }
    // Holding the lock, a socket file left behind by a crashed instance is ours
    // to replace.
    unlink(socketPath.c_str());
    int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0 ||
        bind(listenFd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 ||
        ::listen(listenFd, 16) != 0) {
        auto err = errnoText("cannot listen on", socketPath);
        if (listenFd >= 0) close(listenFd);
        close(lockFd);
        return fail(err);
    }
    // bind creates the socket file with a mode that depends on the umask, so it is narrowed here.
    chmod(socketPath.c_str(), 0600);
    int stopFd = eventfd(0, EFD_CLOEXEC);
    if (stopFd < 0) {
        auto err = errnoText("cannot listen on", socketPath);
        close(listenFd);
        unlink(socketPath.c_str());
        close(lockFd);
        return fail(err);
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(socketPath, lockFd, listenFd, stopFd));
}

InstanceLock::InstanceLock(fs::path socketPath, int lockFd, int listenFd, int stopFd)
    : socketPath_(std::move(socketPath)),
      lockFd_(lockFd),
      listenFd_(listenFd),
      stopFd_(stopFd),
      peerUid_(credentialsUid) {}

InstanceLock::~InstanceLock() {
    // Nothing reads the eventfd, so it stays readable once written: serve sees the stop at its
    // next poll even if it is busy with a peer now.
    uint64_t one = 1;
    (void)!write(stopFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    close(listenFd_);
    // The file goes while the lock is still held. After the release a new instance could have
    // bound its own socket here, and this would remove it.
    unlink(socketPath_.c_str());
    close(stopFd_);
    close(lockFd_);  // releases the lock
}

// A second call does nothing and the first receiver stays. The thread reads peerUid_ without a
// lock, so setPeerUid belongs before this call.
void InstanceLock::listen(Receiver receive) {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, receive = std::move(receive)] { serve(receive); });
}

void InstanceLock::serve(const Receiver& receive) {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop is looked at before accepting, so waiting connections do not hold up the
        // destructor.
        if (fds[1].revents != 0) return;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serveOne(fd, receive);
        close(fd);
    }
}

void InstanceLock::serveOne(int fd, const Receiver& receive) {
    setTimeouts(fd, kPeerTimeoutMs);
    auto uid = peerUid_ ? peerUid_(fd) : std::nullopt;
    // A uid that cannot be read counts as a foreign one, and the refusal goes out before any byte
    // of the peer is read.
    if (!uid || *uid != getuid()) {
        writeAll(fd, &kRefused, 1);
        return;
    }
    if (!writeAll(fd, &kGreeting, 1)) return;
    unsigned char len[4];
    if (!readAll(fd, len, 4)) return;
    const uint32_t n = decodeLength(len);
    // Checked before the string is allocated, so a claimed length cannot ask for more than 1048576
    // bytes; exactly that many still pass.
    if (n > kMaxHandOverBytes) {
        writeAll(fd, &kRefused, 1);
        return;
    }
    std::string message(n, '\0');
    if (!readAll(fd, message.data(), n)) return;
    // An empty receiver refuses every message. A message of length zero does reach a receiver, as
    // an empty string.
    const bool took = receive && receive(std::move(message));
    writeAll(fd, took ? &kAccepted : &kRefused, 1);
}

Result<void> handOver(const fs::path& dir, std::string_view message,
                      std::chrono::milliseconds patience) {
    if (message.size() > kMaxHandOverBytes) return fail("the hand-over message is too long");
    const fs::path socketPath = dir / kSocketName;
    auto addr = socketAddress(socketPath);
    if (!addr) return std::unexpected(addr.error());

    // One deadline covers connecting, the greeting and the answer.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int fd = -1;
    for (;;) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return fail(errnoText("cannot connect to", socketPath));
        // Success shows only that the socket listens: the kernel queues connections before anyone
        // accepts them. The greeting below is what shows that the instance is serving.
        if (connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0) break;
        close(fd);
        fd = -1;
        // The running instance may still be starting.
        if (std::chrono::steady_clock::now() >= deadline) {
            return fail(errnoText("no running instance answers on", socketPath));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Each wait gets what is left of the patience, at least a millisecond.
    auto waitLeft = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        setTimeouts(fd, static_cast<int>(std::max<long long>(left.count(), 1)));
    };
    waitLeft();
    unsigned char greeting = kRefused;
    if (!readAll(fd, &greeting, 1)) {
        close(fd);
        return fail("the running instance did not answer");
    }
    if (greeting != kGreeting) {
        close(fd);
        return fail("the running instance refused the hand-over");
    }
    unsigned char len[4];
    encodeLength(static_cast<uint32_t>(message.size()), len);
    unsigned char answer = kRefused;
    const bool sent = writeAll(fd, len, 4) && writeAll(fd, message.data(), message.size());
    // Recomputed because earlier steps used up time: with 3000 ms of patience, 1200 ms in, the
    // answer gets 1800 ms. It is awaited even after a failed send, since a refusal may already
    // have arrived.
    waitLeft();
    const bool answered = readAll(fd, &answer, 1);
    close(fd);
    if (!answered) {
        return fail(sent ? "the running instance did not answer"
                         : "cannot send to the running instance");
    }
    if (answer != kAccepted) return fail("the running instance refused the hand-over");
    return {};
}

}  // namespace tolva::platform::shell
