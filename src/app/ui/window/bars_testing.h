#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/notices.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_view.h"
#include "platform/ui/harness.h"

// A window of the real model with its bars installed, in a headless harness,
// and notice timers on a manual clock.
namespace tolva::app::fake {

// Notice timers that run when the test moves their clock on; `on` gives a
// native window them.
struct ManualTimers {
    struct Pending {
        Clock::Duration due;
        std::function<void()> task;
    };
    Clock::Duration now{};
    std::vector<Pending> pending;

    ManualTimers() = default;
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    // A native window whose notices run on these timers; must not outlive them.
    std::shared_ptr<NativeWindow> on(std::shared_ptr<NativeWindow> native) {
        native->after = [this](Clock::Duration delay, std::function<void()> task) {
            pending.push_back({now + delay, std::move(task)});
        };
        return native;
    }

    void advance(Clock::Duration d) {
        now += d;
        std::vector<Pending> due;
        std::erase_if(pending, [&](Pending& p) {
            if (p.due > now) return false;
            due.push_back(std::move(p));
            return true;
        });
        for (Pending& p : due)
            p.task();
    }
};

// A text element's text and colour; empty for anything else.
inline std::string textOf(platform::ui::Node* n) {
    return n && n->text ? std::string(n->text->text) : std::string();
}
inline platform::ui::Color colorOf(platform::ui::Node* n) {
    return n && n->text ? n->text->color : platform::ui::Color{};
}

struct Bars {
    struct Package {
        Package() { initPackage(); }
    } package;
    Workspace ws;
    window::ImageStore images;
    window::IconCache icons{images};
    std::unique_ptr<window::WindowView> view;
    std::unique_ptr<platform::ui::Harness> h;

    explicit Bars(window::BarsSlots env = {}, platform::ui::Size size = {1200, 800}) {
        env.icons = &icons;
        ws.w->side = SidePanel::none;
        view = std::make_unique<window::WindowView>(ws.w);
        window::installBars(*view, std::move(env));
        h = std::make_unique<platform::ui::Harness>(
            [this](platform::ui::Context& c) { return view->build(c); }, size);
        view->attach(h->window());
        h->focusWindow(true);
        h->frame();
    }
    void redraw() {
        h->window().rebuild();
        h->frame();
    }
};

}  // namespace tolva::app::fake
