#include "app/services/slots/services.h"

#include "app/services/commands/window_ops.h"
#include "app/services/keys/keymap.h"

namespace tolva::app {

std::shared_ptr<Tolva> newTolva(std::string dir, Settings settings, ModelSlots seams,
                                std::shared_ptr<Services> services) {
    auto t = std::make_shared<Tolva>();
    t->svc = services ? std::move(services) : std::make_shared<Services>();
    t->dir = std::move(dir);
    t->set = std::make_shared<Settings>(std::move(settings));
    t->seams = std::move(seams);
    if (!t->seams.windowMade)
        t->seams.windowMade = [](App& a) { installOps(a, std::make_shared<NoOps>()); };
    t->keys = keymapOf(t->set->Keys);
    return t;
}

}  // namespace tolva::app
