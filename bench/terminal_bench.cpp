// The terminal: a 50 MB `cat` through the pty, the screen and frames beside a
// plain reader of the same pty that discards; and a frame of a full 200 × 60
// grid with a colour per cell beside the same characters in one colour.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/terminal/pty.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/view.h"
#include "platform/ui/harness.h"

namespace {

namespace pt = tolva::platform::terminal;
namespace ui = tolva::platform::ui;
using Clock = std::chrono::steady_clock;

// 50u << 20 is 52,428,800 bytes. It is a multiple of the 80 bytes that a line takes with its
// newline, so catFile stops after exactly 655,360 lines and the byte rates below need no
// correction.
constexpr std::size_t kCatBytes = 50u << 20;

// 50 MB of 79-character lines of mixed text, written once.
const std::string& catFile() {
    // A function-local static runs the lambda once per process, on the first call. The stream is
    // closed as the lambda returns, so the file is complete before any cat opens it.
    static const std::string path = [] {
        std::string p = "/tmp/tolva-bench-terminal-cat.txt";
        std::ofstream out(p, std::ios::binary);
        std::string line;
        std::size_t written = 0;
        for (std::size_t i = 0; written < kCatBytes; ++i) {
            line = "line " + std::to_string(i) + " ";
            while (line.size() < 79)
                line += static_cast<char>('a' + (line.size() * 7 + i) % 26);
            line += '\n';
            out << line;
            written += line.size();
        }
        return p;
    }();
    return path;
}

std::vector<std::string> benchEnvironment() {
    return {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8"};
}

void TerminalCatThroughView(benchmark::State& state) {
    const auto& file = catFile();
    double longestMs = 0;
    for (auto _ : state) {
        pt::TerminalOptions o;
        o.command = {"/bin/cat", file};
        o.environment = benchEnvironment();
        // Declared before the terminal and the view, so it is destroyed after them and the
        // callback's reference stays valid for as long as they live.
        std::atomic<bool> exited{false};
        o.onExit = [&](int) { exited = true; };
        auto term = pt::Terminal::start(std::move(o));
        if (!term) {
            state.SkipWithError("no terminal");
            return;
        }
        // The terminal moves into the view here; from now on it is reached through
        // view->terminal().
        auto view = std::make_shared<pt::TerminalView>(std::move(*term));
        ui::Harness h([&](ui::Context& c) { return view->build(c, "term").grow(); }, {1400, 900});
        for (;;) {
            auto start = Clock::now();
            h.window().rebuild();
            h.frame();
            // Only the rebuild and the frame are timed, not the sleep below. The maximum runs over
            // all frames of all iterations.
            longestMs = std::max(
                longestMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // The exit may be seen while output is still queued, so the loop also waits for an
            // empty queue; otherwise the rate would count bytes that were not processed. The flag
            // is read first, so the queue length that ends the loop was taken after the exit was
            // seen.
            if (exited && view->terminal().queuedBytes() == 0) break;
            // With nothing queued, a short pause avoids spinning on empty frames; with bytes
            // waiting, the next frame starts at once.
            if (view->terminal().queuedBytes() == 0) ::usleep(200);
        }
        (void)view->terminal().close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kCatBytes));
    state.counters["longest_frame_ms"] = longestMs;
}
BENCHMARK(TerminalCatThroughView)->Unit(benchmark::kMillisecond)->Iterations(1);

void TerminalCatPlainReader(benchmark::State& state) {
    const auto& file = catFile();
    for (auto _ : state) {
        pt::PtyLaunch launch;
        launch.argv = {"/bin/cat", file};
        launch.environment = benchEnvironment();
        launch.dir = "/tmp";
        auto pty = pt::Pty::start(launch);
        if (!pty) {
            state.SkipWithError("no pty");
            return;
        }
        // One buffer serves all reads, each overwriting the last, so the loop measures the
        // transfer and little else.
        std::string buf(64 * 1024, '\0');
        for (;;) {
            // The result of poll is ignored because the read decides: after a timeout without data
            // it can report EAGAIN, and the loop waits again.
            pollfd p{pty->master(), POLLIN, 0};
            ::poll(&p, 1, 100);
            auto n = ::read(pty->master(), buf.data(), buf.size());
            if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) continue;
            break;  // EIO: the program and its output are done
        }
        pty->reap(0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kCatBytes));
}
BENCHMARK(TerminalCatPlainReader)->Unit(benchmark::kMillisecond)->Iterations(1);

// A frame of a 200 × 60 screen: with a different colour in every cell, or
// the same characters in the default colour.
void TerminalGridFrame(benchmark::State& state, bool colourPerCell) {
    pt::TerminalOptions o;
    // The shell only sleeps, so it stays alive without printing and the grid keeps the text fed
    // below.
    o.command = {"/bin/sh", "-c", "sleep 1000"};
    o.environment = benchEnvironment();
    o.rows = 60;
    o.cols = 200;
    auto term = pt::Terminal::start(std::move(o));
    if (!term) {
        state.SkipWithError("no terminal");
        return;
    }
    auto view = std::make_shared<pt::TerminalView>(std::move(*term));
    auto& screen = view->terminal().screen();
    std::string out;
    for (int r = 0; r < 60; ++r) {
        for (int c = 0; c < 200; ++c) {
            // The sequence selects one of 256 palette colours by cell number. Row 1, column 60 is
            // cell 260 and gets colour 4; neighbours in a row always differ, so no two adjacent
            // cells can share a colour run.
            if (colourPerCell) out += "\x1b[38;5;" + std::to_string((r * 200 + c) % 256) + "m";
            // The characters run from '!' to 'z', so no cell is blank.
            out += static_cast<char>('!' + (r + c) % 90);
        }
        // No line break follows the last row, since it would scroll the first row off the screen.
        if (r < 59) out += "\r\n";
    }
    // Fed straight to the screen, bypassing the pty, so the content is in place before the first
    // frame.
    screen.feed(out);
    // Sized so the grid is exactly 200 × 60 cells of the fake text system (6.5 × 16).
    ui::Harness h([&](ui::Context& c) { return view->build(c, "term").grow(); },
                  {200 * 6.5f + 20, 60 * 16 + 12});
    // One frame before timing keeps first-use work out of the measured loop.
    h.frame();
    for (auto _ : state) {
        h.window().rebuild();
        h.frame();
    }
    (void)view->terminal().close();
}
BENCHMARK_CAPTURE(TerminalGridFrame, ColourPerCell, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TerminalGridFrame, OneColour, false)->Unit(benchmark::kMicrosecond);

}  // namespace
