#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/program/startup/package_init.h"
#include "app/services/commands/window_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "app/ui/settings_dialog/settings_dialog.h"
#include "app/ui/window/window_view.h"
#include "platform/ui/harness.h"
#include "platform/ui/widgets/test_helpers.h"

// A window of the real model with the settings dialog installed, in a
// headless harness over a data folder of its own, counting the saves (each
// repaints the window) and the windows' reloads.
namespace tolva::app::testing {

namespace ui = platform::ui;

// The font setters' road: the three size keys read and written by name.
class FontSettings : public app::fake::SettingsMap {
public:
    explicit FontSettings(std::weak_ptr<Tolva> t) : t_(std::move(t)) {}
    SettingValue setting(std::string_view name) const override {
        auto t = t_.lock();
        if (!t) return {};
        if (float* f = field(*t->set, name)) return double(*f);
        return {};
    }
    void changeSetting(std::string_view name, SettingValue v) override {
        auto t = t_.lock();
        if (!t || std::holds_alternative<bool>(v) || std::holds_alternative<std::string>(v)) return;
        changeSettings(*t, [&](Settings& s) {
            if (float* f = field(s, name)) *f = float(numberOf(v));
        });
    }

private:
    static float* field(Settings& s, std::string_view name) {
        if (name == "ui_font_size") return &s.UIFontSize;
        if (name == "font_size") return &s.FontSize;
        if (name == "terminal_font_size") return &s.TerminalFontSize;
        return nullptr;
    }
    std::weak_ptr<Tolva> t_;
};

struct DialogFixture {
    struct Package {
        Package() { initPackage(); }
    } package;
    std::string dir;
    std::shared_ptr<Services> services = std::make_shared<Services>();
    int saves = 0;
    std::vector<std::string> reloads;
    std::shared_ptr<Tolva> t;
    std::shared_ptr<App> a;
    window::ImageStore store;
    window::IconCache icons{store};
    std::unique_ptr<window::WindowView> view;
    std::unique_ptr<ui::Harness> h;
    // Each window's dialog state, as the program keeps it with its parts.
    std::map<const App*, std::shared_ptr<SettingsPrefs>> dialogs;

    explicit DialogFixture(Settings s = {}, ui::Size size = {1200, 800}, bool withDir = true) {
        if (withDir) {
            std::string tmpl =
                (std::filesystem::temp_directory_path() / "tolva-dialog-XXXXXX").string();
            if (mkdtemp(tmpl.data())) dir = tmpl;
        }
        auto& slots = services->settings;
        slots.repaint = [this](App&) { ++saves; };
        slots.reloadChanged = [this](App& w) {
            reloads.push_back(std::to_string(w.groups.size()));
        };
        slots.setLocale = [](Tolva&, const std::string&) {};
        slots.refreshMenu = [](Tolva&) {};
        t = newTolva(dir, std::move(s), ModelSlots{}, services);
        a = window(size);
    }
    ~DialogFixture() {
        dropHarness();
        view.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // A further window of the same application, shown in the harness.
    std::shared_ptr<App> window(ui::Size size) {
        auto w = t->newWindow();
        w->win = std::make_shared<NativeWindow>();
        app::fake::Ops ops;
        ops.settings = std::make_shared<FontSettings>(t);
        ops.install(*w);
        dropHarness();
        view = std::make_unique<window::WindowView>(w);
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return view->build(c); }, size);
        view->attach(h->window());
        installSettingsDialog(view->core().slots, w, *view, icons, h->textSystem(),
                              prefsRecord(*w));
        h->frame();
        return w;
    }

    // The harness goes with its text system: the font-list tasks asking it
    // finish first, and no window asks it again.
    void dropHarness() {
        for (const auto& [w, p] : dialogs) {
            if (p->warming.valid()) p->warming.wait();
            p->text = nullptr;
        }
        h.reset();
    }

    // The dialog state of window `w`, made on first use.
    const std::shared_ptr<SettingsPrefs>& prefsRecord(const App& w) {
        std::shared_ptr<SettingsPrefs>& p = dialogs[&w];
        if (!p) p = std::make_shared<SettingsPrefs>();
        return p;
    }
    SettingsPrefs& prefsOf(const App& w) { return *prefsRecord(w); }
    SettingsPrefs& prefs() { return prefsOf(*a); }
    void open(std::string page = {}) {
        showSettings(prefs());
        if (!page.empty()) prefs().page = std::move(page);
        redraw();
    }
    void redraw() {
        h->window().rebuild();
        h->frame();
    }
    // The written file, empty when none.
    std::string file() const {
        std::ifstream in(settingsPath(dir));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Scrolls the page until `k` is inside its scroll view.
    void reveal(ui::Key k) {
        const ui::Rect page = h->rect(ui::Key("settings scroll") / prefs().page);
        for (int i = 0; i < 60; ++i) {
            const ui::Rect r = h->rect(k);
            if (r.y >= page.y && r.bottom() <= page.bottom()) return;
            h->wheel(ui::centerOf(page), {0, r.y < page.y ? -40.f : 40.f});
            if (h->rect(k) == r) return;  // outside the page, or at its end
        }
    }
    // Opens the select keyed `k` and picks option `i`.
    void choose(ui::Key k, std::size_t i) {
        reveal(k);
        h->click(k);
        auto items = ui::widgets::inOrder(h->findByRole(ui::Role::MenuItem));
        ASSERT_LT(i, items.size());
        h->click(ui::centerOf(items[i]->rect));
    }
    void clickLabel(std::string_view label) {
        ui::Node* n = h->findByLabel(label);
        ASSERT_NE(n, nullptr) << label;
        reveal(n->key);
        n = h->findByLabel(label);
        h->click(ui::centerOf(n->rect));
    }
    // The value of the accessible node labelled `label`.
    std::string accessValue(std::string_view label) {
        const auto* n = h->accessibility().findByLabel(label);
        return n ? n->value : "<none>";
    }
    // The accessible value of the control keyed `k`.
    std::string valueOf(ui::Key k) {
        const ui::Node* n = h->find(k);
        return n && n->access ? std::string(n->access->value) : "<none>";
    }
};

}  // namespace tolva::app::testing
