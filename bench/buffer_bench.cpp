// Typing into a large document and undoing a large step.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

#include "editor/document/buffer.h"
#include "editor/document/changelog.h"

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

// A step of 100,000 one-byte batches at random places, recorded as one undo step.
void makeLargeStep(Buffer& b, std::mt19937_64& rng) {
    b.Transact([&] {
        for (int i = 0; i < 100000; ++i) {
            auto at = static_cast<int64_t>(rng() % static_cast<uint64_t>(b.Len()));
            b.Edit(std::vector<Edit>{{at, at + 1, "y"}});
        }
    });
}

// Undo of one step made of 100,000 batches, in a buffer nothing else reads.
void Buffer_UndoLargeStep(benchmark::State& state) {
    auto b = tolva::editor::NewBuffer(document());
    std::mt19937_64 rng(5);
    for (auto _ : state) {
        state.PauseTiming();
        makeLargeStep(*b, rng);
        state.ResumeTiming();
        benchmark::DoNotOptimize(b->Undo());
    }
}

// What an open view keeps of a buffer: the text of the version it shows, which
// the buffer then shares, and a wake-up it registers.
struct View final : tolva::editor::Waker {
    tolva::rope::Text text;
    uint64_t version = 0;
    int64_t changes = 0;

    void invalidate() override {}
    // Takes the changes since its version and the current text, as a view's sync does.
    void catchUp(Buffer& b) {
        tolva::editor::ChangesTo to = b.changesTo(version);
        for (const tolva::editor::ChangeList& list : to.changes)
            changes += list ? static_cast<int64_t>(list->size()) : 0;
        text = std::move(to.text);
        version = to.version;
    }
};

// The same undo while a view shows the text before it, then the view catching up.
void Buffer_UndoLargeStepWithView(benchmark::State& state) {
    auto b = tolva::editor::NewBuffer(document());
    auto view = std::make_shared<View>();
    b->watch(view);
    view->catchUp(*b);
    std::mt19937_64 rng(5);
    for (auto _ : state) {
        state.PauseTiming();
        makeLargeStep(*b, rng);
        view->catchUp(*b);
        state.ResumeTiming();
        benchmark::DoNotOptimize(b->Undo());
        view->catchUp(*b);
    }
    if (view->version != b->Version()) state.SkipWithError("the view fell behind");
    benchmark::DoNotOptimize(view->changes);
}

}  // namespace

BENCHMARK(Buffer_Typing);
BENCHMARK(Buffer_UndoLargeStep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Buffer_UndoLargeStepWithView)->Unit(benchmark::kMillisecond)->Iterations(3);
