/*
 * Keeps one folder watch for each folder that holds a watchable open document, and rechecks those
 * documents when the folder changes. `syncDocWatches` compares the wanted folders with the
 * registered ones, cancels the surplus and starts the rest. Each started task blocks on its
 * watcher and touches program state only through steps posted to the UI thread.
 */
#include "app/services/reload/docwatch.h"

#include <set>

#include "app/model/workspace/path_keys.h"
#include "app/services/reload/reload.h"
#include "app/services/slots/services.h"
#include "base/assert.h"
#include "platform/sys/files.h"

namespace tolva::app {
namespace {

// Hands `step` to the UI thread, where it runs unless the watch was
// cancelled meanwhile (cancelling happens on the UI thread too).
void postStep(const DocWatchSlots& slots, const CancelToken& token, std::function<void()> step) {
    if (!slots.postToUI) return;
    slots.postToUI([token, step = std::move(step)] {
        // Tested when the step runs, not when it is posted: a late end step of a cancelled watch
        // would otherwise remove the newer watch registered for the same folder.
        if (!token.ended()) step();
    });
}

}  // namespace

std::string docWatchDir(std::string_view path) {
    if (path.empty()) return {};
    return std::string(platform::sys::folderOf(openedPathKey(path)));
}

std::string watchTargetDir(Doc& d) {
    if (d.path.empty() || d.kind != DocKind::text || d.comparison) return {};
    if (d.watchPath != d.path) {
        d.watchDir = docWatchDir(d.path);
        d.watchPath = d.path;
    }
    return d.watchDir;
}

void syncDocWatches(Tolva& t) {
    const DocWatchSlots& slots = t.services().docWatch;
    std::set<std::string> wanted;
    for (const auto& w : t.wins) {
        if (!slots.docWatchEnabled(*w)) continue;
        for (const auto& d : w->allDocs()) {
            if (auto folder = watchTargetDir(*d); !folder.empty()) wanted.insert(std::move(folder));
        }
    }
    for (auto it = t.docWatches.begin(); it != t.docWatches.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        // Cancel before erasing, since the map entry holds the function that ends the task.
        it->second();
        it = t.docWatches.erase(it);
    }
    for (const auto& folder : wanted) {
        if (!t.docWatches.contains(folder)) watchDocDir(t, folder);
    }
}

void watchDocDir(Tolva& t, const std::string& folder) {
    // Ended when no longer wanted, or when the program ends.
    CancelSource source(programThreads().ending());
    CancelToken token = source.token();
    // Registered before the task starts, so another synchronisation does not start a second watch
    // for the folder.
    t.docWatches[folder] = [source] { source.cancel(); };
    const DocWatchSlots& slots = t.services().docWatch;
    TOLVA_ASSERT(slots.newTask && slots.newDocWatcher);
    // The task takes copies of what it uses, and a weak pointer so that a running watch does not
    // keep the program object alive.
    slots.newTask([slots, token, folder, weak = t.weak_from_this()] {
        auto watcher = slots.newDocWatcher(token, folder);
        if (!watcher) return;
        while (auto batch = (*watcher)->Next(token)) {
            if (batch->count == 0) continue;
            postStep(slots, token, [weak, folder] {
                if (auto t = weak.lock()) reloadWatchedDir(*t, folder);
            });
        }
        // `Next` also fails on cancellation; then whoever cancelled has dealt with the map entry.
        if (!token.ended()) {
            // Ended by itself (the folder went away): forget it and recheck,
            // so the next synchronisation watches afresh.
            postStep(slots, token, [weak, folder] {
                auto t = weak.lock();
                if (!t) return;
                if (auto it = t->docWatches.find(folder); it != t->docWatches.end()) {
                    it->second();
                    t->docWatches.erase(it);
                }
                reloadWatchedDir(*t, folder);
            });
        }
        (void)(*watcher)->Close();
    });
}

void reloadWatchedDir(Tolva& t, const std::string& folder) {
    const DocWatchSlots& slots = t.services().docWatch;
    // A copy, so the loop stays valid if reloading changes the window list.
    auto wins = t.wins;
    for (const auto& w : wins) {
        if (!slots.docWatchEnabled(*w)) continue;
        std::vector<std::shared_ptr<Doc>> docs;
        for (const auto& d : w->allDocs()) {
            if (watchTargetDir(*d) == folder) docs.push_back(d);
        }
        reloadDocs(*w, docs);
    }
}

}  // namespace tolva::app
