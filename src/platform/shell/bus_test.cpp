// The session-bus clients against a private bus daemon with fake desktop
// services on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/shell/appearance.h"
#include "platform/shell/shell_services.h"
#include "platform/shell/test_dir.h"

namespace tolva::platform::shell {
namespace {
namespace fs = std::filesystem;

// How long a test waits for an answer it expects before it fails.
constexpr std::chrono::seconds kPatience{30};

// A bus daemon of our own, set as the session bus for the test's duration.
class PrivateBus {
public:
    PrivateBus() {
        if (access("/usr/bin/dbus-daemon", X_OK) != 0) return;
        const fs::path socket = dir_.path() / "bus";
        const fs::path config = dir_.path() / "bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path="
                              << socket.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow user=\"*\"/><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/><allow own=\"*\"/>"
                                 "</policy></busconfig>";
        const std::string arg = "--config-file=" + config.string();
        // The daemon prints its address once it listens; the socket file alone
        // appears before connections are accepted.
        int ready[2];
        if (pipe(ready) != 0) return;
        const std::string print = "--print-address=" + std::to_string(ready[1]);
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execl("/usr/bin/dbus-daemon", "dbus-daemon", "--nofork", arg.c_str(), print.c_str(),
                  nullptr);
            _exit(127);
        }
        close(ready[1]);
        char c = 0;
        pollfd wait{ready[0], POLLIN, 0};
        while (poll(&wait, 1, 30'000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
        }
        close(ready[0]);
        if (const char* old = getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
        up_ = c == '\n';
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (saved_) {
            setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }
    bool up() const { return up_; }

private:
    TestDir dir_;
    pid_t pid_ = -1;
    bool up_ = false;
    std::optional<std::string> saved_;
};

// The desktop portal's settings and the file manager, served on a thread.
class FakeDesktop {
public:
    explicit FakeDesktop(unsigned scheme) : scheme_(scheme) {
        sd_bus_open_user(&bus_);
        sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0);
        sd_bus_request_name(bus_, "org.freedesktop.FileManager1", 0);
        sd_bus_add_object(bus_, nullptr, "/org/freedesktop/portal/desktop", &FakeDesktop::portal,
                          this);
        sd_bus_add_object(bus_, nullptr, "/org/freedesktop/FileManager1", &FakeDesktop::fileManager,
                          this);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeDesktop() {
        stop_ = true;
        thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    // Changes the setting and announces it, from the service thread.
    void changeScheme(unsigned scheme) { pendingScheme_ = int(scheme); }
    std::vector<std::string> shown() {
        std::lock_guard lock(mu_);
        return shown_;
    }
    bool waitShown() {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, kPatience, [&] { return !shown_.empty(); });
    }

private:
    static int portal(sd_bus_message* m, void* self, sd_bus_error*) {
        if (!sd_bus_message_is_method_call(m, "org.freedesktop.portal.Settings", "Read")) return 0;
        auto* d = static_cast<FakeDesktop*>(self);
        const char *ns = nullptr, *key = nullptr;
        sd_bus_message_read(m, "ss", &ns, &key);
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return(m, &reply);
        // Read wraps the value in a second variant.
        sd_bus_message_open_container(reply, 'v', "v");
        sd_bus_message_append(reply, "v", "u", d->scheme_);
        sd_bus_message_close_container(reply);
        sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return 1;
    }
    static int fileManager(sd_bus_message* m, void* self, sd_bus_error*) {
        if (!sd_bus_message_is_method_call(m, "org.freedesktop.FileManager1", "ShowItems")) {
            return 0;
        }
        auto* d = static_cast<FakeDesktop*>(self);
        char** uris = nullptr;
        const char* startup = nullptr;
        sd_bus_message_read_strv(m, &uris);
        sd_bus_message_read(m, "s", &startup);
        {
            std::lock_guard lock(d->mu_);
            for (char** u = uris; u && *u; u++)
                d->shown_.push_back(*u);
        }
        d->cv_.notify_all();
        for (char** u = uris; u && *u; u++)
            free(*u);
        free(uris);
        sd_bus_reply_method_return(m, "");
        return 1;
    }
    void serve() {
        while (!stop_) {
            if (int s = pendingScheme_.exchange(-1); s >= 0) {
                scheme_ = unsigned(s);
                sd_bus_emit_signal(bus_, "/org/freedesktop/portal/desktop",
                                   "org.freedesktop.portal.Settings", "SettingChanged", "ssv",
                                   "org.freedesktop.appearance", "color-scheme", "u", scheme_);
            }
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            sd_bus_wait(bus_, 20'000);
        }
    }

    sd_bus* bus_ = nullptr;
    unsigned scheme_;
    std::atomic<int> pendingScheme_{-1};
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> shown_;
    std::thread thread_;
};

TEST(SystemAppearance, IsLightWithoutASessionBus) {
    const char* saved = getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string keep = saved ? saved : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto watcher = SystemAppearanceWatcher::start([](bool) {});
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    EXPECT_EQ(watcher, nullptr);
}

TEST(SystemAppearance, ReadsAndFollowsThePortal) {
    PrivateBus bus;
    if (!bus.up()) GTEST_SKIP() << "no dbus-daemon";
    FakeDesktop desktop(1);
    std::mutex mu;
    std::condition_variable cv;
    std::vector<bool> changes;
    // A loaded machine may keep the fake portal from answering within the
    // usual second; the answer, not the time, is what is tested.
    auto watcher = SystemAppearanceWatcher::start(
        [&](bool dark) {
            std::lock_guard lock(mu);
            changes.push_back(dark);
            cv.notify_all();
        },
        kPatience);
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->initiallyDark());
    desktop.changeScheme(2);
    desktop.changeScheme(2);
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return !changes.empty(); }));
    EXPECT_FALSE(changes.front());
}

TEST(SystemAppearance, NoPortalMeansLight) {
    PrivateBus bus;
    if (!bus.up()) GTEST_SKIP() << "no dbus-daemon";
    EXPECT_EQ(SystemAppearanceWatcher::start([](bool) {}), nullptr);
}

TEST(Appearance, SourceAndSystemSettingCombine) {
    Appearance a;
    EXPECT_FALSE(a.dark());
    EXPECT_TRUE(a.setSystemDark(true));
    EXPECT_FALSE(a.setSource(ThemeSource::dark));
    EXPECT_TRUE(a.setSource(ThemeSource::light));
    EXPECT_FALSE(a.setSystemDark(false));
    EXPECT_EQ(themeSourceFrom("dark"), ThemeSource::dark);
    EXPECT_EQ(themeSourceFrom("light"), ThemeSource::light);
    for (const char* other : {"", "system", "Dark", "LIGHT", " dark"}) {
        EXPECT_EQ(themeSourceFrom(other), ThemeSource::system) << other;
    }
    EXPECT_TRUE(detail::darkFromColorScheme(1));
    EXPECT_FALSE(detail::darkFromColorScheme(0));
    EXPECT_FALSE(detail::darkFromColorScheme(2));
}

TEST(RevealInFolder, AsksTheFileManagerServiceWhenThereIsOne) {
    PrivateBus bus;
    if (!bus.up()) GTEST_SKIP() << "no dbus-daemon";
    FakeDesktop desktop(0);
    TestDir t;
    const fs::path file = t.path() / "a b#.txt";
    std::ofstream(file) << "x";
    // The request runs on a thread that may outlive the test.
    auto started = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(revealInFolder(file, [started](const std::vector<std::string>&) -> Result<void> {
        ++*started;
        return {};
    }));
    ASSERT_TRUE(desktop.waitShown());
    EXPECT_EQ(desktop.shown(), std::vector<std::string>{detail::fileUri(file)});
    EXPECT_NE(desktop.shown()[0].find("a%20b%23.txt"), std::string::npos);
    EXPECT_EQ(started->load(), 0);
}

}  // namespace
}  // namespace tolva::platform::shell
