#include "platform/process/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/random.h"
#include "platform/process/environment.h"

extern char** environ;

namespace tolva::platform::process {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The processes of the group `pgid` that still run. Killed members may stay
// zombies for a while: their new parent (the container's init) reaps them.
std::vector<pid_t> groupMembers(pid_t pgid) {
    std::vector<pid_t> members;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat) || stat.rfind(')') == std::string::npos) continue;
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string state;
        pid_t ppid = 0, pgrp = 0;
        fields >> state >> ppid >> pgrp;
        if (pgrp == pgid && state != "Z" && state != "X")
            members.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
    }
    return members;
}

// Whether the group `pgid` ends within a generous limit: a member killed is
// gone only once the kernel has run it to its end, which on a loaded machine
// can come after the call that killed it returned. Each member's pidfd tells
// when it has.
bool groupEnds(pid_t pgid) {
    const auto deadline = Clock::now() + 10s;
    for (pid_t pid : groupMembers(pgid)) {
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) continue;  // already gone
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd exit{fd, POLLIN, 0};
        const int ready = ::poll(&exit, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        ::close(fd);
        if (ready != 1) return false;
    }
    return groupMembers(pgid).empty();
}

TEST(ProcessTest, ExitsAndFailures) {
    struct Case {
        std::vector<std::string> argv;
        std::string error;  // empty: success
    };
    const Case cases[] = {
        {{"true"}, ""},
        {{"sh", "-c", "exit 3"}, "exit status 3"},
        {{"sh", "-c", "kill -TERM $$"}, "killed by signal 15"},
        {{"sh", "-c", "kill -KILL $$"}, "killed by signal 9"},
        {{"tolva-no-such-program"}, "tolva-no-such-program: program not found"},
        {{"/no/such/dir/prog"}, "/no/such/dir/prog: program not found"},
        {{}, "no program to run"},
    };
    for (const auto& c : cases) {
        Outcome o = run({.argv = c.argv});
        SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv.back());
        EXPECT_EQ(o.ok(), c.error.empty());
        EXPECT_EQ(o.error ? o.error->message : "", c.error);
    }
}

// tee writes all it reads to both outputs: a runner that fed the input and
// drained the outputs one after the other would deadlock on a full pipe.
TEST(ProcessTest, TenMegabytesEachWayOnAllThreePipes) {
    Random r(1);
    std::string input(10 << 20, '\0');
    for (char& ch : input)
        ch = static_cast<char>(r.below(256));
    Outcome o = run({.argv = {"tee", "/dev/stderr"}, .input = input});
    ASSERT_TRUE(o.ok()) << o.error->message;
    EXPECT_TRUE(o.out == input);
    EXPECT_TRUE(o.err == input);
}

TEST(ProcessTest, InputTheProgramNeverReadsEndsCleanly) {
    Outcome o = run({.argv = {"sh", "-c", "echo done"}, .input = std::string(4 << 20, 'x')});
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(o.out, "done\n");
    Outcome closed = run({.argv = {"sh", "-c", "exec 0<&-; sleep 0.1; echo late"},
                          .input = std::string(4 << 20, 'x')});
    EXPECT_TRUE(closed.ok());
    EXPECT_EQ(closed.out, "late\n");
}

TEST(ProcessTest, EmptyInputIsDevNull) {
    Outcome o = run({.argv = {"sh", "-c", "readlink /proc/self/fd/0; cat"}});
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(o.out, "/dev/null\n");
}

TEST(ProcessTest, OutputOverTheLimitIsAnError) {
    for (const auto& argv : {std::vector<std::string>{"head", "-c", "100000", "/dev/zero"},
                             std::vector<std::string>{"yes"}}) {
        Outcome o = run({.argv = argv, .outputLimit = 1000});
        ASSERT_FALSE(o.ok());
        EXPECT_EQ(o.error->message, "output over 1000 bytes");
    }
    EXPECT_TRUE(run({.argv = {"head", "-c", "1000", "/dev/zero"}, .outputLimit = 1000}).ok());
}

TEST(ProcessTest, AdditionsWinAndInheritedDuplicatesCollapse) {
    struct Case {
        std::vector<std::string_view> inherited;
        std::vector<std::pair<std::string, std::string>> additions;
        std::vector<std::string> child;
    };
    const Case cases[] = {
        {{"A=1", "B=2", "A=3"}, {}, {"A=1", "B=2"}},
        {{"A=1", "B=2", "A=3"}, {{"A", "9"}}, {"B=2", "A=9"}},
        {{"PATH=/bin", "ODD", "ODD", "=x"}, {{"Z", ""}}, {"PATH=/bin", "ODD", "ODD", "=x", "Z="}},
        {{}, {{"X", "a=b"}}, {"X=a=b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(childEnvironment(c.inherited, c.additions), c.child);
}

// The parent's environment here holds a name twice; the child sees it once,
// with the value the command sets.
TEST(ProcessTest, ChildSeesOneValuePerName) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e)
        entries.emplace_back(*e);
    entries.push_back("GIT_TERMINAL_PROMPT=1");
    entries.push_back("GIT_TERMINAL_PROMPT=2");
    entries.push_back("TOLVA_INHERITED=a");
    entries.push_back("TOLVA_INHERITED=b");
    std::vector<char*> table;
    for (auto& e : entries)
        table.push_back(e.data());
    table.push_back(nullptr);
    char** saved = environ;
    environ = table.data();
    Outcome o = run({.argv = {"env"}, .environment = {{"GIT_TERMINAL_PROMPT", "0"}}});
    environ = saved;

    ASSERT_TRUE(o.ok());
    auto lines = linesOf(o.out);
    auto count = [&](std::string_view prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.starts_with(prefix); });
    };
    EXPECT_EQ(count("GIT_TERMINAL_PROMPT="), 1);
    EXPECT_EQ(count("GIT_TERMINAL_PROMPT=0"), 1);
    EXPECT_EQ(count("TOLVA_INHERITED="), 1);
    EXPECT_EQ(count("TOLVA_INHERITED=a"), 1);
}

TEST(ProcessTest, ChildHasOnlyTheStandardStreams) {
    int leaked = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
    ASSERT_GE(leaked, 0);
    // ls opens the folder it lists as its fourth descriptor.
    Outcome o = run({.argv = {"ls", "/proc/self/fd"}});
    ::close(leaked);
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(linesOf(o.out), (std::vector<std::string>{"0", "1", "2", "3"}));
}

// Its own session and group, no terminal, and every signal at its default
// (SIGPIPE included, which this process ignores).
TEST(ProcessTest, ChildRunsInItsOwnSessionWithDefaultSignals) {
    Outcome o = run({.argv = {"sh", "-c", "cat /proc/$$/stat; grep SigIgn /proc/self/status"}});
    ASSERT_TRUE(o.ok());
    auto lines = linesOf(o.out);
    ASSERT_EQ(lines.size(), 2u);
    // pid (comm) state ppid pgrp session tty_nr ...
    std::string afterName = lines[0].substr(lines[0].rfind(')') + 2);
    std::istringstream fields(afterName);
    std::string state, ppid, pgrp, session, tty;
    fields >> state >> ppid >> pgrp >> session >> tty;
    std::string pid = lines[0].substr(0, lines[0].find(' '));
    EXPECT_EQ(pgrp, pid);
    EXPECT_EQ(session, pid);
    EXPECT_EQ(tty, "0");
    ASSERT_TRUE(lines[1].starts_with("SigIgn:\t"));
    // The C library keeps its two internal real-time signals to itself.
    uint64_t ignored = std::stoull(lines[1].substr(8), nullptr, 16);
    EXPECT_EQ(ignored & 0x7fffffff, 0u) << lines[1];
}

TEST(ProcessTest, AnEndedTokenKillsTheWholeGroup) {
    struct Case {
        const char* name;
        bool timeout;  // else cancelled from another thread
        const char* error;
    };
    const Case cases[] = {{"deadline", true, "deadline exceeded"}, {"cancel", false, "cancelled"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CancelSource source =
            c.timeout ? CancelSource::withTimeout(CancelToken::never(), 1s) : CancelSource();
        // Cancelled once the background sleep runs, so that it is there to end.
        const std::string started = std::filesystem::temp_directory_path() /
                                    ("tolva-process-started-" + std::to_string(::getpid()));
        std::filesystem::remove(started);
        std::thread canceller;
        if (!c.timeout)
            canceller = std::thread([&] {
                const auto until = Clock::now() + 30s;
                while (!std::filesystem::exists(started) && Clock::now() < until)
                    std::this_thread::sleep_for(5ms);
                source.cancel();
            });
        auto start = Clock::now();
        Outcome o = run({.argv = {"sh", "-c", "echo $$; sleep 30 & : > \"$0\"; sleep 30", started},
                         .token = source.token()});
        auto took = Clock::now() - start;
        if (canceller.joinable()) canceller.join();
        std::filesystem::remove(started);
        ASSERT_FALSE(o.ok());
        EXPECT_EQ(o.error->message, c.error);
        EXPECT_LT(took, 10s) << "did not wait for the sleeps";
        ASSERT_FALSE(o.out.empty());
        EXPECT_TRUE(groupEnds(std::stoi(o.out))) << "the background sleep is gone too";
    }
}

TEST(ProcessTest, AnEndedTokenStartsNothing) {
    CancelSource source;
    source.cancel();
    Outcome o = run({.argv = {"sh", "-c", "echo ran"}, .token = source.token()});
    EXPECT_EQ(o.error->message, "cancelled");
    EXPECT_EQ(o.out, "");
}

// The shell exits at once; its background sleep keeps standard output open.
// The run ends after the wait delay, and the leftover sleep with it.
TEST(ProcessTest, AGrandchildHoldingTheOutputReleasesTheCall) {
    auto start = Clock::now();
    Outcome o = run({.argv = {"sh", "-c", "echo $$; sleep 30 &"}});
    auto took = Clock::now() - start;
    ASSERT_TRUE(o.ok());
    EXPECT_LT(took, 10s);
    EXPECT_TRUE(groupEnds(std::stoi(o.out)));
}

}  // namespace
}  // namespace tolva::platform::process
