#pragma once

#include <string_view>

#include "app/theme/scheme.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

namespace tolva::app::git {

namespace ui = platform::ui;

// The author picture of `email` in a `size` × `size` circle. `fetch` says
// whether the repository has a remote on the hosting service; without one,
// or while no picture is known, the box shows the person icon.
ui::El avatar(ui::Context& c, const theme::Chrome& chrome, std::string_view email, float size,
              bool fetch);

}  // namespace tolva::app::git
