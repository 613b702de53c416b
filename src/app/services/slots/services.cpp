/*
 * Builds an application around settings already in hand, without reading a file.
 */
#include "app/services/slots/services.h"

#include "app/services/commands/no_ops.h"
#include "app/services/keys/keymap.h"

namespace tolva::app {

std::shared_ptr<Tolva> newTolva(std::string dir, Settings settings, ModelSlots slots,
                                std::shared_ptr<Services> services) {
    auto t = std::make_shared<Tolva>();
    t->svc = services ? std::move(services) : std::make_shared<Services>();
    t->dir = std::move(dir);
    t->set = std::make_shared<Settings>(std::move(settings));
    t->slots = std::move(slots);
    // Filled only when empty, so a caller's own hook wins.
    if (!t->slots.windowMade) t->slots.windowMade = [](App& a) { a.ops = noOps(a); };
    // Reads the overrides from `t->set`, because `settings` has been moved from.
    t->keys = keymapOf(t->set->Keys);
    return t;
}

}  // namespace tolva::app
