#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/commands/file_ops.h"

namespace tolva::app {

// The files group of a window's operations: opening, saving, reverting and
// closing in the window; nothing once it has gone.
class ProgramFileOps final : public FileOps {
public:
    explicit ProgramFileOps(std::weak_ptr<App> window) : window_(std::move(window)) {}

    void promptOpen() override;
    void promptAddFolder() override;
    void reopenClosed() override;
    void save(Doc& d) override;
    void saveAs(Doc& d) override;
    void saveAll() override;
    void revert(Doc& d) override;
    void closeCurrent() override;
    void runFileAction(Doc& d, const FileAction& action) override;

private:
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app
