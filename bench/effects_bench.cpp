// The caret effects: the caret rectangles of 10,000 carets of which two are
// on the shown lines, found by binary search beside a scan of every
// selection; and a rampage paint at the 600-particle cap beside the same
// paint with the effect off, with heap allocations per paint.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/effects/carets.h"
#include "app/ui/effects/rampage.h"
#include "base/alloc_testing.h"
#include "editor/document/buffer.h"
#include "editor/view/widget.h"
#include "platform/ui/harness.h"

namespace {

namespace ui = tolva::platform::ui;
namespace editor = tolva::editor;
namespace effects = tolva::app::effects;

// An editor laid out in a 1920 × 1080 window over 12,000 lines with a caret
// on each of the first two lines and 9,998 far below them.
struct LaidOut {
    editor::State st;
    ui::Rect box{0, 0, 1920, 1080};
    ui::Harness h{[this](ui::Context& c) { return ui::column().child(editor::View(c, st).grow()); },
                  {1920, 1080}};

    LaidOut() {
        std::string text;
        for (int i = 0; i < 12000; ++i)
            text += "line of text " + std::to_string(i) + "\n";
        st.Document = std::make_shared<editor::Buffer>(text);
        h.frame();
        std::vector<editor::Selection> sels;
        for (int line : {0, 1}) {
            const int64_t at = st.Document->Offset({line, 2});
            sels.push_back({at, at});
        }
        for (int line = 2000; line < 11998; ++line) {
            const int64_t at = st.Document->Offset({line, 2});
            sels.push_back({at, at});
        }
        st.SetSelections(sels);
        st.SetScrollY(0);
        h.window().rebuild();
        h.frame();
        st.SetScrollY(0);
        h.window().rebuild();
        h.frame();
        h.click(ui::Point{400, 300});
        st.SetSelections(sels);
        st.SetScrollY(0);
        h.window().rebuild();
        h.frame();
    }
};

void BM_CaretRectsSearch(benchmark::State& state) {
    LaidOut w;
    std::vector<ui::Rect> out;
    for (auto _ : state) {
        effects::caretRects(w.st, w.box, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["shown"] = static_cast<double>(out.size());
}
BENCHMARK(BM_CaretRectsSearch)->Unit(benchmark::kMicrosecond);

void BM_CaretRectsScan(benchmark::State& state) {
    LaidOut w;
    std::vector<ui::Rect> out;
    for (auto _ : state) {
        effects::caretRectsByScan(w.st, w.box, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["shown"] = static_cast<double>(out.size());
}
BENCHMARK(BM_CaretRectsScan)->Unit(benchmark::kMicrosecond);

// One paint of the effect, its particles held at the cap (the frame time
// stands still, so nothing ages); `mode` "normal" is the effect off.
void rampagePaint(benchmark::State& state, const char* mode) {
    LaidOut w;
    w.st.SetSelections({{10, 10}, {30, 30}, {50, 50}});
    w.h.window().rebuild();
    w.h.frame();
    effects::RampageFx fx;
    const effects::Unit unit = [n = 0u]() mutable { return (n++ % 97) / 97.0; };
    ui::DisplayList list;
    ui::Painter p(list, 1, ui::Time{1});
    const ui::PaintArgs args{w.box, w.box, ui::Time{1}, 1, nullptr};
    p.restart(1, ui::Time{1}, w.box);
    effects::drawRampage(fx, p, args, w.st, "rampage", {}, unit);
    std::vector<ui::Rect> carets;
    effects::caretRects(w.st, w.box, carets);
    while (fx.bits.size() < effects::kMaxParticles)
        effects::burst(fx, carets, true, {}, unit);
    long allocations = 0;
    for (auto _ : state) {
        p.restart(1, ui::Time{1}, w.box);
        tolva::testing::countingAllocations = true;
        tolva::testing::countedAllocations = 0;
        effects::drawRampage(fx, p, args, w.st, mode, {}, unit);
        tolva::testing::countingAllocations = false;
        allocations += tolva::testing::countedAllocations;
        benchmark::DoNotOptimize(list.ops().data());
    }
    state.counters["particles"] = static_cast<double>(fx.bits.size());
    if (tolva::testing::kCountsAllocations)
        state.counters["allocs/paint"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_RampagePaintAtCap(benchmark::State& state) {
    rampagePaint(state, "rampage");
}
BENCHMARK(BM_RampagePaintAtCap)->Unit(benchmark::kMicrosecond);

void BM_RampagePaintOff(benchmark::State& state) {
    rampagePaint(state, "normal");
}
BENCHMARK(BM_RampagePaintOff)->Unit(benchmark::kMicrosecond);

}  // namespace
