#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "app/model/theme/scheme.h"
#include "app/ui/window/images.h"
#include "platform/shell/background.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

namespace tolva::app::git {

namespace ui = platform::ui;

// The author picture of `email` in a `size` × `size` circle. `fetch` says
// whether the repository has a remote on the hosting service; without one,
// or while no picture is known, the box shows the person icon.
ui::El avatar(ui::Context& c, const theme::Chrome& chrome, std::string_view email, float size,
              bool fetch);

// What the pictures need of the program. Until it is installed no picture is
// loaded and the person icon is drawn plainly.
struct AvatarSlots {
    // The per-user data directory; empty: pictures are never loaded.
    std::filesystem::path dataDir;
    // Where a loaded picture goes back to the UI thread (a window's queue);
    // one without a window stops loads.
    std::function<platform::shell::Poster()> poster;
    // Repaints every window.
    std::function<void()> redraw;
    window::ImageStore* images = nullptr;
    window::IconCache* icons = nullptr;
};

// Sets the program's picture services and forgets the pictures known. UI
// thread.
void installAvatars(AvatarSlots env);

// The image number of the picture of `email` (as given: case variants are
// separate entries sharing one cache file), or 0 while there is none. The
// first ask of an address starts its load, at most 4 loads running at once;
// a loaded picture repaints every window. UI thread.
uint64_t avatarImage(std::string_view email);

}  // namespace tolva::app::git
