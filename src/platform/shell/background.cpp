#include "platform/shell/background.h"

#include "base/threads.h"
#include "base/ui_thread.h"
#include "platform/shell/window.h"

namespace tolva::platform::shell {

Poster::Poster(const Window& window) : queue_(window.postQueue()), window_(window.id()) {}

Poster::Poster(std::shared_ptr<PostQueue> queue, WindowId window)
    : queue_(std::move(queue)), window_(window) {}

void Poster::post(Task task) const {
    if (queue_) queue_->post(window_, std::move(task));
}

// A new thread per call: a step may wait on work that itself runs in the
// background, which a fixed pool could starve.
void background(const Poster& poster, Step step) {
    if (!poster.hasWindow()) {
        AllowBlocking startUp;
        if (Continuation then = step()) then();
        return;
    }
    programThreads().start([poster, step = std::move(step)]() mutable {
        if (Continuation then = step()) poster.post(std::move(then));
    });
}

CancelToken JobSlot::start() {
    stop();
    source_.emplace(programThreads().ending());
    return source_->token();
}

bool JobSlot::finish(const CancelToken& token) {
    if (token.ended()) return false;
    stop();
    return true;
}

void JobSlot::stop() {
    if (source_) source_->cancel();
    source_.reset();
}

}  // namespace tolva::platform::shell
