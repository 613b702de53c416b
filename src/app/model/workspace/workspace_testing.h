#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/model/settings/settings.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/stamp.h"
#include "app/model/workspace/window.h"
#include "app/services/slots/services.h"
#include "platform/ui/geometry.h"

// A recording fake of the application's slots, and small builders for tests.
namespace tolva::app::fake {

// What the model asked of the slots.
struct SlotLog {
    std::vector<std::shared_ptr<Doc>> closedViews;
    int docWatchSyncs = 0;
    int panelCancels = 0;
    bool panelOpen = false;
    // Per native window made: how often it was asked to close.
    std::vector<std::shared_ptr<int>> closes;
    std::vector<platform::ui::Rect> madeAt;
};

// ModelSlots that record into `log`, which must outlive the application. Editors
// count as focused unless `unfocused` names them.
inline ModelSlots recordingSlots(const std::shared_ptr<SlotLog>& log) {
    ModelSlots s;
    s.closeViews = [log](App&, const std::shared_ptr<Doc>& d) { log->closedViews.push_back(d); };
    s.syncDocWatches = [log](Tolva&) { ++log->docWatchSyncs; };
    s.panelOpen = [log](const App&) { return log->panelOpen; };
    s.cancelPanel = [log](App&) {
        ++log->panelCancels;
        log->panelOpen = false;
    };
    s.editorFocused = [](const Doc&) { return true; };
    s.makeWindow = [log](App&, platform::ui::Rect at) {
        auto native = std::make_shared<NativeWindow>();
        auto count = std::make_shared<int>(0);
        native->close = [count] { ++*count; };
        log->closes.push_back(count);
        log->madeAt.push_back(at);
        return native;
    };
    return s;
}

// An application with recording slots, a fresh services record and one
// window.
struct Workspace {
    std::shared_ptr<SlotLog> log = std::make_shared<SlotLog>();
    std::shared_ptr<Services> services = std::make_shared<Services>();
    std::shared_ptr<Tolva> tolva =
        newTolva("/nonexistent-data", Settings{}, recordingSlots(log), services);
    std::shared_ptr<App> w = tolva->newWindow();

    // A document of `path` (no file behind it) and text, placed by add.
    std::shared_ptr<Doc> open(const std::string& path, const std::string& text = "") {
        return w->addDoc(newDocWithStamp(path, text, Stamp{}));
    }
};

}  // namespace tolva::app::fake
