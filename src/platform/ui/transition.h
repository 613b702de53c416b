#pragma once

#include "platform/ui/geometry.h"

namespace tolva::platform::ui {

// How an element comes in when it is first built, or goes away once it is no
// longer built: it starts from (or ends at) these values and moves to (or
// from) its laid-out look. An element without a key leaves by its path.
struct Motion {
    float opacity = 1;            // 0: fades in from, or out to, transparent
    Point offset;                 // slides in from, or out to, this offset
    bool collapseWidth = false;   // grows from, or shrinks to, zero width
    bool collapseHeight = false;  // the same for the height

    bool any() const {
        return opacity < 1 || offset.x != 0 || offset.y != 0 || collapseWidth || collapseHeight;
    }

    // Chained: Motion::fade().collapsedWidth().
    static constexpr Motion fade() {
        Motion m;
        m.opacity = 0;
        return m;
    }
    constexpr Motion slid(float dx, float dy) const {
        Motion m = *this;
        m.offset = {dx, dy};
        return m;
    }
    constexpr Motion collapsedWidth() const {
        Motion m = *this;
        m.collapseWidth = true;
        return m;
    }
    constexpr Motion collapsedHeight() const {
        Motion m = *this;
        m.collapseHeight = true;
        return m;
    }
};

// What an element animates when a frame gives it another value than the
// last. Values move from what was on screen to the new ones over the
// duration, easing out; an instant frame sets them at once.
struct Transition {
    bool look = true;      // background, border colours, text colour, opacity
    bool layout = false;   // position and size within its parent
    bool content = false;  // a text's characters, cross-faded
    int durationMs = 0;    // 0: the theme's
    Motion enter;
    Motion exit;

    // Chained: Transition().withLayout().entering(Motion::fade()).
    constexpr Transition withLook(bool on = true) const {
        Transition t = *this;
        t.look = on;
        return t;
    }
    constexpr Transition withLayout(bool on = true) const {
        Transition t = *this;
        t.layout = on;
        return t;
    }
    constexpr Transition withContent(bool on = true) const {
        Transition t = *this;
        t.content = on;
        return t;
    }
    constexpr Transition lasting(int ms) const {
        Transition t = *this;
        t.durationMs = ms;
        return t;
    }
    constexpr Transition entering(Motion m) const {
        Transition t = *this;
        t.enter = m;
        return t;
    }
    constexpr Transition leaving(Motion m) const {
        Transition t = *this;
        t.exit = m;
        return t;
    }
};

}  // namespace tolva::platform::ui
