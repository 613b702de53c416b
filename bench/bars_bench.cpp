// The window's bars: a warm frame (build, layout, paint) with a group of 300
// tabs beside one of 10, against 10 beside 10, with heap allocations per
// frame; and the selection summary's counts over 100 MB (select-all, and
// 10,000 carets' one-character selections) beside one loop over a flat copy
// that counts UTF-8 lead bytes and "\n".
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/status_text.h"
#include "app/ui/window/window_view.h"
#include "base/alloc_testing.h"
#include "platform/ui/harness.h"

namespace {

namespace ui = tolva::platform::ui;
using namespace tolva::app;
namespace editor = tolva::editor;

void BM_TabBarsFrame(benchmark::State& state) {
    initPackage();
    fake::Workspace ws;
    ws.w->setLayout(*layoutNamed("Columns: 2"));
    const int many = int(state.range(0));
    for (int i = 0; i < many; ++i)
        ws.open("/tmp/bench-tabs/a" + std::to_string(i) + ".go", "package main\n");
    ws.w->focusGroup(1);
    for (int i = 0; i < 10; ++i)
        ws.open("/tmp/bench-tabs/b" + std::to_string(i) + ".go", "package main\n");
    window::WindowView view(ws.w);
    window::installBars(view);
    ui::Harness h([&](ui::Context& c) { return view.build(c); }, {1920, 1080});
    view.attach(h.window());
    for (int i = 0; i < 3; ++i) {
        h.window().rebuild();
        h.step(std::chrono::seconds(1));
    }
    long allocations = 0;
    for (auto _ : state) {
        h.window().rebuild();
        tolva::testing::countingAllocations = true;
        tolva::testing::countedAllocations = 0;
        h.frame();
        tolva::testing::countingAllocations = false;
        allocations += tolva::testing::countedAllocations;
    }
    if (tolva::testing::kCountsAllocations)
        state.counters["allocs/frame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TabBarsFrame)->ArgName("tabs")->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

// 100 MB of mostly ASCII lines with a two-byte and a three-byte rune each.
const std::string& bigText() {
    static const std::string text = [] {
        const std::string line = "func main() { fmt.Println(\"ñ 世界\") } // a line of text\n";
        std::string t;
        t.reserve(100u << 20);
        while (t.size() + line.size() <= (100u << 20))
            t += line;
        return t;
    }();
    return text;
}

void BM_SelectionCounts(benchmark::State& state) {
    fake::Workspace ws;
    const std::string& text = bigText();
    auto d = ws.open("/tmp/bench-sel/big.txt", text);
    const editor::Snapshot snap = d->state.Document->Snapshot();
    std::vector<editor::Selection> sels;
    const int carets = int(state.range(0));
    if (carets == 0) {
        sels.push_back({0, int64_t(text.size())});
    } else {
        const int64_t step = int64_t(text.size()) / carets;
        for (int i = 0; i < carets; ++i)
            sels.push_back({i * step, i * step + 1});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(window::selectionCounts(snap, sels));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SelectionCounts)->ArgName("carets")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: one loop over a flat copy counting lead bytes and line breaks.
void BM_FlatLeadBytes(benchmark::State& state) {
    const std::string& text = bigText();
    for (auto _ : state) {
        int64_t runes = 0, lines = 0;
        for (const char ch : text) {
            const auto b = static_cast<unsigned char>(ch);
            runes += (b & 0xC0) != 0x80;
            lines += b == '\n';
        }
        benchmark::DoNotOptimize(runes);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FlatLeadBytes)->Unit(benchmark::kMillisecond);

}  // namespace
