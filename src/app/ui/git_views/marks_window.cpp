#include "app/ui/git_views/marks_window.h"

#include <map>

#include "app/services/project/project_hooks.h"
#include "app/ui/git_views/git_tint.h"
#include "platform/shell/background.h"

namespace tolva::app::git {

namespace {

std::map<const App*, std::weak_ptr<GitMarks>>& marksByWindow() {
    static std::map<const App*, std::weak_ptr<GitMarks>> marks;
    return marks;
}

}  // namespace

std::shared_ptr<GitMarks> marksOf(const App& a) {
    const auto it = marksByWindow().find(&a);
    return it == marksByWindow().end() ? nullptr : it->second.lock();
}

void installMarks(const std::shared_ptr<App>& a, window::WindowView& view,
                  sidebar::SideBarSeams& seams) {
    std::erase_if(marksByWindow(), [](const auto& entry) { return entry.second.expired(); });
    auto marks = std::make_shared<GitMarks>();
    marksByWindow()[a.get()] = marks;
    seams.mark = [marks](std::string_view path) { return marks->mark(path); };
    seams.tint = [&view](GitMark mark) {
        return view.scheme ? gitTint(*view.scheme, mark) : theme::Color{};
    };
    seams.markFolders = [marks] { return marks->folders; };
}

void readMarks(App& a) {
    const std::shared_ptr<GitMarks> marks = marksOf(a);
    if (!marks) return;
    const auto host = project::hostOf(a);
    if (!host || a.side != SidePanel::files) {
        marks->folders.clear();
        return;
    }
    marks->folders = host->project().folders;
    if (marks->reading) {
        marks->again = true;
        return;
    }
    marks->reading = true;
    platform::shell::background(host->poster(),
                                [folders = marks->folders, weakMarks = std::weak_ptr(marks),
                                 weakApp = a.weak_from_this()]() -> platform::shell::Continuation {
                                    return [bases = readGitBases(folders), weakMarks,
                                            weakApp]() mutable {
                                        const auto marks = weakMarks.lock();
                                        if (!marks) return;
                                        marks->setBases(std::move(bases));
                                        marks->reading = false;
                                        if (!marks->again) return;
                                        marks->again = false;
                                        if (const auto a = weakApp.lock()) readMarks(*a);
                                    };
                                });
}

}  // namespace tolva::app::git
