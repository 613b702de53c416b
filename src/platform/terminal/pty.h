#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/process/fd.h"

namespace tolva::platform::terminal {

// What a shell in a pseudo-terminal is started with. Everything is prepared
// before the fork: the child only makes async-signal-safe calls.
struct PtyLaunch {
    std::vector<std::string> argv;         // argv[0] is the program's path
    std::vector<std::string> environment;  // exactly the child's
    std::string dir;                       // start directory; the home one on failure
    std::string home;                      // where the child goes when `dir` fails
    int rows = 24;
    int cols = 80;
};

// The user's shell: `shellVar` ($SHELL) when it names an executable file, else
// `passwdShell` when it does, else /bin/sh.
std::string chooseShell(std::string_view shellVar, std::string_view passwdShell);

// The shell's own entry of the passwd database, empty when there is none.
std::string passwdShell();

// The child's environment: `inherited` with TERM=xterm-256color and
// COLORTERM=truecolor replacing what it had; with `integration` and a bash
// shell, PROMPT_COMMAND reports the directory (OSC 7) before what it ran.
std::vector<std::string> shellEnvironment(const std::vector<std::string_view>& inherited,
                                          std::string_view shell, bool integration);

// A program on the child side of a pseudo-terminal, in a session of its own
// whose process group id is its pid. The parent holds the master end
// (non-blocking, close-on-exec). The child is reaped only by `reap`, so its
// pid and group id stay reserved until then.
class Pty {
public:
    static Result<Pty> start(const PtyLaunch& launch);

    Pty() = default;
    Pty(Pty&& o) noexcept;
    Pty& operator=(Pty&& o) noexcept;
    // A child never reaped is killed and reaped here.
    ~Pty();

    int master() const { return master_.get(); }
    // A descriptor that becomes readable when the child ends; -1 without one.
    int exitFd() const { return exitFd_.get(); }
    pid_t pid() const { return pid_; }

    // Tells the program its window size (TIOCSWINSZ).
    void resize(int rows, int cols) const;

    // The child's exit code once it has ended (a signal n gives 128 + n), or
    // -1 while it runs; it is not reaped.
    int peekExit() const;

    // The process group of the terminal's foreground job, or -1.
    pid_t foregroundGroup() const;

    // Sends `sig` to the child's process group and to every other process of
    // its session (background jobs of an interactive shell live in groups of
    // their own).
    void signalAll(int sig) const;

    // Waits for the child to end (at most `graceMs` milliseconds after which
    // everything of its session is killed), then reaps it. Closes the master.
    void reap(int graceMs);

private:
    process::detail::Fd master_;
    process::detail::Fd exitFd_;
    pid_t pid_ = 0;
};

}  // namespace tolva::platform::terminal
