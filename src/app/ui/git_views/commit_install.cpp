/*
 * Connects a window's commit tabs to the program. One shared environment holds the callbacks and
 * pictures a tab needs; the slot's closure owns it and passes it to the tab builder on each call.
 */
#include "app/ui/git_views/commit_install.h"

#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/branch_host.h"
#include "app/services/settings/settings_ops.h"
#include "app/ui/git_views/commit_tab.h"
#include "platform/shell/shell_services.h"

namespace tolva::app::git {

void installCommitViews(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                        window::WindowView& view, std::shared_ptr<Avatars> avatars,
                        CommitIconFn icon) {
    auto env = std::make_shared<CommitTabEnv>();
    env->avatars = std::move(avatars);
    // The closures hold the program weakly, so a stored slot does not keep it alive, and a
    // callback that comes too late does nothing.
    const std::weak_ptr<App> weak = a;
    env->icon = std::move(icon);
    env->saveUnified = [weak](bool unified) {
        if (auto a = weak.lock(); a && a->ops)
            a->ops->settings->changeSetting("diff_unified", unified);
    };
    env->notify = [weak](std::string_view text) {
        if (auto a = weak.lock(); a && a->ops) a->ops->shell->notify(text);
    };
    env->openUrl = [weak](std::string_view url) {
        // The link is opened even when the program is gone; only reporting a failure needs it.
        auto opened = platform::shell::openUrl(url);
        if (auto a = weak.lock(); a && a->ops && !opened)
            a->ops->shell->notifyError(opened.error().message);
    };
    slots.commitTab = [env, weak, v = &view](platform::ui::Context& c, int,
                                             const std::shared_ptr<Doc>& d) {
        auto a = weak.lock();
        if (!a || !d) return platform::ui::El();
        // Copied on each build so that a changed scheme reaches the tab.
        env->scheme = v->scheme;
        env->host = a->ops->git;
        return commitTab(c, *a, *d, *env);
    };
}

}  // namespace tolva::app::git
