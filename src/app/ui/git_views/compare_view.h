#pragma once

#include <functional>
#include <memory>

#include "app/model/theme/scheme.h"
#include "app/ui/git_views/compare.h"
#include "editor/diffview/diff_view.h"
#include "platform/ui/window.h"

// A comparison tab as drawn: its header over the diff view, its status-bar
// items and the Revert bar of unsaved changes. UI thread; per frame.
namespace tolva::app::git {

// What the window gives a comparison tab each frame.
struct CompareFrame {
    const theme::Scheme* scheme = nullptr;
    theme::Chrome chrome;
    // The window's find bar over a comparison tab (find).
    std::function<void(platform::ui::Context&, platform::ui::El, editor::FindBar&, Doc&)> findBar;
    // The project-relative display path.
    std::function<std::string(std::string_view)> rel;
};

// The tab's column: the header and the diff view of `tab`'s comparison,
// with the display options of the settings; focus inside shows the tab.
platform::ui::El diffView(platform::ui::Context& c, App& a, const std::shared_ptr<Doc>& tab,
                          const CompareFrame& f);

// The header row: the old side's name and path, the new side's with the
// "Editable" badge, as two cells or one row with "→" when unified.
platform::ui::El diffHeader(platform::ui::Context& c, const Comparison& cmp, const CompareFrame& f);

// The hunk count ("changes" for unsaved changes, else "differences") and
// the added and removed line counts.
platform::ui::El diffCounts(platform::ui::Context& c, Doc& tab, const theme::Scheme& s,
                            const theme::Chrome& chrome);

// The layout's status-bar menu: Side by Side or Unified.
platform::ui::El diffLayoutButton(platform::ui::Context& c, Doc& tab, const theme::Chrome& chrome);

// The Revert button of the active hunk of an unsaved-changes comparison.
void revertAction(platform::ui::Context& c, platform::ui::El bar, editor::DiffHunkActions& act);

}  // namespace tolva::app::git
