/*
 * Locks the weak window reference for the length of each call and forwards to the namespace
 * function of the same name. The `panel::` qualifier is needed: unqualified, the name would find
 * the member itself.
 */
#include "app/ui/panel/picker_ops.h"

#include "app/ui/panel/goto_panel.h"
#include "app/ui/panel/pickers.h"
#include "app/ui/panel/workspaces.h"

namespace tolva::app::panel {

void QuickPanelPickers::showGoto(std::string_view query) {
    if (auto a = window_.lock()) panel::showGoto(*a, query);
}

void QuickPanelPickers::showCommandPalette() {
    if (auto a = window_.lock()) panel::showCommandPalette(*a);
}

void QuickPanelPickers::showSchemes() {
    if (auto a = window_.lock()) panel::showSchemes(*a);
}

void QuickPanelPickers::showSyntaxes() {
    if (auto a = window_.lock()) panel::showSyntaxes(*a);
}

void QuickPanelPickers::showWorkspaces() {
    if (auto a = window_.lock()) panel::showWorkspaces(*a);
}

}  // namespace tolva::app::panel
