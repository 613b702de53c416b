/*
 * Passes notices on to the window while it exists; once the weak pointer has expired, the text is
 * dropped.
 */
#include "app/services/git/window_git_host.h"

#include "app/model/workspace/notices.h"

namespace tolva::app::git {

void WindowGitHost::notify(std::string_view text) {
    if (auto a = window_.lock()) window::notify(*a, text);
}

void WindowGitHost::notifyError(std::string_view text) {
    if (auto a = window_.lock()) window::notifyError(*a, text);
}

}  // namespace tolva::app::git
