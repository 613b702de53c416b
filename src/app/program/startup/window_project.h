#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/services/project/folders.h"
#include "app/services/project/project.h"

// A window's project as the program keeps it: the record, and the window's
// poster, settings and side panel behind the project operations.
namespace tolva::app {

struct App;

class WindowProject : public project::ProjectHost {
public:
    explicit WindowProject(std::weak_ptr<App> window) : window_(std::move(window)) {}

    project::Project& project() override { return project_; }
    platform::shell::Poster poster() const override;
    project::ExcludeSettings excludeSettings() const override;
    void showFilesWhenNoSide() override;
    void markQuickPanelStale() override;
    void addRecentFolders(const std::vector<std::string>& folders) override;
    void readMarks() override;
    void pickFolders(platform::shell::Picked then) override;

private:
    std::weak_ptr<App> window_;
    project::Project project_;
};

}  // namespace tolva::app
