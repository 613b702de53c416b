/*
 * Passes git requests on to the views of one window, which is held weakly and looked up again on
 * each call. If the window is gone, or has no git views where they are needed, questions answer
 * false and actions do nothing. Links need only the window, so they bypass the views.
 */
#include "app/ui/git_views/view_ops.h"

#include "app/ui/git_views/history_install.h"
#include "app/ui/git_views/permalink_window.h"

namespace tolva::app::git {

// The lock ends with this call, so the pointer is borrowed: callers use it at once and never store
// it.
GitViews* WindowGitViews::views() const {
    auto a = window_.lock();
    return a ? gitViewsOf(*a) : nullptr;
}

bool WindowGitViews::tracked(std::string_view path) const {
    GitViews* v = views();
    return v && v->tracked(path);
}

bool WindowGitViews::blameable() const {
    GitViews* v = views();
    return v && v->blameable();
}

bool WindowGitViews::linkable() const {
    auto a = window_.lock();
    return a && currentLinkable(*a);
}

void WindowGitViews::fileHistory(std::string_view path) {
    if (GitViews* v = views()) v->fileHistory(path);
}

void WindowGitViews::toggleBlame() {
    if (GitViews* v = views()) v->toggleBlame();
}

void WindowGitViews::permalink(Doc& d, bool open) {
    // Without git:: the name would find this member function instead of the free one.
    if (auto a = window_.lock()) git::permalink(*a, d, open);
}

void WindowGitViews::showCompare(Doc& d) {
    if (GitViews* v = views()) v->showCompare(d);
}

void WindowGitViews::compareClipboard(Doc& d) {
    if (GitViews* v = views()) v->compareClipboard(d);
}

void WindowGitViews::showUnsavedChanges(Doc& d) {
    if (GitViews* v = views()) v->showUnsavedChanges(d);
}

void WindowGitViews::diffRun(Doc& d, editor::Command c) {
    if (GitViews* v = views()) v->diffRun(d, c);
}

}  // namespace tolva::app::git
