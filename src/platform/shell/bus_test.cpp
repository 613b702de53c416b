// The session-bus clients against a private bus daemon with fake desktop
// services on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/shell/access_bridge.h"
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
    // Must be constructed before any client or fake, since they find the bus through the
    // environment variable set here, and so it is destroyed after them. An early return leaves up_
    // false, on which the tests skip.
    PrivateBus() {
        if (access("/usr/bin/dbus-daemon", X_OK) != 0) return;
        const fs::path socket = dir_.path() / "bus";
        const fs::path config = dir_.path() / "bus.conf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the daemon reads it. The configuration lists no service directories,
        // so the daemon cannot start a real portal or file manager for a name that no fake has
        // claimed.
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
        // The daemon inherits the pipe's write end under the same number, because pipe() does not
        // mark its descriptors close-on-exec.
        const std::string print = "--print-address=" + std::to_string(ready[1]);
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            // With --nofork the daemon keeps the process id that fork returned, which is the one
            // the destructor signals and waits for.
            execl("/usr/bin/dbus-daemon", "dbus-daemon", "--nofork", arg.c_str(), print.c_str(),
                  nullptr);
            // Reached when exec fails. _exit ends the child without running the exit handlers or
            // flushing the stream buffers it copied from the test process.
            _exit(127);
        }
        // While the parent held this end open, a daemon that died early would not show as end of
        // file, and the loop below would sit out its whole timeout.
        close(ready[1]);
        char c = 0;
        pollfd wait{ready[0], POLLIN, 0};
        // Reads byte by byte up to the newline that ends the address. It also stops at end of file
        // or after 30 seconds with nothing to read; c then holds something other than a newline
        // and up_ becomes false.
        while (poll(&wait, 1, 30'000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
        }
        close(ready[0]);
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
        up_ = c == '\n';
    }
    ~PrivateBus() {
        // pid_ is still -1 if the constructor returned early or fork failed, and kill with -1
        // would signal every process the user may signal. The wait reaps the child so that no
        // zombie is left.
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
    // Claims the names and adds the objects before the thread starts, so a client created after
    // this constructor finds both services. From then on the connection belongs to the service
    // thread, as an sd_bus must not be used from two threads at once; other threads reach it
    // through the atomics and mu_.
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
        // The service thread sees this after its current wait, at most about 20 ms later. It has
        // to be joined before the connection is closed under it.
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
        // Returning 0 tells sd-bus the message was not handled here, and returning 1 that it was.
        // The handler does not look at the namespace and key, so any Read gets the colour scheme.
        if (!sd_bus_message_is_method_call(m, "org.freedesktop.portal.Settings", "Read")) return 0;
        auto* d = static_cast<FakeDesktop*>(self);
        const char *ns = nullptr, *key = nullptr;
        sd_bus_message_read(m, "ss", &ns, &key);
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return(m, &reply);
        // Read wraps the value in a second variant.
        sd_bus_message_open_container(reply, 'v', "v");
        // Goes inside the variant opened above, so scheme 1 travels as a variant holding a variant
        // holding the unsigned 1.
        sd_bus_message_append(reply, "v", "u", d->scheme_);
        sd_bus_message_close_container(reply);
        // A null bus sends the reply on the connection the message belongs to.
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
        // Allocates the array and each string in it, which is why both are freed below. A failed
        // read leaves uris null, hence the checks in the loops.
        sd_bus_message_read_strv(m, &uris);
        sd_bus_message_read(m, "s", &startup);
        {
            // shown_ is read by the test's thread, and the strings are copied into it because the
            // originals are freed before the handler returns.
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
            // The exchange takes a request once and puts back -1, meaning none. Two calls to
            // changeScheme before this line runs therefore give a single signal, with the later
            // value.
            if (int s = pendingScheme_.exchange(-1); s >= 0) {
                // Set before the signal goes out, so a client that answers the signal with a Read
                // gets the new value. After construction just the service thread touches scheme_,
                // which is why it is not atomic.
                scheme_ = unsigned(s);
                sd_bus_emit_signal(bus_, "/org/freedesktop/portal/desktop",
                                   "org.freedesktop.portal.Settings", "SettingChanged", "ssv",
                                   "org.freedesktop.appearance", "color-scheme", "u", scheme_);
            }
            // Each call handles one step and returns a positive number while there was work, so
            // the loop empties the queue before waiting.
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            // The timeout is in microseconds. Setting stop_ or pendingScheme_ does not wake this
            // wait, so its 20 ms bound is what gets them noticed.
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

// The desktop's accessibility services, faked on the session bus, which
// doubles as the accessibility bus: the launcher's switch and address, and
// the registry that embeds an application's root.
class FakeAccessibility {
public:
    // Follows the same order as FakeDesktop: names and objects first, then the thread that owns
    // the connection. The launcher and the registry share one connection, so the application finds
    // both on the bus it already knows.
    explicit FakeAccessibility(bool on) : on_(on) {
        sd_bus_open_user(&bus_);
        sd_bus_request_name(bus_, "org.a11y.Bus", 0);
        sd_bus_request_name(bus_, "org.a11y.atspi.Registry", 0);
        sd_bus_add_object(bus_, nullptr, "/org/a11y/bus", &FakeAccessibility::launcher, this);
        sd_bus_add_object(bus_, nullptr, "/org/a11y/atspi/accessible/root",
                          &FakeAccessibility::registry, this);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeAccessibility() {
        stop_ = true;
        thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    // Turns the switch, announcing it from the service thread.
    void turn(bool on) { pending_ = on ? 1 : 0; }
    int statusAsked() const { return asked_; }
    int addressesAsked() const { return addresses_; }
    // The bus name of the application the registry embedded last.
    std::string plug() {
        std::lock_guard lock(mu_);
        return plug_;
    }

private:
    static int launcher(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* f = static_cast<FakeAccessibility*>(self);
        if (sd_bus_message_is_method_call(m, "org.a11y.Bus", "GetAddress")) {
            // The address given out is that of the session bus itself, so the bridge's second
            // connection leads back to the same daemon.
            ++f->addresses_;
            return sd_bus_reply_method_return(m, "s", getenv("DBUS_SESSION_BUS_ADDRESS"));
        }
        if (!sd_bus_message_is_method_call(m, "org.freedesktop.DBus.Properties", "GetAll"))
            return 0;
        // Counted before the reply is sent, so a positive count shows that the question arrived,
        // while its answer may still be on the way.
        ++f->asked_;
        // Two dictionary entries follow, each as a key, a type and a value. sd-bus takes a boolean
        // as an int, so the atomic is loaded and converted rather than passed through the variadic
        // call.
        return sd_bus_reply_method_return(m, "a{sv}", 2, "IsEnabled", "b", int(f->on_.load()),
                                          "ScreenReaderEnabled", "b", 0);
    }
    static int registry(sd_bus_message* m, void* self, sd_bus_error*) {
        if (!sd_bus_message_is_method_call(m, "org.a11y.atspi.Socket", "Embed")) return 0;
        auto* f = static_cast<FakeAccessibility*>(self);
        const char *name = nullptr, *path = nullptr;
        // The caller sends its own bus name and root path. The name is kept for plug(), from which
        // the test learns where to address its calls; the reply names the registry's root in
        // return.
        sd_bus_message_read(m, "(so)", &name, &path);
        {
            std::lock_guard lock(f->mu_);
            f->plug_ = name ? name : "";
        }
        return sd_bus_reply_method_return(m, "(so)", "org.a11y.atspi.Registry",
                                          "/org/a11y/atspi/accessible/root");
    }
    void serve() {
        while (!stop_) {
            if (int on = pending_.exchange(-1); on >= 0) {
                // Updated before the signal, so a GetAll made in response to it agrees with what
                // was announced.
                on_ = on == 1;
                // The 1 is the number of changed properties, and the final 0 the length of the
                // empty list of invalidated ones.
                sd_bus_emit_signal(bus_, "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                   "PropertiesChanged", "sa{sv}as", "org.a11y.Status", 1,
                                   "IsEnabled", "b", int(on), 0);
            }
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            sd_bus_wait(bus_, 20'000);
        }
    }

    sd_bus* bus_ = nullptr;
    std::atomic<bool> on_;
    std::atomic<int> pending_{-1};
    std::atomic<int> asked_{0}, addresses_{0};
    std::mutex mu_;
    std::string plug_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A screen reader's side of the accessibility bus: calls to the bridge's
// objects, and the events it sends, collected while waiting.
class Reader {
public:
    Reader() { sd_bus_open_user(&bus_); }
    ~Reader() {
        // events_ is null if listen was never called, which the unref accepts.
        sd_bus_slot_unref(events_);
        sd_bus_flush_close_unref(bus_);
    }
    // Has to come before the calls that query the application, as they are addressed to app_. The
    // match is in place when this returns, so events sent afterwards are collected; the test
    // therefore listens before it publishes.
    void listen(const std::string& app) {
        app_ = app;
        sd_bus_match_signal(bus_, &events_, nullptr, nullptr, "org.a11y.atspi.Event.Object",
                            nullptr, &Reader::heard, this);
    }
    // Whether `done` holds before the patience runs out, events heard meanwhile.
    bool waitFor(const std::function<bool()>& done) {
        // The condition is tested first in each round, so one that already holds succeeds without
        // waiting. It may itself make blocking calls on this connection; signals that arrive
        // during such a call stay queued until sd_bus_process hands them to heard.
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            // Bounded at 10 ms because the condition may depend on another thread's state, whose
            // change sends nothing to this connection.
            sd_bus_wait(bus_, 10'000);
        }
        return true;
    }
    // A failed call gives the same empty list as an object without children, so a test can poll
    // this until the object appears.
    std::vector<std::string> children(const std::string& path) {
        std::vector<std::string> out;
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus_, app_.c_str(), path.c_str(), "org.a11y.atspi.Accessible",
                               "GetChildren", nullptr, &reply, "") < 0)
            return out;
        sd_bus_message_enter_container(reply, 'a', "(so)");
        const char *name = nullptr, *child = nullptr;
        // Both pointers refer to memory inside the reply, so the path is copied before the message
        // is released. The read returns 0 at the end of the array.
        while (sd_bus_message_read(reply, "(so)", &name, &child) > 0)
            out.push_back(child);
        sd_bus_message_unref(reply);
        return out;
    }
    std::string name(const std::string& path) {
        char* v = nullptr;
        // On success v is a fresh allocation the caller must free. On failure it stays null, which
        // gives an empty name and which free accepts.
        sd_bus_get_property_string(bus_, app_.c_str(), path.c_str(), "org.a11y.atspi.Accessible",
                                   "Name", nullptr, &v);
        std::string out = v ? v : "";
        free(v);
        return out;
    }
    int intProperty(const std::string& path, const char* iface, const char* member) {
        // Remains -1 when the call fails, so a failure differs from a count or caret offset of 0.
        int v = -1;
        sd_bus_get_property_trivial(bus_, app_.c_str(), path.c_str(), iface, member, nullptr, 'i',
                                    &v);
        return v;
    }
    std::uint32_t role(const std::string& path) {
        std::uint32_t r = 0;
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus_, app_.c_str(), path.c_str(), "org.a11y.atspi.Accessible",
                               "GetRole", nullptr, &reply, "") >= 0)
            sd_bus_message_read(reply, "u", &r);
        sd_bus_message_unref(reply);
        return r;
    }
    std::string text(const std::string& path) {
        std::string out;
        sd_bus_message* reply = nullptr;
        const char* t = nullptr;
        // Asks for the range from 0 to -1, where -1 stands for the end of the text. The reply is
        // read just when the call succeeded, and t points into it, so it is copied before the
        // unref.
        if (sd_bus_call_method(bus_, app_.c_str(), path.c_str(), "org.a11y.atspi.Text", "GetText",
                               nullptr, &reply, "ii", 0, -1) >= 0 &&
            sd_bus_message_read(reply, "s", &t) > 0)
            out = t;
        sd_bus_message_unref(reply);
        return out;
    }
    // The integers a method answers with, space-separated (a struct's too).
    std::string ints(const std::string& path, const char* iface, const char* member,
                     const char* types, int a, std::uint32_t b) {
        sd_bus_message* reply = nullptr;
        // The variadic arguments must line up with the type string: "u" takes b alone, while "i"
        // takes a and "iu" takes a and then b. With "i" the surplus b is ignored.
        const int r = std::strcmp(types, "u") == 0
                          ? sd_bus_call_method(bus_, app_.c_str(), path.c_str(), iface, member,
                                               nullptr, &reply, types, b)
                          : sd_bus_call_method(bus_, app_.c_str(), path.c_str(), iface, member,
                                               nullptr, &reply, types, a, b);
        std::string out;
        if (r >= 0) {
            char type = 0;
            // Some methods answer with one struct and others with plain integers. Entering the
            // struct first lets the same loop read both, so four integers in a struct come out as
            // "120 70 80 40" just as four separate ones would.
            if (sd_bus_message_peek_type(reply, &type, nullptr) > 0 && type == 'r')
                sd_bus_message_enter_container(reply, 'r', nullptr);
            int v = 0;
            while (sd_bus_message_read_basic(reply, 'i', &v) > 0)
                out += (out.empty() ? "" : " ") + std::to_string(v);
        }
        sd_bus_message_unref(reply);
        return out;
    }
    std::vector<std::string> events() const { return events_heard_; }
    bool heardEvent(const std::string& e) const {
        return std::find(events_heard_.begin(), events_heard_.end(), e) != events_heard_.end();
    }

private:
    static int heard(sd_bus_message* m, void* self, sd_bus_error*) {
        const char* detail = nullptr;
        int d1 = 0, d2 = 0;
        // Reads the leading string and two integers and leaves the rest of the event unread. A
        // message that does not begin that way is passed over.
        if (sd_bus_message_read(m, "sii", &detail, &d1, &d2) < 0) return 0;
        // Joins member, detail, both integers and object path with spaces, so gaining focus is
        // recorded as "StateChanged focused 1 0 " and then the path. heardEvent compares the whole
        // string.
        static_cast<Reader*>(self)->events_heard_.push_back(
            std::string(sd_bus_message_get_member(m)) + " " + detail + " " + std::to_string(d1) +
            " " + std::to_string(d2) + " " + sd_bus_message_get_path(m));
        return 0;
    }

    sd_bus* bus_ = nullptr;
    sd_bus_slot* events_ = nullptr;
    std::string app_;
    std::vector<std::string> events_heard_;
};

// Builds a pane holding a button and a two-line document. With typed set, the document gains a
// final "!" and the focus, and nothing else differs, so publishing one form after the other should
// give just those changes.
ui::AccessTree sampleTree(bool typed) {
    ui::AccessTree t;
    t.nodes.resize(3);
    t.nodes[0].id = 1;
    t.nodes[0].role = ui::Role::Pane;
    t.nodes[0].bounds = {0, 0, 400, 300};
    // Children and parents are indexes into nodes, not ids: index 1 is the button with id 2. The
    // object paths use the ids, so the button is w7_2 and the document w7_3.
    t.nodes[0].children = {1, 2};
    t.nodes[1].id = 2;
    t.nodes[1].role = ui::Role::Button;
    t.nodes[1].label = "Save";
    t.nodes[1].bounds = {10, 10, 40, 20};
    t.nodes[1].parent = 0;
    ui::AccessNode& doc = t.nodes[2];
    doc.id = 3;
    doc.role = ui::Role::Document;
    doc.label = "Code editor";
    // The accented letter takes two bytes in UTF-8, so the untyped text is 12 bytes but 11
    // characters, which exposes offsets counted in bytes.
    doc.value = typed ? "h\xc3\xa9llo\nworld!" : "h\xc3\xa9llo\nworld";
    doc.states = ui::states::MultiLine | (typed ? ui::states::Focused : 0);
    doc.bounds = {50, 40, 320, 200};
    // One box per line. Character 8 is the "r" in the second line, so with the window at 100, 50
    // and scale 2 its expected place is 100 + 2 * 60 = 220 and 50 + 2 * 60 = 170, sized 600 by 40.
    doc.lineBoxes = {{60, 40, 300, 20}, {60, 60, 300, 20}};
    doc.lineSpans = {{0, 0}, {1, 0}};
    // Counted in characters: the test expects the bridge to report 1 and 3 unchanged, although
    // byte 3 is where character 2 begins.
    doc.selectionStart = 1;
    doc.selectionEnd = 3;
    doc.caret = 1;
    doc.parent = 0;
    return t;
}

TEST(AccessBridge, IsNotStartedWithoutASessionBus) {
    const char* saved = getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because the pointer from getenv may not survive unsetenv; saved is used afterwards
    // just to tell whether the variable was set.
    std::string keep = saved ? saved : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto bridge = AccessBridge::start("Tolva", [] {});
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    EXPECT_EQ(bridge, nullptr);
}

TEST(AccessBridge, WaitsForTheSwitchThenServesTheTreesAndTellsWhatChanged) {
    PrivateBus bus;
    if (!bus.up()) GTEST_SKIP() << "no dbus-daemon";
    FakeAccessibility desktop(false);
    // Declared before the bridge, whose callback refers to it, so it is still there when the
    // bridge is destroyed.
    std::atomic<int> wanted{0};
    auto bridge = AccessBridge::start("Tolva", [&] { ++wanted; });
    ASSERT_NE(bridge, nullptr);
    Reader reader;
    // Off: the bridge asks for the switch, and for nothing more.
    ASSERT_TRUE(reader.waitFor([&] { return desktop.statusAsked() > 0; }));
    EXPECT_FALSE(bridge->active());
    EXPECT_EQ(desktop.addressesAsked(), 0);

    desktop.turn(true);
    // Two sides have to be ready: the bridge must report itself active, and the registry must have
    // recorded the bus name that listen needs.
    ASSERT_TRUE(reader.waitFor([&] { return bridge->active() && !desktop.plug().empty(); }));
    EXPECT_EQ(wanted.load(), 1);
    reader.listen(desktop.plug());
    // Window 7 has its corner at 100, 50 and a scale of 2. The button at 10, 10 measuring 40 by 20
    // is thus expected at 100 + 20 = 120 and 50 + 20 = 70, measuring 80 by 40.
    bridge->publish(7, {"notes.txt - Tolva", 100, 50, 2, true},
                    std::make_shared<const ui::AccessTree>(sampleTree(false)));

    const std::string root = "/org/a11y/atspi/accessible/root";
    const std::string frame = "/org/a11y/atspi/accessible/w7";
    const std::string save = frame + "_2", doc = frame + "_3";
    ASSERT_TRUE(reader.waitFor([&] { return reader.children(root).size() == 1; }));
    EXPECT_EQ(reader.children(root), std::vector<std::string>{frame});
    EXPECT_EQ(reader.name(root), "Tolva");
    EXPECT_EQ(reader.name(frame), "notes.txt - Tolva");
    EXPECT_EQ(reader.role(frame), 23u);  // frame
    EXPECT_EQ(reader.children(frame), (std::vector<std::string>{save, doc}));
    EXPECT_EQ(reader.name(save), "Save");
    EXPECT_EQ(reader.role(save), 43u);  // push button
    EXPECT_EQ(reader.role(doc), 94u);   // document text
    // On the screen: the window's corner plus twice the toolkit's pixels.
    EXPECT_EQ(reader.ints(save, "org.a11y.atspi.Component", "GetExtents", "u", 0, 0),
              "120 70 80 40");
    EXPECT_EQ(reader.text(doc), "h\xc3\xa9llo\nworld");
    EXPECT_EQ(reader.intProperty(doc, "org.a11y.atspi.Text", "CharacterCount"), 11);
    EXPECT_EQ(reader.intProperty(doc, "org.a11y.atspi.Text", "CaretOffset"), 1);
    EXPECT_EQ(reader.ints(doc, "org.a11y.atspi.Text", "GetSelection", "i", 0, 0), "1 3");
    // A character of the second line lies in that line's box.
    EXPECT_EQ(reader.ints(doc, "org.a11y.atspi.Text", "GetCharacterExtents", "iu", 8, 0),
              "220 170 600 40");

    // The same window id and frame with a changed tree, so the differences should arrive as
    // events: focus on the document, and one character inserted at offset 11, the old length.
    bridge->publish(7, {"notes.txt - Tolva", 100, 50, 2, true},
                    std::make_shared<const ui::AccessTree>(sampleTree(true)));
    EXPECT_TRUE(reader.waitFor([&] {
        return reader.heardEvent("StateChanged focused 1 0 " + doc) &&
               reader.heardEvent("TextChanged insert 11 1 " + doc);
    })) << ::testing::PrintToString(reader.events());
    EXPECT_TRUE(reader.waitFor([&] { return reader.text(doc) == "h\xc3\xa9llo\nworld!"; }));

    desktop.turn(false);
    EXPECT_TRUE(reader.waitFor([&] { return !bridge->active(); }));
}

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
    // The callback uses these three from another thread, so they are declared before the watcher
    // and outlive it.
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
    // Asking twice may produce one signal or two, depending on when the service thread looks, so
    // the test checks just the first change.
    desktop.changeScheme(2);
    desktop.changeScheme(2);
    // Declared after the watcher and so released before it is destroyed, which keeps a late
    // callback from being stuck on mu meanwhile.
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return !changes.empty(); }));
    EXPECT_FALSE(changes.front());
}

TEST(SystemAppearance, NoPortalMeansLight) {
    PrivateBus bus;
    if (!bus.up()) GTEST_SKIP() << "no dbus-daemon";
    // No FakeDesktop runs here, so nothing owns the portal's name on the private bus.
    EXPECT_EQ(SystemAppearanceWatcher::start([](bool) {}), nullptr);
}

TEST(Appearance, SourceAndSystemSettingCombine) {
    Appearance a;
    EXPECT_FALSE(a.dark());
    // The setters return whether dark() changed, not whether the setting did. Choosing the dark
    // source while the system is already dark gives false, and so does a system change while the
    // light source overrides it.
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
    // The name holds a space and a "#", which must be escaped in the URI; a bare "#" would begin a
    // fragment.
    EXPECT_NE(desktop.shown()[0].find("a%20b%23.txt"), std::string::npos);
    // The function passed in is the other way to open the folder, and must stay unused when the
    // service answers.
    EXPECT_EQ(started->load(), 0);
}

}  // namespace
}  // namespace tolva::platform::shell
