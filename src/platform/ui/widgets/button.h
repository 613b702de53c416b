#pragma once

#include <string_view>
#include <utility>

#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

struct ButtonOptions {
    std::string_view label = {};  // accessible label; a text button's own text by default
    std::string_view tooltip = {};
    bool disabled = false;
    bool primary = false;      // filled with the accent
    bool destructive = false;  // filled with the danger colour
    bool keepFocus = false;    // a press leaves the keyboard focus where it is
};

// A bare button: focusable, clicked by the pointer or by Enter or Space while
// focused, with no look of its own; the caller styles it (its pointer state
// is `Context::pointer(key)`). A disabled one takes no clicks.
El bareButton(Context& c, Key key, El content, ActionFn onClick, const ButtonOptions& o = {});

// A push button in the theme's look holding `content`, or a text.
El button(Context& c, Key key, El content, ActionFn onClick, const ButtonOptions& o = {});
El button(Context& c, Key key, std::string_view text, ActionFn onClick,
          const ButtonOptions& o = {});

// A push button that stays down while `checked`; a click flips it.
El toggleButton(Context& c, Key key, std::string_view text, bool& checked,
                const ButtonOptions& o = {});

// The same taking any callable.
template <class F>
requires(!std::is_same_v<std::decay_t<F>, ActionFn>) El
    bareButton(Context& c, Key key, El content, F&& f, const ButtonOptions& o = {}) {
    return bareButton(c, key, content, ActionFn::make(c.arena(), std::forward<F>(f)), o);
}
template <class F>
requires(!std::is_same_v<std::decay_t<F>, ActionFn>) El
    button(Context& c, Key key, El content, F&& f, const ButtonOptions& o = {}) {
    return button(c, key, content, ActionFn::make(c.arena(), std::forward<F>(f)), o);
}
template <class F>
requires(!std::is_same_v<std::decay_t<F>, ActionFn>) El
    button(Context& c, Key key, std::string_view text, F&& f, const ButtonOptions& o = {}) {
    return button(c, key, text, ActionFn::make(c.arena(), std::forward<F>(f)), o);
}

}  // namespace tolva::platform::ui::widgets
