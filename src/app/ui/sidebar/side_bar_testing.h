/*
 * Builds a window with its side bar in a harness, so that tests can act on it and read back what
 * was drawn. The fixture installs the operations, makes the view and its side bar, and only then
 * the harness, whose frames call the view's build. Tests change the model through p(), call
 * redraw() and look rows up by key or through items().
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program/startup/package_init.h"
#include "app/services/commands/window_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/project/project_testing.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/sidebar/side_bar_ops.h"
#include "app/ui/window/window_view.h"
#include "platform/ui/harness.h"

// A window of the real model with its side bar installed, over a temporary
// project, in a headless harness.
namespace tolva::app::sidebar::fake {

namespace ui = platform::ui;

// The side panels and the project's folders as the program wires them; the
// rest does nothing.
class PanelSideBar : public app::fake::SideBar {
public:
    // The adapter holds just a weak pointer, so making one for each call is enough.
    void showPanel(SidePanel p) override { SideBarPanels(window).showPanel(p); }
};

class HostProject : public app::fake::Project {
public:
    std::vector<std::string> folders() const override { return real().folders(); }
};

inline void installPanelOps(App& a) {
    app::fake::Ops ops;
    ops.sideBar = std::make_shared<PanelSideBar>();
    ops.project = std::make_shared<HostProject>();
    ops.install(a);
}

// A base class, so that initPackage runs before the fixture's first member is constructed.
struct Package {
    Package() { initPackage(); }
};

// Members are destroyed from the last up: the harness goes before the view its callback builds,
// and the side bar before the view it refers to. The callbacks capture `this`, so a fixture must
// stay where it was made.
struct SideBarFixture : Package {
    app::fake::Workspace ws;
    project::fake::RecordingSlots slots{*ws.services};
    project::fake::TempDir dir;
    std::vector<std::vector<std::string>> opened;
    std::unique_ptr<window::WindowView> view;
    std::shared_ptr<SideBar> bar;
    std::unique_ptr<ui::Harness> h;

    explicit SideBarFixture(ui::Size size = {900, 600}, SideBarSlots sideBarSlots = {}) {
        installPanelOps(*ws.w);
        window::WindowSlots wh;
        wh.open = [this](App&, const std::vector<std::string>& paths) { opened.push_back(paths); };
        view = std::make_unique<window::WindowView>(ws.w, std::move(wh));
        bar = installSideBar(view->core().slots, ws.w, *view, std::move(sideBarSlots));
        wireSideBar(*ws.services);
        // Puts the panel toggles into the window's frames, where tests click them by key.
        view->core().slots.statusBar = [this](ui::Context& c) { return bar->panelButtons(c); };
        ws.w->side = SidePanel::files;
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return view->build(c); }, size);
        view->attach(h->window());
    }
    project::Project& p() { return slots.host(*ws.w).proj; }
    // Tests write to the model directly, so the rebuild has to be requested by hand.
    void redraw() {
        h->window().rebuild();
        h->frame();
    }
    // The root's index leads, so a path found under two project folders has two keys.
    ui::Key rowKey(int root, const std::string& path) { return ui::Key(root) / ui::Key(path); }
    ui::Rect row(const std::string& path, int root = 0) { return h->rect(rowKey(root, path)); }
    static ui::Point centre(ui::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    // The labels of the tree items built, top to bottom.
    std::vector<std::string> items() {
        std::vector<std::pair<float, std::string>> rows;
        for (const ui::Node* n : h->findByRole(ui::Role::TreeItem))
            rows.emplace_back(n->rect.y, n->access->label);
        // Sorts by height in the window, since the search need not return nodes from top to
        // bottom.
        std::ranges::sort(rows);
        std::vector<std::string> out;
        for (auto& [y, label] : rows)
            out.push_back(std::move(label));
        return out;
    }
};

}  // namespace tolva::app::sidebar::fake
