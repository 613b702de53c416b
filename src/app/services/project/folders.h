#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/project/index.h"
#include "app/services/project/project.h"
#include "base/error.h"
#include "platform/shell/background.h"
#include "platform/shell/file_dialogs.h"

// The window's side of its project: adding, refreshing and indexing folders.
// Every function here runs on the UI thread; disk and git work goes to
// `background`, and results come back only while the window lives and the
// project generation is unchanged.
namespace tolva::app::project {

// The settings the project reads. An absent list means the defaults; a
// present one, even empty, replaces them.
struct ExcludeSettings {
    std::optional<std::vector<std::string>> folderExclude;
    std::optional<std::vector<std::string>> fileExclude;
};

// What the project operations need from their window, which implements it.
// Held weakly by background work.
class ProjectHost {
public:
    virtual ~ProjectHost() = default;

    virtual Project& project() = 0;
    // Where background continuations go; without a window, work runs on the
    // caller.
    virtual platform::shell::Poster poster() const = 0;
    virtual ExcludeSettings excludeSettings() const = 0;
    // Shows the files side panel when no side panel is shown (not saved).
    virtual void showFilesWhenNoSide() = 0;
    // Marks the quick panel stale when it is open, so it lists again.
    virtual void markQuickPanelStale() = 0;
    // Puts `folders` at the front of the recent folders.
    virtual void addRecentFolders(const std::vector<std::string>& folders) = 0;
    // Re-reads the git marks of the file tree.
    virtual void readMarks() = 0;
    // Asks for folders for `promptAddFolder`: the desktop's dialog, else the
    // window's own path prompt; `then` runs on the UI thread, with no paths
    // for a cancel.
    virtual void pickFolders(platform::shell::Picked then) = 0;
};

// The tree's listing of `folder`, marking it shown, with the tree's patterns
// in force (folder and file defaults of the tree).
const std::vector<DirItem>& shownDirItems(ProjectHost& host, const std::string& folder);

// Starts a new index of the current folders with the index's patterns in
// force; its result replaces `files` (raising `filesGen`) only while `gen`
// is still the value this call set.
void indexFolders(const std::shared_ptr<ProjectHost>& host, size_t cap = kIndexCap);

// Appends `path` (absolute) unless it is already a folder, shows the files
// side panel and re-indexes.
void addFolder(const std::shared_ptr<ProjectHost>& host, const std::string& path);

// Asks for folders (`pickFolders`); the chosen ones are added in order and
// put at the front of the recent folders. A failed or empty choice does
// nothing.
void promptAddFolder(const std::shared_ptr<ProjectHost>& host);

// Drops the cached listings, invalidates the tree, re-indexes and re-reads
// the git marks.
void refreshFolders(const std::shared_ptr<ProjectHost>& host);

// What opening go to file does: re-index when the project has folders.
void indexForGoto(const std::shared_ptr<ProjectHost>& host);

}  // namespace tolva::app::project
