/*
 * Tracks whether the interface should be dark, from the user's choice and the desktop portal's
 * color scheme. SystemAppearanceWatcher::start reads the scheme once on the caller's thread,
 * subscribes to its changes, then hands the bus to a thread that runs State::loop. From then on
 * onChange is called on that thread. The destructor wakes the thread through an eventfd and joins
 * it before State goes away.
 */
#include "platform/shell/appearance.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "platform/shell/session_bus.h"

namespace tolva::platform::shell {
namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettings[] = "org.freedesktop.portal.Settings";
constexpr char kNamespace[] = "org.freedesktop.appearance";
constexpr char kKey[] = "color-scheme";

// Reads a "u" possibly wrapped in one or two variants (Read wraps twice).
std::optional<unsigned> readScheme(sd_bus_message* m) {
    // Unwraps at most two variants and stops early at a plain value, so one reader serves both
    // Read's reply and the signal. Any other type, or deeper nesting, yields nullopt.
    for (int depth = 0; depth < 2; depth++) {
        char type = 0;
        const char* contents = nullptr;
        if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return std::nullopt;
        if (type != SD_BUS_TYPE_VARIANT) break;
        if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) <= 0) {
            return std::nullopt;
        }
    }
    uint32_t v = 0;
    if (sd_bus_message_read_basic(m, SD_BUS_TYPE_UINT32, &v) <= 0) return std::nullopt;
    return v;
}

}  // namespace

ThemeSource themeSourceFrom(std::string_view text) {
    if (text == "dark") return ThemeSource::dark;
    if (text == "light") return ThemeSource::light;
    // Unknown or empty text follows the system; the match is case-sensitive.
    return ThemeSource::system;
}

bool Appearance::setSource(ThemeSource source) {
    const bool before = dark();
    source_ = source;
    // Tells whether the resulting darkness changed, not whether the source did, so a caller can
    // skip work when nothing looks different.
    return dark() != before;
}

bool Appearance::setSystemDark(bool isDark) {
    const bool before = dark();
    systemDark_ = isDark;
    return dark() != before;
}

struct SystemAppearanceWatcher::State {
    detail::Bus bus;
    sd_bus_slot* slot = nullptr;
    int stopFd = -1;
    std::function<void(bool)> onChange;

    // The body runs before the members are destroyed, so the slot is released while the bus still
    // exists.
    ~State() {
        sd_bus_slot_unref(slot);
        if (stopFd >= 0) close(stopFd);
    }

    // Called from sd_bus_process, hence on the watcher's thread. The signal covers other settings
    // too, so the two strings are checked first; reading them leaves the message at the value for
    // readScheme.
    static int onSignal(sd_bus_message* m, void* self, sd_bus_error*) {
        const char* ns = nullptr;
        const char* key = nullptr;
        if (sd_bus_message_read(m, "ss", &ns, &key) < 0) return 0;
        if (std::strcmp(ns, kNamespace) != 0 || std::strcmp(key, kKey) != 0) return 0;
        if (auto v = readScheme(m)) {
            static_cast<State*>(self)->onChange(detail::darkFromColorScheme(*v));
        }
        return 0;
    }

    void loop() {
        for (;;) {
            // Handles everything queued before polling: messages already read into the bus's queue
            // would not make its descriptor readable again.
            int r = 0;
            while ((r = sd_bus_process(bus.get(), nullptr)) > 0) {
            }
            if (r < 0) return;  // the bus went away
            pollfd fds[2] = {{sd_bus_get_fd(bus.get()), short(sd_bus_get_events(bus.get())), 0},
                             {stopFd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            // The stop descriptor ends the loop; an interrupted poll leaves both revents at 0 and
            // goes round again.
            if (fds[1].revents != 0) return;
        }
    }
};

std::unique_ptr<SystemAppearanceWatcher> SystemAppearanceWatcher::start(
    std::function<void(bool)> onChange, std::chrono::milliseconds wait) {
    auto state = std::make_unique<State>();
    state->bus = detail::openSessionBus();
    if (!state->bus) return nullptr;
    // Limits how long the Read below can block the caller; the bus counts in microseconds, so 250
    // ms becomes 250000.
    sd_bus_set_method_call_timeout(state->bus.get(),
                                   uint64_t(std::chrono::microseconds(wait).count()));
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_call_method(state->bus.get(), kPortal, kPortalPath, kSettings, "Read", &error,
                               &reply, "ss", kNamespace, kKey);
    sd_bus_error_free(&error);
    std::optional<unsigned> scheme;
    if (r >= 0) scheme = readScheme(reply);
    sd_bus_message_unref(reply);
    // A failed call and an unreadable value both end here: with no scheme to start from there is
    // no watcher, and the caller gets null.
    if (!scheme) return nullptr;

    state->onChange = std::move(onChange);
    state->stopFd = eventfd(0, EFD_CLOEXEC);
    if (state->stopFd < 0) return nullptr;
    // The slot keeps the raw State pointer. Moving the unique_ptr later leaves State at the same
    // address, so the pointer stays good.
    if (sd_bus_match_signal(state->bus.get(), &state->slot, kPortal, kPortalPath, kSettings,
                            "SettingChanged", &State::onSignal, state.get()) < 0) {
        return nullptr;
    }
    return std::unique_ptr<SystemAppearanceWatcher>(
        new SystemAppearanceWatcher(std::move(state), detail::darkFromColorScheme(*scheme)));
}

SystemAppearanceWatcher::SystemAppearanceWatcher(std::unique_ptr<State> state, bool isDark)
    : state_(std::move(state)), initiallyDark_(isDark) {
    // Started in the body, once state_ is set. The thread borrows the State, which must outlive
    // it.
    thread_ = std::thread([s = state_.get()] { s->loop(); });
}

SystemAppearanceWatcher::~SystemAppearanceWatcher() {
    // The eventfd's count stays up until read, so the wake-up isn't lost if the thread is not
    // polling yet. Don't destroy the watcher from within onChange: the thread would be joining
    // itself.
    uint64_t one = 1;
    (void)!write(state_->stopFd, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
}

}  // namespace tolva::platform::shell
