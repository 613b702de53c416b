// The window view's frame (build, layout and paint to a display list) with
// the side split and the menu bar: one group beside a 2 × 2 grid, each group
// showing a 1 MB Go document, with the heap allocations per frame. Warm, and
// while every editor still measures its wraps ahead of its view.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/ui/menu/menu.h"
#include "app/ui/window/window_view.h"
#include "base/alloc_testing.h"
#include "editor/editor.h"
#include "editor/view/measure/view_config.h"
#include "go_source.h"
#include "platform/ui/harness.h"

namespace {

namespace ui = tolva::platform::ui;
using namespace tolva::app;

// A window of `Single` or `Grid: 4` drawn until no frame is asked for: every
// editor has measured its wraps and highlighted its view.
struct GridWindow {
    explicit GridWindow(bool grid) {
        initPackage();
        ws.w->setLayout(*layoutNamed(grid ? "Grid: 4" : "Single"));
        const std::string& text = tolva::bench::goSource(44000);  // about 1 MB
        for (int i = 0; i < static_cast<int>(ws.w->groups.size()); ++i) {
            ws.w->focusGroup(i);
            docs.push_back(ws.open("/tmp/bench-window/file" + std::to_string(i) + ".go", text));
        }
        ws.w->side = SidePanel::files;
        window::WindowSlots slots;
        slots.sideBar = [](ui::Context&) { return ui::box().fillHeight(); };
        view = std::make_unique<window::WindowView>(ws.w, std::move(slots));
        installMenu(*ws.tolva);
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return view->build(c); },
                                          ui::Size{1920, 1080});
        view->attach(h->window());
        for (int i = 0; i < 3 || (i < 10'000 && h->window().needsFrame()); ++i)
            frame();
    }

    void frame() {
        h->window().rebuild();
        h->frame();
    }

    fake::Workspace ws;
    std::vector<std::shared_ptr<Doc>> docs;
    std::unique_ptr<window::WindowView> view;
    std::unique_ptr<ui::Harness> h;
};

// Runs `frame` per iteration, counting the allocations of the frame alone.
template <typename Prepare>
void countFrames(benchmark::State& state, GridWindow& w, Prepare prepare) {
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        w.h->window().rebuild();
        state.ResumeTiming();
        tolva::testing::countingAllocations = true;
        tolva::testing::countedAllocations = 0;
        w.h->frame();
        tolva::testing::countingAllocations = false;
        allocations += tolva::testing::countedAllocations;
    }
    if (tolva::testing::kCountsAllocations)
        state.counters["allocs/frame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_WindowViewFrame(benchmark::State& state) {
    GridWindow w(state.range(0) != 0);
    countFrames(state, w, [] {});
}
BENCHMARK(BM_WindowViewFrame)->ArgName("grid")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every editor's wraps forgotten before the frame, as after a resize: the
// editors share the frame's spare time for measuring onward.
void BM_WindowViewFrameMeasuring(benchmark::State& state) {
    GridWindow w(state.range(0) != 0);
    countFrames(state, w, [&w] {
        for (const std::shared_ptr<Doc>& d : w.docs)
            tolva::editor::resetWraps(d->state.editor->view);
    });
}
BENCHMARK(BM_WindowViewFrameMeasuring)
    ->ArgName("grid")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
