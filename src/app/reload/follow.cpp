/*
 * Connects opening, saving and document watching to their implementations by storing callbacks in
 * the given Tolva's seams and in the objects that openHooks() and saveHooks() return.
 */
#include "app/reload/follow.h"

#include "app/closing/close.h"
#include "app/opening/open.h"
#include "app/recent/recent.h"
#include "app/reload/docwatch.h"
#include "app/reload/reload.h"
#include "app/saving/save.h"

namespace tolva::app {

void followFiles(Tolva& t) {
    t.seams.closeViews = [](App& a, const std::shared_ptr<Doc>& d) { closeViews(a, d); };
    t.seams.syncDocWatches = [](Tolva& l) { syncDocWatches(l); };
    openHooks().addRecent = [](App& a, const std::vector<std::string>& files,
                               const std::vector<std::string>& folders) {
        // When lock() gives nothing, the opened paths go unrecorded, without an error.
        if (auto l = a.l.lock()) addRecent(*l, files, folders);
    };
    saveHooks().reloadFromDisk = [](App& a, const std::shared_ptr<Doc>& d) {
        reloadFromDisk(a, d);
    };
}

}  // namespace tolva::app
