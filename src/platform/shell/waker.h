#pragma once

#include <SDL.h>

#include <memory>
#include <mutex>

namespace tolva::platform::shell::detail {

// Wakes the run loop from any thread with an SDL user event, and stops doing
// so once the loop's SDL is gone.
class Waker {
public:
    explicit Waker(Uint32 eventType) : type_(eventType) {}

    void wake() {
        std::lock_guard lock(mu_);
        if (!alive_) return;
        SDL_Event e{};
        e.type = type_;
        SDL_PushEvent(&e);
    }
    void retire() {
        std::lock_guard lock(mu_);
        alive_ = false;
    }
    Uint32 type() const { return type_; }

private:
    std::mutex mu_;
    Uint32 type_;
    bool alive_ = true;
};

}  // namespace tolva::platform::shell::detail
