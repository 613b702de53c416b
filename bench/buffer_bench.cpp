// Typing into a large document and undoing a large step.

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

#include "editor/document/buffer.h"

namespace {

using tolva::editor::Buffer;
using tolva::editor::Edit;
using tolva::editor::EditKind;

const std::string& document() {
    static const std::string s = [] {
        std::string line = "    for (int i = 0; i < count; ++i) total += values[i];\n";
        std::string out;
        out.reserve((100 << 20) + line.size());
        while (out.size() < (100 << 20))
            out += line;
        return out;
    }();
    return s;
}

// One character per batch at moving places, recorded for undo like typing.
void Buffer_Typing(benchmark::State& state) {
    tolva::ManualClock clock;
    auto b = tolva::editor::NewBuffer(document(), clock);
    std::mt19937_64 rng(3);
    int owner = 0;
    int64_t at = 0;
    for (auto _ : state) {
        if (rng() % 64 == 0) at = static_cast<int64_t>(rng() % static_cast<uint64_t>(b->Len()));
        Edit e{at, at, "x"};
        Buffer::Locked l(*b);
        b->editEnds(l, {&e, 1}, {}, EditKind::typing, &owner, {});
        ++at;
        clock.advance(std::chrono::milliseconds(1));
    }
    state.SetItemsProcessed(state.iterations());
}

// Undo of one step made of 100,000 batches.
void Buffer_UndoLargeStep(benchmark::State& state) {
    auto b = tolva::editor::NewBuffer(document());
    std::mt19937_64 rng(5);
    for (auto _ : state) {
        state.PauseTiming();
        b->Transact([&] {
            for (int i = 0; i < 100000; ++i) {
                auto at = static_cast<int64_t>(rng() % static_cast<uint64_t>(b->Len()));
                b->Edit(std::vector<Edit>{{at, at + 1, "y"}});
            }
        });
        state.ResumeTiming();
        benchmark::DoNotOptimize(b->Undo());
    }
}

}  // namespace

BENCHMARK(Buffer_Typing);
BENCHMARK(Buffer_UndoLargeStep)->Unit(benchmark::kMillisecond)->Iterations(3);
