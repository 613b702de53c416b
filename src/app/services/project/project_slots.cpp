/*
 * Implements the default slots for writing, trashing and opening, and looks up the host and error
 * box in the window's own services, so two windows can have different ones.
 */
#include "app/services/project/project_slots.h"

#include "app/services/opening/open.h"
#include "app/services/slots/services.h"
#include "platform/shell/trash.h"
#include "platform/sys/atomic_write.h"

namespace tolva::app::project {

Result<void> detail::writeFile(const std::string& path, std::string_view bytes) {
    return platform::sys::writeFileAtomic(path, bytes);
}

Result<void> detail::moveToTrash(const std::string& path) {
    // The slot reports only success or an error, so the value of a successful move is dropped.
    auto trashed = platform::shell::moveToTrash(path);
    if (!trashed) return std::unexpected(trashed.error());
    return {};
}

void detail::open(App& a, const std::vector<std::string>& paths) {
    app::open(a, paths);
}

std::shared_ptr<ProjectHost> hostOf(const App& a) {
    // Null comes from an unset slot or from the slot itself.
    const auto& host = a.services().project.host;
    return host ? host(a) : nullptr;
}

void showError(App& a, std::string title, std::string detail) {
    if (const auto& show = a.services().project.showError)
        show(a, std::move(title), std::move(detail));
}

}  // namespace tolva::app::project
