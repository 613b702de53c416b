// The editor's frame and keystroke through its element: `View` built into a
// window (build, layout, paint to a display list) on a 1,000,000-line Go file
// in a 1920 × 1080 window with the real text system, and two such editors
// side by side; compare with BM_EditorFrameWarm and BM_EditorKeyToFrame,
// which paint the record directly.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "base/alloc_testing.h"
#include "base/clock.h"
#include "editor/editor.h"
#include "editor/state.h"
#include "editor/syntax/languages.h"
#include "editor/view/widget.h"
#include "go_source.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/window.h"

namespace {

using tolva::testing::countedAllocations;
using tolva::testing::countingAllocations;
using tolva::testing::kCountsAllocations;
using namespace tolva;
using namespace tolva::editor;
namespace ui = tolva::platform::ui;

constexpr int64_t kLines = 1000000;
constexpr ui::Size kWindow{1920, 1080};

// `editors` editors side by side over one highlighted file, focused on the
// first, scrolled to the middle with a caret there.
struct GoWindow {
    explicit GoWindow(int editors) : states(size_t(editors)) {
        auto buf = NewBuffer(tolva::bench::goSource(kLines));
        buf->SetLanguage(LanguageNamed("Go"));
        buf->highlighter()->Highlight(kLines, std::chrono::hours(1));
        for (State& s : states) {
            s.Document = buf;
            s.Font.family = "DejaVu Sans Mono";
        }
        window = std::make_unique<ui::Window>(
            [this](ui::Context& c) {
                ui::El row = ui::row().grow();
                for (State& s : states)
                    row.child(View(c, s).grow().basis(0));
                return row;
            },
            clock, sys);
        frame();
        // A click gives the first editor the focus; then the caret goes mid-file.
        const ui::Rect first = window->boundsOf(elementKey(*states[0].editor));
        window->dispatch(ui::PointerDown{{first.x + first.w / 2, first.y + 100}});
        window->dispatch(ui::PointerUp{{first.x + first.w / 2, first.y + 100}});
        frame();
        const int64_t at = buf->Offset({kLines / 2, 3});
        for (State& s : states) {
            s.Select(at, at);
            s.ScrollTo(kLines / 2 - 20);
        }
        for (int i = 0; i < 3; i++)
            frame();
    }

    // A frame built anew, as after any input.
    void frame() {
        window->rebuild();
        window->frame(kWindow);
    }

    ManualClock clock;
    platform::text::HarfBuzzTextSystem sys;
    std::vector<State> states;
    std::unique_ptr<ui::Window> window;
};

void framesWarm(benchmark::State& state, int editors) {
    GoWindow g(editors);
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        countingAllocations = true;
        countedAllocations = 0;
        g.frame();
        countingAllocations = false;
        allocs += countedAllocations;
        frames++;
    }
    state.counters["ops"] = double(g.window->displayList().ops().size());
    if (kCountsAllocations) state.counters["allocs/frame"] = double(allocs) / double(frames);
}

void BM_ViewFrameWarm(benchmark::State& state) {
    framesWarm(state, 1);
    state.SetLabel("View built, laid out and painted");
}
BENCHMARK(BM_ViewFrameWarm)->Unit(benchmark::kMicrosecond);

void BM_TwoViewsFrameWarm(benchmark::State& state) {
    framesWarm(state, 2);
    state.SetLabel("two Views side by side");
}
BENCHMARK(BM_TwoViewsFrameWarm)->Unit(benchmark::kMicrosecond);

// A letter typed in the middle and taken out again, alternately, 1,000 keys,
// each timed from the event to the next frame's display list.
void BM_ViewKeyToFrame(benchmark::State& state) {
    GoWindow g(1);
    std::vector<double> micros;
    micros.reserve(1000);
    bool in = false;
    for (auto _ : state) {
        micros.clear();
        for (int k = 0; k < 1000; k++) {
            const auto start = std::chrono::steady_clock::now();
            if (in)
                g.window->dispatch(ui::KeyDown{ui::keys::Backspace});
            else
                g.window->dispatch(ui::TextInput{"x"});
            in = !in;
            g.window->frame(kWindow);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::ranges::sort(micros);
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.SetLabel("1,000 keys through the window, event to the next frame's display list");
}
BENCHMARK(BM_ViewKeyToFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
