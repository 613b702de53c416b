#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "platform/process/fd.h"
#include "platform/terminal/pty.h"
#include "platform/terminal/screen.h"

namespace tolva::platform::terminal {

struct TerminalOptions {
    std::string dir;  // empty: the home directory
    // Empty: the user's shell, interactive. Otherwise the program and its
    // arguments (argv[0] a path).
    std::vector<std::string> command;
    // Empty: this process's environment with the terminal's entries; else
    // exactly these entries plus the terminal's.
    std::vector<std::string> environment;
    bool shellIntegration = true;
    int rows = 24, cols = 80;
    ScreenLimits limits;
    std::size_t queueBytes = 4u << 20;   // output read ahead of the screen
    std::size_t writeBytes = 16u << 20;  // input waiting for the program; more is dropped
    // Reader thread: output arrived (wake the window), and the program ended
    // with its code (a signal n gives 128 + n), once, not after `close`.
    std::function<void()> wake;
    std::function<void(int code)> onExit;
};

// A program in a pseudo-terminal feeding a Screen. A reader thread fills a
// bounded queue (when it is full the reader stops and the program waits) and
// writes queued input; the owner's thread feeds the screen with `pump`.
// Everything but the callbacks runs on the owner's thread.
class Terminal {
public:
    static Result<std::unique_ptr<Terminal>> start(TerminalOptions options);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Feeds queued output to the screen until it is empty or `budget` has
    // passed; answers whether output remains. Input the screen produced
    // (answers to queries) is sent on.
    bool pump(std::chrono::nanoseconds budget);
    // Output read and not yet fed.
    std::size_t queuedBytes();
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    // Bytes for the program, queued, never blocking.
    void write(std::string_view bytes);
    // Sends what the screen encoded (keys, paste, mouse reports).
    void flushInput();
    // The screen and the program's window size. A column mode the program
    // chose (see Screen) holds until the size changes, or, when a job of
    // the shell chose it, until the shell is in the foreground again.
    void resize(int rows, int cols);

    // The shell's directory: what it last reported (a local file URL), else
    // the current directory of the terminal's foreground job; empty when unknown.
    std::string dir() const;
    pid_t pid() const { return pid_; }

    // Ends the program: SIGHUP to everything of its session, SIGKILL after
    // 2 s to what is left, reaped in the background. Idempotent.
    Result<void> close();

private:
    explicit Terminal(TerminalOptions options);
    void readLoop();
    void signalReader();
    // The program's window size follows the screen's.
    void syncWindowSize();

    TerminalOptions options_;
    Screen screen_;
    Pty pty_;
    pid_t pid_ = 0;
    process::detail::Fd event_;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    bool closed_ = false;
    int windowRows_ = 0, windowCols_ = 0;  // as the program was told
    bool columnModeUnderJob_ = false;      // seen while a job was in front

    std::mutex mutex_;
    std::string queue_;  // read, not yet fed
    std::size_t queueHead_ = 0;
    std::string writes_;     // queued input
    std::string feedChunk_;  // owner's thread
};

}  // namespace tolva::platform::terminal
