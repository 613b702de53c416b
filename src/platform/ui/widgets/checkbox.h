#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

struct CheckboxOptions {
    std::string_view text = {};   // shown beside the box; none by default
    std::string_view label = {};  // accessible label; the text by default
    std::string_view tooltip = {};
    bool disabled = false;
};

// A 14 × 14 box, filled with the accent and marked while `checked`, with an
// optional text beside it. It owns no state: a click, or Enter or Space while
// focused, calls `onToggle`, and the caller decides what checked means next
// frame. A click leaves the keyboard focus where it is; a disabled box takes
// no clicks.
El checkbox(Context& c, Key key, bool checked, ActionFn onToggle, const CheckboxOptions& o = {});

template <class F>
requires(!std::is_same_v<std::decay_t<F>, ActionFn>) El
    checkbox(Context& c, Key key, bool checked, F&& f, const CheckboxOptions& o = {}) {
    return checkbox(c, key, checked, ActionFn::make(c.arena(), std::forward<F>(f)), o);
}

}  // namespace tolva::platform::ui::widgets
