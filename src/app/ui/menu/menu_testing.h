#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program/startup/package_init.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/menu.h"
#include "platform/msgfmt/registry.h"

// A menu bar under test: a services record whose menu slots queue posted
// updates and record the commands they run.
namespace tolva::app::fake {

struct MenuRecorder {
    struct Ran {
        const App* window;
        std::string id;
        bool operator==(const Ran&) const = default;
    };
    std::vector<std::pair<std::weak_ptr<App>, std::function<void(App&)>>> posted;
    std::vector<Ran> ran;
    int reopened = 0;
    bool recording = false, chord = false;
    // The record the fixture's applications are made with.
    std::shared_ptr<Services> services = std::make_shared<Services>();

    // `realRun` leaves the command table's `run` in place.
    explicit MenuRecorder(bool realRun = false) {
        initPackage();
        MenuSlots& h = services->menu;
        h.post = [this](App& a, std::function<void(App&)> action) {
            posted.emplace_back(a.weak_from_this(), std::move(action));
        };
        if (!realRun)
            h.run = [this](App& a, std::string_view id) { ran.push_back({&a, std::string(id)}); };
        h.reopen = [this](Tolva& t) {
            ++reopened;
            t.newWindow();
        };
        h.recording = [this](const App&) { return recording; };
        h.chordPending = [this](const App&) { return chord; };
    }
    ~MenuRecorder() { platform::msgfmt::setLocaleHook(nullptr); }
    MenuRecorder(const MenuRecorder&) = delete;
    MenuRecorder& operator=(const MenuRecorder&) = delete;

    // Runs what was posted, in order, to windows still open.
    void drain() {
        auto queue = std::move(posted);
        posted.clear();
        for (auto& [window, action] : queue)
            if (auto a = window.lock()) action(*a);
    }
};

}  // namespace tolva::app::fake
