#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/model/theme/scheme.h"
#include "app/services/git/git_host.h"
#include "app/ui/git_views/changes_panel.h"
#include "app/ui/git_views/commit_style.h"
#include "app/ui/git_views/commit_view.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

// A commit view's tab as drawn each frame: the bar (fold all, layout,
// totals), then one list of rows: the message header, per file a header
// and its lines, unchanged runs as gaps that expand on a click. UI thread.
namespace tolva::app {
struct App;
struct Doc;
struct Settings;
}  // namespace tolva::app

namespace tolva::app::git {

namespace ui = platform::ui;

// What the tab needs of its window; the window's install fills it.
struct CommitTabEnv {
    const theme::Scheme* scheme = nullptr;  // this frame's
    // The bars' buttons take the chrome and accent from here.
    ChangesEnv bar;
    // Hunk actions of worktree views run through it; none draws none.
    std::shared_ptr<GitHost> host;
    // The program's author pictures; none draws a plain box.
    std::shared_ptr<Avatars> avatars;
    // Writes the layout buttons' choice into `diff_unified` and saves the
    // settings.
    std::function<void(bool unified)> saveUnified = [](bool) {};
    std::function<void(std::string_view text)> notify = [](std::string_view) {};
    std::function<void(std::string_view url)> openUrl = [](std::string_view) {};
    // A file's icon at a size; an icon without a colour of its own takes
    // `tint`. Unset: the panel's outline.
    std::function<ui::El(std::string_view path, float size, ui::Color tint)> icon;
};

// The content of the commit tab `d` of `a`.
ui::El commitTab(ui::Context& c, App& a, Doc& d, CommitTabEnv& env);

// The added and deleted totals, "+n" and "−n" in the scheme's inserted and
// deleted token colours.
ui::El counts(ui::Context& c, const theme::Scheme& scheme, int64_t added, int64_t deleted);

// The "YYYY-MM-DD HH:MM" of `when` (seconds since 1970) in local time.
std::string commitTime(int64_t when);

}  // namespace tolva::app::git
