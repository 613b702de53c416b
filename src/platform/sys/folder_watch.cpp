/*
 * Turns inotify events for one folder into counted batches. watchFolder builds an InotifyWatcher
 * and hands it out only after start has set up the watch. Next then polls two descriptors, inotify
 * for changes and an eventfd for wake-ups, while readEvents adds what is queued to the batch.
 * Close and a cancelled token both go through signal, which raises the eventfd counter; nothing
 * reads that counter back, so it stays raised. Once ended_ is set, later calls of Next fail at
 * once.
 */
#include "platform/sys/folder_watch.h"

#include <errno.h>
#include <fmt/format.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/sys/unique_fd.h"

namespace tolva::platform::sys {
namespace {

using Clock = std::chrono::steady_clock;

// IN_ONLYDIR is a condition rather than an event: it makes inotify_add_watch fail when the path is
// not a directory.
constexpr uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Events that end the watch: the folder went away or the watch was removed.
constexpr uint32_t kEnding = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

Error errnoError(const char* what) {
    return Error{fmt::format("{}: {}", what, strerror(errno))};
}

class InotifyWatcher final : public FolderWatcher {
public:
    explicit InotifyWatcher(std::chrono::milliseconds gather)
        : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          gather_(gather) {}

    // Watches `folder`; the watcher is unusable after a failure.
    Result<void> start(const std::string& folder) {
        // The constructor cannot return an error, so descriptors that could not be made are
        // reported here, before anything uses them.
        if (inotify_.get() < 0) return std::unexpected(errnoError("inotify_init1"));
        if (wake_.get() < 0) return std::unexpected(errnoError("eventfd"));
        if (inotify_add_watch(inotify_.get(), folder.c_str(), kWatchMask) < 0) {
            return std::unexpected(errnoError(fmt::format("watching {}", folder).c_str()));
        }
        return {};
    }

    Result<FolderEvents> Next(const CancelToken& cancel) override {
        if (ended_) return fail("the folder watch has ended");
        auto registration = cancel.onCancel([this] { signal(); });
        FolderEvents batch;
        bool waking = false;
        // Wait without limit for the first change, then gather for a while.
        std::optional<Clock::time_point> until;
        // Each round works out the wait anew, so an interrupted poll or an early event does not
        // stretch the time limit.
        while (!ended_) {
            // The token's deadline bounds the wait too.
            std::optional<Clock::time_point> limit = until;
            if (auto deadline = cancel.deadline(); deadline && (!limit || *deadline < *limit)) {
                limit = deadline;
            }
            int timeout = -1;
            if (limit) {
                // Rounded up, so that 0.4 ms left becomes a wait of 1 ms; rounded down it would be
                // 0 and end the batch early.
                auto left = std::chrono::ceil<std::chrono::milliseconds>(*limit - Clock::now());
                if (left.count() <= 0) break;
                timeout = int(left.count());
            }
            pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
            int n = poll(fds, 2, timeout);
            if (n < 0) {
                if (errno == EINTR) continue;
                ended_ = true;
                return std::unexpected(errnoError("poll"));
            }
            // Looked at before the inotify descriptor, so a close or cancellation wins over
            // changes that arrive with it. The batch gathered so far is then dropped.
            if (fds[1].revents != 0) {
                waking = true;
                break;
            }
            if (n == 0) break;
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                ended_ = true;
                break;
            }
            if (!readEvents(batch)) break;
            // Set once, by the first change, and not moved by later ones. With a gather time of
            // 100 ms, a folder that changes without pause still yields a batch after about 100 ms.
            if (batch.count > 0 && !until) until = Clock::now() + gather_;
        }
        if (waking || cancel.ended() || closed_.load()) {
            ended_ = true;
            return fail(cancel.ended() ? cancel.error().message : "the folder watch was closed");
        }
        // Changes read together with the end of the watch are still delivered; the next call then
        // fails on ended_.
        if (batch.count > 0) return batch;
        return fail("the folder watch has ended");
    }

    Result<void> Close() override {
        closed_.store(true);
        signal();
        return {};
    }

private:
    void signal() const {
        // An eventfd takes writes of eight bytes, hence the 64-bit type.
        uint64_t one = 1;
        // A full counter already wakes the poll; nothing to do then.
        [[maybe_unused]] ssize_t n = write(wake_.get(), &one, sizeof one);
    }

    // Reads what is queued into `batch`; false when the watch ended.
    bool readEvents(FolderEvents& batch) {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            ssize_t n = read(inotify_.get(), buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                // The descriptor is non-blocking, so EAGAIN is the normal way out: the queue is
                // drained and the watch goes on.
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            if (n == 0) return true;
            size_t at = 0;
            const size_t size = size_t(n);
            while (at + sizeof(inotify_event) <= size) {
                inotify_event ev;
                memcpy(&ev, buf + at, sizeof ev);
                // Records vary in length: a fixed header, then ev.len bytes of name, padding
                // included. The name is skipped because only the count is kept.
                at += sizeof(inotify_event) + ev.len;
                if (ev.mask & kEnding) {
                    ended_ = true;
                } else {
                    ++batch.count;
                }
            }
            // Checked after the whole buffer, so the changes that share it with an ending event
            // are counted.
            if (ended_) return false;
        }
    }

    UniqueFd inotify_;
    UniqueFd wake_;
    std::chrono::milliseconds gather_;
    // Plain, since it is touched only inside Next, which one thread calls at a time; closed_ is
    // atomic because Close may come from another thread.
    bool ended_ = false;
    std::atomic<bool> closed_ = false;
};

}  // namespace

bool folderWatchAvailable() {
    // Probed on the first call and kept for the life of the process, a failure included.
    static const bool available = [] {
        UniqueFd fd(inotify_init1(IN_CLOEXEC));
        return fd.get() >= 0;
    }();
    return available;
}

Result<std::unique_ptr<FolderWatcher>> watchFolder(const std::string& folder,
                                                   std::chrono::milliseconds gather) {
    auto watcher = std::make_unique<InotifyWatcher>(gather);
    if (auto started = watcher->start(folder); !started) return std::unexpected(started.error());
    return watcher;
}

}  // namespace tolva::platform::sys
