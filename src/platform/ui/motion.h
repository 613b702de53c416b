#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text/layout.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"
#include "platform/ui/theme.h"

namespace tolva::platform::ui::detail {

// 0 … 1 eased out (fast start, soft landing).
float easeOut(float t);

// Colours mixed in premultiplied alpha, so a fade from transparent keeps the
// hue of the visible end.
Color mixColors(Color a, Color b, float t);

// One animated value.
template <class T>
struct Tween {
    T from{};
    T to{};
    Time start{};
};

// The animation state of one element, kept with its keyed state.
struct MotionState {
    Transition transition;
    Time duration{};
    bool started = false;  // the tweens hold a value

    Tween<Color> background;
    Tween<Color> border[4];
    Tween<Color> text;
    Tween<float> opacity;

    // Laid-out box (without its translation) relative to the parent's
    // content origin, so moving or scrolling the parent does not animate it.
    Tween<Rect> box;
    std::uint64_t parentId = 0;
    Point parentOrigin;

    bool entering = false;
    Time enterStart{};

    // The text shown, and the one fading out after a change.
    text::LayoutRef shown;
    text::LayoutRef previous;
    Color previousColor;
    Time contentStart{};

    // What the element drew in the last display list, replayed while it
    // leaves.
    std::size_t opsBegin = 0, opsEnd = 0;
    bool painted = false;
    Rect paintedRect;  // as drawn, window coordinates
    bool exiting = false;
    Time exitStart{};
    std::uint64_t ghostParent = 0;
    bool ghostOverlay = false;
    DisplayList ghost;
};

// The content origin of a parent: its box, less its scroll offset.
Point contentOrigin(const Node* parent);

// Points the state's tweens at the element's new values, from whatever is
// on screen now. `fresh`: the element was not built in the last frame.
void retarget(MotionState& m, const Node* n, const Theme& theme, Time now, bool instant, bool fresh,
              bool mayEnter);

// The element as painted at a time.
struct AnimatedLook {
    Rect rect;          // the box to draw (window coordinates, translation included)
    Point shift;        // how far its content moves from where it was laid out
    bool clip = false;  // the box is smaller than laid out: content is cut to it
    float opacity = 1;
    Color background;
    Color border[4];
    Color text;
    float fadeIn = 1;  // the current text's share in a cross-fade; 1 without one
};

// `rect`: the laid-out box; `running` is set when anything still moves.
AnimatedLook lookAt(MotionState& m, const Node* n, Rect rect, Color text, Time now, bool& running);

// Begins the exit: copies the element's drawing out of the last list.
void startExit(MotionState& m, const DisplayList& last, Time now);

// Draws a leaving element into `out`; false once its exit has ended.
bool paintExit(MotionState& m, DisplayList& out, Time now, float scale);

}  // namespace tolva::platform::ui::detail
