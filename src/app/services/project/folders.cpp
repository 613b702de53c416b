/*
 * Adds folders to a project, lists a folder for the tree and keeps the file index up to date.
 * Indexing raises `gen`, walks copies of the folders and patterns in the background, then posts a
 * continuation that stores the result only if `gen` has not moved on. Adding, refreshing and
 * go-to-file share that path, so the newest request wins whatever order the walks end in.
 */
#include "app/services/project/folders.h"

#include <algorithm>

#include "app/services/project/exclude.h"

namespace tolva::app::project {

namespace {

// Null stands for an absent list, which keeps it apart from a present but empty one. The pointer
// reaches into `list`, so the settings must outlive its use.
const std::vector<std::string>* present(const std::optional<std::vector<std::string>>& list) {
    return list ? &*list : nullptr;
}

}  // namespace

const std::vector<DirItem>& shownDirItems(ProjectHost& host, const std::string& folder) {
    Project& project = host.project();
    project.shown.insert(folder);
    const ExcludeSettings settings = host.excludeSettings();
    const auto folderPatterns =
        patternsOr(present(settings.folderExclude), defaultFolderExcludes());
    const auto filePatterns = patternsOr(present(settings.fileExclude), defaultFileExcludes());
    return project.listItems(folder, folderPatterns, filePatterns);
}

void indexFolders(const std::shared_ptr<ProjectHost>& host, size_t cap) {
    Project& project = host->project();
    // Two calls in a row take, say, 1 and 2; when the first walk reports back it finds 2 and is
    // dropped.
    const uint64_t gen = ++project.gen;
    const ExcludeSettings settings = host->excludeSettings();
    // The walk gets its own copy, since `project.folders` may change on the UI thread meanwhile.
    std::vector<std::string> folders = project.folders;
    auto folderPatterns = patternsOr(present(settings.folderExclude), defaultFolderExcludes());
    auto filePatterns = patternsOr(present(settings.fileExclude), defaultSearchExcludes());
    std::weak_ptr<ProjectHost> weak = host;
    platform::shell::background(
        host->poster(),
        [weak, gen, cap, folders = std::move(folders), folderPatterns = std::move(folderPatterns),
         filePatterns = std::move(filePatterns)]() -> platform::shell::Continuation {
            auto files = walkFoldersWith(folders, folderPatterns, filePatterns, cap);
            return [weak, gen, files = std::move(files)]() mutable {
                auto host = weak.lock();
                if (!host) return;
                Project& project = host->project();
                if (project.gen != gen) return;
                project.files = std::move(files);
                project.filesGen++;
                host->markQuickPanelStale();
            };
        });
}

void addFolder(const std::shared_ptr<ProjectHost>& host, const std::string& path) {
    Project& project = host->project();
    // Compares the text exactly, so "/a" and "/a/" count as two folders.
    if (std::find(project.folders.begin(), project.folders.end(), path) != project.folders.end())
        return;
    project.folders.push_back(path);
    host->showFilesWhenNoSide();
    indexFolders(host);
}

void promptAddFolder(const std::shared_ptr<ProjectHost>& host) {
    host->pickFolders([weak = std::weak_ptr(host)](Result<std::vector<std::string>> chosen) {
        auto host = weak.lock();
        if (!host || !chosen || chosen->empty()) return;
        // Each new folder starts an index of its own, which outdates the walks still pending.
        for (const auto& folder : *chosen)
            addFolder(host, folder);
        host->addRecentFolders(*chosen);
    });
}

void refreshFolders(const std::shared_ptr<ProjectHost>& host) {
    Project& project = host->project();
    project.clearDirs();
    project.treeGen++;
    indexFolders(host);
    host->readMarks();
}

void indexForGoto(const std::shared_ptr<ProjectHost>& host) {
    if (!host->project().folders.empty()) indexFolders(host);
}

}  // namespace tolva::app::project
