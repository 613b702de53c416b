/*
 * Compares the caller's thread id with one stored id, and lets a per-thread count of open
 * `AllowBlocking` scopes override the answer.
 */
#include "base/ui_thread.h"

#include <atomic>
#include <thread>

namespace tolva {
namespace {

// Until `markUiThread` runs, the default id matches no running thread, so blocking is allowed
// everywhere.
std::atomic<std::thread::id> uiThread{};
// A count, so the end of a nested scope leaves the outer one in force.
thread_local int allowed = 0;

}  // namespace

void markUiThread() {
    uiThread.store(std::this_thread::get_id());
}

bool onUiThread() {
    return uiThread.load() == std::this_thread::get_id();
}

bool mayBlockHere() {
    return allowed > 0 || !onUiThread();
}

AllowBlocking::AllowBlocking() {
    ++allowed;
}

AllowBlocking::~AllowBlocking() {
    --allowed;
}

}  // namespace tolva
