#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/shell/post_queue.h"
#include "platform/ui/access.h"

namespace tolva::platform::shell {

// What a screen reader is told of a window beside its tree.
struct AccessWindow {
    std::string title;
    int x = 0, y = 0;  // the content's top-left corner on the screen
    float scale = 1;   // screen pixels per toolkit pixel
    bool active = false;

    friend bool operator==(const AccessWindow&, const AccessWindow&) = default;
};

// The windows' accessibility trees on the desktop's accessibility bus
// (AT-SPI), for screen readers. A thread of its own watches the session
// bus's accessibility switch (org.a11y.Status: IsEnabled or
// ScreenReaderEnabled); while it is on, the thread is connected to the
// accessibility bus, registered with its registry, answers the readers'
// calls from the last trees handed over and tells them what changed between
// two trees. While it is off the UI thread only reads `active`.
class AccessBridge {
public:
    // None without a session bus. `wantTrees` runs on the bridge's thread
    // each time it goes on: every window should hand over its tree.
    static std::unique_ptr<AccessBridge> start(std::string appName,
                                               std::function<void()> wantTrees);
    ~AccessBridge();
    AccessBridge(const AccessBridge&) = delete;
    AccessBridge& operator=(const AccessBridge&) = delete;

    // Any thread: whether readers may be listening, and how many times the
    // bridge has gone on (a window hands its tree over anew when it moved).
    bool active() const { return active_.load(std::memory_order_acquire); }
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

    // UI thread: the window's tree as last laid out, handed over whole; the
    // bridge's thread works out what changed.
    void publish(WindowId window, AccessWindow w, std::shared_ptr<const ui::AccessTree> tree);
    void remove(WindowId window);

private:
    struct State;
    explicit AccessBridge(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    std::atomic<bool> active_{false};
    std::atomic<std::uint64_t> generation_{0};
};

}  // namespace tolva::platform::shell
