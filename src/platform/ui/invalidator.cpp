/*
 * Carries rebuild and repaint requests from other threads to a window through two atomic flags and
 * an optional wake-up call.
 */
#include "platform/ui/invalidator.h"

namespace tolva::platform::ui {

namespace detail {

void InvalidationTarget::request(bool rebuild) {
    (rebuild ? rebuild_ : repaint_).store(true);
    // The flag is already set here, so a loop woken below finds the request.
    std::lock_guard lock(mutex_);
    if (wake_) wake_(rebuild);
}

void InvalidationTarget::setWake(std::function<void(bool rebuild)> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace detail

void Invalidator::send(bool rebuild) const {
    if (auto t = target_.lock()) t->request(rebuild);
}

}  // namespace tolva::platform::ui
