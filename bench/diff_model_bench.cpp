// The change gutter's re-diff per keystroke beside a whole-text diff of the
// same texts, in a 100,000-line file with 200 changed places.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "editor/diffview/diff_model.h"
#include "editor/diffview/git_diff.h"

namespace tolva::editor {
namespace {

constexpr int kLines = 100000;
constexpr int kHunks = 200;

struct Sides {
    std::string base, changed;
};

const Sides& sides() {
    static const Sides s = [] {
        std::mt19937 rng(7);
        Sides out;
        for (int i = 0; i < kLines; i++) {
            std::string line = "    value_" + std::to_string(rng() % 5000) + " = compute(" +
                               std::to_string(i % 97) + ");\n";
            out.base += line;
            // Every 500th line changed: 200 hunks.
            if (i % (kLines / kHunks) == 250) line = "    changed(" + std::to_string(i) + ");\n";
            out.changed += line;
        }
        return out;
    }();
    return s;
}

void edit(Buffer& b, int64_t at, int64_t end, const std::string& text) {
    const Edit one{at, end, text};
    b.Edit(std::span<const Edit>(&one, 1));
}

// Where a keystroke lands: 0 inside a hunk's line, 1 between hunks, 2 an Enter.
void BM_DiffModelKeystroke(benchmark::State& state) {
    const int where = int(state.range(0));
    auto oldSide = NewBuffer(sides().base);
    auto newSide = NewBuffer(sides().changed);
    DiffModel m;
    m.reset(oldSide, newSide, LineMode::Plain);
    m.update();
    const int64_t line = where == 0 ? 250 + 500 * 100 : 500 * 100;
    const int64_t at = newSide->Offset({line, 6});
    const std::string typed = where == 2 ? "\n" : "x";
    for (auto _ : state) {
        edit(*newSide, at, at, typed);
        benchmark::DoNotOptimize(m.update());
        state.PauseTiming();
        edit(*newSide, at, at + 1, "");
        m.update();
        state.ResumeTiming();
    }
    state.counters["hunks"] = double(m.hunks.size());
}
BENCHMARK(BM_DiffModelKeystroke)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The peer: the whole-text diff a model without incremental redo would run.
void BM_DiffModelFullCompare(benchmark::State& state) {
    auto oldSide = NewBuffer(sides().base);
    auto newSide = NewBuffer(sides().changed);
    DiffModel m;
    const rope::Text a = oldSide->textAndVersion().first, b = newSide->textAndVersion().first;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.compare(a, b));
}
BENCHMARK(BM_DiffModelFullCompare)->Unit(benchmark::kMillisecond);

// A frame's gutter step when nothing changed: what every idle frame pays.
void BM_DiffModelIdleSync(benchmark::State& state) {
    Editor e;
    e.view.buf = NewBuffer(sides().changed);
    e.sync();
    e.options.diffBase = NewBuffer(sides().base);
    syncGitDiff(e);
    for (auto _ : state)
        syncGitDiff(e);
    state.counters["hunks"] = double(e.hooks->hunks().size());
}
BENCHMARK(BM_DiffModelIdleSync);

}  // namespace
}  // namespace tolva::editor
