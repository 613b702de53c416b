/*
 * Gives the dialog's pages icons tinted and scaled for their window, font sizes with a floor, and
 * one route for settings changes, called directly or through a weak pointer.
 */
#include "app/ui/settings_dialog/env.h"

#include <algorithm>

#include "app/services/settings/lifecycle.h"

namespace tolva::app {
namespace {

platform::gfx::SvgColors colorsOf(ui::Color c) {
    return {.current = {c.r, c.g, c.b, c.a}, .classFills = {}};
}

}  // namespace

ui::El DialogEnv::icon(std::string_view svg, float size, ui::Color color) const {
    return icons.element(svg, size, scale, colorsOf(color));
}

std::uint64_t DialogEnv::iconId(std::string_view svg, float size, ui::Color color) const {
    return icons.icon(svg, size, scale, colorsOf(color));
}

void DialogEnv::change(FunctionRef<void(Settings&)> mutate) const {
    changeSettings(tolva, mutate);
}

float DialogEnv::size(float d) const {
    // With `fs` at 13, a `d` of -2 gives 11, while -6 would give 7 and is raised to 8.
    return std::max(fs + d, 8.f);
}

void changeLater(const std::weak_ptr<Tolva>& tolva, FunctionRef<void(Settings&)> mutate) {
    if (auto t = tolva.lock()) changeSettings(*t, mutate);
}

}  // namespace tolva::app
