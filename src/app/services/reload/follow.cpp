/*
 * Fills four callback slots with small lambdas, each forwarding to a function of closing,
 * watching, recent or reloading, which the slots' owners then reach through the callback.
 */
#include "app/services/reload/follow.h"

#include "app/services/closing/close.h"
#include "app/services/opening/open.h"
#include "app/services/recent/recent.h"
#include "app/services/reload/docwatch.h"
#include "app/services/reload/reload.h"
#include "app/services/saving/save.h"
#include "app/services/slots/services.h"

namespace tolva::app {

void followFiles(Tolva& t) {
    t.slots.closeViews = [](App& a, const std::shared_ptr<Doc>& d) { closeViews(a, d); };
    t.slots.syncDocWatches = [](Tolva& l) { syncDocWatches(l); };
    t.services().open.addRecent = [](App& a, const std::vector<std::string>& files,
                                     const std::vector<std::string>& folders) {
        // The window's link to its Tolva is weak: once that is gone, no recent entry is added.
        if (auto l = a.tolva.lock()) addRecent(*l, files, folders);
    };
    t.services().save.reloadFromDisk = [](App& a, const std::shared_ptr<Doc>& d) {
        reloadFromDisk(a, d);
    };
}

}  // namespace tolva::app
