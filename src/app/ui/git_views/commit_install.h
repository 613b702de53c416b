#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/ui/window/window_view.h"

namespace tolva::app::git {

class Avatars;

// A file's icon at a size, tinted where it has no colour of its own.
using CommitIconFn =
    std::function<platform::ui::El(std::string_view path, float size, platform::ui::Color tint)>;

// Gives the window `view` of `a` its commit tabs: fills the window's
// `commitTab` slot (pass `view.core().slots`). Hunk actions, notices, the
// layout setting and links go through the window's operations; `avatars`
// are the program's author pictures; `icon` draws the file headers' icons
// (unset: the panel's outline).
void installCommitViews(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                        window::WindowView& view, std::shared_ptr<Avatars> avatars,
                        CommitIconFn icon = {});

}  // namespace tolva::app::git
