// A warm frame of the window view (build, layout and paint to a display
// list) with the side split and the menu bar: one group beside a 2 × 2 grid,
// each group showing a 1 MB Go document, with the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_count.h"
#include "app/commands/package_init.h"
#include "app/menu/menu.h"
#include "app/window/window_view.h"
#include "app/workspace/workspace_testing.h"
#include "go_source.h"
#include "platform/ui/harness.h"

namespace {

namespace ui = tolva::platform::ui;
using namespace tolva::app;

void BM_WindowViewFrame(benchmark::State& state) {
    initPackage();
    fake::Workspace ws;
    const bool grid = state.range(0) != 0;
    ws.w->setLayout(*layoutNamed(grid ? "Grid: 4" : "Single"));
    const std::string& text = tolva::bench::goSource(44000);  // about 1 MB
    for (int i = 0; i < static_cast<int>(ws.w->groups.size()); ++i) {
        ws.w->focusGroup(i);
        ws.open("/tmp/bench-window/file" + std::to_string(i) + ".go", text);
    }
    ws.w->side = SidePanel::files;
    window::WindowHooks hooks;
    hooks.sideBar = [](ui::Context&) { return ui::box().fillHeight(); };
    window::WindowView view(ws.w, std::move(hooks));
    installMenu(*ws.tolva);
    ui::Harness h([&](ui::Context& c) { return view.build(c); }, {1920, 1080});
    view.attach(h.window());
    for (int i = 0; i < 3; ++i) {
        h.window().rebuild();
        h.frame();
    }
    long allocations = 0;
    for (auto _ : state) {
        h.window().rebuild();
        tolva::bench::counting = true;
        tolva::bench::counted = 0;
        h.frame();
        tolva::bench::counting = false;
        allocations += tolva::bench::counted;
    }
    if (tolva::bench::kCountsAllocations)
        state.counters["allocs/frame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowViewFrame)->ArgName("grid")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
