#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/ui/window/window_view.h"
#include "base/error.h"
#include "platform/shell/background.h"
#include "platform/ui/widgets/menu.h"

// The permalink commands of a window: copying or opening the link of the
// selected lines, with a notice that tells whether the page shows them.
namespace tolva::app::git {

// What a permalink does with its link and how it reports. The window's
// operations in the program; tests record them.
struct LinkActions {
    platform::shell::Poster poster;
    std::function<void(std::string_view url)> copy;
    std::function<Result<void>(std::string_view url)> open;
    std::function<void(std::string_view text)> notify;
    std::function<void(std::string_view text)> notifyError;
};

// The window's own: its clipboard, the desktop's browser, its notices.
LinkActions windowLinkActions(App& a);

// The 0-based first and last lines of the primary selection; a selection
// ending at the start of a later line leaves that line out.
std::pair<int64_t, int64_t> selectedLines(editor::State& st);

// A plain text tab with a path and a change-gutter base from git.
bool linkable(const Doc& d);
// Whether the active document of the focused group is linkable.
bool currentLinkable(App& a);

// Reads the link of the selected lines of `d` in the background (the
// selection and the unsaved state taken now), then copies it or, with
// `open`, opens it, and says whether the page will show what the user sees.
// Nothing for a document that is not linkable. UI thread.
void permalink(Doc& d, bool open, LinkActions actions);
// `permalink` with the window's actions.
void permalink(App& a, Doc& d, bool open);

// "Copy Permalink" and "Open on GitHub" for `d`, when it is linkable.
void permalinkMenu(platform::ui::widgets::Menu& m, App& a, Doc& d);

// Fills the window's permalink entries.
void installPermalinks(window::WindowSlots& slots, const std::shared_ptr<App>& a);

// Fills the tab menu's permalink entries: start-up binds them once.
void wirePermalinks(Services& services);

}  // namespace tolva::app::git
