#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "platform/shell/background.h"

// The one road by which files and folders enter a window. UI thread.
namespace tolva::app {

// What opening asks of the rest of the program; unset ones do nothing.
struct OpenSlots {
    // The settings' fallback encoding name and indentation guess.
    std::function<std::string(const App&)> fallbackEncoding = [](const App&) {
        return std::string("Western (Windows 1252)");
    };
    std::function<bool(const App&)> detectIndentation = [](const App&) { return true; };
    // Adds a folder to the window's project.
    std::function<void(App&, const std::string& folder)> addFolder;
    // Records opened files and folders in the recent lists, in request order;
    // called after every request, also with both lists empty.
    std::function<void(App&, const std::vector<std::string>& files,
                       const std::vector<std::string>& folders)>
        addRecent;
    // Shows an error box titled `title` with `detail` from a new task.
    std::function<void(App&, std::string title, std::string detail)> showError;
    // Shows the open dialog (files, several, no title or filters) and answers
    // on the UI thread with the picked paths, none when cancelled or failed.
    std::function<void(App&, std::function<void(std::vector<std::string>)> answer)> openDialog;
    // Reads the change-gutter bases of new text documents.
    std::function<void(App&, const std::vector<std::shared_ptr<Doc>>&)> readBases;
    // Where a request with a large file posts its placing while the window
    // has no native window yet (start-up): the run loop, whose closures run
    // once the platform is ready, so the window is made while the file is
    // read. Unset: such a request reads on the caller.
    std::function<platform::shell::Poster()> loopPoster;
};

// Reads this many files or more of one request on tasks, four at a time.
inline constexpr size_t kParallelReads = 8;

// Runs once a request's files are placed, in the window they were placed in.
using OpenThen = std::move_only_function<void(App&)>;

// Opens `paths` (absolute, or relative to the working folder) in the window:
// folders join the project, files already open in this window are shown,
// the rest are read (in parallel when there are many), classified and placed
// in request order, the last shown, and then `then` runs. A file named twice
// opens once. Each file that cannot be read gets its own "Unable to open"
// box; the rest open. Returns once everything is placed, unless a file is to
// be read and the window can post, or a file of `largeTextSize` or more is
// and the window has no native window yet and `loopPoster` is set: then the
// reads run on a task while the window draws or is made, and placing and
// `then` follow on the UI thread (neither when the window has gone by then),
// the window rebuilt.
void open(App& a, const std::vector<std::string>& paths, OpenThen then = {});

// Asks for files with the open dialog and opens them in this window, when
// it is still open by then; nothing happens without an answer.
void promptOpen(App& a);

// Opens the most recently closed tab's file again; it leaves the list even
// when it cannot be opened.
void reopenClosed(App& a);

}  // namespace tolva::app
