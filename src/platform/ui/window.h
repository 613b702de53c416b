#pragma once

// A window's toolkit. Sections, and where each is implemented:
//   Handle, PointerInfo, Entry, FrameShortcut      plain records; filled in window.cpp, input.cpp
//   Context: what the builder gets                 window.cpp; `state` at the end of this header
//   Window
//     frame, build, finish, layoutAll, paint       window.cpp (layout in layout.cpp, painting
//                                                  in paint.cpp, motion in motion.cpp)
//     dispatch and the route* / hover / focus      input.cpp
//     accessibility, buildAccess                   access.cpp
//     selectedText and the selection helpers       window_selection.cpp

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/clock.h"
#include "platform/text/text_system.h"
#include "platform/ui/access.h"
#include "platform/ui/arena.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"
#include "platform/ui/event.h"
#include "platform/ui/invalidator.h"
#include "platform/ui/key.h"
#include "platform/ui/motion.h"
#include "platform/ui/text_selection.h"
#include "platform/ui/theme.h"

namespace tolva::platform::ui {

class Window;
namespace detail {
struct Building;
struct ListView;
}  // namespace detail

// A caller-owned handle bound to an element each frame (El::handle). It
// answers for the last frame it was bound in and carries requests to the next.
// It must stay alive through every frame it is bound in.
class Handle {
public:
    bool focused() const { return focused_; }
    bool focusWithin() const { return focusWithin_; }
    // Laid-out bounds in window coordinates; empty before the first layout.
    Rect bounds() const { return bounds_; }
    // Keyboard focus moves to the element when it is next built; with
    // `selectAll` a text input selects all its text.
    void giveFocus(bool selectAll = false) {
        wantFocus_ = true;
        selectAll_ = selectAll;
    }
    // The element's scroll containers scroll it into view (nearest edges)
    // when it is next laid out.
    void scrollIntoView() { wantReveal_ = true; }

private:
    friend class Window;
    bool focused_ = false;
    bool focusWithin_ = false;
    Rect bounds_;
    bool wantFocus_ = false;
    bool selectAll_ = false;
    bool wantReveal_ = false;
};

// Pointer state of a keyed element, as of the events since the last build.
struct PointerInfo {
    bool hovered = false;  // the pointer is over it or one of its children
    bool pressed = false;  // a button went down on it and is still held
    Button button = buttons::Primary;
    int clicks = 0;         // click count of the press
    bool dragging = false;  // pressed and moved past the drag threshold
    bool released = false;  // a press on it ended since the last build
    Point window;           // pointer position, window coordinates
    Point local;            // the same relative to the element's last bounds
    Point pressAt;          // where the press began, window coordinates
};

// The toolkit's per-element state, kept between frames.
struct Entry {
    std::uint64_t builtFrame = 0;
    Node* node = nullptr;  // in the current tree
    Rect rect;
    Point scroll;
    Size viewport;
    Size content;
    float pendingSplit = kUnset;
    bool autoFocusPrev = false;
    bool selectAll = false;
    std::uint64_t releasedAfter = 0;  // frame after which a press on it ended
    Size builtFor;                    // its size as its builder saw it (rebuildOnResize)
    bool fresh = true;
    std::unique_ptr<detail::MotionState> motion;  // of an element with a transition
};

// A frame's registered shortcut; its action lives in the frame's arena.
struct FrameShortcut {
    Mods mods = 0;
    KeyCode key = 0;
    ActionFn action;
    bool global = false;  // fires behind a modal overlay too
};

// What a window's builder gets each frame.
class Context {
public:
    explicit Context(Window& w) : w_(w) {}

    Time now() const;
    float scale() const;
    Size size() const;
    const Theme& theme() const;
    // The interface locale ("en" unless the host set another).
    const std::string& locale() const;
    text::TextSystem& textSystem() const;
    Arena& arena() const;
    Clipboard& clipboard() const;
    // The window's rebuild and repaint requests, for services and background
    // jobs that outlive the build (see Invalidator).
    Invalidator invalidator() const;

    // Registered for this frame only; matched exactly (modifiers and key, the
    // logical code or the physical one when the logical is 0) against every
    // key press before the focused element sees it, in registration order.
    // `ahead` ones (an overlay's) are tried before all others. While a modal
    // overlay is shown only `ahead` ones fire: those of the popups, which
    // close on a press outside them.
    template <class F>
    void shortcut(Mods mods, KeyCode key, F&& action, bool ahead = false) {
        addShortcut(mods, key, ActionFn::make(arena(), std::forward<F>(action)), ahead, false);
    }
    // The same, firing behind a modal overlay too (the window's global keys).
    template <class F>
    void globalShortcut(Mods mods, KeyCode key, F&& action) {
        addShortcut(mods, key, ActionFn::make(arena(), std::forward<F>(action)), false, true);
    }

    // Alt was pressed and released with nothing else between since the last
    // build (a menu bar opens on it); never while a modal overlay shows.
    bool altTapped() const;

    bool keyHeld(KeyCode k) const;
    std::span<const KeyCode> keysHeld() const;
    Mods modsHeld() const;

    bool windowFocused() const;
    bool anyFocus() const;
    bool hasFocus(Key k) const;
    bool focusWithin(Key k) const;
    // Last laid-out bounds of a keyed element; empty when it was not built.
    Rect boundsOf(Key k) const;
    PointerInfo pointer(Key k) const;
    // The payload being dragged, while a drag source's press has moved past
    // the drag threshold.
    std::optional<Payload> dragging() const;

    // Takes (and clears) the "select all" that came with a focus request.
    bool takeSelectAll(Key k);

    // State kept by key across frames; dropped after a frame that neither
    // built an element with the key nor asked for its state.
    template <class T>
    T& state(Key k);

    void requestFrame();
    void requestFrameAt(Time t);
    void rebuild();
    // This frame is drawn without transitions.
    void instantFrame();
    bool instant() const;

private:
    void addShortcut(Mods mods, KeyCode key, ActionFn action, bool ahead, bool global);

    Window& w_;
};

// How long the toolkit's steps of one frame took: the builds and layouts
// since the frame before (a rebuild ahead of an event counts toward the next
// frame), then its paint. Build and layout are 0 in a frame that only
// painted again.
struct FrameTimes {
    std::chrono::microseconds build{0};
    std::chrono::microseconds layout{0};
    std::chrono::microseconds paint{0};
};

// One window's toolkit: the builder, keyed state, focus, input routing,
// layout, paint and the accessibility tree. UI thread only.
class Window {
public:
    using Builder = std::move_only_function<El(Context&)>;

    Window(Builder build, const Clock& clock, text::TextSystem& text);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setTheme(Theme t);
    const Theme& theme() const { return theme_; }
    // The interface locale builders format their texts in; the next frame
    // builds anew when it changes.
    void setLocale(std::string locale);
    const std::string& locale() const { return locale_; }
    // The clipboard widgets copy to and paste from; none: the window's own.
    // It must outlive the window.
    void setClipboard(Clipboard* c) { clipboard_ = c; }
    Clipboard& clipboard() { return clipboard_ ? *clipboard_ : ownClipboard_; }

    // Draws a frame of the given size: builds and lays out anew when asked for
    // or when the size or scale changed, else repaints the last tree.
    void frame(Size size, float scale = 1);
    void rebuild() { wantBuild_ = true; }
    // The next frame paints again; or it comes at `t` at the latest.
    void requestFrame() { wantFrame_ = true; }
    void requestFrameAt(Time t);
    // Work that can wait for a later frame (measuring ahead of the view)
    // gets this much of each frame in all, counted on the system clock from
    // the frame's start: what it takes is timed on that clock, and a window
    // of four editors then spends no longer on it than a window of one.
    static constexpr Time kSpareWork = std::chrono::milliseconds(4);
    // What is left of it now.
    Time spare() const;
    bool needsBuild() const { return wantBuild_ || invalidation_->rebuildPending(); }
    // Another frame is wanted now, or at `wakeAt`.
    bool needsFrame() const { return wantBuild_ || wantFrame_ || invalidation_->pending(); }
    std::optional<Time> wakeAt() const { return wakeAt_; }
    Invalidator invalidator() const { return Invalidator(invalidation_); }
    // The host's wake-up for invalidators' requests, run on their threads
    // (see detail::InvalidationTarget::setWake).
    void onInvalidate(std::function<void(bool rebuild)> wake) {
        invalidation_->setWake(std::move(wake));
    }

    // Routes one event. When an earlier event (or anything else) asked for a
    // rebuild, the tree is first built and laid out anew from the model as it
    // is now (not painted), so no event reaches handlers of a tree the model
    // has moved past. Returns whether some element, shortcut or scroll view
    // took it.
    bool dispatch(const Event& e);

    const DisplayList& displayList() const { return list_; }
    // Built on first request after each layout.
    const AccessTree& accessibility();
    // Layouts done so far: the accessibility tree may differ once it moved.
    std::uint64_t layoutCount() const { return layouts_; }
    Node* root() const { return root_; }
    // The element of a key in the current tree.
    Node* find(Key k) const;
    std::span<Node* const> overlays() const { return overlays_; }
    std::uint64_t frameNumber() const { return frameNo_; }
    // Of the last frame drawn.
    const FrameTimes& frameTimes() const { return times_; }
    std::uint64_t focusedId() const { return focused_; }
    Node* focusedNode() const;
    // The innermost node under the pointer, as of the last event.
    Node* hoveredNode() const { return hovered_; }
    // The laid-out box of a keyed element of the current tree; empty when
    // the element is not in it.
    Rect boundsOf(Key k) const;
    bool pointerInside() const { return pointerIn_; }
    Cursor cursor() const;
    bool wantsTextInput() const;
    bool inputMethodEnabled() const;
    // Where the input method's candidate window goes, window coordinates.
    Rect textInputRect() const;
    bool windowFocused() const { return windowFocused_; }
    // The focus ring shows: the last input that moved or used the focus was
    // a key, not a press.
    bool focusVisible() const { return focusVisible_; }
    // The topmost modal overlay shown; none: input goes everywhere.
    Node* modalOverlay() const { return modal_; }
    Time now() const { return now_; }
    // The text selected with the pointer in a selectable element, its texts
    // one per line; empty without a selection. While there is one it takes
    // Ctrl+C, Ctrl+Insert and the "copy" action before anything else; a press
    // outside its element ends it.
    std::string selectedText();
    std::size_t stateCount() const { return entries_.size() + slots_.size(); }

private:
    friend class Context;
    friend struct detail::Building;
    friend struct detail::ListView;

    struct Slot {
        std::uint64_t touched = 0;
        const std::type_info* type = nullptr;
        std::unique_ptr<void, void (*)(void*)> value{nullptr, [](void*) {}};
    };
    struct Press {
        std::uint64_t id = 0;
        Node* node = nullptr;
        Button button = 0;
        int clicks = 0;
        Point at;
        Point pos;
        bool dragging = false;
        bool cancelled = false;
        bool divider = false;
        float grab = 0;          // pointer distance from the divider start
        bool selecting = false;  // selecting text in a selectable element
    };
    struct TextSelection {
        std::uint64_t region = 0;  // the selectable element
        detail::TextPos anchor, focus;
        detail::TextPos wordFrom, wordTo;  // the word a double-click chose
    };

    void refresh();
    bool sizesChangedUnderBuilders() const;
    void build();
    void buildTooltip();
    void adopt(Node* n, Node* parent, std::uint32_t index);
    void walk(Node* top);
    void recordLayout();
    void finish();
    void resolveFocus();
    void layoutAll();
    void revealRequested();
    void paint();
    void dropUnseen();
    void animate();
    void endExits();
    Node* newNode(Kind k);

    void setFocus(Node* n);
    void updateFocusChain();
    void orderOverlays();
    void findModal();
    // Input may reach it: no modal overlay is shown, or it lies in the top
    // one or an overlay above that.
    bool inScope(const Node* n) const;
    void collectTabStops(Node* top);
    bool moveFocusByTab(bool back);
    bool updateHover(Point p);
    Node* hitTest(Point p, bool* divider = nullptr) const;
    bool routeKeyLike(const Event& e, bool withShortcuts);
    bool routePointerDown(const PointerDown& d, const Event& e);
    bool routePointerMove(const PointerMove& m, const Event& e);
    bool routePointerUp(const PointerUp& u, const Event& e);
    bool routeWheel(const Wheel& w, const Event& e);
    bool routeDrop(const FileDrop& f, const Event& e);
    void buildAccess();
    void observe(Node* from, const Event& e);
    Node* overlayOf(Node* n) const;
    void dragDivider(Point p);
    // The drop target under `p` for the payload dragged, told of entering,
    // moving and leaving; with `ending`, the one there is left.
    void trackDragOver(Point p, bool ending);
    Entry* entryFor(std::uint64_t id) const;
    Node* selectableAt(Node* hit) const;
    bool paintedTextTakes(Node* hit, const Event& e);
    bool startSelection(Node* region, const PointerDown& d);
    void extendSelection(Point p);
    void coverSelection();
    bool copySelection();

    Builder builder_;
    const Clock& clock_;
    text::TextSystem& text_;
    Theme theme_;
    std::string locale_ = "en";
    Clipboard* clipboard_ = nullptr;
    MemoryClipboard ownClipboard_;
    Context ctx_;
    Arena arena_;
    DisplayList list_;
    Painter painter_;
    std::shared_ptr<detail::InvalidationTarget> invalidation_ =
        std::make_shared<detail::InvalidationTarget>();
    int routing_ = 0;  // dispatches under way (a handler may dispatch)
    text::TextStyle shapeStyle_;
    AccessTree access_;
    bool accessBuilt_ = false;
    std::uint64_t layouts_ = 0;

    Node* root_ = nullptr;
    std::vector<Node*> overlays_;
    std::vector<Node*> created_;  // overlays in creation order
    std::uint32_t seq_ = 0;
    std::uint64_t frameNo_ = 0;
    Time now_{};
    Size size_;
    float scale_ = 1;
    bool wantBuild_ = true;
    bool wantFrame_ = false;
    bool instant_ = false;
    std::optional<Time> wakeAt_;
    Time spareUntil_{};  // on the system clock

    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<std::uint64_t, Slot> slots_;
    std::vector<FrameShortcut> shortcuts_;
    std::size_t aheadCount_ = 0;

    std::uint64_t focused_ = 0;
    std::vector<std::uint64_t> focusChain_;
    bool focusVisible_ = false;
    bool altArmed_ = false;  // Alt went down alone and nothing followed yet
    bool keyTaken_ = false;  // the last key press was consumed: its text is not typed
    bool altTapped_ = false;
    Node* modal_ = nullptr;
    std::vector<Node*> tabStops_;
    std::ptrdiff_t tabAt_ = -1;  // collecting: tab stops before the focused element
    std::vector<std::uint64_t> hoverChain_;
    Node* hovered_ = nullptr;
    Point pointerPos_;
    bool pointerIn_ = false;
    Press press_;
    std::vector<KeyCode> held_;
    Mods mods_ = 0;
    bool windowFocused_ = true;
    Cursor dividerCursor_ = Cursor::Inherit;
    std::string dragType_;  // the dragged payload's type, kept past its frame
    std::uint64_t dragValue_ = 0;
    std::uint64_t dragOver_ = 0;  // the drop target the dragged payload is over
    std::string tip_;             // tooltip of the element under the pointer
    Time restAt_{};               // when the pointer came to it
    bool tipShown_ = false;
    std::vector<Node*> entryNodes_;
    std::vector<Node*> motionNodes_;      // built with a transition
    std::vector<std::uint64_t> exiting_;  // entries drawn while they leave
    std::vector<detail::MotionState*> exitStates_;
    TextSelection selection_;
    std::vector<Node*> regionTexts_;
    std::vector<detail::SelectedText> selected_;
    std::vector<Node*> behaviorNodes_;
    std::vector<Node*> resizeNodes_;  // built with rebuildOnResize
    bool repeating_ = false;          // building a frame's second pass
    FrameTimes times_;                // of the last frame
    FrameTimes pending_;              // builds and layouts since it
    std::vector<Node*> stack_;
    std::vector<Node*> pendingOverlays_;
    std::vector<Node*> route_;
    std::vector<std::uint64_t> scratchIds_;
};

template <class T>
T& Context::state(Key k) {
    auto& slot = w_.slots_[k.hash()];
    slot.touched = w_.frameNo_;
    if (!slot.value || slot.type != &typeid(T)) {
        slot.value = std::unique_ptr<void, void (*)(void*)>(
            new T(), [](void* p) { delete static_cast<T*>(p); });
        slot.type = &typeid(T);
    }
    return *static_cast<T*>(slot.value.get());
}

}  // namespace tolva::platform::ui
