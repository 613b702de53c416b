#include "app/ui/completion/install.h"

namespace tolva::app::completion {

std::shared_ptr<Completer> installCompletion(window::WindowSlots& hooks,
                                             const std::shared_ptr<App>& a) {
    auto c = std::make_shared<Completer>(a);
    hooks.complete = [c](Doc& d, const editor::CompletionRequest& r) { c->complete(d, r); };
    hooks.typing = [c](Doc& d, const platform::ui::Event& e) { c->typing(d, e); };
    return c;
}

}  // namespace tolva::app::completion
