/*
 * Runs real shells in a Terminal and checks what arrives on the screen, in the exit callback and
 * in the process table. Most tests start a program with a fixed environment and then pump until a
 * condition holds, since output arrives through another thread at its own pace. Where the queue
 * has to fill, or a process has to end, the test waits without pumping. Sizes are read back with
 * stty inside the program, so they show what the pty was really told.
 */
#include "platform/terminal/terminal.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/terminal/terminal_testing.h"

namespace tolva::platform::terminal {
namespace {

using namespace std::chrono_literals;

// A controlled environment: no user start-up files, no locale surprises.
std::vector<std::string> testEnvironment() {
    return {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8", "PS1=$ "};
}

// Kept on the heap because the exit callback holds its address. exitCode is -1 until the reader
// thread stores a code, and stays so when the terminal is closed first.
struct Running {
    std::unique_ptr<Terminal> term;
    std::atomic<int> exitCode{-1};
};

std::unique_ptr<Running> run(std::vector<std::string> command, std::string dir = "/tmp",
                             int rows = 24, int cols = 80) {
    auto r = std::make_unique<Running>();
    TerminalOptions o;
    o.command = std::move(command);
    o.environment = testEnvironment();
    o.dir = std::move(dir);
    o.rows = rows;
    o.cols = cols;
    o.onExit = [raw = r.get()](int code) { raw->exitCode = code; };
    auto t = Terminal::start(std::move(o));
    EXPECT_TRUE(t.has_value()) << (t ? "" : t.error().message);
    if (t) r->term = std::move(*t);
    return r;
}

std::string screenText(const Screen& s) {
    std::string out;
    for (std::size_t i = 0; i < s.lineCount(); ++i)
        out += s.lineText(i) + "\n";
    return out;
}

bool showsText(Terminal& t, const std::string& text) {
    return pumpUntil(t, [&] { return screenText(t.screen()).find(text) != std::string::npos; });
}

// How many processes are in session `sid`.
int processesIn(pid_t sid) {
    DIR* d = opendir("/proc");
    int found = 0;
    while (auto* e = readdir(d)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        // Entries of /proc that aren't plain numbers, such as "self", are skipped.
        if (pid <= 0 || *end) continue;
        // The started program leads its own session, so the pid the callers pass in is also the
        // session id.
        if (::getsid(static_cast<pid_t>(pid)) == sid) ++found;
    }
    closedir(d);
    return found;
}

// Whether `done` held within `limit` (a deadline for a hung child, not a
// speed check).
template <class F>
bool within(std::chrono::seconds limit, F done) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool sessionEndsWithin(pid_t sid, std::chrono::seconds limit) {
    return within(limit, [&] { return processesIn(sid) == 0; });
}

TEST(Terminal, ShellOutputReachesTheScreenWithColours) {
    auto r = run({"/bin/sh", "-c", "printf '\\033[31mR\\033[38;2;10;20;30mT\\033[0m ok\\n'"});
    ASSERT_TRUE(r->term);
    ASSERT_TRUE(showsText(*r->term, "RT ok"));
    auto& s = r->term->screen();
    EXPECT_EQ(s.cell(0, 0).fg.kind, CellColor::Kind::Indexed);
    EXPECT_EQ(s.cell(0, 0).fg.index, 1);
    EXPECT_EQ(s.cell(0, 1).fg, (CellColor{CellColor::Kind::Rgb, 0, 10, 20, 30}));
    // Column 2 is the space, so column 3 holds the first letter after the reset.
    EXPECT_EQ(s.cell(0, 3).fg.kind, CellColor::Kind::Default);
}

TEST(Terminal, EnvironmentDirectoryAndSize) {
    auto r = run({"/bin/sh", "-c", "echo \"T=$TERM C=$COLORTERM D=$(pwd)\"; stty size"}, "/usr", 30,
                 100);
    ASSERT_TRUE(r->term);
    ASSERT_TRUE(showsText(*r->term, "30 100"));
    EXPECT_NE(screenText(r->term->screen()).find("T=xterm-256color C=truecolor D=/usr"),
              std::string::npos);
}

TEST(Terminal, ResizeReachesTheProgram) {
    auto r = run({"/bin/sh", "-c", "echo ready; read x; stty size"});
    ASSERT_TRUE(r->term);
    ASSERT_TRUE(showsText(*r->term, "ready"));
    // The size is set at once while the input is only queued, so the new size is in place before
    // the script's read returns.
    r->term->resize(33, 91);
    EXPECT_EQ(r->term->screen().rows(), 33);
    EXPECT_EQ(r->term->screen().cols(), 91);
    r->term->write("\r");
    EXPECT_TRUE(showsText(*r->term, "33 91"));
}

TEST(Terminal, ExitCodes) {
    struct Case {
        const char* script;
        int code;
    };
    // $$ is the shell itself, so it dies by its own signal: SIGKILL gives 128 + 9 = 137, SIGTERM
    // 128 + 15 = 143.
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -9 $$", 128 + SIGKILL},
        {"kill -TERM $$", 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = run({"/bin/sh", "-c", c.script});
        ASSERT_TRUE(r->term);
        ASSERT_TRUE(pumpUntil(*r->term, [&] { return r->exitCode.load() >= 0; }));
        EXPECT_EQ(r->exitCode.load(), c.code);
    }
}

TEST(Terminal, ExitIsReportedWhileABackgroundJobHoldsTheTerminal) {
    // The sleep inherits the terminal and keeps it open, so the master sees no end of input; the
    // exit has to be noticed from the child itself.
    auto r = run({"/bin/sh", "-c", "sleep 100 & exit 4"});
    ASSERT_TRUE(r->term);
    ASSERT_TRUE(pumpUntil(*r->term, [&] { return r->exitCode.load() >= 0; }));
    EXPECT_EQ(r->exitCode.load(), 4);
    pid_t sid = r->term->pid();
    ASSERT_TRUE(r->term->close());
    EXPECT_TRUE(sessionEndsWithin(sid, 10s));
}

TEST(Terminal, DirectoryFromReportOrFromTheForegroundJob) {
    auto r = run({"/bin/sh", "-c", "cd /usr/bin && echo moved && sleep 100"}, "/");
    ASSERT_TRUE(r->term);
    ASSERT_TRUE(showsText(*r->term, "moved"));
    // Nothing was reported here, so the answer comes from /proc: without job control the shell
    // leads the foreground group, and the shell did the cd.
    EXPECT_EQ(r->term->dir(), "/usr/bin");

    // %% is printf's way to write one percent sign, so the URL carries a%20b, which decodes to "a
    // b". The shell itself stays in "/", which tells the report from the fallback.
    auto reported = run({"/bin/sh", "-c",
                         "printf '\\033]7;file://localhost/tmp/a%%20b\\007'; "
                         "echo sent; sleep 100"},
                        "/");
    ASSERT_TRUE(reported->term);
    ASSERT_TRUE(showsText(*reported->term, "sent"));
    EXPECT_EQ(reported->term->dir(), "/tmp/a b");
}

TEST(Terminal, BashReportsItsDirectoryThroughItsPrompt) {
    if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
    TerminalOptions o;
    o.command = {"/bin/bash", "--norc", "--noprofile", "-i"};
    o.environment = testEnvironment();
    o.dir = "/tmp";
    auto t = Terminal::start(std::move(o));
    ASSERT_TRUE(t);
    auto& term = **t;
    term.write("cd /usr/share && echo in-share\r");
    ASSERT_TRUE(showsText(term, "in-share"));
    // The echo of the typed line already shows "in-share", perhaps before cd has run, so the test
    // also waits for the report that comes with a later prompt.
    ASSERT_TRUE(pumpUntil(term, [&] {
        return !term.screen().reportedDir().empty() &&
               term.screen().reportedDir().ends_with("/usr/share");
    }));
    EXPECT_EQ(term.dir(), "/usr/share");
    term.write("printf '\\033]0;my title\\007'; echo titled\r");
    // The typed line echoes "titled" before the shell runs it: wait for the
    // title itself.
    EXPECT_TRUE(pumpUntil(term, [&] { return term.screen().title() == "my title"; }))
        << "title: " << term.screen().title();
}

TEST(Terminal, PasteIsBracketedAndKeysReachTheProgram) {
    // With echo off, what appears comes from cat -v, which prints the escape byte as ^[.
    auto r = run({"/bin/sh", "-c", "stty -echo; printf '\\033[?2004h'; echo ready; cat -v"});
    ASSERT_TRUE(r->term);
    auto& t = *r->term;
    ASSERT_TRUE(showsText(t, "ready"));
    t.screen().paste("a");
    // The terminal hands cat one line at a time, so Enter is what delivers the paste.
    t.screen().key(TermKey::Enter, 0);
    t.flushInput();
    EXPECT_TRUE(showsText(t, "^[[200~a^[[201~"));

    t.screen().key(TermKey::Keypad5, 0);
    t.screen().key(TermKey::KeypadMinus, 0);
    t.screen().key(TermKey::Function, 0, 13);
    t.screen().key(TermKey::Function, 0, 1);
    t.screen().key(TermKey::Enter, 0);
    t.flushInput();
    EXPECT_TRUE(showsText(t, "5-"));
    EXPECT_TRUE(showsText(t, "^[OP"));
}

TEST(Terminal, CloseLeavesNoProcessBehind) {
    // An ignored SIGHUP is inherited by the sleeps, so the second script ends only through the
    // SIGKILL after the 2 s grace; the 10 s limit below leaves room for that.
    const char* scripts[] = {
        "sleep 100 & sleep 100",
        "trap '' HUP; sleep 100 & sleep 100",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        auto r = run({"/bin/sh", "-c", script});
        ASSERT_TRUE(r->term);
        pid_t sid = r->term->pid();
        // The shell has started its background sleep, which the close must end too.
        ASSERT_TRUE(within(20s, [&] { return processesIn(sid) >= 2; }));
        ASSERT_TRUE(r->term->close());
        EXPECT_TRUE(sessionEndsWithin(sid, 10s));
        EXPECT_EQ(r->exitCode.load(), -1);  // a close is no exit
    }
}

TEST(Terminal, ExitIsReportedWhileTheQueueIsFull) {
    // More output than the queue holds, and what is left past a full queue
    // small enough for any pty's buffer (Linux holds about 12 KiB, less after
    // its chunk overhead): the program ends while nothing feeds the screen (a
    // hidden tab), and says so.
    TerminalOptions o;
    // 9216 bytes against a queue of 8192: at most 1024 are left in the pty.
    o.command = {"/bin/sh", "-c", "head -c 9216 /dev/zero | tr '\\0' x; exit 5"};
    o.environment = testEnvironment();
    o.queueBytes = 8 * 1024;
    // Declared before the terminal, so that it outlives the reader thread that writes to it.
    std::atomic<int> code{-1};
    o.onExit = [&](int c) { code = c; };
    auto t = Terminal::start(std::move(o));
    ASSERT_TRUE(t);
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (code.load() < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(code.load(), 5);
    EXPECT_GE((*t)->queuedBytes(), 8u * 1024);
    // What was queued still reaches the screen.
    while ((*t)->pump(4ms)) {
    }
    EXPECT_NE((*t)->screen().lineText(0).find("xxxx"), std::string::npos);
}

TEST(Terminal, AFloodIsHeldBackWhileTheScreenIsNotFed) {
    TerminalOptions o;
    o.command = {"/bin/sh", "-c", "yes flood"};
    o.environment = testEnvironment();
    // The reader tests for room before a read of up to 64 KiB: with 65535 bytes queued it may
    // still take 65536 more, so the queue can reach just under 128 KiB.
    o.queueBytes = 64 * 1024;
    o.limits.scrollbackBytes = 256 * 1024;
    auto t = Terminal::start(std::move(o));
    ASSERT_TRUE(t);
    ASSERT_TRUE(within(20s, [&] { return (*t)->queuedBytes() >= 64u * 1024; }));
    // One read past a full queue at most, however long nothing feeds the
    // screen: the program waits on the terminal.
    EXPECT_LE((*t)->queuedBytes(), 64u * 1024 + 64 * 1024);
    for (int i = 0; i < 20; ++i)
        (*t)->pump(2ms);
    EXPECT_NE((*t)->screen().lineText(0).find("flood"), std::string::npos);
    EXPECT_LE((*t)->screen().scrollbackBytes(), 256u * 1024);
}

TEST(Terminal, AProgramsColumnModeIsItsWindowSize) {
    // The program asks for device attributes after each switch and looks at
    // its size once the answer came.
    auto r = run({"/bin/bash", "-c",
                  "printf '\\e[?40h\\e[?3h\\e[c'; read -rsd c; stty size; read -r; "
                  "printf '\\e[?3l\\e[c'; read -rsd c; stty size; cat"},
                 "/tmp", 24, 100);
    // pump sets the window size before it sends the screen's answer, and read -rsd c waits for the
    // c that ends this answer, so stty finds the 132 columns already in place.
    ASSERT_TRUE(showsText(*r->term, "24 132"));
    EXPECT_EQ(r->term->screen().cols(), 132);
    r->term->write("\n");
    ASSERT_TRUE(showsText(*r->term, "24 80"));
    EXPECT_EQ(r->term->screen().cols(), 80);
    // A new size from the view ends the mode.
    r->term->resize(24, 90);
    EXPECT_EQ(r->term->screen().cols(), 90);
    ASSERT_TRUE(r->term->close());
}

TEST(Terminal, AJobsColumnModeEndsWhenTheShellIsBackInFront) {
    if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
    auto r = run({"/bin/bash", "--norc", "--noprofile", "-i"}, "/tmp", 24, 100);
    ASSERT_TRUE(showsText(*r->term, "$"));
    r->term->write("sh -c 'printf \"\\033[?40h\\033[?3l\"; exec cat'\r");
    ASSERT_TRUE(pumpUntil(*r->term, [&] { return r->term->screen().cols() == 80; }));
    // The view keeps asking for its own size: the mode holds while the job runs.
    r->term->resize(24, 100);
    r->term->write("written under the job\r");
    ASSERT_TRUE(showsText(*r->term, "written under the job"));
    // The 100 columns asked for are what the view had before, so this is no new size and the job's
    // 80 columns stay.
    EXPECT_EQ(r->term->screen().cols(), 80);
    // End of input on an empty line ends cat, and bash takes the foreground back. Its next prompt
    // is output, and feeding that is what makes the terminal notice.
    r->term->write("\x04");
    ASSERT_TRUE(pumpUntil(*r->term, [&] { return r->term->screen().cols() == 100; }));
    ASSERT_TRUE(r->term->close());
}

}  // namespace
}  // namespace tolva::platform::terminal
