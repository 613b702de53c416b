/*
 * Remembers, in UI state kept under the menu's own key, the hash of the element the menu was last
 * opened for. Opening writes it and the query reads it.
 */
#include "app/ui/menu/menu_target.h"

#include <cstdint>
#include <utility>

#include "platform/ui/window.h"

namespace tolva::app {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

std::uint64_t& targetOf(ui::Context& c, ui::Key menu) {
    return c.state<std::uint64_t>(menu / "for");
}

}  // namespace

void openMenuFor(ui::Context& c, ui::Key menu, ui::Key target, ui::Point at,
                 widgets::MenuBuilder build) {
    targetOf(c, menu) = target.hash();
    widgets::openMenu(c, menu, at, std::move(build));
}

bool menuOpenFor(ui::Context& c, ui::Key menu, ui::Key target) {
    const std::uint64_t shown = targetOf(c, menu);
    // A closed menu answers false whatever hash it still holds.
    return widgets::menuOpen(c, menu) && shown == target.hash();
}

}  // namespace tolva::app
