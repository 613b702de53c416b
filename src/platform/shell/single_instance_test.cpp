/*
 * Runs real locks and sockets in a temporary directory to test both ends of the hand-over. A test
 * acquires the InstanceLock, lets it listen with an Inbox as receiver, and calls handOver from the
 * same process or a forked one. Inbox gathers messages on the instance's thread under a mutex, and
 * waitFor lets the test thread wait for them. One test speaks the byte protocol by hand to get
 * past the checks that handOver makes itself.
 */
#include "platform/shell/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/shell/test_dir.h"

namespace tolva::platform::shell {
namespace {
using std::chrono::milliseconds;

// A message the inbox below refuses, as one that does not decode is.
constexpr std::string_view kUndecodable = "not a message";

// Collects what a listening instance receives.
struct Inbox {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::string> got;

    // The message is stored before the answer is decided, so a refused one ends up in `got` as
    // well.
    auto receiver() {
        return [this](std::string m) {
            std::lock_guard lock(mu);
            got.push_back(std::move(m));
            cv.notify_all();
            return got.back() != kUndecodable;
        };
    }
    // The predicate also counts messages that came before the call; the result is false after ten
    // seconds without enough of them.
    bool waitFor(size_t n) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return got.size() >= n; });
    }
};

TEST(SingleInstance, OneHolderAndTheLockIsFreedWithIt) {
    TestDir t;
    auto first = InstanceLock::acquire(t.path());
    ASSERT_TRUE(first && *first);
    // Each acquire opens the lock file anew and flock treats the two opens as rivals, so one
    // process is enough to show the conflict.
    auto second = InstanceLock::acquire(t.path());
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, nullptr);
    first->reset();
    auto third = InstanceLock::acquire(t.path());
    ASSERT_TRUE(third && *third);

    // A directory that is not plainly ours is refused.
    std::filesystem::create_directory_symlink(t.path(), t.path() / "link");
    EXPECT_FALSE(InstanceLock::acquire(t.path() / "link"));
}

TEST(SingleInstance, AnotherProcessHandsOverItsMessage) {
    TestDir t;
    auto lock = InstanceLock::acquire(t.path());
    ASSERT_TRUE(lock && *lock);
    Inbox inbox;
    (*lock)->listen(inbox.receiver());

    // The explicit length of 13 keeps the zero byte inside the message; without it the view would
    // end after "-n".
    const std::string_view kArgs("-n\0/tmp/a.txt", 13);
    // 200000 is 0x30d40, so the length travels as 0x40, 0x0d, 0x03, 0 and three of its bytes
    // matter.
    std::string big(200000, 'x');
    big[0] = '\0';  // bytes, not text
    // Only the calling thread exists in the child, so the parent's listening thread is the one
    // that answers.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A second launch: the lock is taken, so it hands over.
        auto mine = InstanceLock::acquire(t.path());
        bool ok = mine && *mine == nullptr && handOver(t.path(), kArgs) && handOver(t.path(), big);
        // _exit leaves without unwinding the test. Destroying the child's copy of the lock object
        // would unlink the socket the parent listens on.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.got[0], kArgs);
    EXPECT_EQ(inbox.got[1], big);
}

TEST(SingleInstance, AnotherUserIsRefused) {
    TestDir t;
    auto lock = InstanceLock::acquire(t.path());
    ASSERT_TRUE(lock && *lock);
    (*lock)->setPeerUid([](int) { return std::optional<uid_t>(getuid() + 1); });
    Inbox inbox;
    (*lock)->listen(inbox.receiver());
    auto r = handOver(t.path(), "open /etc/passwd");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("refused"), std::string::npos);
    // The uid is checked before any message byte is read, so the receiver is not called.
    EXPECT_TRUE(inbox.got.empty());
}

TEST(SingleInstance, AnOversizedMessageIsRefusedUnread) {
    TestDir t;
    auto lock = InstanceLock::acquire(t.path());
    ASSERT_TRUE(lock && *lock);
    Inbox inbox;
    (*lock)->listen(inbox.receiver());
    // One byte over the limit fails inside handOver before it connects, so reaching the instance's
    // own check takes the raw socket below.
    EXPECT_FALSE(handOver(t.path(), std::string(kMaxHandOverBytes + 1, 'a')));

    // A peer that claims a huge length without sending it.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string p = (t.path() / "instance.sock").string();
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Lowest byte first this is 0x7fffffff, or 2147483647, far above the limit of 1048576.
    const unsigned char len[4] = {0xff, 0xff, 0xff, 0x7f};
    // 9 is no byte of the protocol, so the checks cannot pass on the starting value.
    unsigned char greeting = 9;
    ASSERT_EQ(read(fd, &greeting, 1), 1);
    EXPECT_EQ(greeting, 2);
    ASSERT_EQ(write(fd, len, 4), 4);
    unsigned char answer = 9;
    ASSERT_EQ(read(fd, &answer, 1), 1);
    EXPECT_EQ(answer, 0);
    close(fd);

    // The instance still serves well-behaved launches afterwards.
    ASSERT_TRUE(handOver(t.path(), "ok"));
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.got, std::vector<std::string>{"ok"});
}

TEST(SingleInstance, AMessageTheReceiverCannotTakeIsRefused) {
    TestDir t;
    auto lock = InstanceLock::acquire(t.path());
    ASSERT_TRUE(lock && *lock);
    Inbox inbox;
    (*lock)->listen(inbox.receiver());
    auto r = handOver(t.path(), kUndecodable);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("refused"), std::string::npos);
    // A refusal ends only its own connection; the instance goes on serving.
    ASSERT_TRUE(handOver(t.path(), "ok"));
}

TEST(SingleInstance, HandOverFailsWhenNoInstanceRuns) {
    TestDir t;
    // No socket file exists, so each connect fails and is tried again every 50 ms until the 100 ms
    // are over.
    auto r = handOver(t.path(), "x", milliseconds(100));
    EXPECT_FALSE(r);
}

}  // namespace
}  // namespace tolva::platform::shell
