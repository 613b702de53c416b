#include "app/services/commands/window_ops.h"
#include "app/ui/panel/goto_panel.h"
#include "app/ui/panel/pickers.h"
#include "app/ui/panel/prompts.h"

namespace tolva::app {

void WindowOps::openPanel(git::Panel panel) {
    if (auto a = window.lock()) panel::openGitPanel(*a, std::move(panel));
}

void WindowOps::showGoto(std::string_view query) {
    if (auto a = window.lock()) panel::showGoto(*a, query);
}

void WindowOps::showCommandPalette() {
    if (auto a = window.lock()) panel::showCommandPalette(*a);
}

void WindowOps::showSchemes() {
    if (auto a = window.lock()) panel::showSchemes(*a);
}

void WindowOps::showSyntaxes() {
    if (auto a = window.lock()) panel::showSyntaxes(*a);
}

}  // namespace tolva::app
