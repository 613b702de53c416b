#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/element.h"
#include "platform/ui/theme.h"

namespace tolva::editor {

// The sizes the editor's bars and popups are drawn in, from the interface
// theme: `s` its spacing unit (4 when it gives none), `R` its corner radius,
// `F` its font size.
struct BarUnits {
    float s = 4;
    float R = 0;
    float F = 0;
};

BarUnits barUnits(const platform::ui::Theme& t);

// The drop shadow of a bar or popup floating over the text: black at `alpha`,
// `down` pixels below with `blur` pixels of blur.
platform::ui::Shadow barShadow(float down, float blur, std::uint8_t alpha);

// `name` scoped in the key of `owner` (the editor's element or an anchor in
// it), so that two editors in one window keep their bars' state apart.
platform::ui::Key scopedKey(platform::ui::El owner, std::string_view name);

}  // namespace tolva::editor
