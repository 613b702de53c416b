#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "base/alloc_testing.h"
#include "base/clock.h"
#include "platform/text/fake_text_system.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/virtual_list.h"
#include "platform/ui/widgets/sample_app.h"
#include "platform/ui/window.h"

namespace {

using tolva::testing::countedAllocations;
using tolva::testing::countingAllocations;
using tolva::testing::kCountsAllocations;
using namespace tolva;
using namespace tolva::platform::ui;
using widgets::SampleApp;

std::size_t countNodes(Node* n) {
    std::size_t k = 1;
    for (Node* c = n->first; c; c = c->next)
        k += countNodes(c);
    return k;
}

// A warm frame of the sample tree on `text`; `desktop` adds shortcuts, a
// select, a long font family name and painted lines in colour runs (see
// SampleApp), and `family` sets the theme's font. Texts come from the shape
// cache by then, as in a window that redraws without new text.
void frames(benchmark::State& state, platform::text::TextSystem& text, bool desktop,
            const char* family = nullptr) {
    ManualClock clock;
    SampleApp m(text, desktop);
    Window w([&](Context& c) { return buildSampleApp(c, m); }, clock, text);
    if (family) {
        Theme theme = w.theme();
        theme.fontFamily = family;
        w.setTheme(std::move(theme));
    }
    Size size{1920, 1080};
    for (int i = 0; i < 5; ++i) {
        w.rebuild();
        w.frame(size);
    }
    std::size_t before = mallinfo2().uordblks;
    long frames = 0;
    countedAllocations = 0;
    countingAllocations = true;
    for (auto _ : state) {
        w.rebuild();
        w.frame(size);
        benchmark::DoNotOptimize(w.displayList().ops().data());
        ++frames;
    }
    countingAllocations = false;
    std::size_t after = mallinfo2().uordblks;
    state.counters["elements"] = double(countNodes(w.root()));
    state.counters["draw_ops"] = double(w.displayList().ops().size());
    state.counters["heap_growth_bytes"] = double(after) - double(before);
    if (kCountsAllocations)
        state.counters["allocs_per_frame"] =
            frames ? double(countedAllocations) / double(frames) : 0;
}

void BM_UiFrame(benchmark::State& state) {
    platform::text::FakeTextSystem text;
    frames(state, text, state.range(0) != 0);
    state.SetLabel("fake text system");
}
BENCHMARK(BM_UiFrame)->ArgName("desktop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same on the machine's fonts: HarfBuzz shapes the DejaVu faces.
void BM_UiFrameHarfBuzz(benchmark::State& state) {
    platform::text::HarfBuzzTextSystem text;
    frames(state, text, state.range(0) != 0, "DejaVu Sans");
}
BENCHMARK(BM_UiFrameHarfBuzz)->ArgName("desktop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UiRepaint(benchmark::State& state) {
    platform::text::FakeTextSystem text;
    ManualClock clock;
    SampleApp m(text, state.range(0) != 0);
    Window w([&](Context& c) { return buildSampleApp(c, m); }, clock, text);
    w.frame({1920, 1080});
    w.frame({1920, 1080});
    long frames = 0;
    countedAllocations = 0;
    countingAllocations = true;
    for (auto _ : state) {
        w.frame({1920, 1080});
        benchmark::DoNotOptimize(w.displayList().ops().data());
        ++frames;
    }
    countingAllocations = false;
    if (kCountsAllocations)
        state.counters["allocs_per_frame"] =
            frames ? double(countedAllocations) / double(frames) : 0;
}
BENCHMARK(BM_UiRepaint)->ArgName("desktop")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame of a list whose rows are measured by their content (heights of 16
// to 40 pixels), scrolled by a wheel turn before each frame: its cost should
// follow the rows in view, not the rows in the list.
void BM_VirtualListFrame(benchmark::State& state) {
    platform::text::FakeTextSystem fake;
    ManualClock clock;
    std::size_t count = std::size_t(state.range(0));
    Window w(
        [&](Context&) {
            ListRows rows;
            rows.count = count;
            rows.estimate = 28;
            auto build = [](std::size_t i) {
                return row().height(16 + float(i % 7) * 4).padding(0, 8).child(text("row").grow());
            };
            rows.build = build;
            return column().child(virtualList("list", rows).height(1000));
        },
        clock, fake);
    Size size{800, 1000};
    for (int i = 0; i < 5; ++i) {
        w.rebuild();
        w.frame(size);
    }
    // From the middle, turning back at either end.
    Context c(w);
    scrollList(c, "list", 1e12);
    w.frame(size);
    scrollList(c, "list", listPosition(c, "list").offset / 2);
    w.frame(size);
    float step = 37;
    for (auto _ : state) {
        ListPosition at = listPosition(c, "list");
        if (at.offset <= 0) step = 37;
        if (at.offset + at.view >= at.total) step = -37;
        w.dispatch(Wheel{{10, 10}, {0, step}, {}, mods::None, {}});
        w.frame(size);
        benchmark::DoNotOptimize(w.displayList().ops().data());
    }
    state.counters["rows"] = double(count);
}
BENCHMARK(BM_VirtualListFrame)
    ->ArgName("rows")
    ->Arg(100)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
