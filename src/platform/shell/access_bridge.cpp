/*
 * Offers the windows' accessibility trees on the accessibility bus while the desktop's switch for
 * it is on. A thread of its own watches the session bus, joins the accessibility bus when the
 * switch goes on and leaves it when it goes off. Callers of publish and remove only queue a change
 * under the lock and wake that thread through an eventfd; it takes the queue, keeps the latest
 * trees and passes them to the server if there is one.
 */
#include "platform/shell/access_bridge.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/shell/access_server.h"
#include "platform/shell/session_bus.h"

namespace tolva::platform::shell {
namespace {

// Serves both as the destination and as the interface of the GetAddress call.
constexpr char kBusName[] = "org.a11y.Bus";
constexpr char kBusPath[] = "/org/a11y/bus";
constexpr char kStatus[] = "org.a11y.Status";

}  // namespace

// Once the thread runs, it alone uses the buses, the slots, the server and `current`. Other
// threads touch only the fields under `lock` and write to wakeFd.
struct AccessBridge::State {
    struct Pending {
        AccessWindow window;
        std::shared_ptr<const ui::AccessTree> tree;  // null: the window closed
    };

    std::string appName;
    std::function<void()> wantTrees;
    std::atomic<bool>* active = nullptr;
    std::atomic<std::uint64_t>* generation = nullptr;

    detail::Bus session;
    sd_bus_slot* statusSlot = nullptr;
    sd_bus_slot* ownerSlot = nullptr;
    sd_bus_slot* asking = nullptr;
    detail::Bus access;  // the accessibility bus, while the switch is on
    std::unique_ptr<detail::AccessServer> server;
    int wakeFd = -1;
    // The thread's own copy of `stop`, refreshed in takePending, so that the loop tests it without
    // the lock.
    bool stopping = false;

    std::mutex lock;
    std::map<WindowId, Pending> pending;  // under `lock`
    bool stop = false;                    // under `lock`
    // The trees the server has, kept to hand over again when it goes on.
    std::map<WindowId, Pending> current;

    std::thread thread;

    // Runs once the thread is joined, or when start gives up before there is one. The server and
    // the slots go here, before the member buses they belong to are destroyed.
    ~State() {
        server.reset();
        sd_bus_slot_unref(statusSlot);
        sd_bus_slot_unref(ownerSlot);
        sd_bus_slot_unref(asking);
        if (wakeFd >= 0) close(wakeFd);
    }

    // Asks whether the switch is on, without starting the bus's launcher:
    // no launcher, no accessibility bus.
    void askStatus() {
        // Dropping the slot cancels a call still under way, so only the reply to the latest
        // question counts.
        asking = sd_bus_slot_unref(asking);
        sd_bus_message* m = nullptr;
        int r = sd_bus_message_new_method_call(session.get(), &m, kBusName, kBusPath,
                                               "org.freedesktop.DBus.Properties", "GetAll");
        if (r >= 0) r = sd_bus_message_set_auto_start(m, 0);
        if (r >= 0) r = sd_bus_message_append(m, "s", kStatus);
        if (r >= 0) r = sd_bus_call_async(session.get(), &asking, m, &State::onStatus, this, 0);
        sd_bus_message_unref(m);
    }

    // Reads the properties and joins or leaves to match. An error reply, such as the one for a
    // launcher that isn't running, leaves `on` false and so counts as off.
    static int onStatus(sd_bus_message* m, void* self, sd_bus_error*) {
        auto& s = *static_cast<State*>(self);
        bool on = false;
        if (!sd_bus_message_is_method_error(m, nullptr) &&
            sd_bus_message_enter_container(m, 'a', "{sv}") > 0) {
            while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
                const char* key = nullptr;
                int value = 0;
                if (sd_bus_message_read(m, "s", &key) >= 0 &&
                    (std::strcmp(key, "IsEnabled") == 0 ||
                     std::strcmp(key, "ScreenReaderEnabled") == 0) &&
                    sd_bus_message_read(m, "v", "b", &value) >= 0) {
                    // Either property is enough: IsEnabled false with ScreenReaderEnabled true is
                    // on.
                    on = on || value != 0;
                } else {
                    // The value has to be consumed even when it isn't wanted, or the entry could
                    // not be left and the walk would stop there.
                    sd_bus_message_skip(m, "v");
                }
                sd_bus_message_exit_container(m);
            }
        }
        if (on && !s.access) {
            s.asking = sd_bus_slot_unref(s.asking);
            sd_bus_call_method_async(s.session.get(), &s.asking, kBusName, kBusPath, kBusName,
                                     "GetAddress", &State::onAddress, &s, "");
        } else if (!on && s.access) {
            s.leave();
        }
        return 0;
    }

    static int onAddress(sd_bus_message* m, void* self, sd_bus_error*) {
        auto& s = *static_cast<State*>(self);
        const char* address = nullptr;
        if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "s", &address) < 0)
            return 0;
        s.join(address);
        return 0;
    }

    // Serves both matches. The signal's contents are not read; asking afresh gives the whole
    // state, also when the launcher has gone.
    static int onStatusChanged(sd_bus_message*, void* self, sd_bus_error*) {
        static_cast<State*>(self)->askStatus();
        return 0;
    }

    // Connects and starts the server in locals first, so any failure returns with the bridge still
    // off. `srv` is declared after `owned` and is thus destroyed before the bus it uses.
    void join(const char* address) {
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0) return;
        detail::Bus owned(bus);
        if (sd_bus_set_address(bus, address) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
            sd_bus_start(bus) < 0)
            return;
        auto srv = std::make_unique<detail::AccessServer>(bus, appName);
        if (srv->start() < 0) return;
        access = std::move(owned);
        server = std::move(srv);
        for (auto& [id, p] : current)
            server->update(id, p.window, p.tree);
        // Counted before the flag is raised, so that a thread that sees `active` true with an
        // acquire load sees the new generation too.
        generation->fetch_add(1, std::memory_order_acq_rel);
        active->store(true, std::memory_order_release);
        // Called on the bridge's thread, not on the one that called start.
        if (wantTrees) wantTrees();
    }

    void leave() {
        active->store(false, std::memory_order_release);
        server.reset();
        access.reset();
    }

    // Swaps the queue out under the lock and talks to the server after releasing it, so that
    // publish never waits for the bus.
    void takePending() {
        std::map<WindowId, Pending> taken;
        {
            std::lock_guard g(lock);
            taken.swap(pending);
            stopping = stop;
        }
        for (auto& [id, p] : taken) {
            if (!p.tree) {
                current.erase(id);
                if (server) server->remove(id);
                continue;
            }
            // Has to come before the next line, which moves the window and tree out of `p`.
            if (server) server->update(id, p.window, p.tree);
            current[id] = std::move(p);
        }
    }

    // Handles messages until none is left. They may already sit in the library's own queue, where
    // polling the descriptor would not show them.
    static void process(sd_bus* bus, bool& gone) {
        int r = 0;
        while ((r = sd_bus_process(bus, nullptr)) > 0) {
        }
        gone = r < 0;
    }

    void loop() {
        askStatus();
        while (!stopping) {
            bool sessionGone = false, accessGone = false;
            process(session.get(), sessionGone);
            if (sessionGone) break;
            if (access) {
                process(access.get(), accessGone);
                if (accessGone) leave();
            }
            pollfd fds[3] = {
                {wakeFd, POLLIN, 0},
                {sd_bus_get_fd(session.get()), short(sd_bus_get_events(session.get())), 0},
                {-1, 0, 0}};
            if (access)
                fds[2] = {sd_bus_get_fd(access.get()), short(sd_bus_get_events(access.get())), 0};
            // An interrupted poll leaves revents at 0, so the loop simply goes round again.
            if (poll(fds, access ? 3 : 2, -1) < 0 && errno != EINTR) break;
            if (fds[0].revents != 0) {
                // Reading resets the counter, so several wakes collapse into one. It comes before
                // takePending: the other way round, a change queued in between would lose its
                // wake.
                std::uint64_t n = 0;
                (void)!read(wakeFd, &n, sizeof n);
                takePending();
            }
        }
        leave();
    }
};

// Gives null when the session bus, the eventfd or either match can't be set up.
std::unique_ptr<AccessBridge> AccessBridge::start(std::string appName,
                                                  std::function<void()> wantTrees) {
    auto state = std::make_unique<State>();
    state->session = detail::openSessionBus();
    if (!state->session) return nullptr;
    state->appName = std::move(appName);
    state->wantTrees = std::move(wantTrees);
    state->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->wakeFd < 0) return nullptr;
    // Both installed without waiting for the bus: the UI thread goes on.
    if (sd_bus_match_signal_async(state->session.get(), &state->statusSlot, nullptr, kBusPath,
                                  "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                  &State::onStatusChanged, nullptr, state.get()) < 0)
        return nullptr;
    // A launcher started later says so by taking its name.
    if (sd_bus_add_match_async(state->session.get(), &state->ownerSlot,
                               "type='signal',sender='org.freedesktop.DBus',"
                               "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                               "arg0='org.a11y.Bus'",
                               &State::onStatusChanged, nullptr, state.get()) < 0)
        return nullptr;
    std::unique_ptr<AccessBridge> bridge(new AccessBridge(std::move(state)));
    // The flags live in the bridge, so they can be linked only once it exists, and must be before
    // the thread starts using them.
    bridge->state_->active = &bridge->active_;
    bridge->state_->generation = &bridge->generation_;
    bridge->state_->thread = std::thread([s = bridge->state_.get()] { s->loop(); });
    return bridge;
}

AccessBridge::AccessBridge(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Sets `stop`, wakes the thread and waits for it, since it works on the state freed afterwards. A
// wantTrees callback that waited for the destroying thread would deadlock here.
AccessBridge::~AccessBridge() {
    {
        std::lock_guard g(state_->lock);
        state_->stop = true;
    }
    std::uint64_t one = 1;
    (void)!write(state_->wakeFd, &one, sizeof one);
    if (state_->thread.joinable()) state_->thread.join();
}

void AccessBridge::publish(WindowId window, AccessWindow w,
                           std::shared_ptr<const ui::AccessTree> tree) {
    {
        std::lock_guard g(state_->lock);
        // Replaces a change not yet taken: of two quick trees for one window, only the second
        // reaches the server.
        state_->pending[window] = {std::move(w), std::move(tree)};
    }
    std::uint64_t one = 1;
    (void)!write(state_->wakeFd, &one, sizeof one);
}

// Uses the same queue, so closing a window also discards a tree of it still waiting.
void AccessBridge::remove(WindowId window) {
    publish(window, {}, nullptr);
}

}  // namespace tolva::platform::shell
