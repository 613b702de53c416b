/*
 * Runs a program in a pseudo-terminal and turns its output into screen contents. The reader thread
 * moves bytes from the master into queue_ and from writes_ back to the master; the owner's thread
 * takes small chunks out of queue_ in pump, feeds them to the screen and queues the screen's
 * answers. mutex_ guards both buffers, and event_ wakes the reader's poll after a write, when a
 * full queue gets room, or on close. The event and the pty must be set up before the thread
 * begins, and close joins the thread before the pty is moved away.
 */
#include "platform/terminal/terminal.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/process/environment.h"

namespace tolva::platform::terminal {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// The budget is checked between chunks. A few bytes can make a screenful of
// work (an erase, a scroll of every row into the scroll-back), so chunks are
// small: a hostile flood overruns the budget by one chunk's work at most.
constexpr std::size_t kFeedChunk = 1024;
constexpr int kCloseGraceMs = 2000;

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string readLink(const std::string& path) {
    std::string buf(4096, '\0');
    auto n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return {};
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

std::string hostName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

}  // namespace

Terminal::Terminal(TerminalOptions options)
    : options_(std::move(options)),
      screen_(options_.rows, options_.cols, options_.limits),
      windowRows_(screen_.rows()),
      windowCols_(screen_.cols()) {}

Result<std::unique_ptr<Terminal>> Terminal::start(TerminalOptions options) {
    std::unique_ptr<Terminal> t(new Terminal(std::move(options)));
    auto& o = t->options_;

    PtyLaunch launch;
    std::string shell;
    if (o.command.empty()) {
        shell = chooseShell(envValue("SHELL"), passwdShell());
        launch.argv = {shell, "-i"};
    } else {
        shell = o.command.front();
        launch.argv = o.command;
    }
    std::vector<std::string_view> inherited;
    if (o.environment.empty()) {
        inherited = process::currentEnvironment();
    } else {
        for (const auto& e : o.environment)
            inherited.emplace_back(e);
    }
    launch.environment = shellEnvironment(inherited, shell, o.shellIntegration);
    launch.home = envValue("HOME");
    launch.dir = o.dir.empty() ? launch.home : o.dir;
    launch.rows = t->screen_.rows();
    launch.cols = t->screen_.cols();

    t->event_ = process::detail::Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!t->event_.valid()) return fail("eventfd failed");
    auto pty = Pty::start(launch);
    if (!pty) return std::unexpected(pty.error());
    t->pty_ = std::move(*pty);
    t->pid_ = t->pty_.pid();
    // The thread holds a plain pointer: the object sits on the heap, can't be copied, and its
    // destructor joins the thread through close before the members go. It starts last because
    // readLoop uses pty_ and event_ without a lock.
    t->reader_ = std::thread([raw = t.get()] { raw->readLoop(); });
    return t;
}

Terminal::~Terminal() {
    (void)close();
}

// The eventfd's counter holds a wake-up that comes before the reader polls, so it isn't lost;
// several in a row collapse into one.
void Terminal::signalReader() {
    std::uint64_t one = 1;
    (void)::write(event_.get(), &one, sizeof one);
}

// The program's end is learned from exitFd and not from the end of input, since a background job
// can keep the terminal open. The exit is reported as the last act, after the remaining output was
// drained, and not when stopping_ is set.
void Terminal::readLoop() {
    const int master = pty_.master();
    const int exitFd = pty_.exitFd();
    std::string buf(kReadChunk, '\0');
    bool inputEnded = false;
    bool childEnded = false;
    while (!stopping_.load()) {
        bool room, pendingWrites;
        {
            std::lock_guard lock(mutex_);
            // Without room POLLIN isn't asked for: output stays in the pty, and the program blocks
            // once the kernel's buffer is full.
            room = queue_.size() - queueHead_ < options_.queueBytes;
            pendingWrites = !writes_.empty();
        }
        pollfd fds[3] = {
            {master,
             static_cast<short>((room && !inputEnded ? POLLIN : 0) |
                                (pendingWrites && !inputEnded ? POLLOUT : 0)),
             0},
            {event_.get(), POLLIN, 0},
            {childEnded ? -1 : exitFd, POLLIN, 0},
        };
        // After the program ended, what it wrote is drained without waiting.
        int timeout = childEnded ? 0 : -1;
        int n = ::poll(fds, 3, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t v;
            (void)::read(event_.get(), &v, sizeof v);
        }
        if (fds[2].revents & POLLIN) childEnded = true;
        if (fds[0].revents & POLLOUT) {
            std::lock_guard lock(mutex_);
            auto w = ::write(master, writes_.data(), writes_.size());
            if (w > 0) writes_.erase(0, static_cast<std::size_t>(w));
        }
        bool readSome = false;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            auto r = ::read(master, buf.data(), buf.size());
            if (r > 0) {
                std::lock_guard lock(mutex_);
                // The consumed front is cut off only once it is more than half of the string: with
                // 40 of 100 KiB consumed nothing moves, with 60 the remaining 40 do. That keeps
                // the copying in proportion to the bytes read.
                if (queueHead_ > 0 && queueHead_ * 2 > queue_.size()) {
                    queue_.erase(0, queueHead_);
                    queueHead_ = 0;
                }
                queue_.append(buf.data(), static_cast<std::size_t>(r));
                readSome = true;
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                inputEnded = true;  // EIO: no one holds the other end
            }
            if (readSome && options_.wake) options_.wake();
        }
        // Once the program ended, stop when nothing more is ready to read, or
        // when the queue is full (its tab closes on the exit anyway).
        if (childEnded && (!room || inputEnded || !readSome)) break;
        if (inputEnded && exitFd < 0) break;
        if (inputEnded && !childEnded) {
            // Wait for the program itself (something else may hold the terminal).
            pollfd wait[2] = {{exitFd, POLLIN, 0}, {event_.get(), POLLIN, 0}};
            while (!stopping_.load() && ::poll(wait, 2, -1) >= 0 && !(wait[0].revents & POLLIN)) {
                std::uint64_t v;
                (void)::read(event_.get(), &v, sizeof v);
            }
            childEnded = true;
            break;
        }
    }
    if (stopping_.load() || !childEnded) return;
    int code = pty_.peekExit();
    if (options_.wake) options_.wake();
    if (options_.onExit) options_.onExit(code < 0 ? 0 : code);
}

// At least one chunk is fed when there is one, even with a zero budget, since the clock is read
// after feeding. The screen is fed outside the lock so the reader can append meanwhile; feedChunk_
// is a copy because an append may move the queue's storage.
bool Terminal::pump(std::chrono::nanoseconds budget) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        bool wasFull;
        {
            std::lock_guard lock(mutex_);
            auto avail = queue_.size() - queueHead_;
            if (avail == 0) break;
            wasFull = avail >= options_.queueBytes;
            auto take = std::min(avail, kFeedChunk);
            feedChunk_.assign(queue_, queueHead_, take);
            queueHead_ += take;
            if (queueHead_ == queue_.size()) {
                queue_.clear();
                queueHead_ = 0;
            }
        }
        // A reader that met a full queue polls without POLLIN and sleeps until told that there is
        // room; it tests the same limit.
        if (wasFull) signalReader();
        screen_.feed(feedChunk_);
        // The new size first: a program that waits for an answer then finds it.
        syncWindowSize();
        flushInput();
        if (std::chrono::steady_clock::now() - start >= budget) break;
    }
    std::lock_guard lock(mutex_);
    return queue_.size() > queueHead_;
}

std::size_t Terminal::queuedBytes() {
    std::lock_guard lock(mutex_);
    return queue_.size() - queueHead_;
}

void Terminal::write(std::string_view bytes) {
    if (bytes.empty() || closed_) return;
    {
        std::lock_guard lock(mutex_);
        // Dropped whole, so that a key sequence or an answer isn't cut in the middle.
        if (writes_.size() + bytes.size() > options_.writeBytes) return;
        writes_.append(bytes);
    }
    signalReader();
}

void Terminal::flushInput() {
    auto out = screen_.takeOutput();
    write(out);
}

void Terminal::resize(int rows, int cols) {
    if (rows <= 0 || cols <= 0) return;
    screen_.resize(rows, cols);
    syncWindowSize();
}

void Terminal::syncWindowSize() {
    // A column mode a job chose ends with the job: the shell's prompt fills
    // the view again. The foreground is asked only while such a mode holds.
    if (!screen_.columnModeHeld()) {
        columnModeUnderJob_ = false;
    } else if (!closed_) {
        // The shell is in front when the foreground group is the started program's own. A mode
        // seen only then is left alone; one seen under a job is ended once the shell returns.
        bool shellInFront = pty_.foregroundGroup() == pid_;
        if (!shellInFront)
            columnModeUnderJob_ = true;
        else if (columnModeUnderJob_)
            screen_.endColumnMode();
    }
    if (screen_.rows() == windowRows_ && screen_.cols() == windowCols_) return;
    windowRows_ = screen_.rows();
    windowCols_ = screen_.cols();
    pty_.resize(windowRows_, windowCols_);
}

std::string Terminal::dir() const {
    if (!screen_.reportedDir().empty()) {
        auto path = pathFromFileUrl(screen_.reportedDir(), hostName());
        if (!path.empty()) return path;
    }
    if (closed_) return {};
    // A group id is its leader's process id, so it can be looked up under /proc. When that leader
    // is gone the link can't be read, and the started program's directory is taken.
    pid_t group = pty_.foregroundGroup();
    if (group > 0) {
        auto cwd = readLink(fmt::format("/proc/{}/cwd", group));
        if (!cwd.empty()) return cwd;
    }
    return readLink(fmt::format("/proc/{}/cwd", pid_));
}

// Must not be called from wake or onExit: these run on the reader thread, which would then be
// joining itself.
Result<void> Terminal::close() {
    if (closed_) return {};
    closed_ = true;
    // Set before the wake-up, so the reader finds it on its next check, and before the signals, so
    // a program that the hang-up ends isn't reported as an exit.
    stopping_.store(true);
    signalReader();
    if (reader_.joinable()) reader_.join();
    pty_.signalAll(SIGHUP);
    // A stopped process acts on SIGHUP only once it is continued.
    pty_.signalAll(SIGCONT);
    // A shell that ignores SIGHUP is killed after the grace period; the wait
    // must not hold the owner's thread.
    std::thread([p = std::move(pty_)]() mutable { p.reap(kCloseGraceMs); }).detach();
    return {};
}

}  // namespace tolva::platform::terminal
