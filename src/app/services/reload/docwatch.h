#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "base/cancel.h"
#include "base/threads.h"
#include "platform/shell/post_queue.h"
#include "platform/sys/folder_watch.h"

// Watching the folders of open documents: a change in such a folder rechecks
// its documents (`reloadDocs`), so a file another program rewrote is
// reloaded without waiting for the window to gain the focus. One watch per
// folder, each on a thread of its own, which ends with the program; the map
// of watches and every step a watch hands back belong to the UI thread.
namespace tolva::app {

// What a folder watch offers.
using DocDirWatcher = platform::sys::FolderWatcher;

// The replaceable steps of document watching.
struct DocWatchSlots {
    // Whether a window takes part; by default when the system can watch
    // folders (inotify instances can be made).
    std::function<bool(const App&)> docWatchEnabled = [](const App&) {
        return platform::sys::folderWatchAvailable();
    };
    // A watch of `folder` ending with `cancel`; by default the system's
    // watcher (not recursive, changes gathered for 100 ms, bare hints).
    std::function<Result<std::unique_ptr<DocDirWatcher>>(const CancelToken& cancel,
                                                         const std::string& folder)>
        newDocWatcher = [](const CancelToken&, const std::string& folder) {
            return platform::sys::watchFolder(folder);
        };
    // Runs a step on the UI thread; start-up sets the run loop's. Unset, a
    // watch's steps are dropped.
    std::function<void(platform::shell::Task)> postToUI;
    // Starts a watch's task; by default a thread of the program's group,
    // which its end joins.
    std::function<void(std::function<void()>)> newTask = [](std::function<void()> task) {
        programThreads().start(std::move(task));
    };
};

// The folder to watch for `path`: empty for an empty path, else the folder
// of its canonical key (a document opened through a link is watched where
// its target lies).
std::string docWatchDir(std::string_view path);

// The folder `d` is watched in: empty without a path, for a kind other than
// text and for a comparison; worked out again only when the path changed.
std::string watchTargetDir(Doc& d);

// Brings the watches in line with the documents of the windows taking part:
// watches of folders no longer wanted are cancelled, wanted ones started.
void syncDocWatches(Tolva& t);

// Starts the watch of `folder`. A watcher that fails to start leaves the
// folder registered without a watch; one that ends by itself unregisters it
// and rechecks its documents, so the next synchronisation starts afresh.
void watchDocDir(Tolva& t, const std::string& folder);

// Rechecks the documents watched in `folder`, in every window taking part.
void reloadWatchedDir(Tolva& t, const std::string& folder);

}  // namespace tolva::app
