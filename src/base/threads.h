#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/cancel.h"

// Threads whose end is waited for. Work that may still be under way when the
// program ends (watches, reads, searches, writes) runs on a group's threads
// rather than detached ones: the program's end ends the group's token, then
// joins every thread before the objects they reach are destroyed, so none
// outlives `main`.
namespace tolva {

class ThreadGroup {
public:
    ThreadGroup() = default;
    // Joins (`join`).
    ~ThreadGroup();
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;

    // Starts `task` on a thread of its own, and joins threads that have
    // returned since the last call. Any thread, also one of the group's.
    void start(std::move_only_function<void()> task);
    // Ends when `join` begins: long waits (watches, child programs) end with
    // it, so the join is not kept waiting.
    CancelToken ending() const { return ending_.token(); }
    // Ends `ending`, then waits until every task started, including those
    // started meanwhile, has returned and its captures are destroyed, and
    // joins their threads. Not from one of the group's threads.
    void join();

private:
    void finished();

    std::mutex mu_;
    std::condition_variable changed_;
    std::unordered_map<std::thread::id, std::thread> running_;
    std::vector<std::thread> done_;
    CancelSource ending_;
};

// The program's group: every thread that can hand work back to the UI thread
// or reach the program's objects. Never destroyed; the program joins it once
// its run loop has ended.
ThreadGroup& programThreads();

}  // namespace tolva
