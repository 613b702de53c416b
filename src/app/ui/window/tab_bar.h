#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "app/ui/window/bars.h"
#include "app/ui/window/tab_strips.h"

// Every group's tab bar: one tab per document in its order, the overflow
// controls when they do not fit, the new-tab button and a filler. The bar
// keeps its geometry in the window's strip of the group (`TabStrip`: `bar`,
// `tabW`, `scroll`) for later frames and for tab dragging. UI thread.
namespace tolva::app::window {

// A tab is 200 pixels wide and shrinks to 92; the overflow rule counts 92 a
// tab, the new-tab button takes 28 and the three overflow buttons 74.
inline constexpr float kTabWidth = 200;
inline constexpr float kTabSlot = 92;
inline constexpr float kNewTabRoom = 28;
inline constexpr float kOverflowRoom = 74;

// The tab row's room for tabs of a bar `barW` wide; whether `count` tabs
// overflow it.
bool tabsOverflow(float barW, std::size_t count);

// Keeps the active tab's slot of `g` in view of its strip `s`, `w` wide (once
// the strip has a width), and the scroll offset within range; returns the
// largest offset, 0 or below when everything fits.
float scrollTabs(ui::Context& c, Group& g, TabStrip& s, float w, TabDrag* drag);

// The stops of the strip's edge fade at scroll `s`, largest scroll `m` and
// visible width `w`: none (count 0) when nothing is hidden.
struct TabMask {
    std::size_t count = 0;
    std::array<ui::MaskStop, 4> stops{};
};
TabMask tabEdgeMask(float s, float m, float w);

// The directory the switcher shows beside a document's name: the folder
// part of its project-relative path; empty without a path or for ".".
std::string tabDirLabel(App& a, const Doc& d, const BarsSlots& env);

// The tab's icon (14 pixels square) in colour `color`.
ui::El tabIcon(ui::Context& c, Doc& d, ui::Color color, const BarsSlots& env);

// The tab's name, then its folder label dimmed; the name keeps priority.
ui::El tabTitle(ui::Context& c, Doc& d, std::string_view label, ui::Color color);

// The bar of group `g`, at `index` of the window's groups.
ui::El tabBar(ui::Context& c, WindowView& view, const BarsSlots& env, Group& g, int index);

}  // namespace tolva::app::window
