/*
 * Holds one table of hooks for the whole process, through which project code reaches file writes,
 * the trash, file opening, the window's host and the error box. `realHooks` sets the first three;
 * the host and the error box are tested before each call.
 */
#include "app/services/project/project_hooks.h"

#include "app/services/opening/open.h"
#include "platform/shell/trash.h"
#include "platform/sys/atomic_write.h"

namespace tolva::app::project {

namespace {

ProjectHooks realHooks() {
    ProjectHooks h;
    h.writeFile = [](const std::string& path, std::string_view bytes) {
        return platform::sys::writeFileAtomic(path, bytes);
    };
    h.moveToTrash = [](const std::string& path) -> Result<void> {
        auto trashed = platform::shell::moveToTrash(path);
        if (!trashed) return std::unexpected(trashed.error());
        return {};
    };
    h.open = [](App& a, const std::vector<std::string>& paths) { app::open(a, paths); };
    return h;
}

}  // namespace

ProjectHooks& projectHooks() {
    // Built on the first call. Callers get a mutable reference, so a replaced hook stays replaced.
    static ProjectHooks hooks = realHooks();
    return hooks;
}

std::shared_ptr<ProjectHost> hostOf(const App& a) {
    const auto& host = projectHooks().host;
    return host ? host(a) : nullptr;
}

void showError(App& a, std::string title, std::string detail) {
    if (const auto& show = projectHooks().showError) show(a, std::move(title), std::move(detail));
}

}  // namespace tolva::app::project
