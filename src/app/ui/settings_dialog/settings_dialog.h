#pragma once

#include <memory>
#include <string>

#include "app/messages.h"
#include "app/ui/settings_dialog/env.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_view.h"
#include "platform/text/text_system.h"

// The settings dialog: a modal dialog inside one window through which the
// user edits the shared settings on five pages (General, Editor, Appearance,
// Fonts, Shortcuts). Every control writes its setting at once and saves;
// closing changes nothing. UI thread.
//
//   opening, the frame, page routing ..... settings_dialog.cpp
//   the shared controls .................. controls.cpp
//   the pages ............................ general_page.cpp, appearance_page.cpp,
//                                          fonts_page.cpp, editor_page.cpp
namespace tolva::app {

// What the shortcuts page, built elsewhere, adds to the dialog: its bar
// under the title band and its body. Unset: nothing.
struct ShortcutsPage {
    std::function<ui::El(const DialogEnv&, ui::Context&)> bar;
    std::function<ui::El(const DialogEnv&, ui::Context&)> body;
};

// Fills the window's `settingsView` slot with the dialog of `a` over its
// state `prefs`, drawn with the scheme `view` uses and icons from `icons`
// (whose store the window's painter draws from); `text` is the platform whose
// font list an opening warms. The command `show_settings` opens the dialog:
// the window's `SettingsOps::showSettings` calls `showSettings(prefs)`.
void installSettingsDialog(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                           window::WindowView& view, window::IconCache& icons,
                           platform::text::TextSystem& text, std::shared_ptr<SettingsPrefs> prefs,
                           ShortcutsPage shortcuts = {});

// Opens the dialog of the window whose state is `p` on the page last shown
// (General the first time) and asks the platform for the installed families
// on a task that drops the answer, so that the Fonts page finds the
// platform's list ready.
void showSettings(SettingsPrefs& p);

// The title of `page`: Fonts, Editor, Shortcuts, Appearance, else General.
std::string pageTitle(const Messages& m, std::string_view page);

// The dialog's size in a window of `window`: min(720, W − 32) × min(500, H − 32).
ui::Size dialogSize(ui::Size window);

}  // namespace tolva::app
