/*
 * Joins one SDL window to the interface: SDL events become ui events for the handlers, and frame
 * requests collected in frames_ become calls of the frame handler. A request wakes the loop where
 * needed; drawIfDue then takes the due frame, has it drawn, and swaps, copies parts or keeps the
 * shown image. Window units, device pixels and device-independent pixels are distinct, and the
 * conversions between them are made here. After destroy, window_ is null, which the methods that
 * use the native window check for.
 */
#include "platform/shell/window.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/shell/application.h"
#include "platform/shell/waker.h"

namespace tolva::platform::shell {

namespace {

// Window pixels to device-independent ones: the positions of pointer events.
void toInterfacePixels(ui::Event& e, float scale) {
    std::visit(
        [scale](auto& ev) {
            // Events without a position are left as they are. At scale 2, a pointer at (200, 100)
            // becomes (100, 50).
            if constexpr (requires { ev.pos; }) ev.pos = {ev.pos.x / scale, ev.pos.y / scale};
        },
        e);
}

}  // namespace

Window::Window(Application& app, WindowId id, SDL_Window* window, std::shared_ptr<PostQueue> queue,
               std::shared_ptr<detail::Waker> waker, const WindowOptions& options)
    : app_(app),
      id_(id),
      window_(window),
      queue_(std::move(queue)),
      waker_(std::move(waker)),
      input_(app.clock()),
      title_(options.title),
      savedBoundsKey_(options.savedBoundsKey) {
    // Gives saveBounds a normal placement even if the window is never seen in its normal state
    // again.
    normal_ = bounds();
}

// The SDL window is not destroyed here but in destroy(), which calls shared_from_this and so
// cannot run from a destructor.
Window::~Window() = default;

void Window::post(Task task) {
    queue_->post(id_, std::move(task));
}

// A sleeping loop wakes only when a request changes what it waits for, so a
// burst of requests does not fill SDL's event queue.
void Window::requestRebuild() {
    if (frames_.requestRebuild()) waker_->wake();
}

void Window::requestRepaint() {
    if (frames_.requestRepaint()) waker_->wake();
}

void Window::requestFrameAt(Clock::Duration when, FrameKind kind) {
    if (frames_.requestAt(when, kind)) waker_->wake();
}

void Window::close() {
    // A weak pointer, so that a queued request does not keep the window alive; if the window has
    // gone by then, nothing happens.
    std::weak_ptr<Window> weak = weak_from_this();
    queue_->post([weak] {
        if (auto self = weak.lock()) self->app_.requestClose(self);
    });
}

void Window::setTitle(std::string_view title) {
    if (title == title_) return;
    title_ = std::string(title);
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
}

WindowBounds Window::bounds() const {
    // Once the native window is gone, the last remembered normal placement is the answer.
    if (window_ == nullptr) return normal_;
    WindowBounds b;
    SDL_GetWindowPosition(window_, &b.x, &b.y);
    SDL_GetWindowSize(window_, &b.width, &b.height);
    return b;
}

void Window::setBounds(const WindowBounds& b) {
    if (window_ == nullptr) return;
    SDL_SetWindowPosition(window_, b.x, b.y);
    // SDL refuses sizes below 1.
    SDL_SetWindowSize(window_, std::max(b.width, 1), std::max(b.height, 1));
}

void Window::move(int x, int y) {
    if (window_ != nullptr) SDL_SetWindowPosition(window_, x, y);
}

ui::Size Window::contentSize() const {
    const auto b = bounds();
    const float s = app_.interfaceScale();
    return {float(b.width) / s, float(b.height) / s};
}

float Window::pixelRatio() const {
    if (window_ == nullptr) return 1;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // A drawable 1600 wide on a window 800 wide gives 2. The fallback of 1 avoids dividing by zero
    // and keeps scales built on this above zero when no size is known.
    return w > 0 && pw > 0 ? float(pw) / float(w) : 1.f;
}

float Window::displayScale() const {
    // Both factors multiply: a pixel ratio of 2 with an interface scale of 1.25 gives 2.5 device
    // pixels per device-independent one.
    return pixelRatio() * app_.interfaceScale();
}

int Window::decorationHeight() const {
    int top = 0;
    if (window_ == nullptr ||
        SDL_GetWindowBordersSize(window_, &top, nullptr, nullptr, nullptr) != 0) {
        return 0;
    }
    return std::max(top, 0);
}

void Window::raise() {
    if (window_ != nullptr) SDL_RaiseWindow(window_);
}

void Window::focus() {
    if (window_ == nullptr) return;
    if (isMinimised()) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

void Window::minimise() {
    if (window_ != nullptr) SDL_MinimizeWindow(window_);
}

void Window::maximise() {
    if (window_ != nullptr) SDL_MaximizeWindow(window_);
}

void Window::restore() {
    if (window_ != nullptr) SDL_RestoreWindow(window_);
}

void Window::setFullScreen(bool on) {
    if (window_ != nullptr)
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

namespace {
bool hasFlag(SDL_Window* w, Uint32 flag) {
    return w != nullptr && (SDL_GetWindowFlags(w) & flag) != 0;
}
}  // namespace

bool Window::isFullScreen() const {
    // The desktop full-screen mode that setFullScreen asks for includes this bit, so the test
    // covers it.
    return hasFlag(window_, SDL_WINDOW_FULLSCREEN);
}
bool Window::isMaximised() const {
    return hasFlag(window_, SDL_WINDOW_MAXIMIZED);
}
bool Window::isMinimised() const {
    return hasFlag(window_, SDL_WINDOW_MINIMIZED);
}
bool Window::hasFocus() const {
    return hasFlag(window_, SDL_WINDOW_INPUT_FOCUS);
}

void Window::setTextInput(bool on) {
    textInput_ = on;
    // SDL has one text input state for the whole program, so a window without focus only stores
    // its wish; handle() applies it when focus arrives.
    if (!hasFocus()) return;
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void Window::setTextInputRect(const ui::Rect& caret) {
    textInputRect_ = caret;
    if (hasFocus()) applyTextInputRect();
}

void Window::applyTextInputRect() {
    if (!textInputRect_) return;
    const float s = app_.interfaceScale();
    const ui::Rect& c = *textInputRect_;
    // Goes from device-independent to window pixels. A caret of width 0 still gets one pixel, so
    // the rectangle is never empty.
    SDL_Rect r{int(c.x * s), int(c.y * s), std::max(int(c.w * s), 1), std::max(int(c.h * s), 1)};
    SDL_SetTextInputRect(&r);
}

void Window::rememberNormalBounds() {
    // Maximised, full-screen and minimised placements are skipped, so normal_ keeps the one to go
    // back to.
    if (window_ == nullptr || isMaximised() || isFullScreen() || isMinimised()) return;
    normal_ = bounds();
}

void Window::saveBounds() {
    if (savedBoundsKey_.empty() || window_ == nullptr) return;
    auto file = app_.stateFile();
    if (!file) return;
    rememberNormalBounds();
    const float s = pixelRatio();
    // Stores the normal placement with the state flags beside it, so a maximised window keeps
    // both. The last four values are the same rectangle in device pixels: at a ratio of 2, a width
    // of 800 is also stored as 1600.
    SavedBounds b{normal_.x,
                  normal_.y,
                  normal_.width,
                  normal_.height,
                  isMaximised(),
                  isFullScreen(),
                  int(normal_.x * s),
                  int(normal_.y * s),
                  int(normal_.width * s),
                  int(normal_.height * s)};
    (void)file->save(savedBoundsKey_, b);
}

void Window::handle(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
                // Only the image was lost, so a repaint will do; the cases below may change the
                // size and ask for a rebuild.
                damaged_ = true;
                requestRepaint();
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                damaged_ = true;
                rememberNormalBounds();
                requestRebuild();
                break;
            case SDL_WINDOWEVENT_MOVED:
                rememberNormalBounds();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (textInput_) {
                    SDL_StartTextInput();
                    applyTextInputRect();
                } else {
                    SDL_StopTextInput();
                }
                if (onFocus_) onFocus_(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (onFocus_) onFocus_(false);
                break;
            default:
                break;
        }
    }
    events_.clear();
    ui::Point pointer{};
    // For the end of a drop the position comes from the pointer on the screen less the window's
    // corner: 500 with the window at 300 gives 200. It is still in window pixels, and the loop
    // below scales it.
    if (e.type == SDL_DROPCOMPLETE) {
        const ui::Point screen = app_.pointerOnScreen();
        const auto b = bounds();
        pointer = {screen.x - float(b.x), screen.y - float(b.y)};
    }
    input_.translate(e, pointer, events_);
    const float s = app_.interfaceScale();
    for (auto& ev : events_) {
        if (s != 1) toInterfacePixels(ev, s);
        dispatch(ev);
    }
}

void Window::dispatch(const ui::Event& e) {
    if (onEvent_) onEvent_(e);
}

std::optional<Clock::Duration> Window::frameDeadline() const {
    return frames_.deadline();
}

bool Window::frameImmediate() const {
    return frames_.immediate();
}

void Window::drawIfDue(SDL_GLContext gl, Clock::Duration now) {
    // Checked before take(), so that a request made while minimised stays pending until the window
    // can show it.
    if (window_ == nullptr || isMinimised()) return;
    auto kind = frames_.take(now);
    if (!kind) return;
    if (SDL_GL_MakeCurrent(window_, gl) != 0) return;
    // Tests whether the probe has run, not its answer, so a false result is kept too. It has to
    // follow SDL_GL_MakeCurrent because the probe needs the context.
    if (!copiesSubBuffer_) copiesSubBuffer_ = canCopySubBuffer();
    Frame f{*kind, now, contentSize(), displayScale(), 0, 0, damaged_};
    // Cleared before the handler runs, so that damage noted during the frame counts for the next
    // one. The two settings below belong to a single frame and are set anew by its handler.
    damaged_ = false;
    keepShown_ = false;
    presentOnly_.reset();
    SDL_GL_GetDrawableSize(window_, &f.pixelWidth, &f.pixelHeight);
    const bool resized = f.pixelWidth != drawnWidth_ || f.pixelHeight != drawnHeight_;
    // The scale can change while the pixel size stays the same, and the old image is then no use
    // either.
    if (resized || f.scale != drawnScale_) f.damaged = true;
    // Mesa's software rasterisers size their buffers anew only after a
    // swap, and a window that copies instead may not have swapped since its
    // size changed: the frame would go into buffers of the old size, drawn
    // low (GL counts rows from the bottom) or cut off. A swap first, of the
    // frame shown already, has the driver take the new size.
    if (resized && drawnWidth_ > 0 && keepsBackBuffer()) SDL_GL_SwapWindow(window_);
    glViewport(0, 0, f.pixelWidth, f.pixelHeight);
    if (onFrame_) {
        onFrame_(f);
    } else {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The handler may have closed this window.
    if (window_ == nullptr) return;
    // Remembered even when the shown image is kept, so the next frame is compared with this one.
    drawnWidth_ = f.pixelWidth;
    drawnHeight_ = f.pixelHeight;
    drawnScale_ = f.scale;
    // Nothing new reaches the screen, so onPresented_ is passed over while onFrameDone_ still
    // runs.
    if (keepShown_) {
        if (onFrameDone_) onFrameDone_();
        return;
    }
    // Rectangles of a frame drawn whole came from a frame before it.
    if (f.damaged) presentOnly_.reset();
    // A whole frame is swapped, which also has the driver read the
    // window's size again; one that copies none (the size changed under it)
    // is followed by a whole one.
    if (!presentOnly_ || !copySubBuffers(*presentOnly_, f.pixelWidth, f.pixelHeight)) {
        if (presentOnly_) {
            damaged_ = true;
            requestRepaint();
        }
        SDL_GL_SwapWindow(window_);
    }
    if (onPresented_) onPresented_(f);
    if (onFrameDone_) onFrameDone_();
}

bool Window::makeCurrent() {
    return window_ != nullptr && app_.gl_ != nullptr && SDL_GL_MakeCurrent(window_, app_.gl_) == 0;
}

void Window::going() {
    // Destroying the window leaves no context current when it was current
    // on it, so GL objects are freed before.
    if (auto handler = std::move(onGoing_)) handler();
}

void Window::destroy() {
    if (window_ == nullptr) return;
    // Comes first because saveBounds reads the placement and state from the SDL window and does
    // nothing once window_ is null.
    saveBounds();
    queue_->windowClosed(id_);
    // Holds the object until the end of this function, even if the calls below release every other
    // reference to it.
    auto keep = shared_from_this();
    going();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    app_.windowDestroyed(id_);
    // Taken out before dropHandlers clears it, so it can run last, when the native window is gone
    // and the other handlers are released.
    auto closed = std::move(onClosed_);
    dropHandlers();
    if (closed) closed();
}

// Needs a caller that holds a reference, as destroy does: releasing a handler may release the last
// other one to this window.
void Window::dropHandlers() {
    // Handlers often hold their own window: dropping them breaks the cycle.
    onFrame_ = nullptr;
    onEvent_ = nullptr;
    onFocus_ = nullptr;
    onCloseRequest_ = nullptr;
    onClosed_ = nullptr;
    onPresented_ = nullptr;
    onFrameDone_ = nullptr;
    onGoing_ = nullptr;
}

}  // namespace tolva::platform::shell
