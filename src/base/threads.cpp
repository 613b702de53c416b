/*
 * Each started thread keeps its handle in `running_` until its task returns, then moves it to
 * `done_`, where a later `start` or `join` picks it up and joins it. `mu_` guards both containers,
 * and the joining itself happens after it is released.
 */
#include "base/threads.h"

#include <utility>

namespace tolva {

ThreadGroup::~ThreadGroup() {
    join();
}

void ThreadGroup::start(std::move_only_function<void()> task) {
    std::vector<std::thread> returned;
    {
        // Held until the thread is in `running_`, where its end looks for it.
        std::lock_guard lock(mu_);
        std::thread thread([this, task = std::move(task)]() mutable {
            {
                // Moved into an inner scope so that the captures are destroyed before `finished`
                // can let `join` return.
                auto run = std::move(task);
                run();
            }
            finished();
        });
        running_.emplace(thread.get_id(), std::move(thread));
        returned.swap(done_);
    }
    for (std::thread& t : returned)
        t.join();
}

void ThreadGroup::finished() {
    std::lock_guard lock(mu_);
    auto node = running_.extract(std::this_thread::get_id());
    done_.push_back(std::move(node.mapped()));
    changed_.notify_all();
}

void ThreadGroup::join() {
    ending_.cancel();
    std::vector<std::thread> returned;
    {
        std::unique_lock lock(mu_);
        // A task that starts another does so before its own `finished`, so `running_` cannot look
        // empty between the two.
        changed_.wait(lock, [&] { return running_.empty(); });
        returned.swap(done_);
    }
    for (std::thread& t : returned)
        t.join();
}

ThreadGroup& programThreads() {
    // Never destroyed: nothing may join it during static destruction.
    static ThreadGroup& group = *new ThreadGroup;
    return group;
}

}  // namespace tolva
