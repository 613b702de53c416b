/*
 * Makes one completer and lets both slots share its ownership, so it lives as long as a slot or
 * the caller holds it.
 */
#include "app/ui/completion/install.h"

namespace tolva::app::completion {

std::shared_ptr<Completer> installCompletion(window::WindowSlots& slots,
                                             const std::shared_ptr<App>& a) {
    auto c = std::make_shared<Completer>(a);
    slots.complete = [c](Doc& d, const editor::CompletionRequest& r) { c->complete(d, r); };
    slots.typing = [c](Doc& d, const platform::ui::Event& e) { c->typing(d, e); };
    return c;
}

}  // namespace tolva::app::completion
