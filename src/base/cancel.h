#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/error.h"

// Cancellation: a `CancelSource` ends the work of every holder of its
// `CancelToken`. A token ends when its source cancels it, when its deadline
// passes, or when the token it was derived from ends. Every operation is safe
// from any thread.
namespace tolva {

using CancelClock = std::chrono::steady_clock;

// Why a token ended.
enum class CancelReason { none, cancelled, deadline };

class CancelSource;
class CancelRegistration;

namespace detail {
struct CancelState;
}

// A read-only view of a source's state; cheap to copy.
class CancelToken {
public:
    // The token that never ends (what a default-constructed token is).
    static CancelToken never() { return {}; }
    CancelToken() = default;

    // Whether it can end at all (false only for `never()`).
    bool canEnd() const { return state_ != nullptr; }
    // Whether it has ended; a passed deadline counts even before the timer fires.
    bool ended() const { return reason() != CancelReason::none; }
    CancelReason reason() const;
    // "cancelled" or "deadline exceeded"; only meaningful once ended.
    Error error() const;
    // The earliest deadline of it and its ancestors, if any.
    std::optional<CancelClock::time_point> deadline() const;

    // Calls `wake` once when the token ends (at once, on this thread, when it
    // already has), on the ending thread. Destroying the registration stops the
    // call; when the call is under way on another thread, the destructor waits
    // for it to return, so `wake` may touch what the caller owns.
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> wake) const;

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<detail::CancelState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::CancelState> state_;
};

// Owns the right to end a token. Destroying the source does not end it.
class CancelSource {
public:
    // A token that ends only when cancelled.
    CancelSource();
    // A token that also ends when `parent` ends.
    explicit CancelSource(const CancelToken& parent);
    // A token that also ends at `deadline` and when `parent` ends.
    CancelSource(const CancelToken& parent, CancelClock::time_point deadline);
    // The same, `timeout` from now.
    static CancelSource withTimeout(const CancelToken& parent, CancelClock::duration timeout);

    CancelToken token() const { return CancelToken(state_); }
    // Ends the token with `CancelReason::cancelled`; later calls do nothing.
    void cancel() const;

private:
    static std::shared_ptr<detail::CancelState> derive(
        const CancelToken& parent, std::optional<CancelClock::time_point> deadline);

    std::shared_ptr<detail::CancelState> state_;
};

// Keeps an `onCancel` wake-up registered while it lives.
class CancelRegistration {
public:
    CancelRegistration() = default;
    ~CancelRegistration();
    CancelRegistration(CancelRegistration&& o) noexcept;
    CancelRegistration& operator=(CancelRegistration&& o) noexcept;
    CancelRegistration(const CancelRegistration&) = delete;
    CancelRegistration& operator=(const CancelRegistration&) = delete;

private:
    friend class CancelToken;
    CancelRegistration(std::shared_ptr<detail::CancelState> s, uint64_t id)
        : state_(std::move(s)), id_(id) {}
    void release();

    std::shared_ptr<detail::CancelState> state_;
    uint64_t id_ = 0;
};

}  // namespace tolva
