#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/services/cli/hand_over.h"
#include "base/build_paths_testing.h"
#include "platform/process/process.h"
#include "platform/shell/single_instance.h"
#include "platform/shell/test_dir.h"

namespace tolva::app::cli {
namespace {
namespace fs = std::filesystem;
using platform::shell::TestDir;

// The stand-in program, built beside this test.
const std::string kPeer = tolva::testing::besideExecutable("tolva_cli_peer");

// The later launch: the stand-in program run from `cwd` with `args`.
platform::process::Outcome secondLaunch(const fs::path& dir, int patienceMs, const fs::path& cwd,
                                        const std::vector<std::string>& args) {
    platform::process::Command c;
    // These five entries are the least the peer accepts for `second`, so `args` may be empty.
    c.argv = {kPeer, "second", dir.string(), std::to_string(patienceMs), cwd.string()};
    c.argv.insert(c.argv.end(), args.begin(), args.end());
    return platform::process::run(c);
}

// Binary and whole, because the peer separates its fields with NUL bytes. A file that cannot be
// opened reads as an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HandOverProcesses, ALaterLaunchHandsOverExactlyItsArgumentsAndFolder) {
    TestDir t;
    const fs::path run = t.path() / "run";
    const fs::path from = t.path() / "from here";
    fs::create_directories(from);
    auto lock = platform::shell::InstanceLock::acquire(run);
    // Two checks: the result may hold an error, and a null lock inside it means that another
    // instance already holds the folder.
    ASSERT_TRUE(lock && *lock);
    // The receiver can run while this thread still waits for the child, so `got` is only touched
    // under the mutex.
    std::mutex mu;
    std::condition_variable cv;
    std::vector<HandOverMessage> got;
    (*lock)->listen(handOverReceiver([&](HandOverMessage m) {
        std::lock_guard hold(mu);
        got.push_back(std::move(m));
        cv.notify_all();
    }));

    // Each value breaks in its own way if it is parsed or joined on the road: "-n" and "--" look
    // like options, "$(id)" and the quotes would change in a shell, and "" would vanish.
    const std::vector<std::string> args = {"-n", "a b.txt:3:2", "$(id)", "'\"", "", "--", "-x"};
    auto out = secondLaunch(run, 30000, from, args);
    EXPECT_TRUE(out.ok()) << out.error->message << out.err;
    EXPECT_EQ(out.err, "");
    std::unique_lock hold(mu);
    // The predicate is tested before the first wait, so a message that came before this line is
    // not missed.
    ASSERT_TRUE(cv.wait_for(hold, std::chrono::seconds(10), [&] { return !got.empty(); }));
    EXPECT_EQ(got[0].args, args);
    EXPECT_EQ(got[0].workingDir, fs::canonical(from).string());
}

TEST(HandOverProcesses, AStoppedInstanceFailsTheLaunchAndNeverGetsItsMessageLater) {
    TestDir t;
    const fs::path run = t.path() / "run";
    const fs::path inbox = t.path() / "inbox";
    const pid_t firstPid = fork();
    ASSERT_GE(firstPid, 0);
    if (firstPid == 0) {
        execl(kPeer.c_str(), kPeer.c_str(), "first", run.c_str(), inbox.c_str(), nullptr);
        // Reached only when execl fails; _exit leaves without running the rest of the test program
        // or its exit handlers in the child.
        _exit(127);
    }
    // The peer creates the inbox after it starts listening, so the file's existence means that
    // launches can be handed over. The deadline keeps a peer that ended early from hanging the
    // test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(inbox) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(inbox));

    // A live instance takes a launch.
    auto ok = secondLaunch(run, 30000, t.path(), {"live.txt"});
    EXPECT_TRUE(ok.ok()) << ok.err;

    // SIGSTOP cannot be caught. The stopped process still holds its lock, so the next launch finds
    // an instance running but gets no answer.
    ASSERT_EQ(kill(firstPid, SIGSTOP), 0);
    // Short patience, since this wait is meant to run out; the launches expected to succeed get 30
    // seconds.
    auto stopped = secondLaunch(run, 500, t.path(), {"late.txt"});
    ASSERT_TRUE(stopped.error);
    // Status 1 comes from the hand-over itself; the peer's own failures before it end with 3, 4 or
    // 5.
    EXPECT_EQ(stopped.error->message, "exit status 1");
    EXPECT_TRUE(stopped.err.starts_with("tolva: another Tolva is running and did not answer: "))
        << stopped.err;
    EXPECT_TRUE(stopped.err.ends_with("\n"));
    EXPECT_EQ(stopped.out, "");

    // Woken, the instance must not open what the failed launch gave up on.
    ASSERT_EQ(kill(firstPid, SIGCONT), 0);
    // A later launch that succeeds proves the woken instance is taking messages again, so the
    // missing "late.txt" below is not just a matter of reading too early.
    auto after = secondLaunch(run, 30000, t.path(), {"after.txt"});
    EXPECT_TRUE(after.ok()) << after.err;
    // The peer pauses for ever, so it has to be ended; waiting for it also means the inbox no
    // longer changes when it is read.
    kill(firstPid, SIGTERM);
    int status = 0;
    waitpid(firstPid, &status, 0);
    const std::string took = readAll(inbox);
    EXPECT_NE(took.find("live.txt"), std::string::npos);
    EXPECT_NE(took.find("after.txt"), std::string::npos);
    EXPECT_EQ(took.find("late.txt"), std::string::npos) << took;
}

TEST(CliRelaunch, StartsTheProgramAgainWithExactlyItsArgumentsInItsFolder) {
    TestDir t;
    const fs::path from = t.path() / "from here";
    fs::create_directories(from);
    const fs::path out = t.path() / "record";
    platform::process::Command c;
    // Two commands in one: the outer peer changes into `from` and relaunches itself with the rest,
    // so the detached copy runs as `record` with the last four values as its arguments.
    c.argv = {kPeer, "relaunch", from.string(), "record", out.string(),
              "a b", "",         "--cli",       "$(id)"};
    auto r = platform::process::run(c);
    ASSERT_TRUE(r.ok()) << r.err;
    // The relaunched copy is detached: wait for what it wrote.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // `record` writes under another name and renames at the end, so once the file exists it is
    // complete.
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    using namespace std::string_literals;
    // The s suffix keeps the NUL bytes, where a plain literal would end at the first one. The
    // empty argument shows as two NULs in a row.
    EXPECT_EQ(readAll(out), fs::canonical(from).string() + "\0a b\0\0--cli\0$(id)\n"s);
}

}  // namespace
}  // namespace tolva::app::cli
