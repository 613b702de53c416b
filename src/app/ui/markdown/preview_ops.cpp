/*
 * Forwards a window's preview operations to the free functions that do the work, locking the
 * window for each opening.
 */
#include "app/ui/markdown/preview_ops.h"

#include "app/ui/markdown/preview.h"
#include "app/ui/markdown/preview_tab.h"

namespace tolva::app::markdown {

bool PreviewTabs::markdown(const Doc& d) const {
    return isMarkdown(d);
}

void PreviewTabs::openPreview(Doc& d, bool toTheSide) {
    if (auto a = window_.lock()) markdown::openPreview(*a, d, toTheSide);
}

}  // namespace tolva::app::markdown
