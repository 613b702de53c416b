#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/commands/side_bar_ops.h"

namespace tolva::app::sidebar {

// The side bar group of a window's operations, on `window`'s side bar;
// nothing once the window has gone.
class SideBarPanels final : public SideBarOps {
public:
    explicit SideBarPanels(std::weak_ptr<App> window) : window_(std::move(window)) {}

    void showPanel(SidePanel panel) override;

private:
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app::sidebar
