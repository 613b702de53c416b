/*
 * Keeps a window's git marks up to date and hands them to the side bar. `installMarks` creates the
 * shared `GitMarks` and the slots that read from it; `readMarks` fills it from a background read
 * whose result is stored by a continuation sent through the host's poster. The `reading` and
 * `again` flags make requests that overlap a read collapse into one.
 */
#include "app/ui/git_views/marks_window.h"

#include "app/model/workspace/window_parts.h"
#include "app/services/project/project_slots.h"
#include "app/ui/git_views/git_tint.h"
#include "platform/shell/background.h"

namespace tolva::app::git {

std::shared_ptr<GitMarks> marksOf(const App& a) {
    return a.parts->marks;
}

void installMarks(const std::shared_ptr<App>& a, window::WindowView& view,
                  sidebar::SideBarSlots& slots) {
    auto marks = std::make_shared<GitMarks>();
    if (a) a->parts->marks = marks;
    slots.mark = [marks](std::string_view path) { return marks->mark(path); };
    // Holds `view` by reference, so the view must outlive the slot. The scheme is looked up on
    // each call, and without one the colour is a default `Color`.
    slots.tint = [&view, tints = std::make_shared<GitTints>()](GitMark mark) {
        return view.scheme ? tints->of(*view.scheme, mark) : theme::Color{};
    };
    slots.markFolders = [marks] { return marks->folders; };
}

void readMarks(App& a) {
    const std::shared_ptr<GitMarks> marks = marksOf(a);
    if (!marks) return;
    const auto host = project::hostOf(a);
    if (!host || a.side != SidePanel::files) {
        marks->folders.clear();
        return;
    }
    // Set before the check for a running read, so the tree sees the new folders at once even when
    // their marks come later.
    marks->folders = host->project().folders;
    if (marks->reading) {
        marks->again = true;
        return;
    }
    marks->reading = true;
    platform::shell::background(host->poster(),
                                [folders = marks->folders, weakMarks = std::weak_ptr(marks),
                                 weakApp = a.weak_from_this()]() -> platform::shell::Continuation {
                                    // The capture runs `readGitBases` on the background thread;
                                    // only the returned lambda touches `marks`. Weak pointers let
                                    // the window close during a read.
                                    return [bases = readGitBases(folders), weakMarks,
                                            weakApp]() mutable {
                                        const auto marks = weakMarks.lock();
                                        if (!marks) return;
                                        marks->setBases(std::move(bases));
                                        // Cleared before `readMarks` is called again, which would
                                        // otherwise just set `again` and start nothing.
                                        marks->reading = false;
                                        if (!marks->again) return;
                                        marks->again = false;
                                        if (const auto a = weakApp.lock()) readMarks(*a);
                                    };
                                });
}

}  // namespace tolva::app::git
