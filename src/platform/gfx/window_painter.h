#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/gl_renderer.h"
#include "platform/shell/access_bridge.h"
#include "platform/shell/system_clipboard.h"
#include "platform/shell/window.h"
#include "platform/text/glyph_atlas.h"
#include "platform/ui/display_list.h"
#include "platform/ui/window.h"

namespace tolva::platform::gfx {

// Shows a toolkit window in a native one and connects it to the desktop.
// Each frame of the native window runs the toolkit's frame and draws its
// display list through the GL renderer, unless the list and size equal what
// is shown (then the shown image stays and nothing is swapped). Events go to
// the toolkit, and the frames it asks for (its invalidators' too, from any
// thread) to the native window's scheduler. The toolkit's clipboard is the
// system's while the painter lives; after each event and frame the native
// pointer takes the toolkit's cursor (while the pointer is over the window),
// and text input is on exactly while a text-input element has focus, its
// candidate window at that element's caret. The renderer's GL objects go
// with the context current on the native window, before that window goes
// or with the painter, whichever comes first. Both windows and the text
// system must outlive the painter; UI thread only.
class WindowPainter {
public:
    WindowPainter(shell::Window& native, ui::Window& toolkit, text::TextSystem& text,
                  ImageSource images = nullptr);
    ~WindowPainter();
    WindowPainter(const WindowPainter&) = delete;
    WindowPainter& operator=(const WindowPainter&) = delete;

    // One frame, with the native window's GL context current (what the
    // native frame handler runs; public for tests that read pixels back).
    void paint(const shell::Frame& f);

    std::size_t framesDrawn() const { return drawn_; }
    std::size_t framesKept() const { return kept_; }
    // Draw calls of the last drawn frame.
    std::size_t lastDrawCalls() const { return renderer_ ? renderer_->lastDrawCalls() : 0; }

private:
    // Draws a changed frame: only the damage when there is one (none: all).
    void draw(const ui::DisplayList& list, const shell::Frame& f,
              const std::optional<std::vector<ui::Rect>>& damage);
    void askForFrames();
    void followToolkit();
    // Hands the tree to screen readers after a layout, while any listen; once
    // the frame is on the screen.
    void publishAccess();
    void dropRenderer();

    shell::Window& native_;
    ui::Window& toolkit_;
    shell::SystemClipboard clipboard_;
    std::optional<bool> textInput_;  // as last set; none before the first
    std::optional<ui::Rect> caret_;
    text::GlyphAtlas atlas_;
    ImageSource images_;
    std::unique_ptr<GlRenderer> renderer_;
    bool rendererFailed_ = false;
    ui::DisplayList shown_;
    int shownWidth_ = -1, shownHeight_ = -1;
    std::size_t drawn_ = 0, kept_ = 0;
    std::shared_ptr<const ui::AccessTree> published_;
    shell::AccessWindow publishedWindow_;
    std::uint64_t publishedLayout_ = 0, publishedGeneration_ = 0;
};

}  // namespace tolva::platform::gfx
