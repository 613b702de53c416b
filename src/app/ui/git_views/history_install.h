#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/model/workspace/window.h"
#include "app/services/git/history.h"
#include "app/services/slots/git_view_slots.h"
#include "app/ui/git_views/blaming.h"
#include "app/ui/git_views/changes_panel.h"
#include "editor/edit/commands.h"

// A window's git views: its history and the History tab, its comparison
// tabs and its documents' blame. One `GitViews` per window, made by
// `installGitViews`, which fills the window's slots; the window's
// operations forward their comparison, history and blame group to it
// (`gitViewsOf`). UI thread.
namespace tolva::app::window {
struct BarsSlots;
struct WindowSlots;
class WindowView;
}  // namespace tolva::app::window

namespace tolva::app::git {

// A new change-gutter base of `d` is on its way: its blame in every window
// is out of date.
void staleBlames(const Tolva& t, const Doc& d);

class GitViews {
public:
    // `clipboard` reads the system clipboard's text.
    GitViews(const std::shared_ptr<App>& a, std::function<std::string()> clipboard);
    GitViews(const GitViews&) = delete;
    GitViews& operator=(const GitViews&) = delete;

    // --- history ---
    std::shared_ptr<History> history() const { return hist_; }
    // The History tab: read first when the history belongs to another root
    // or is stale.
    platform::ui::El historyView(platform::ui::Context& c, const ChangesEnv& env);
    // The repository was read again: read now while the History tab shows,
    // else when it is next shown.
    void repositoryChanged(bool historyShown);
    // Shows the history of the file at `path` (absolute) in the History tab;
    // nothing for a path outside the window's repository.
    void fileHistory(std::string_view path);
    bool tracked(std::string_view path) const;

    // --- comparisons (on a plain text tab) ---
    void showCompare(Doc& d);
    void compareClipboard(Doc& d);
    void showUnsavedChanges(Doc& d);
    // Runs `c` on the focused side of the comparison tab `d`.
    void diffRun(Doc& d, editor::Command c);

    // --- blame ---
    // Whether the focused group's active document is blameable.
    bool blameable() const;
    // Flips the blame gutter of that document.
    void toggleBlame();
    // Keeps the blame of `d` current and runs its inline note (per frame).
    void syncBlame(platform::ui::Context& c, Doc& d);
    platform::ui::El withBlame(platform::ui::Context& c, Doc& d, platform::ui::El editor);
    // The blame state of `d`; none until it needs one.
    std::shared_ptr<Blaming> blamingOf(const Doc& d) const;
    // Marks the blame of `d` out of date (its diff base is being re-read).
    void staleBlame(const Doc& d);

private:
    std::shared_ptr<App> app() const { return app_.lock(); }
    std::shared_ptr<Blaming>& blaming(Doc& d);
    void openCommit(const std::string& root, const Commit& commit, const std::string& at);

    struct Entry {
        std::weak_ptr<Doc> doc;
        std::shared_ptr<Blaming> blame;
    };

    std::weak_ptr<App> app_;
    std::function<std::string()> clipboard_;
    std::shared_ptr<History> hist_ = std::make_shared<History>();
    std::unordered_map<const Doc*, Entry> blames_;
};

// The git views of `a`; none when none were installed.
GitViews* gitViewsOf(const App& a);

// The History tab's content for the git panel (the panel's History slot).
platform::ui::El historyView(platform::ui::Context& c, App& a, const ChangesEnv& env);

// Gives the window `view` of `a` its git views, the window's part: fills the
// window's diffView, syncBlame and withBlame slots and the bars' diffCounts
// and diffLayoutButton (call before `installBars`).
std::shared_ptr<GitViews> installGitViews(window::WindowSlots& slots, window::BarsSlots& bars,
                                          const std::shared_ptr<App>& a, window::WindowView& view,
                                          std::function<std::string()> clipboard);

// Points saving's `diskChanged` at the comparisons of every window that show
// the saved file: start-up binds it once.
void wireGitViews(Services& services);

}  // namespace tolva::app::git
