// One warm frame of the editor on a 1,000,000-line Go file in a 1920 × 1080
// box, laid out and painted into a display list with the real text system,
// beside the same frame of an empty painter (the list restarted, nothing
// drawn); and a keystroke in the middle of the file followed by that frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/alloc_testing.h"
#include "editor/editor.h"
#include "editor/syntax/languages.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/paint/paint.h"
#include "go_source.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"

namespace {

using tolva::testing::countedAllocations;
using tolva::testing::countingAllocations;
using tolva::testing::kCountsAllocations;
using namespace tolva;
using namespace tolva::editor;
namespace ui = tolva::platform::ui;

constexpr int64_t kLines = 1000000;
constexpr ui::Rect kBox{0, 0, 1920, 1080};

// A focused, highlighted editor on the file, scrolled to its middle, with a
// caret there.
struct GoEditor {
    GoEditor() {
        buf = NewBuffer(tolva::bench::goSource(kLines));
        buf->SetLanguage(LanguageNamed("Go"));
        buf->highlighter()->Highlight(kLines, std::chrono::hours(1));
        setTextSystem(e.view, &sys);
        Options o;
        o.font.family = "DejaVu Sans Mono";
        e.init(buf, ui::Theme{}, o);
        e.view.highlighter = buf->highlighter();
        auto lines = std::make_shared<LineView>(e.view);
        lines->lineHeights().setLineHeight(e.view.lineHeight);
        e.view.layout = lines;
        e.focused = true;
        const int64_t at = buf->Offset({kLines / 2, 3});
        e.setSels({{at, at, -1, e.nextID++}}, Reveal::none);
        layout(e, kBox.w, kBox.h, 1);
        e.setScroll(e.lineHeights().top(kLines / 2 - 20));
    }

    void frame(Clock::Duration now) {
        list.clear();
        painter.restart(1, now, kBox);
        ui::PaintArgs args{kBox, kBox, now, 1, nullptr};
        paint(e, painter, args);
    }

    platform::text::HarfBuzzTextSystem sys;
    std::shared_ptr<Buffer> buf;
    Editor e;
    ui::DisplayList list;
    ui::Painter painter{list, 1, {}};
};

void BM_EditorFrameWarm(benchmark::State& state) {
    GoEditor g;
    // Warm: the visible lines laid out and shaped, the lists grown.
    for (int i = 0; i < 3; i++)
        g.frame(std::chrono::milliseconds(i));
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        countingAllocations = true;
        countedAllocations = 0;
        g.frame(std::chrono::milliseconds(100));  // one blink phase throughout
        countingAllocations = false;
        allocs += countedAllocations;
        frames++;
    }
    state.counters["ops"] = double(g.list.ops().size());
    if (kCountsAllocations) state.counters["allocs/frame"] = double(allocs) / double(frames);
    state.SetLabel("layout + paint to a display list");
}
BENCHMARK(BM_EditorFrameWarm)->Unit(benchmark::kMicrosecond);

void BM_EmptyPainterFrame(benchmark::State& state) {
    ui::DisplayList list;
    ui::Painter painter{list, 1, {}};
    for (auto _ : state) {
        list.clear();
        painter.restart(1, {}, kBox);
        benchmark::DoNotOptimize(list.ops().size());
    }
    state.SetLabel("the list restarted, nothing drawn");
}
BENCHMARK(BM_EmptyPainterFrame)->Unit(benchmark::kMicrosecond);

// A letter typed in the middle and taken out again, alternately, 1,000 keys,
// each timed from the key to the next frame's display list.
void BM_EditorKeyToFrame(benchmark::State& state) {
    GoEditor g;
    for (int i = 0; i < 3; i++)
        g.frame(std::chrono::milliseconds(i));
    std::vector<double> micros;
    micros.reserve(1000);
    bool in = false;
    for (auto _ : state) {
        micros.clear();
        for (int k = 0; k < 1000; k++) {
            const auto start = std::chrono::steady_clock::now();
            g.e.retry([&] {
                if (in) {
                    const int64_t at = g.e.primary().head;
                    return g.e.applyEnds({{at - 1, at, ""}}, EditKind::deleting);
                }
                g.e.insert("x");
                return true;
            });
            in = !in;
            g.frame(std::chrono::milliseconds(100));
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::ranges::sort(micros);
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.SetLabel("1,000 keys, key to the next frame's display list");
}
BENCHMARK(BM_EditorKeyToFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
