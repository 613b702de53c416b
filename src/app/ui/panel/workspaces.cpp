/*
 * Fills the quick panel from a list of recent workspaces read once at opening; each query ranks
 * that same list into items that switch the window's project when picked.
 */
#include "app/ui/panel/workspaces.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/services/recent/recent.h"
#include "app/ui/panel/panel.h"

namespace tolva::app::panel {

void showWorkspaces(App& a) {
    const auto t = a.tolva.lock();
    if (!t) return;
    Panel p;
    // Held weakly, so the panel's callbacks do not keep the window alive.
    p.list = [weak = a.weak_from_this(),
              rows = std::make_shared<const std::vector<WorkspaceRow>>(workspaceRows(t->recent))](
                 std::string_view query) -> Rows {
        std::vector<Item> items;
        // Moving from these rows is fine: the shared list is const.
        for (WorkspaceRow& row : rankWorkspaces(*rows, query)) {
            Item item;
            item.label = std::move(row.label);
            item.detail = std::move(row.detail);
            item.pick = [weak, path = std::move(row.path)] {
                if (const auto w = weak.lock()) switchProject(*w, path);
            };
            items.push_back(std::move(item));
        }
        return items;
    };
    p.stale = true;
    openPanel(a, std::move(p));
}

}  // namespace tolva::app::panel
