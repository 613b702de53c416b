#include "base/cancel.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "base/assert.h"

namespace tolva {
namespace detail {

struct CancelState {
    std::mutex mu;
    std::condition_variable woken;  // a wake-up call returned
    std::atomic<CancelReason> reason{CancelReason::none};
    std::optional<CancelClock::time_point> deadline;  // fixed at construction
    std::map<uint64_t, std::function<void()>> wakes;
    uint64_t nextId = 1;
    uint64_t calling = 0;  // the wake-up being called, 0 for none
    std::thread::id caller;
    CancelRegistration parentLink;

    CancelReason current() {
        CancelReason r = reason.load(std::memory_order_acquire);
        if (r == CancelReason::none && deadline && CancelClock::now() >= *deadline) {
            end(CancelReason::deadline);
            r = reason.load(std::memory_order_acquire);
        }
        return r;
    }

    // Records the reason once, then calls the wake-ups one at a time outside
    // the lock, so a wake-up may register or unregister others.
    void end(CancelReason why) {
        std::unique_lock lock(mu);
        if (reason.load(std::memory_order_relaxed) != CancelReason::none) return;
        reason.store(why, std::memory_order_release);
        while (!wakes.empty()) {
            auto first = wakes.begin();
            calling = first->first;
            caller = std::this_thread::get_id();
            auto wake = std::move(first->second);
            wakes.erase(first);
            lock.unlock();
            wake();
            lock.lock();
            calling = 0;
            woken.notify_all();
        }
    }

    void unregister(uint64_t id) {
        std::unique_lock lock(mu);
        if (wakes.erase(id) != 0) return;
        // Already taken by `end`: wait until its call returns, unless this is
        // the wake-up itself dropping its registration.
        woken.wait(lock, [&] { return calling != id || caller == std::this_thread::get_id(); });
    }
};

}  // namespace detail

namespace {

using detail::CancelState;

// Ends tokens when their deadlines pass, so their wake-ups run without anyone
// asking. One thread, started with the first deadline.
class DeadlineTimer {
public:
    static DeadlineTimer& instance() {
        // Never destroyed: its thread may outlive static destruction.
        static DeadlineTimer& timer = *new DeadlineTimer;
        return timer;
    }

    void add(CancelClock::time_point when, std::weak_ptr<CancelState> state) {
        std::lock_guard lock(mu_);
        due_.emplace(when, std::move(state));
        if (!started_) {
            started_ = true;
            std::thread([this] { loop(); }).detach();
        }
        changed_.notify_one();
    }

private:
    void loop() {
        std::unique_lock lock(mu_);
        for (;;) {
            if (due_.empty()) {
                changed_.wait(lock);
                continue;
            }
            auto first = due_.begin();
            if (first->first > CancelClock::now()) {
                changed_.wait_until(lock, first->first);
                continue;
            }
            auto state = first->second.lock();
            due_.erase(first);
            lock.unlock();
            if (state) state->end(CancelReason::deadline);
            state.reset();
            lock.lock();
        }
    }

    std::mutex mu_;
    std::condition_variable changed_;
    std::multimap<CancelClock::time_point, std::weak_ptr<CancelState>> due_;
    bool started_ = false;
};

}  // namespace

// The child's wake-up holds the parent's state by address only: the parent
// calls it while alive, and a shared pointer there would keep the parent
// alive through its own table.
std::shared_ptr<CancelState> CancelSource::derive(const CancelToken& parent,
                                                  std::optional<CancelClock::time_point> deadline) {
    auto state = std::make_shared<CancelState>();
    auto inherited = parent.deadline();
    if (inherited && (!deadline || *inherited < *deadline)) deadline = inherited;
    state->deadline = deadline;
    if (parent.canEnd()) {
        state->parentLink =
            parent.onCancel([child = std::weak_ptr(state), from = parent.state_.get()] {
                if (auto c = child.lock()) c->end(from->reason.load());
            });
    }
    if (deadline && state->reason.load() == CancelReason::none)
        DeadlineTimer::instance().add(*deadline, state);
    return state;
}

CancelReason CancelToken::reason() const {
    return state_ ? state_->current() : CancelReason::none;
}

Error CancelToken::error() const {
    return Error{reason() == CancelReason::deadline ? "deadline exceeded" : "cancelled"};
}

std::optional<CancelClock::time_point> CancelToken::deadline() const {
    return state_ ? state_->deadline : std::nullopt;
}

CancelRegistration CancelToken::onCancel(std::function<void()> wake) const {
    if (!state_) return {};
    if (state_->current() == CancelReason::none) {
        std::unique_lock lock(state_->mu);
        if (state_->reason.load() == CancelReason::none) {
            uint64_t id = state_->nextId++;
            state_->wakes.emplace(id, std::move(wake));
            return CancelRegistration(state_, id);
        }
    }
    wake();
    return {};
}

CancelSource::CancelSource() : state_(std::make_shared<CancelState>()) {}

CancelSource::CancelSource(const CancelToken& parent) : state_(derive(parent, std::nullopt)) {}

CancelSource::CancelSource(const CancelToken& parent, CancelClock::time_point deadline)
    : state_(derive(parent, deadline)) {}

CancelSource CancelSource::withTimeout(const CancelToken& parent, CancelClock::duration timeout) {
    return CancelSource(parent, CancelClock::now() + timeout);
}

void CancelSource::cancel() const {
    TOLVA_ASSERT(state_ != nullptr);
    state_->end(CancelReason::cancelled);
}

CancelRegistration::~CancelRegistration() {
    release();
}

CancelRegistration::CancelRegistration(CancelRegistration&& o) noexcept
    : state_(std::move(o.state_)), id_(std::exchange(o.id_, 0)) {}

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& o) noexcept {
    if (this != &o) {
        release();
        state_ = std::move(o.state_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void CancelRegistration::release() {
    if (state_) state_->unregister(id_);
    state_.reset();
    id_ = 0;
}

}  // namespace tolva
