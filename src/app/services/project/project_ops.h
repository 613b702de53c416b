#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/window.h"

namespace tolva::app {

// The project group of a window's operations: its folders, project files and
// the file tree's item menus. UI thread.
class ProjectOps {
public:
    virtual ~ProjectOps() = default;

    // The project's folders; none without a project.
    virtual std::vector<std::string> folders() const = 0;
    // Reads the file tree's folders again.
    virtual void refreshProjectFolders() = 0;
    virtual void promptOpenProject() = 0;
    virtual void promptSaveProject() = 0;
    virtual void closeProject() = 0;
    virtual void promptRename(const std::string& path) = 0;
    virtual void trash(const std::string& path, bool isFolder) = 0;
    // Starts naming a new file or folder in `folder`.
    virtual void startCreate(const std::string& folder, bool isFolder) = 0;
};

namespace project {

// The project group on `window`'s project (`project::hostOf`); nothing once
// the window has gone.
class ProjectCommands : public ProjectOps {
public:
    explicit ProjectCommands(std::weak_ptr<App> window) : window_(std::move(window)) {}

    std::vector<std::string> folders() const override;
    void refreshProjectFolders() override;
    void promptOpenProject() override;
    void promptSaveProject() override;
    void closeProject() override;
    void promptRename(const std::string& path) override;
    void trash(const std::string& path, bool isFolder) override;
    void startCreate(const std::string& folder, bool isFolder) override;

private:
    std::weak_ptr<App> window_;
};

}  // namespace project
}  // namespace tolva::app
