#pragma once

namespace tolva {

// The UI thread must never wait on a process, the disk or the network. The
// run loop marks its thread; blocking code asserts `mayBlockHere()`.

// Marks the calling thread as the UI thread (the run loop, once it starts).
void markUiThread();
// Whether the calling thread is the UI thread.
bool onUiThread();
// Whether blocking work may run on the calling thread: off the UI thread, or
// on it inside an `AllowBlocking` scope.
bool mayBlockHere();

// While it lives, blocking work may run on the UI thread: work done there on
// purpose, such as background steps during start-up when no window is shown.
class AllowBlocking {
public:
    AllowBlocking();
    ~AllowBlocking();
    AllowBlocking(const AllowBlocking&) = delete;
    AllowBlocking& operator=(const AllowBlocking&) = delete;
};

}  // namespace tolva
