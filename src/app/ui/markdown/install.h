#pragma once

#include <functional>
#include <memory>

#include "app/model/workspace/window.h"
#include "app/ui/markdown/preview_tab.h"
#include "app/ui/window/images.h"

namespace tolva::app::markdown {

// Gives the window `view` of `a` its Markdown previews: fills the window's
// `previewTab` slot, with images decoded into `images` and background work
// posted through `poster`. The window's operations reach `markdown` and
// `openPreview` through `isMarkdown` and `openPreview` above.
std::shared_ptr<PreviewEnv> installMarkdown(window::WindowSlots& slots,
                                            const std::shared_ptr<App>& a, window::WindowView& view,
                                            window::ImageStore& images,
                                            std::function<platform::shell::Poster()> poster);

}  // namespace tolva::app::markdown
