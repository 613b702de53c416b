#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/commands/preview_ops.h"

namespace tolva::app::markdown {

// The previews group of a window's operations: Markdown preview tabs in
// `window`; nothing once the window has gone.
class PreviewTabs final : public PreviewOps {
public:
    explicit PreviewTabs(std::weak_ptr<App> window) : window_(std::move(window)) {}

    bool markdown(const Doc& d) const override;
    void openPreview(Doc& d, bool toTheSide) override;

private:
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app::markdown
