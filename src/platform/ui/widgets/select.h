#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/widgets/text_input.h"
#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

struct SelectOptions {
    std::string_view label = {};  // accessible label
    float width = 160;
    bool disabled = false;
};

// A select showing `shown`; a click (or Enter or Space) opens its options as
// a menu with the shown one marked, Up and Down step through them while it
// is focused; a choice calls `onChange` with the option's index.
El select(Context& c, Key key, std::span<const std::string> options, std::string_view shown,
          std::function<void(std::size_t)> onChange, const SelectOptions& o = {});

struct ComboOptions {
    std::string_view placeholder = {};
    std::string_view label = {};
    float width = 200;
    bool grow = false;
};

// A text field whose typing filters a drop-down of `options` (those holding
// the typed text, ignoring ASCII case). Down and Up move through it, Enter or
// a click takes the highlighted option into `value`, Escape closes it; any
// other text is accepted as typed.
TextInputResult comboBox(Context& c, Key key, std::string& value,
                         std::span<const std::string> options, const ComboOptions& o = {});

// The options holding `typed`, ignoring ASCII case, in their order.
std::vector<std::size_t> filterOptions(std::span<const std::string> options,
                                       std::string_view typed);

}  // namespace tolva::platform::ui::widgets
