#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/assert.h"
#include "base/threads.h"
#include "base/ui_thread.h"
#include "platform/process/child.h"
#include "platform/process/environment.h"
#include "platform/process/process.h"

namespace tolva::platform::process {
namespace {

using detail::Child;
using detail::Fd;
using Clock = std::chrono::steady_clock;

// How long the streams are waited for once the program exited or was killed.
constexpr auto kWaitDelay = std::chrono::seconds(2);
// Without a pidfd or an eventfd, how often exit and the token are looked at.
constexpr auto kExitTick = std::chrono::milliseconds(20);
// Input is written in pieces of at most this; output is read straight into
// the string's spare room, grown by doubling, at least kMinRoom at a time.
constexpr size_t kChunk = 256 * 1024;
constexpr size_t kMinRoom = 64 * 1024;

// A write to a pipe whose reader has gone must fail with EPIPE here, not end
// the program; children get the default back at spawn.
void ignoreSigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// Why the run was ended from this side: the token, or a reason of the run's
// own (output over the limit, a failed poll) already in its error.
enum class Ending { none, token, own };

class Pump {
public:
    Pump(const Command& command, CancelToken token, Child& child)
        : command_(command), token_(std::move(token)), child_(child) {}

    Outcome run() {
        Fd wake;
        if (token_.canEnd()) wake = Fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        CancelRegistration registration;
        wakeable_ = wake.valid();
        if (wake.valid()) {
            registration = token_.onCancel([fd = wake.get()] {
                uint64_t one = 1;
                [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
            });
        }
        while (child_.out.valid() || child_.err.valid() || !exited_) {
            if (graceEnd_ && Clock::now() >= *graceEnd_) {
                // Whatever still runs or holds the streams is a leftover of
                // this run.
                killGroup();
                break;
            }
            step(wake);
        }
        registration = CancelRegistration();
        child_.in.reset();
        child_.out.reset();
        child_.err.reset();
        finish();
        return std::move(outcome_);
    }

private:
    void step(const Fd& wake) {
        pollfd fds[5];
        int n = 0;
        auto add = [&](const Fd& fd, short events) -> pollfd* {
            if (!fd.valid()) return nullptr;
            fds[n] = pollfd{fd.get(), events, 0};
            return &fds[n++];
        };
        pollfd* in = add(child_.in, POLLOUT);
        pollfd* out = add(child_.out, POLLIN);
        pollfd* err = add(child_.err, POLLIN);
        if (ending_ == Ending::none) add(wake, POLLIN);
        pollfd* exit = exited_ ? nullptr : add(child_.exitFd, POLLIN);

        if (::poll(fds, static_cast<nfds_t>(n), timeoutMs()) < 0 && errno != EINTR) {
            outcome_.error = Error{fmt::format("poll: {}", std::strerror(errno))};
            endRun(Ending::own);
            return;
        }
        if (in && in->revents) writeInput();
        if (out && out->revents) readInto(child_.out, outcome_.out);
        if (err && err->revents) readInto(child_.err, outcome_.err);
        if (ending_ == Ending::none && token_.ended()) endRun(Ending::token);
        if (!exited_ && (exit == nullptr || exit->revents) && childExited()) {
            exited_ = true;
            child_.in.reset();  // nobody left to read it
            if (!graceEnd_ && (child_.out.valid() || child_.err.valid()))
                graceEnd_ = Clock::now() + kWaitDelay;
        }
    }

    int timeoutMs() const {
        std::optional<Clock::time_point> until = graceEnd_;
        if (ending_ == Ending::none) {
            if (auto d = token_.deadline(); d && (!until || *d < *until)) until = d;
        }
        // Without a pidfd (or an eventfd for the token) nothing wakes the
        // poll for that event: look again every tick.
        int tick = -1;
        if ((!exited_ && !child_.exitFd.valid()) ||
            (ending_ == Ending::none && token_.canEnd() && !wakeable_))
            tick = static_cast<int>(kExitTick.count());
        if (!until) return tick;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
        int ms = static_cast<int>(std::clamp<int64_t>(left, 0, 60'000));
        return tick < 0 ? ms : std::min(ms, tick);
    }

    void writeInput() {
        const std::string& input = command_.input;
        while (written_ < input.size()) {
            size_t len = std::min(kChunk, input.size() - written_);
            ssize_t w = ::write(child_.in.get(), input.data() + written_, len);
            if (w > 0) {
                written_ += static_cast<size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno == EAGAIN) return;
            break;  // EPIPE: the program stopped reading; the rest is not needed
        }
        child_.in.reset();
    }

    void readInto(Fd& fd, std::string& into) {
        for (;;) {
            if (into.capacity() - into.size() < kMinRoom)
                into.reserve(std::max(into.size() * 2, kMinRoom));
            const size_t old = into.size();
            const size_t room = into.capacity() - old;
            ssize_t got = 0;
            into.resize_and_overwrite(old + room, [&](char* p, size_t) {
                got = ::read(fd.get(), p + old, room);
                return old + static_cast<size_t>(std::max<ssize_t>(got, 0));
            });
            if (got > 0) {
                total_ += static_cast<size_t>(got);
                if (command_.outputLimit && total_ > *command_.outputLimit) {
                    outcome_.error =
                        Error{fmt::format("output over {} bytes", *command_.outputLimit)};
                    endRun(Ending::own);
                    return;
                }
                if (static_cast<size_t>(got) < room) return;
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) return;
            fd.reset();  // end of stream or a read error
            return;
        }
    }

    // Kills everything the program started and stops feeding and reading it
    // as far as the ending needs.
    void endRun(Ending why) {
        ending_ = why;
        killGroup();
        child_.in.reset();
        if (why == Ending::own) {
            child_.out.reset();
            child_.err.reset();
        }
        if (!graceEnd_) graceEnd_ = Clock::now() + kWaitDelay;
    }

    // The program is left unreaped until here (WNOWAIT), so its group id
    // cannot have been given to anyone else.
    void killGroup() { ::kill(-child_.pid, SIGKILL); }

    bool childExited() {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(child_.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return errno == ECHILD;
        return info.si_pid != 0;
    }

    void finish() {
        if (!exited_) exited_ = childExited();
        if (!exited_) {
            // Killed but not gone within the wait delay (stuck in the kernel):
            // reap it whenever it goes.
            std::thread([pid = child_.pid] {
                while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } else {
            siginfo_t info{};
            while (::waitid(P_PID, static_cast<id_t>(child_.pid), &info, WEXITED) != 0 &&
                   errno == EINTR) {
            }
            if (!outcome_.error && ending_ == Ending::none) outcome_.error = statusError(info);
        }
        if (ending_ == Ending::token) outcome_.error = token_.error();
    }

    static std::optional<Error> statusError(const siginfo_t& info) {
        if (info.si_code == CLD_EXITED) {
            if (info.si_status == 0) return std::nullopt;
            return Error{fmt::format("exit status {}", info.si_status)};
        }
        return Error{fmt::format("killed by signal {}", info.si_status)};
    }

    const Command& command_;
    const CancelToken token_;
    Child& child_;
    Outcome outcome_;
    size_t written_ = 0;
    size_t total_ = 0;
    bool exited_ = false;
    bool wakeable_ = false;
    Ending ending_ = Ending::none;
    std::optional<Clock::time_point> graceEnd_;
};

}  // namespace

Outcome run(const Command& command) {
    TOLVA_ASSERT(mayBlockHere());
    if (command.argv.empty() || command.argv[0].empty())
        return {{}, {}, Error{"no program to run"}};
    if (command.token.ended()) return {{}, {}, command.token.error()};
    ignoreSigpipe();
    auto child = detail::startChild(command.argv,
                                    childEnvironment(currentEnvironment(), command.environment),
                                    !command.input.empty());
    if (!child) return {{}, {}, child.error()};
    // The program's end kills it too, so that end never waits on a child.
    const CancelSource ends(command.token);
    const CancelRegistration programEnd =
        programThreads().ending().onCancel([&ends] { ends.cancel(); });
    return Pump(command, ends.token(), *child).run();
}

}  // namespace tolva::platform::process
