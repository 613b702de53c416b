/*
 * Lays out a window's groups as a grid of split panes, with rows outside and columns inside each
 * row, and puts a tab bar above the content in each group's cell. The split fractions live in the
 * window's model and are reset when their number no longer fits the layout. The rows share one
 * list of column fractions, so the columns line up.
 */
#include <algorithm>

#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/services/opening/open.h"
#include "app/ui/window/element_keys.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::window {
namespace {

// Each fraction is a percentage of the space left over by the panes before it, and n fractions
// make n + 1 panes. With {33.3, 50} the first pane takes a third and the other two halve the rest.
ui::El splitAt(std::vector<float>& fractions, std::size_t i, ui::Axis axis, bool comfortable,
               FunctionRef<ui::El(int)> child) {
    if (i == fractions.size()) return child(static_cast<int>(i));
    ui::El first = child(static_cast<int>(i));
    ui::El rest = splitAt(fractions, i + 1, axis, comfortable, child);
    ui::El s =
        ui::split(axis, fractions[i], first, rest).grow().fillWidth().minHeight(0).minWidth(0);
    if (comfortable) s.splitGap(0);
    return s;
}

}  // namespace

// Fractions that already fit the count are kept. For 3 panes the new ones are 100 / 3 = 33.3 and
// 100 / 2 = 50, which gives equal thirds; one pane needs none.
void resetFractions(std::vector<float>& fractions, int count) {
    if (static_cast<int>(fractions.size()) + 1 == count) return;
    fractions.clear();
    for (int i = 0; i < count - 1; ++i)
        fractions.push_back(100.0f / static_cast<float>(count - i));
}

ui::El splits(std::vector<float>& fractions, bool vertical, bool comfortable,
              FunctionRef<ui::El(int)> child) {
    // The chain is as deep as the layout has panes, at most four.
    return splitAt(fractions, 0, vertical ? ui::Axis::Vertical : ui::Axis::Horizontal, comfortable,
                   child);
}

ui::El WindowView::groupsView(ui::Context& c) {
    App& a = *app_;
    const int columns = a.layout ? a.layout->cols : 1;
    const int rows = a.layout ? a.layout->rows : 1;
    resetFractions(a.cols, columns);
    resetFractions(a.rows, rows);
    const bool roomy = comfortable(a);
    ui::El area = ui::column().grow().fillWidth().minHeight(0).key("groups");
    if (roomy) area.padding(0, 3, 3, 3);
    auto row = [&](int r) {
        return splits(a.cols, false, roomy, [&](int col) {
            // Groups are numbered row by row: with 2 columns, row 1 and column 0 give group 2. A
            // cell without a group stays an empty box.
            const int index = r * columns + col;
            return index < static_cast<int>(a.groups.size()) ? groupView(c, index) : ui::box();
        });
    };
    return area.child(splits(a.rows, true, roomy, row));
}

ui::El WindowView::groupView(ui::Context& c, int index) {
    App& a = *app_;
    const std::shared_ptr<Group> g = a.groups[static_cast<std::size_t>(index)];
    const bool roomy = comfortable(a);
    ui::El col = ui::column().key(elementKey(key(*g))).grow().fillWidth().minWidth(0).minHeight(0);
    if (roomy) col.padding(0, 3, 3, 3);
    std::weak_ptr<App> weakApp = app_;
    std::weak_ptr<Group> weakGroup = g;
    WindowSlots* slots = &core_->slots;
    col.onFileDrop([weakApp, weakGroup, slots](std::span<const std::string> paths, ui::Point) {
        const auto a = weakApp.lock();
        const auto g = weakGroup.lock();
        if (!a || !g) return;
        // The position is looked up at the time of the drop, because it may have changed since
        // this frame was built; a group that has left the window ignores the drop.
        const int at = a->groupIndex(g.get());
        if (at < 0) return;
        a->focusGroup(at);
        const std::vector<std::string> list(paths.begin(), paths.end());
        slots->open ? slots->open(*a, list) : app::open(*a, list);
    });
    a.adopt(*g);
    if (slots->tabBar) col.child(slots->tabBar(c, *g, index));
    ui::El content = ui::column().grow().fillWidth().minHeight(0).background(scheme->bg);
    if (roomy) content.radius(8).clip();
    return col.child(content.child(groupContent(c, *g, index)));
}

}  // namespace tolva::app::window
