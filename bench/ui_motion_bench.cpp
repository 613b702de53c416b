/*
 * Measures frames in which a whole tab bar is in motion. The build callback reads the rotation
 * offset by reference, and one step moves the offset and a manual clock before rebuilding and
 * drawing, so each frame sees a new order at a new time. Warm-up steps come before the timing, and
 * heap use is compared across the timed loop.
 */
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/window.h"

namespace {

using namespace tolva;
using namespace tolva::platform::ui;

// A bar of 300 animated tabs whose order rotates every frame, so every tab
// slides, with the hovered tab's colour changing: the cost of transitions
// on top of building, layout and paint.
void BM_UiAnimatedTabs(benchmark::State& state) {
    platform::text::FakeTextSystem fonts;
    ManualClock clock;
    std::vector<std::string> titles;
    for (int i = 0; i < 300; ++i)
        titles.push_back("file_" + std::to_string(i) + ".cpp");
    std::size_t first = 0;
    const Transition tab = Transition()
                               .withLayout()
                               .entering(Motion::fade().collapsedWidth())
                               .leaving(Motion::fade().collapsedWidth());
    Window w(
        [&](Context& c) {
            const Theme& t = c.theme();
            El bar = row().key("tabs").height(32).clipHorizontal();
            for (std::size_t k = 0; k < titles.size(); ++k) {
                // With first at 1, slot 0 shows title 1 and title 0 wraps round to slot 299.
                std::size_t i = (first + k) % titles.size();
                // The key follows the title, not the slot, so a tab keeps its identity when it
                // moves; keyed by k, tabs would stay put and only change their text. The same 300
                // keys appear in every build.
                bar.child(row()
                              .key(std::uint64_t(1000 + i))
                              .width(120)
                              .padding(0, 6, 0, 14)
                              .align(Align::Center)
                              .background(k == 1 ? t.accent : t.surface)
                              .transition(tab)
                              .child(text(titles[i]).maxLines(1)));
            }
            return column().child(bar);
        },
        clock, fonts);
    Size size{1920, 1080};
    auto step = [&] {
        ++first;
        // Animation time advances 16 ms per frame however long the frame really takes.
        clock.advance(std::chrono::milliseconds(16));
        w.rebuild();
        w.frame(size);
    };
    for (int i = 0; i < 5; ++i)
        step();
    std::size_t before = mallinfo2().uordblks;
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(w.displayList().ops().data());
    }
    std::size_t after = mallinfo2().uordblks;
    state.counters["draw_ops"] = double(w.displayList().ops().size());
    // Converted before subtracting, so a shrinking heap gives a negative number instead of
    // wrapping round.
    state.counters["heap_growth_bytes"] = double(after) - double(before);
}
BENCHMARK(BM_UiAnimatedTabs)->Unit(benchmark::kMicrosecond);

}  // namespace
