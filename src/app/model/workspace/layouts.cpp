/*
 * Holds the table of pane layouts and reshapes a window's panes to fit one. setLayout, newPane and
 * closePane keep the number of groups equal to the columns times the rows of the chosen layout,
 * and mergeTabs carries the tabs of a pane that goes away into one that stays.
 */
#include <algorithm>
#include <array>

#include "app/messages.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/window.h"

namespace tolva::app {

std::span<const Layout> layouts() {
    static const std::array<Layout, 7> table{{
        {"Single", &Messages::LayoutSingle, 1, 1},
        {"Columns: 2", &Messages::LayoutColumns2, 2, 1},
        {"Columns: 3", &Messages::LayoutColumns3, 3, 1},
        {"Columns: 4", &Messages::LayoutColumns4, 4, 1},
        {"Grid: 4", &Messages::LayoutGrid4, 2, 2},
        {"Rows: 2", &Messages::LayoutRows2, 1, 2},
        {"Rows: 3", &Messages::LayoutRows3, 1, 3},
    }};
    return table;
}

const Layout& layoutOf(int cols, int rows) {
    for (const auto& l : layouts()) {
        if (l.cols == cols && l.rows == rows) return l;
    }
    return layouts().front();
}

const Layout* layoutNamed(std::string_view name) {
    for (const auto& l : layouts()) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

void App::mergeTabs(Group& from, Group& into) {
    into.docs.insert(into.docs.end(), from.docs.begin(), from.docs.end());
    from.docs.clear();
    from.active = -1;
    if (into.active < 0 && !into.docs.empty()) into.active = 0;
}

void App::setLayout(const Layout& to) {
    auto was = current();
    size_t want = size_t(std::max(to.cols * to.rows, 1));
    // Panes fold from the end: going from four to two, the fourth joins the third and then the
    // third joins the second, which keeps the tabs in pane order.
    while (groups.size() > want) {
        auto last = groups.back();
        groups.pop_back();
        mergeTabs(*last, *groups.back());
        if (focused.group == last) focused = {};
    }
    while (groups.size() < want)
        groups.push_back(newGroup());
    focus = std::min(focus, int(groups.size()) - 1);
    layout = &to;
    if (was) {
        show(was);
    } else {
        focusGroup(std::min(int(want) - 1, focus));
    }
}

void App::newPane() {
    int c = layout->cols;
    int r = layout->rows;
    if (r == 1) {
        // Columns stop at four and rows at three, the largest in the table; beyond that layoutOf
        // would fall back to the single pane.
        if (c > 3) return;
        ++c;
    } else {
        if (c != 1 || r > 2) return;
        ++r;
    }
    setLayout(layoutOf(c, r));
    moveToGroup(int(groups.size()) - 1);
}

void App::closePane() {
    int c = layout->cols;
    int r = layout->rows;
    if (groups.size() <= 1 || (c > 1 && r > 1)) return;
    auto removed = groups[size_t(focus)];
    groups.erase(groups.begin() + focus);
    // For the first pane this is 0, which after the erase is the pane that followed it.
    int into = std::max(focus - 1, 0);
    mergeTabs(*removed, *groups[size_t(into)]);
    if (focused.group == removed) focused = {};
    // The groups already fit the smaller layout, so it is set directly; setLayout would remove
    // panes from the end, not the focused one.
    layout = r > 1 ? &layoutOf(c, r - 1) : &layoutOf(c - 1, r);
    focus = into;
    focusGroup(into);
}

}  // namespace tolva::app
