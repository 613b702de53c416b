// The Shortcuts page: one warm frame (build, layout, paint) of all 215 rows
// in Chinese, and of the shared-keys view, beside the same rows built from
// names formatted beforehand; and one formatted name from the message
// catalog's compiled cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/settings/settings.h"
#include "app/model/theme/choice.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/ui/settings_dialog/prefs.h"
#include "app/ui/shortcuts/catalogue.h"
#include "app/ui/shortcuts/page.h"
#include "platform/ui/harness.h"

namespace {

namespace ui = tolva::platform::ui;
using namespace tolva::app;

enum Body { List, Shared, Preformatted };

void BM_ShortcutsPageFrame(benchmark::State& state) {
    initPackage();
    fake::Workspace ws;
    Tolva& t = *ws.w->tolva.lock();
    // Ten shared keys for the shared-keys view.
    for (int i = 0; i < 10; ++i)
        t.set->Keys.push_back(
            {"select_by_index " + std::to_string(i % 8), {"ctrl+alt+" + std::to_string(i % 5)}});
    keysChanged(t);
    const auto body = Body(state.range(0));
    // The page reads its state from the dialog record it is given.
    SettingsPrefs p;
    p.conflicts = body == Shared;
    const Messages zh("zh-Hans");
    std::vector<std::pair<std::string, std::string>> names;
    for (const ShortcutGroup& g : shortcutGroups())
        for (const Shortcut& s : g.items)
            names.emplace_back(s.id, s.name(zh));
    const theme::Scheme& scheme = theme::schemeFor({"dark", "", ""}, false);
    tolva::app::window::ImageStore store;
    tolva::app::window::IconCache icons(store);
    ui::Harness h(
        [&](ui::Context& c) {
            const DialogEnv e{.app = *ws.w,
                              .tolva = t,
                              .prefs = p,
                              .scheme = scheme,
                              .ch = theme::chrome(scheme),
                              .m = Messages(c.locale()),
                              .fs = c.theme().fontSize,
                              .icons = icons,
                              .scale = c.scale()};
            if (body != Preformatted) return ui::column().fillWidth().child(shortcutsPage(e, c));
            ui::El col = ui::column().fillWidth();
            for (const auto& [id, name] : names)
                col.child(shortcutRow(e, c, id, name, ""));
            return col;
        },
        {720, 20000});
    h.window().setLocale("zh-Hans");
    for (int i = 0; i < 3; ++i) {
        h.window().rebuild();
        h.frame();
    }
    for (auto _ : state) {
        h.window().rebuild();
        h.frame();
    }
}
BENCHMARK(BM_ShortcutsPageFrame)
    ->ArgName("list0_shared1_preformatted2")
    ->Arg(List)
    ->Arg(Shared)
    ->Arg(Preformatted)
    ->Unit(benchmark::kMillisecond);

void BM_ShortcutFamilyName(benchmark::State& state) {
    initPackage();
    const Messages zh("zh-Hans");
    const ShortcutName n = shortcutNamed("select_by_index 3");
    for (auto _ : state)
        benchmark::DoNotOptimize(n.name(zh));
}
BENCHMARK(BM_ShortcutFamilyName);

}  // namespace
