/*
 * Holds one-shot and periodic callbacks ordered by due time and runs the due ones when the loop
 * calls runDue. A pending timer sits in two maps that change together under mu_: byDeadline_ finds
 * the earliest, deadlineOf_ finds a timer by id. Callbacks and wake_ run with mu_ released, so
 * they may add or cancel timers themselves.
 */
#include "platform/shell/timers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tolva::platform::shell {

Timers::Timers(const Clock& clock, std::function<void()> wake)
    : clock_(clock), wake_(std::move(wake)) {}

TimerId Timers::add(Clock::Duration due, Entry entry) {
    TimerId id = 0;
    bool earliest = false;
    {
        std::lock_guard lock(mu_);
        id = next_++;
        earliest = byDeadline_.empty() || due < byDeadline_.begin()->first.first;
        byDeadline_.emplace(Key{due, id}, std::move(entry));
        deadlineOf_.emplace(id, due);
    }
    if (earliest && wake_) wake_();
    return id;
}

TimerId Timers::after(Clock::Duration delay, Task task) {
    auto fn = std::make_shared<std::move_only_function<void()>>(std::move(task));
    return add(clock_.now() + std::max(delay, Clock::Duration{0}), Entry{Clock::Duration{0}, fn});
}

TimerId Timers::every(Clock::Duration period, std::function<void()> task) {
    period = std::max<Clock::Duration>(period, std::chrono::milliseconds(1));
    auto fn = std::make_shared<std::move_only_function<void()>>(std::move(task));
    return add(clock_.now() + period, Entry{period, fn});
}

void Timers::cancel(TimerId id) {
    // Declared before the lock so that it is destroyed after the unlock: what the task captured
    // may call back into this class as it goes.
    std::shared_ptr<std::move_only_function<void()>> dropped;
    std::lock_guard lock(mu_);
    // Stops a one-shot that runDue has taken but not yet run, which is in neither map by then.
    firing_.erase(id);
    auto it = deadlineOf_.find(id);
    if (it == deadlineOf_.end()) return;
    auto entry = byDeadline_.find(Key{it->second, id});
    dropped = std::move(entry->second.task);
    byDeadline_.erase(entry);
    deadlineOf_.erase(it);
}

std::optional<Clock::Duration> Timers::nextDeadline() const {
    std::lock_guard lock(mu_);
    if (byDeadline_.empty()) return std::nullopt;
    return byDeadline_.begin()->first.first;
}

int Timers::runDue() {
    const Clock::Duration now = clock_.now();
    std::vector<std::pair<TimerId, std::shared_ptr<std::move_only_function<void()>>>> due;
    {
        std::lock_guard lock(mu_);
        while (!byDeadline_.empty() && byDeadline_.begin()->first.first <= now) {
            auto node = byDeadline_.extract(byDeadline_.begin());
            const auto [when, id] = node.key();
            Entry& e = node.mapped();
            // The batch shares ownership, so a periodic task that cancels its own timer is not
            // destroyed while it runs.
            due.emplace_back(id, e.task);
            if (e.period > Clock::Duration{0}) {
                Clock::Duration next = when + e.period;
                // With a period of 10, a timer due at 100 and run at 135 comes next at 145, not
                // 110. The new deadline is past now, which also ends this loop.
                if (next <= now) next = now + e.period;
                node.key() = Key{next, id};
                deadlineOf_[id] = next;
                byDeadline_.insert(std::move(node));
            } else {
                deadlineOf_.erase(id);
                firing_.insert(id);
            }
        }
    }
    int ran = 0;
    for (auto& [id, task] : due) {
        // An earlier callback of this batch may have cancelled this timer.
        {
            std::lock_guard lock(mu_);
            if (firing_.erase(id) == 0 && !deadlineOf_.contains(id)) continue;
        }
        (*task)();
        ran++;
    }
    return ran;
}

}  // namespace tolva::platform::shell
