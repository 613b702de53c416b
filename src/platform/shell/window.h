#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "platform/shell/frame_scheduler.h"
#include "platform/shell/input_translate.h"
#include "platform/shell/post_queue.h"
#include "platform/shell/refusable.h"
#include "platform/shell/window_state.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::shell {

class Application;
namespace detail {
class Waker;
}

// A window's outer placement: the content's top-left corner on the screen and
// the content size, in screen units.
struct WindowBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// Where the pointer is on the screen, in window pixels, and whether its
// primary button is held.
struct PointerNow {
    ui::Point screen;
    bool primaryHeld = false;
};

struct WindowOptions {
    std::string title;
    int width = 800;  // the default size
    int height = 600;
    int minWidth = 0;
    int minHeight = 0;
    // Position and size to open at (used when its width is above 0).
    std::optional<WindowBounds> bounds;
    // Where the window was last time under this key wins over everything
    // else; the window's bounds are saved under it when it closes.
    std::string savedBoundsKey;
};

// One frame of a window, handed to its frame handler with the GL context
// current and the viewport set; the buffers are swapped after it.
struct Frame {
    FrameKind kind;
    Clock::Duration time;  // monotonic, from the application's clock
    ui::Size size;         // device-independent pixels
    float scale = 1;       // device pixels per device-independent pixel
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The image shown was lost or never drawn (first frame, exposed,
    // restored), or the size or scale differs from the frame before's:
    // everything must be drawn, changed or not, and is presented whole.
    bool damaged = false;
};

// A native window. Created by `Application::createWindow`; its operations
// belong to the UI thread except where marked as safe from any thread.
class Window : public std::enable_shared_from_this<Window> {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowId id() const { return id_; }
    Application& application() const { return app_; }
    // Any thread.
    bool isOpen() const { return queue_->isOpen(id_); }

    // Handlers, run on the UI thread.
    void onFrame(std::function<void(const Frame&)> f) { onFrame_ = std::move(f); }
    void onEvent(std::function<void(const ui::Event&)> f) { onEvent_ = std::move(f); }
    void onFocus(std::function<void(bool focused)> f) { onFocus_ = std::move(f); }
    void onCloseRequest(std::function<void(Refusable&)> f) { onCloseRequest_ = std::move(f); }
    void onClosed(std::function<void()> f) { onClosed_ = std::move(f); }
    // After a frame whose image was swapped onto the screen (not one that
    // kept the shown image).
    void onPresented(std::function<void(const Frame&)> f) { onPresented_ = std::move(f); }
    // After every frame, drawn or kept, once its image is on the screen: work
    // that follows from the frame but must not hold back its pixels.
    void onFrameDone(std::function<void()> f) { onFrameDone_ = std::move(f); }
    // Just before the native window goes (closed, or with the application),
    // while `makeCurrent` still works: where GL objects drawn with it go.
    void onGoing(std::function<void()> f) { onGoing_ = std::move(f); }
    // Makes the GL context current on this window, for work outside a frame;
    // false once the window has gone or when the context cannot be made
    // current.
    bool makeCurrent();

    // Any thread: runs `task` on the UI thread while the window is open, then
    // draws the window anew. Dropped when the window has closed.
    void post(Task task);
    // Any thread: the queue behind `post`, for posting to this window without
    // keeping it alive.
    const std::shared_ptr<PostQueue>& postQueue() const { return queue_; }
    // Any thread: frame requests (see FrameScheduler).
    void requestRebuild();
    void requestRepaint();
    void requestFrameAt(Clock::Duration when, FrameKind kind = FrameKind::rebuild);
    // From the frame handler: nothing changed since the image shown, which
    // stays; the buffers are not swapped.
    void keepShownImage() { keepShown_ = true; }
    // Whether the back buffer still holds the last frame drawn into it once
    // shown, so a frame may redraw only what changed: on Mesa's software
    // rasterisers with GLX_MESA_copy_sub_buffer, whose swap copies the whole
    // window and waits for no display (a hardware driver's swap exchanges
    // buffers and paces the frames). Known once the first frame has begun.
    bool keepsBackBuffer() const { return copiesSubBuffer_.value_or(false); }
    // From the frame handler, where the back buffer is kept: only the
    // rectangles of `pixels` (device pixels from the top left) changed since
    // the frame before, and only they are copied to the window instead of a
    // swap.
    void presentOnly(std::span<const ui::Rect> pixels) {
        presentOnly_.emplace(pixels.begin(), pixels.end());
    }
    // Any thread: asks the window to close, through its close handler, which
    // may refuse.
    void close();

    // Sets the title; a text equal to the current one costs nothing.
    void setTitle(std::string_view title);
    const std::string& title() const { return title_; }

    // The X11 window's id (what `xdotool search` prints); 0 on other
    // window systems.
    std::uint64_t x11Id() const;
    // The pointer on the screen and whether its primary button is held, asked
    // of the X server now; none on other window systems. SDL's global state
    // answers from what its input extension events last flagged, which under
    // load can lag a drag for good.
    std::optional<PointerNow> pointerNow() const;

    WindowBounds bounds() const;
    void setBounds(const WindowBounds& b);
    void move(int x, int y);
    // The content's size in device-independent pixels, and device pixels per
    // device-independent pixel (the drawable's ratio times the desktop's
    // interface scale).
    ui::Size contentSize() const;
    float displayScale() const;
    // The height of the window manager's title bar above the content; 0 when
    // the window manager does not say.
    int decorationHeight() const;

    void raise();
    void focus();
    void minimise();
    void maximise();
    void restore();
    void setFullScreen(bool on);
    bool isFullScreen() const;
    bool isMaximised() const;
    bool isMinimised() const;
    bool hasFocus() const;

    // The input method: text input on or off while this window has focus, and
    // the caret rectangle its candidate window follows (kept for when the
    // window gains focus).
    void setTextInput(bool on);
    void setTextInputRect(const ui::Rect& caret);
    bool textInput() const { return textInput_; }

private:
    friend class Application;
    Window(Application& app, WindowId id, SDL_Window* window, std::shared_ptr<PostQueue> queue,
           std::shared_ptr<detail::Waker> waker, const WindowOptions& options);

    void handle(const SDL_Event& e);
    void dispatch(const ui::Event& e);
    void drawIfDue(SDL_GLContext gl, Clock::Duration now);
    std::optional<Clock::Duration> frameDeadline() const;
    bool frameImmediate() const;
    void applyTextInputRect();
    // window_x11.cpp, with the window's GL context current: whether it can
    // present by copying, and the copy of the back buffer's rectangles (from
    // the top left of a drawable `width` × `height`) to the window; false,
    // copying nothing, when the window is no longer that size.
    bool canCopySubBuffer() const;
    bool copySubBuffers(std::span<const ui::Rect> pixels, int width, int height) const;
    void rememberNormalBounds();
    // Drawable pixels per window pixel (above 1 where the window system scales).
    float pixelRatio() const;
    void saveBounds();
    // Runs the going handler once, before the native window is destroyed.
    void going();
    void destroy();
    void dropHandlers();

    Application& app_;
    WindowId id_;
    SDL_Window* window_;
    std::shared_ptr<PostQueue> queue_;
    std::shared_ptr<detail::Waker> waker_;
    FrameScheduler frames_;
    InputTranslator input_;
    std::vector<ui::Event> events_;  // reused for each SDL event
    std::string title_;
    std::string savedBoundsKey_;
    WindowBounds normal_;
    bool textInput_ = true;
    std::optional<ui::Rect> textInputRect_;
    bool damaged_ = true;
    bool keepShown_ = false;
    std::optional<bool> copiesSubBuffer_;  // probed at the first frame
    // The pixel size and scale of the last frame drawn.
    int drawnWidth_ = 0;
    int drawnHeight_ = 0;
    float drawnScale_ = 0;
    std::optional<std::vector<ui::Rect>> presentOnly_;

    std::function<void(const Frame&)> onFrame_;
    std::function<void(const ui::Event&)> onEvent_;
    std::function<void(bool)> onFocus_;
    std::function<void(Refusable&)> onCloseRequest_;
    std::function<void()> onClosed_;
    std::function<void(const Frame&)> onPresented_;
    std::function<void()> onFrameDone_;
    std::function<void()> onGoing_;
};

}  // namespace tolva::platform::shell
