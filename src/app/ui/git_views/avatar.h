#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/model/theme/scheme.h"
#include "app/services/git/marks.h"
#include "app/ui/window/images.h"
#include "platform/shell/background.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

namespace tolva::app::git {

namespace ui = platform::ui;

// What the pictures need of the program.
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

// The program's author pictures, shared by every window (the program makes
// one). A load that ends after its `Avatars` has gone is dropped. UI thread.
class Avatars : public std::enable_shared_from_this<Avatars> {
public:
    static std::shared_ptr<Avatars> make(AvatarSlots env);

    // The image number of the picture of `email` (as given: case variants
    // are separate entries sharing one cache file), or 0 while there is
    // none. The first ask of an address starts its load, at most 4 loads
    // running at once; a loaded picture repaints every window.
    uint64_t image(std::string_view email);
    window::IconCache* icons() const { return env_.icons; }

private:
    struct Loads;
    explicit Avatars(AvatarSlots env);

    AvatarSlots env_;
    // What the loads share, held by each while it runs.
    std::shared_ptr<Loads> loads_;
    // By address as given; 0 while loading, after a failure or without a
    // picture.
    std::unordered_map<std::string, uint64_t, StringHash, std::equal_to<>> images_;
};

// The author picture of `email` in a `size` × `size` circle. `fetch` says
// whether the repository has a remote on the hosting service; without one,
// or while no picture is known, the box shows the person icon. No
// `avatars` loads nothing and draws the box plainly.
ui::El avatar(ui::Context& c, Avatars* avatars, const theme::Chrome& chrome, std::string_view email,
              float size, bool fetch);

}  // namespace tolva::app::git
