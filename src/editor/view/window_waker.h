#pragma once

#include <mutex>

#include "editor/document/changelog.h"
#include "platform/ui/invalidator.h"

namespace tolva::editor {

// What a buffer calls, on any thread, when its background work finished: the
// window that last built the editor builds anew. The editor's record owns it
// and hands the buffer a weak pointer, so a frame's end loses no wake-up.
class WindowWaker final : public Waker {
public:
    // UI thread: the window the editor was built in this frame.
    void follow(platform::ui::Invalidator window);
    void invalidate() override;

private:
    std::mutex mutex_;
    platform::ui::Invalidator window_;
};

}  // namespace tolva::editor
