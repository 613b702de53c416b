#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/ui/display_list.h"

namespace tolva::platform::gfx {

// The decoded image behind an id of the display list; null while it is not
// available (the image is then left out of the frame). Images are immutable
// under their id.
using ImageSource = std::function<const Image*(std::uint64_t id)>;

struct PixelRect;

// Draws display lists with the GL context current on the calling thread
// (3.3 core). Everything but image changes, clips and layers goes into one
// draw. Opacity groups and masks are drawn into offscreen layers and composed.
class GlRenderer {
public:
    // Compiles the shaders; fails when the context cannot run them.
    static Result<std::unique_ptr<GlRenderer>> create(text::GlyphAtlas& atlas, ImageSource images);
    // Frees its GL objects: the context it was created in must be current.
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Clears the framebuffer bound now (width × height pixels) to `background`
    // and draws the list over it.
    void draw(const ui::DisplayList& list, int width, int height, ui::Color background);
    // The same, but drawn into an image the renderer keeps and redrawn only
    // inside `damage` (device pixels from the top left) when that image holds
    // this renderer's last frame at this size; the image is then copied to
    // the bound framebuffer whole, since after a swap a window's back buffer
    // need not hold the frame shown.
    void drawDamaged(const ui::DisplayList& list, int width, int height, ui::Color background,
                     ui::Rect damage);
    // Draws the list into the bound framebuffer only inside the rectangles
    // of `damage` (device pixels from the top left, widened to whole pixels),
    // cleared to `background` there first; the caller promises that the
    // framebuffer holds the list drawn before at this size, which stays
    // outside.
    void redraw(const ui::DisplayList& list, int width, int height, ui::Color background,
                std::span<const ui::Rect> damage);

    // Draw calls of the last frame.
    std::size_t lastDrawCalls() const { return lastDrawCalls_; }
    // The context cannot be made current any more: the destructor then
    // leaves the GL objects to the context instead of deleting them.
    void abandon();

private:
    struct State;
    explicit GlRenderer(std::unique_ptr<State> state);
    // Everything when `limits` is null, else only inside those rectangles
    // (which do not overlap).
    void render(const ui::DisplayList& list, int width, int height, ui::Color background,
                const std::vector<PixelRect>* limits);

    std::unique_ptr<State> state_;
    std::size_t lastDrawCalls_ = 0;
};

}  // namespace tolva::platform::gfx
