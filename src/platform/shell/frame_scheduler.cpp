/*
 * Keeps the requests in two slots, one for each frame kind, each with a flag for a frame at once
 * and an optional time; take() turns whatever is due into a single frame. The public methods lock
 * the mutex for their whole body and do not call one another, as it is not recursive.
 */
#include "platform/shell/frame_scheduler.h"

#include <algorithm>

namespace tolva::platform::shell {
namespace {

int slot(FrameKind k) {
    return k == FrameKind::rebuild ? 1 : 0;
}

}  // namespace

bool FrameScheduler::request(FrameKind kind) {
    std::lock_guard lock(mu_);
    const bool was = now_[0] || now_[1];
    now_[slot(kind)] = true;
    return !was;
}

bool FrameScheduler::requestAt(Clock::Duration when, FrameKind kind) {
    std::lock_guard lock(mu_);
    auto& at = at_[slot(kind)];
    if (at && *at <= when) return false;
    const auto other = at_[1 - slot(kind)];
    at = when;
    // With a repaint set for 20, a rebuild asked for 30 is stored but returns false.
    return !other || when < *other;
}

std::optional<FrameKind> FrameScheduler::take(Clock::Duration now) {
    std::lock_guard lock(mu_);
    auto due = [&](int s) { return now_[s] || (at_[s] && *at_[s] <= now); };
    std::optional<FrameKind> kind;
    if (due(1)) {
        kind = FrameKind::rebuild;
    } else if (due(0)) {
        kind = FrameKind::repaint;
    } else {
        return std::nullopt;
    }
    // A rebuild clears both slots, a repaint only slot 0. Times still ahead of `now` stay set.
    for (int s = 0; s <= slot(*kind); s++) {
        now_[s] = false;
        if (at_[s] && *at_[s] <= now) at_[s].reset();
    }
    return kind;
}

std::optional<Clock::Duration> FrameScheduler::deadline() const {
    std::lock_guard lock(mu_);
    if (at_[0] && at_[1]) return std::min(*at_[0], *at_[1]);
    return at_[0] ? at_[0] : at_[1];
}

bool FrameScheduler::immediate() const {
    std::lock_guard lock(mu_);
    return now_[0] || now_[1];
}

}  // namespace tolva::platform::shell
