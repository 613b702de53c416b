#pragma once

#include <memory>
#include <string_view>

#include "app/model/workspace/window.h"
#include "app/services/commands/picker_ops.h"

namespace tolva::app::panel {

// The pickers group of a window's operations, in `window`'s quick panel;
// nothing once the window has gone.
class QuickPanelPickers final : public PickerOps {
public:
    explicit QuickPanelPickers(std::weak_ptr<App> window) : window_(std::move(window)) {}

    void showGoto(std::string_view query) override;
    void showCommandPalette() override;
    void showSchemes() override;
    void showSyntaxes() override;
    void showWorkspaces() override;

private:
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app::panel
