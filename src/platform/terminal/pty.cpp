/*
 * Starts a program on the slave side of a pseudo-terminal and looks after it until it is reaped.
 * The shell helpers work out the path and environment for a launch; Pty::start then opens both
 * ends, sets the size and forks, and the child turns itself into the program. The parent keeps the
 * master, a pidfd and the pid. While pid_ is above zero the child is unreaped, which is what lets
 * peekExit, signalAll and reap address it by number. Destruction and move assignment go through
 * reap with no grace period.
 */
#include "platform/terminal/pty.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/process/environment.h"

namespace tolva::platform::terminal {

namespace {

// The regular-file test is needed because a directory can pass X_OK too. stat follows symbolic
// links, so a link to an executable counts.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string_view baseName(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The reporting step bash runs before each prompt: the directory as a file URL.
constexpr std::string_view kReportDir = R"(printf '\033]7;file://%s%s\a' "${HOSTNAME:-}" "$PWD")";

// Only async-signal-safe calls from here on: the child of a multi-threaded
// parent may find any lock taken.
[[noreturn]] void runChild(int slave, const char* dir, const char* home, char* const* argv,
                           char* const* envp) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (slave > 2) ::close(slave);
    // The parent's handlers (SDL's) and its ignored SIGPIPE must not reach the shell.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // Ignored signals stay ignored across exec, so each number is set back to its default. SIGKILL
    // and SIGSTOP refuse the change, and that failure is ignored.
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr);
    // The signal mask survives fork and exec as well: a signal blocked in the calling thread would
    // stay blocked in the shell.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::close_range(3, ~0U, 0);
    if (dir[0] == '\0' || ::chdir(dir) != 0) {
        if (home[0] == '\0' || ::chdir(home) != 0) ::chdir("/");
    }
    ::execve(argv[0], argv, envp);
    ::execve("/bin/sh", argv, envp);
    ::_exit(127);
}

// execve wants an array ended by a null pointer, hence the extra slot. The pointers borrow from
// `strings`, which must stay alive and unchanged until the exec. This allocates, so it has to run
// before the fork.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (const auto& s : strings)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// si_status holds the exit code or the signal number, depending on si_code: exit(3) gives 3, death
// by SIGKILL (9) gives 128 + 9 = 137.
int decodeStatus(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return info.si_status;
    return 128 + info.si_status;
}

// Processes whose session is `sid` (none when /proc cannot be read).
std::vector<pid_t> sessionMembers(pid_t sid) {
    std::vector<pid_t> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    while (auto* e = ::readdir(d)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        // Skips names that are not wholly a number: "self" parses to 0, and for "12ab" `end` stops
        // at the 'a'.
        if (pid <= 0 || *end != '\0') continue;
        auto path = fmt::format("/proc/{}/stat", pid);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A process can end between the readdir and here, so a failed open or read just passes it
        // over.
        if (fd < 0) continue;
        char buf[512];
        auto n = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        if (n <= 0) continue;
        buf[n] = '\0';
        // "pid (comm) state ppid pgrp session …"; comm may hold anything, so
        // the fields are counted from the last ')'.
        const char* close = std::strrchr(buf, ')');
        if (!close) continue;
        char state = 0;
        long ppid = 0, pgrp = 0, session = 0;
        // For "42 (a) b) S 1 42 40" this parses " S 1 42 40": state S, parent 1, group 42, session
        // 40.
        if (std::sscanf(close + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp, &session) != 4)
            continue;
        if (session == sid) out.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(d);
    return out;
}

}  // namespace

std::string chooseShell(std::string_view shellVar, std::string_view passwd) {
    std::string candidate(shellVar);
    if (isExecutableFile(candidate)) return candidate;
    candidate = std::string(passwd);
    if (isExecutableFile(candidate)) return candidate;
    return "/bin/sh";
}

std::string passwdShell() {
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
        !found->pw_shell)
        return {};
    // pw_shell points into `buf`, so the result has to be a copy made before `buf` goes.
    return found->pw_shell;
}

std::vector<std::string> shellEnvironment(const std::vector<std::string_view>& inherited,
                                          std::string_view shell, bool integration) {
    std::vector<std::pair<std::string, std::string>> additions = {
        {"TERM", "xterm-256color"},
        {"COLORTERM", "truecolor"},
    };
    if (integration && baseName(shell) == "bash") {
        std::string command(kReportDir);
        for (auto entry : inherited) {
            if (entry.starts_with("PROMPT_COMMAND=")) {
                auto old = entry.substr(std::strlen("PROMPT_COMMAND="));
                // An inherited hook still runs, after the report: with PROMPT_COMMAND=history -a
                // the new value ends in "; history -a".
                if (!old.empty()) command += fmt::format("; {}", old);
                break;
            }
        }
        additions.emplace_back("PROMPT_COMMAND", std::move(command));
    }
    return process::childEnvironment(inherited, additions);
}

Result<Pty> Pty::start(const PtyLaunch& launch) {
    if (launch.argv.empty()) return fail("no program to start");
    process::detail::Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master.valid()) return fail(fmt::format("posix_openpt: {}", std::strerror(errno)));
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        return fail(fmt::format("unlockpt: {}", std::strerror(errno)));
    char name[128];
    if (::ptsname_r(master.get(), name, sizeof name) != 0)
        return fail(fmt::format("ptsname: {}", std::strerror(errno)));
    process::detail::Fd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave.valid()) return fail(fmt::format("open {}: {}", name, std::strerror(errno)));

    auto argv = pointers(launch.argv);
    auto envp = pointers(launch.environment);
    int rows = launch.rows > 0 ? launch.rows : 24;
    int cols = launch.cols > 0 ? launch.cols : 80;

    // Set before the child runs, so a resize right after the start is never
    // overwritten by the child.
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master.get(), TIOCSWINSZ, &ws);

    pid_t pid = ::fork();
    if (pid < 0) return fail(fmt::format("fork: {}", std::strerror(errno)));
    // The child never returns from here: it becomes argv[0], or /bin/sh with the same arguments
    // when that cannot be executed, or exits with 127.
    if (pid == 0) {
        // The slave lost close-on-exec nowhere: dup2 onto 0–2 clears it there.
        runChild(slave.get(), launch.dir.c_str(), launch.home.c_str(), argv.data(), envp.data());
    }
    // While the parent held a slave descriptor, the master would not report a hangup after the
    // last program on the terminal had gone.
    slave.reset();
    int flags = ::fcntl(master.get(), F_GETFL);
    ::fcntl(master.get(), F_SETFL, flags | O_NONBLOCK);
    Pty pty;
    pty.master_ = std::move(master);
    // Where pidfd_open fails this holds -1, and reap falls back to checking every 10 ms.
    pty.exitFd_ = process::detail::Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    pty.pid_ = pid;
    return pty;
}

// The source's pid_ becomes 0, so its destructor does not kill and reap the child that now belongs
// here.
Pty::Pty(Pty&& o) noexcept
    : master_(std::move(o.master_)),
      exitFd_(std::move(o.exitFd_)),
      pid_(std::exchange(o.pid_, 0)) {}

Pty& Pty::operator=(Pty&& o) noexcept {
    if (this != &o) {
        // The child held so far must be reaped before its pid is overwritten, or it would be left
        // running with nobody to collect it.
        if (pid_ > 0) reap(0);
        master_ = std::move(o.master_);
        exitFd_ = std::move(o.exitFd_);
        pid_ = std::exchange(o.pid_, 0);
    }
    return *this;
}

Pty::~Pty() {
    if (pid_ > 0) reap(0);
}

void Pty::resize(int rows, int cols) const {
    if (!master_.valid() || rows <= 0 || cols <= 0) return;
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_.get(), TIOCSWINSZ, &ws);
}

int Pty::peekExit() const {
    if (pid_ <= 0) return -1;
    siginfo_t info{};
    // WNOWAIT leaves the ended child as a zombie, keeping its pid reserved. With WNOHANG, waitid
    // also succeeds when nothing has ended; si_pid then stays 0.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == 0)
        return -1;
    return decodeStatus(info);
}

pid_t Pty::foregroundGroup() const {
    if (!master_.valid()) return -1;
    return ::tcgetpgrp(master_.get());
}

void Pty::signalAll(int sig) const {
    // With a pid_ of 0, kill(-pid_) would hit the caller's own process group.
    if (pid_ <= 0) return;
    ::kill(-pid_, sig);
    for (pid_t p : sessionMembers(pid_))
        ::kill(p, sig);
}

void Pty::reap(int graceMs) {
    if (pid_ <= 0) return;
    if (graceMs > 0 && peekExit() < 0) {
        if (exitFd_.valid()) {
            pollfd p{exitFd_.get(), POLLIN, 0};
            // An interrupted poll starts again with the full graceMs, so signals can stretch the
            // wait.
            while (::poll(&p, 1, graceMs) < 0 && errno == EINTR) {
            }
        } else {
            for (int waited = 0; waited < graceMs && peekExit() < 0; waited += 10)
                ::usleep(10000);
        }
    }
    // The leader is still unreaped, so its group and session ids cannot have
    // been reused by now.
    signalAll(SIGKILL);
    master_.reset();
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    exitFd_.reset();
    // Once waitpid has collected the child, its pid may go to another process; 0 turns later calls
    // into no-ops.
    pid_ = 0;
}

}  // namespace tolva::platform::terminal
