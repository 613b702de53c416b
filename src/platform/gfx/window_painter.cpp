/*
 * Joins a native window to a toolkit window: native callbacks drive frames and events, and the
 * toolkit's needs go back as frame requests, cursor and text input state. A frame is laid out,
 * compared with the display list last drawn, and then kept, partly redrawn or drawn in full. Once
 * it is done, the accessibility tree is published if it changed. The callbacks hold this object,
 * so both windows must outlive it and it unhooks itself when destroyed.
 */
#include "platform/gfx/window_painter.h"

#include <epoxy/gl.h>

#include <cstdio>

#include "platform/shell/application.h"
#include "platform/shell/cursor.h"
#include "platform/ui/damage.h"

namespace tolva::platform::gfx {

WindowPainter::WindowPainter(shell::Window& native, ui::Window& toolkit, text::TextSystem& text,
                             ImageSource images)
    : native_(native),
      toolkit_(toolkit),
      clipboard_(native.application()),
      atlas_(text),
      images_(std::move(images)) {
    native_.onFrame([this](const shell::Frame& f) { paint(f); });
    native_.onGoing([this] { dropRenderer(); });
    // Screen readers hear of a frame once its pixels are out.
    native_.onFrameDone([this] { publishAccess(); });
    native_.onEvent([this](const ui::Event& e) {
        toolkit_.dispatch(e);
        askForFrames();
        followToolkit();
    });
    // The native window's requests are safe from any thread.
    toolkit_.onInvalidate([&native = native_](bool rebuild) {
        if (rebuild) {
            native.requestRebuild();
        } else {
            native.requestRepaint();
        }
    });
    toolkit_.setClipboard(&clipboard_);
    native_.requestRebuild();
}

WindowPainter::~WindowPainter() {
    // Goes first, while the native window can still make its context current. The callbacks are
    // then cleared because they refer to this object or to the native window, and the clipboard
    // because it is a member.
    dropRenderer();
    native_.onGoing(nullptr);
    native_.onFrameDone(nullptr);
    native_.onFrame(nullptr);
    native_.onEvent(nullptr);
    toolkit_.onInvalidate(nullptr);
    toolkit_.setClipboard(nullptr);
}

void WindowPainter::paint(const shell::Frame& f) {
    if (f.kind == shell::FrameKind::rebuild) toolkit_.rebuild();
    toolkit_.frame(f.size, f.scale);
    const ui::DisplayList& list = toolkit_.displayList();
    // A damaged frame is drawn again even when the list and size are unchanged.
    bool same = !f.damaged && f.pixelWidth == shownWidth_ && f.pixelHeight == shownHeight_ &&
                list == shown_;
    if (same) {
        native_.keepShownImage();
        ++kept_;
    } else {
        // Made on the first frame that has to be drawn, and again after the native window had it
        // dropped. A failure is final, so it is tried and logged only once.
        if (!renderer_ && !rendererFailed_) {
            auto r = GlRenderer::create(atlas_, images_);
            if (r) {
                renderer_ = std::move(*r);
            } else {
                // Without shaders the window shows its background only.
                rendererFailed_ = true;
                std::fprintf(stderr, "tolva: %s\n", r.error().message.c_str());
            }
        }
        if (renderer_) {
            // A caret blink or a typed character redraws only what changed.
            std::optional<std::vector<ui::Rect>> damage;
            if (!f.damaged && f.pixelWidth == shownWidth_ && f.pixelHeight == shownHeight_)
                damage = ui::damageRectsBetween(shown_, list);
            draw(list, f, damage);
        } else {
            ui::Color bg = toolkit_.theme().background;
            glClearColor(bg.r / 255.f, bg.g / 255.f, bg.b / 255.f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Set only after drawing, since the damage above is worked out against the previous list.
        shown_ = list;
        shownWidth_ = f.pixelWidth;
        shownHeight_ = f.pixelHeight;
        ++drawn_;
    }
    askForFrames();
    followToolkit();
}

void WindowPainter::publishAccess() {
    shell::AccessBridge* bridge = native_.application().accessBridge();
    if (!bridge || !bridge->active()) return;
    // The tree and the window change only with a layout (or a reader that
    // came, which asks every window for one).
    const std::uint64_t generation = bridge->generation();
    // Counters are compared first, which spares building and comparing trees on frames without a
    // new layout. A new generation gets past both this test and the one below, so it is published
    // even if the tree is equal.
    if (toolkit_.layoutCount() == publishedLayout_ && generation == publishedGeneration_) return;
    publishedLayout_ = toolkit_.layoutCount();
    const shell::WindowBounds b = native_.bounds();
    const ui::Size dips = native_.contentSize();
    // Pixels per toolkit unit, for example 1600 / 800 = 2; a window without width gets 1 instead
    // of a division by zero.
    shell::AccessWindow w{native_.title(), b.x, b.y, dips.w > 0 ? float(b.width) / dips.w : 1.f,
                          native_.hasFocus()};
    const ui::AccessTree& tree = toolkit_.accessibility();
    if (generation == publishedGeneration_ && published_ && *published_ == tree &&
        w == publishedWindow_)
        return;
    publishedGeneration_ = generation;
    // This copy is shared with the bridge and kept for the next comparison.
    published_ = std::make_shared<const ui::AccessTree>(tree);
    publishedWindow_ = w;
    bridge->publish(native_.id(), std::move(w), published_);
}

// GL objects belong to a context, so this window's is made current before the renderer is
// destroyed; if that fails, the renderer has to be told first.
void WindowPainter::dropRenderer() {
    // Another window's frame may have left the context current elsewhere,
    // or a closed window none at all.
    if (renderer_ && !native_.makeCurrent()) renderer_->abandon();
    renderer_.reset();
}

// Needs a renderer. No damage value means everything is drawn.
void WindowPainter::draw(const ui::DisplayList& list, const shell::Frame& f,
                         const std::optional<std::vector<ui::Rect>>& damage) {
    ui::Color bg = toolkit_.theme().background;
    // Without a kept back buffer the damage is reduced to one bounding rectangle, or to the whole
    // window.
    if (!native_.keepsBackBuffer()) {
        ui::Rect all{0, 0, float(f.pixelWidth), float(f.pixelHeight)};
        renderer_->drawDamaged(list, f.pixelWidth, f.pixelHeight, bg,
                               damage ? ui::boundsOf(*damage) : all);
    } else if (damage) {
        // The back buffer holds the frame shown: only the damage is drawn
        // into it and copied to the window.
        renderer_->redraw(list, f.pixelWidth, f.pixelHeight, bg, *damage);
        native_.presentOnly(*damage);
    } else {
        renderer_->draw(list, f.pixelWidth, f.pixelHeight, bg);
    }
}

void WindowPainter::askForFrames() {
    // A rebuild is asked for in preference to a repaint; a wake-up time is passed on in either
    // case.
    if (toolkit_.needsBuild()) {
        native_.requestRebuild();
    } else if (toolkit_.needsFrame()) {
        native_.requestRepaint();
    }
    if (auto at = toolkit_.wakeAt()) native_.requestFrameAt(*at, shell::FrameKind::repaint);
}

void WindowPainter::followToolkit() {
    // The cursor is set on the application, so a window without the pointer leaves it alone.
    if (toolkit_.pointerInside())
        native_.application().setCursor(shell::cursorFor(toolkit_.cursor()));
    bool typing = toolkit_.wantsTextInput();
    if (typing != textInput_) {
        native_.setTextInput(typing);
        textInput_ = typing;
        // Forgets the old caret, so that its place is sent again when typing resumes, even at the
        // same spot.
        caret_.reset();
    }
    if (!typing) return;
    ui::Rect caret = toolkit_.textInputRect();
    if (caret_ != caret) {
        native_.setTextInputRect(caret);
        caret_ = caret;
    }
}

}  // namespace tolva::platform::gfx
